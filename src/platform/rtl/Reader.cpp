/*
 * Reads a binary form stream through a read-ahead buffer and decodes its tagged values. FillBuffer
 * either copies a block of FStream into FBuffer or, for a memory stream, points FBufData at the
 * stream's own bytes. FBufPos and FBufEnd index into whichever buffer is active, and FStreamLeft
 * counts what the stream holds beyond it, so BytesLeft bounds every length taken from the stream.
 * NextValue peeks at a type tag without consuming it, while ReadValue and the typed readers
 * consume the tag and its payload. The Skip methods walk the same layouts without building values.
 * Position, SetPosition and FlushBuffer keep the stream position in step with the unread part of
 * the buffer, which the destructor gives back to the stream.
 */
#include "platform/rtl/Reader.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Extended80_p.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Stream.h"

#include <cmath>
#include <cstring>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TReader)

TReader::TReader(TStream* stream, int bufSize)
    : TFiler(stream, bufSize), FMemory(ObjectCast<TCustomMemoryStream>(stream)) {
    // Counts the bytes from the current position to the end, clamped at 0 so a position past the
    // end cannot give CheckLength a negative budget.
    FStreamLeft = std::max<std::int64_t>(stream->Size() - stream->Position(), 0);
}

TReader::~TReader() {
    // Seeks the stream back over the read-ahead. Any exception is swallowed because a destructor
    // must not throw.
    try {
        FlushBuffer();
    } catch (...) {
        // A stream that cannot seek back keeps its position past the read-ahead.
    }
}

void TReader::SetRoot(TComponent* value) {
    TFiler::SetRoot(value);
    // Component references met in the stream are later resolved against this root by
    // DoFixupReferences.
    FLookupRoot = value;
}

void TReader::FlushBuffer() {
    // Bytes buffered but not yet consumed. With 4096 read and 100 consumed, the stream is sought
    // back 3996 so it stands at the reader's logical position. The same holds for a memory form,
    // whose stream FillBuffer moved to its end.
    std::size_t unread = FBufEnd - FBufPos;
    FBufPos = FBufEnd = 0;
    if (unread)
        FStream->Seek(-static_cast<std::int64_t>(unread), soCurrent);
    // After the seek the count of bytes outside the buffer is the whole rest of the stream again.
    FStreamLeft = std::max<std::int64_t>(FStream->Size() - FStream->Position(), 0);
}

std::int64_t TReader::Position() const {
    // The stream is ahead by the unread part of the buffer. With 4096 read from offset 0 and 10
    // consumed, this gives 4096 − 4086 = 10.
    return FStream->Position() - static_cast<std::int64_t>(FBufEnd - FBufPos);
}

void TReader::SetPosition(std::int64_t value) {
    // Dropping the buffer first keeps bytes read ahead from the old position from being served
    // after the jump.
    FBufPos = FBufEnd = 0;
    FStream->SetPosition(value);
    FStreamLeft = std::max<std::int64_t>(FStream->Size() - FStream->Position(), 0);
}

bool TReader::FillBuffer() {
    if (FMemory) {
        // A form in memory is read where it lies: the rest of it is the
        // buffer, and nothing is copied.
        const std::int64_t at = FMemory->Position();
        // Everything from the memory position to the end becomes the buffer. The stream is then
        // moved to its end so Position and FlushBuffer treat those bytes as read ahead, and
        // FStreamLeft is 0 because nothing remains outside the buffer.
        const std::int64_t left = std::max<std::int64_t>(FMemory->Size() - at, 0);
        FBufPos = 0;
        FBufEnd = static_cast<std::size_t>(left);
        FBufData = left > 0 ? static_cast<const std::uint8_t*>(FMemory->Memory()) + at : nullptr;
        FMemory->Seek(left, soCurrent);
        FStreamLeft = 0;
        return FBufEnd > 0;
    }
    // Allocated on first use with FBufSize bytes.
    if (FBuffer.empty())
        FBuffer.resize(static_cast<std::size_t>(FBufSize));
    FBufData = FBuffer.data();
    // A short or empty read is not an error here; the callers throw when FillBuffer returns false.
    std::int64_t count = FStream->Read(FBuffer.data(), static_cast<std::int64_t>(FBuffer.size()));
    FBufPos = 0;
    FBufEnd = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Whatever was read now counts in the buffer instead of the stream, keeping BytesLeft
    // unchanged by the fill.
    FStreamLeft = std::max<std::int64_t>(FStreamLeft - count, 0);
    return FBufEnd > 0;
}

namespace {
// Requests of at least this many bytes, made with an empty buffer, bypass the buffer.
constexpr std::int64_t DirectReadSize = 512;
} // namespace

void TReader::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Serves the request from the buffer chunk by chunk, refilling when it runs dry, so a request
    // may span several fills.
    while (count > 0) {
        if (FBufPos == FBufEnd) {
            // Blocks of some size (a picture's data) go straight to the
            // caller: through the buffer they would be copied twice.
            if (count >= DirectReadSize) {
                // Reads the whole remainder at once; getting fewer than count bytes means the
                // stream ended early.
                std::int64_t got = FStream->Read(out, count);
                FStreamLeft = std::max<std::int64_t>(FStreamLeft - got, 0);
                if (got != count)
                    throw EReadError(String(SReadError));
                return;
            }
            if (!FillBuffer())
                throw EReadError(String(SReadError));
        }
        // Takes no more than the buffer holds, so a 10-byte request with 4 buffered copies 4 now
        // and refills for the other 6.
        auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, FBufEnd - FBufPos));
        std::memcpy(out, FBufData + FBufPos, chunk);
        FBufPos += chunk;
        out += chunk;
        count -= static_cast<std::int64_t>(chunk);
    }
}

std::uint8_t TReader::ReadByte() {
    // Refills only when the buffer is exhausted; an empty stream raises instead of returning a
    // value.
    if (FBufPos == FBufEnd && !FillBuffer())
        throw EReadError(String(SReadError));
    return FBufData[FBufPos++];
}

template <typename T>
T TReader::ReadRaw() {
    T value;
    // The fast path copies T straight from the buffer when it holds sizeof(T) bytes. Otherwise
    // Read assembles the value across a refill. Either way the bytes are taken in host byte order.
    if (FBufEnd - FBufPos >= sizeof(T)) {
        std::memcpy(&value, FBufData + FBufPos, sizeof(T));
        FBufPos += sizeof(T);
    } else {
        Read(&value, sizeof(T));
    }
    return value;
}

void TReader::SkipBytes(std::int64_t count) {
    // Rejects a negative count or one larger than the bytes left before any byte is skipped.
    CheckLength(count, 1);
    while (count > 0) {
        if (FBufPos == FBufEnd && !FillBuffer())
            throw EReadError(String(SReadError));
        auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, FBufEnd - FBufPos));
        FBufPos += chunk;
        count -= static_cast<std::int64_t>(chunk);
    }
}

void TReader::CheckLength(std::int64_t count, int unitSize) const {
    // Divides instead of multiplying so a huge count cannot overflow. With 5 bytes left and
    // unitSize 2, at most 2 units pass.
    if (count < 0 || count > BytesLeft() / unitSize)
        throw EReadError(String(SReadError));
}

void TReader::PropValueError() {
    throw EReadError(String(SInvalidPropertyValue));
}

void TReader::PropertyError(StringView name) {
    throw EReadError(Format(SUnknownProperty, {name}));
}

TReader::TNesting::TNesting(TReader& reader) : FReader(reader) {
    // Counts one level of nesting. When the cap is passed the increment is undone here, because a
    // constructor that throws never runs the destructor that would undo it.
    if (++FReader.FNesting > MaxFilerNesting) {
        --FReader.FNesting;
        throw EReadError(String(SInvalidImage));
    }
}

// --- values

TValueType TReader::NextValue() {
    if (FBufPos == FBufEnd && !FillBuffer())
        throw EReadError(String(SReadError));
    // Peeks without advancing FBufPos; the caller decides whether to consume the tag.
    std::uint8_t value = FBufData[FBufPos];
    // Bytes past vaLastValueType are not value types, so the stream is treated as damaged.
    if (value > vaLastValueType)
        throw EReadError(String(SInvalidImage));
    return static_cast<TValueType>(value);
}

TValueType TReader::ReadValue() {
    TValueType value = NextValue();
    ++FBufPos;
    return value;
}

void TReader::CheckValue(TValueType value) {
    if (NextValue() != value)
        PropValueError();
    // The tag is consumed only when it matches; a mismatch has already thrown.
    ++FBufPos;
}

bool TReader::EndOfList() {
    // Not NextValue: a component record may start with a prefix byte.
    if (FBufPos == FBufEnd && !FillBuffer())
        throw EReadError(String(SReadError));
    // A vaNull byte ends a list and is left for ReadListEnd to consume.
    return FBufData[FBufPos] == vaNull;
}

void TReader::ReadListBegin() {
    CheckValue(vaList);
}

void TReader::ReadListEnd() {
    CheckValue(vaNull);
}

void TReader::ReadSignature() {
    std::uint8_t signature[4];
    // Checked before Read so a stream shorter than the signature reports an invalid image rather
    // than a read error.
    if (BytesLeft() < 4)
        throw EReadError(String(SInvalidImage));
    Read(signature, 4);
    if (std::memcmp(signature, FilerSignature, 4) != 0)
        throw EReadError(String(SInvalidImage));
}

void TReader::ReadPrefix(TFilerFlags& flags, int& childPos) {
    flags = TFilerFlags();
    childPos = 0;
    if (FBufPos == FBufEnd && !FillBuffer())
        throw EReadError(String(SReadError));
    std::uint8_t prefix = FBufData[FBufPos];
    // A prefix byte has its high four bits set. Anything else is the class name's length byte and
    // is left unread.
    if ((prefix & 0xF0) != 0xF0)
        return;
    ++FBufPos;
    // Only the low three bits are flags; for example, 0xF3 keeps bits 0 and 1.
    flags = TFilerFlags::FromBits(prefix & 0x07);
    if (flags.Contains(ffChildPos)) {
        // The child position is stored as a tagged integer of any of the three widths.
        switch (ReadValue()) {
        case vaInt8:
            childPos = ReadRaw<std::int8_t>();
            break;
        case vaInt16:
            childPos = ReadRaw<std::int16_t>();
            break;
        case vaInt32:
            childPos = ReadRaw<std::int32_t>();
            break;
        default:
            PropValueError();
        }
    }
}

String TReader::ReadStr() {
    // The length is a single byte, so at most 255 bytes follow and the 256-byte array always holds
    // them.
    std::uint8_t length = ReadByte();
    char bytes[256];
    Read(bytes, length);
    bool ascii = true;
    // Only when every byte is below 0x80 does the fast path widen the bytes directly; any other
    // byte sends the whole string through UTF-8 decoding.
    for (std::uint8_t i = 0; i < length; ++i)
        ascii = ascii && static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii)
        return String(bytes, bytes + length);
    return Utf8ToString(std::string_view(bytes, length));
}

std::int32_t TReader::ReadInteger() {
    // The tag picks the stored width, and the value is sign-extended to 32 bits.
    switch (ReadValue()) {
    case vaInt8:
        return ReadRaw<std::int8_t>();
    case vaInt16:
        return ReadRaw<std::int16_t>();
    case vaInt32:
        return ReadRaw<std::int32_t>();
    default:
        PropValueError();
    }
}

std::int64_t TReader::ReadInt64() {
    // Accepts vaInt64 here and every narrower integer through ReadInteger.
    if (NextValue() == vaInt64) {
        ++FBufPos;
        return ReadRaw<std::int64_t>();
    }
    return ReadInteger();
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaFalse:
        return false;
    case vaTrue:
        return true;
    default:
        PropValueError();
    }
}

char16_t TReader::ReadChar() {
    String text = ReadString();
    if (text.size() != 1)
        PropValueError();
    return text[0];
}

double TReader::ReadFloat() {
    switch (NextValue()) {
    case vaExtended: {
        ++FBufPos;
        detail::TExtended80 bytes;
        // The 10-byte extended value is converted to double by Extended80ToDouble.
        Read(bytes.data(), 10);
        return detail::Extended80ToDouble(bytes);
    }
    case vaDouble:
        ++FBufPos;
        return ReadRaw<double>();
    case vaSingle:
        return ReadSingle();
    case vaCurrency:
        return ReadCurrency();
    case vaDate:
        return ReadDate();
    default:
        // Any other tag is read as an integer; a non-integer tag raises through ReadInteger.
        return static_cast<double>(ReadInt64());
    }
}

double TReader::ReadDouble() {
    if (NextValue() == vaDouble) {
        ++FBufPos;
        return ReadRaw<double>();
    }
    return ReadFloat();
}

float TReader::ReadSingle() {
    if (NextValue() == vaSingle) {
        ++FBufPos;
        return ReadRaw<float>();
    }
    // Besides vaSingle only integers are accepted, converted to float.
    return static_cast<float>(ReadInt64());
}

std::int64_t TReader::ReadCurrencyScaled() {
    if (NextValue() == vaCurrency) {
        ++FBufPos;
        return ReadRaw<std::int64_t>();
    }
    // An integer is the currency value itself.
    std::int64_t value = ReadInt64();
    // Refuses integers whose scaled form would overflow. An integer of 5 becomes 50000, and the
    // limit is about 922337203685477.
    if (value > INT64_MAX / 10000 || value < INT64_MIN / 10000)
        PropValueError();
    return value * 10000;
}

double TReader::ReadCurrency() {
    return static_cast<double>(ReadCurrencyScaled()) / 10000.0;
}

double TReader::ReadDate() {
    if (NextValue() == vaDate) {
        ++FBufPos;
        return ReadRaw<double>();
    }
    return static_cast<double>(ReadInt64());
}

String TReader::ReadChars(TValueType type) {
    switch (type) {
    case vaString:
    case vaLString: {
        // Single-byte strings are read as Latin-1; the writer stores only
        // ASCII in them.
        std::int64_t length = type == vaString ? ReadByte() : ReadRaw<std::int32_t>();
        CheckLength(length, 1);
        std::string bytes(static_cast<std::size_t>(length), '\0');
        Read(bytes.data(), length);
        return AsciiToString(bytes);
    }
    case vaWString: {
        std::int64_t length = ReadRaw<std::int32_t>();
        // The length is in UTF-16 units of two bytes each, so checking with unitSize 2 before
        // doubling keeps length * 2 within the bytes left. The bytes are copied as stored into the
        // char16_t buffer.
        CheckLength(length, 2);
        String text(static_cast<std::size_t>(length), u'\0');
        Read(text.data(), length * 2);
        return text;
    }
    case vaUTF8String: {
        std::int64_t length = ReadRaw<std::int32_t>();
        // Checked before the allocation, so a damaged length cannot request more memory than the
        // stream could fill.
        CheckLength(length, 1);
        std::string bytes(static_cast<std::size_t>(length), '\0');
        Read(bytes.data(), length);
        return Utf8ToString(bytes);
    }
    default:
        PropValueError();
    }
}

String TReader::ReadString() {
    return ReadChars(ReadValue());
}

String TReader::ReadIdent() {
    // The literal value types are mapped to their names so an identifier property accepts them as
    // well as vaIdent.
    switch (ReadValue()) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return u"False";
    case vaTrue:
        return u"True";
    case vaNil:
        return u"nil";
    case vaNull:
        return u"Null";
    default:
        PropValueError();
    }
}

std::vector<String> TReader::ReadSetNames() {
    CheckValue(vaSet);
    std::vector<String> names;
    for (;;) {
        String name = ReadStr();
        // An empty name is the terminator, so the list ends at a zero length byte.
        if (name.empty())
            return names;
        names.push_back(std::move(name));
    }
}

std::int64_t TReader::ReadSet(const TTypeInfo* setType) {
    const TTypeInfo* elements = setType->CompType;
    std::uint64_t bits = 0;
    for (const String& name : ReadSetNames()) {
        std::int64_t value = GetEnumValue(elements, name);
        // GetEnumValue gives a negative value for an unknown name, and ordinals above 63 cannot
        // fit the 64-bit mask. Names with ordinals 0 and 3 give 0b1001 = 9.
        if (value < 0 || value >= 64)
            PropValueError();
        bits |= std::uint64_t{1} << value;
    }
    return static_cast<std::int64_t>(bits);
}

std::vector<std::uint8_t> TReader::ReadBinary() {
    CheckValue(vaBinary);
    std::int64_t length = ReadRaw<std::int32_t>();
    CheckLength(length, 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    Read(bytes.data(), length);
    return bytes;
}

void TReader::ReadBinary(TMemoryStream& data) {
    CheckValue(vaBinary);
    std::int64_t length = ReadRaw<std::int32_t>();
    CheckLength(length, 1);
    // Sizing first lets the bytes go straight into the stream's memory. The position is reset to 0
    // so the consumer reads them from the start.
    data.SetSize(length);
    Read(data.Memory(), length);
    data.SetPosition(0);
}

namespace {

// A read-only window on the form's own memory: a picture's data is read
// where it lies instead of being copied out first.
class TBinaryView : public TCustomMemoryStream {
public:
    TBinaryView(const std::uint8_t* memory, std::int64_t size) {
        // Wraps the memory without copying. Write is overridden to throw, so the view rejects
        // writes.
        SetPointer(const_cast<std::uint8_t*>(memory), size);
    }
    std::int64_t Write(const void* /*buffer*/, std::int64_t /*count*/) override {
        throw EStreamError(u"Can't write to a read-only stream");
    }
};

} // namespace

void TReader::ReadBinaryInPlace(TCustomMemoryStream& source, const TStreamProc& readData) {
    CheckValue(vaBinary);
    const std::int64_t length = ReadRaw<std::int32_t>();
    CheckLength(length, 1);
    // For a memory-backed form, Position is the offset into source's memory, so source.Memory() +
    // at is the first data byte.
    const std::int64_t at = Position();
    struct TContinueAfter {
        TReader& Reader;
        std::int64_t End;
        // Runs whether readData returns or throws, and however much of the view it reads.
        // SetPosition drops the buffer and places the reader just after the binary data.
        ~TContinueAfter() { Reader.SetPosition(End); }
    } continueAfter{*this, at + length};
    TBinaryView view(static_cast<const std::uint8_t*>(source.Memory()) + at, length);
    readData(&view);
}

// --- skipping

void TReader::SkipSetBody() {
    // Each set element is a length byte and that many bytes; a zero length ends the set.
    while (std::uint8_t length = ReadByte())
        SkipBytes(length);
}

void TReader::SkipListBody() {
    // Skips values until the vaNull byte, then consumes it.
    while (!EndOfList())
        SkipValue();
    ReadListEnd();
}

void TReader::SkipProperty() {
    (void)ReadStr();
    SkipValue();
}

void TReader::SkipCollectionBody() {
    while (!EndOfList()) {
        TValueType next = NextValue();
        // Mirrors ReadCollection: an item may start with an integer index, followed by a list of
        // name and value pairs.
        if (next == vaInt8 || next == vaInt16 || next == vaInt32)
            SkipValue();
        ReadListBegin();
        while (!EndOfList())
            SkipProperty();
        ReadListEnd();
    }
    ReadListEnd();
}

void TReader::SkipValue() {
    // Bounds the recursion through nested lists and collections.
    TNesting nesting(*this);
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        SkipListBody();
        break;
    case vaInt8:
        SkipBytes(1);
        break;
    case vaInt16:
        SkipBytes(2);
        break;
    case vaInt32:
    case vaSingle:
        SkipBytes(4);
        break;
    case vaExtended:
        SkipBytes(10);
        break;
    case vaString:
    case vaIdent:
        // The payload length is the next byte.
        SkipBytes(ReadByte());
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        // The 32-bit length is checked by SkipBytes, so a negative or oversized length raises.
        SkipBytes(ReadRaw<std::int32_t>());
        break;
    case vaWString: {
        std::int64_t length = ReadRaw<std::int32_t>();
        CheckLength(length, 2);
        SkipBytes(length * 2);
        break;
    }
    case vaSet:
        SkipSetBody();
        break;
    case vaCollection:
        SkipCollectionBody();
        break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble:
        // These four types all have 8-byte payloads.
        SkipBytes(8);
        break;
    }
}

} // namespace rtl
