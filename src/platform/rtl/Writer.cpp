/*
 * Serialises values into the binary form a reader takes back: a TValueType tag byte, then the
 * payload in host byte order. Bytes gather in FBuffer and reach FStream when the buffer fills, on
 * FlushBuffer and in the destructor, so Position adds the buffered bytes to the stream position.
 * Strings take the smallest of short ASCII, UTF-8 and UTF-16 forms, and integers the narrowest
 * width. Collections nest through WriteProperties under a depth counter, with FAncestor and
 * FPropPath saved and restored around them.
 */
#include "platform/rtl/Writer.h"

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Extended80_p.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Stream.h"

#include <cmath>
#include <cstring>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TWriter)

namespace {

bool IsAscii(StringView text) {
    for (char16_t c : text)
        if (c >= 0x80)
            return false;
    return true;
}

bool HasLoneSurrogate(StringView text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

// Counts one level of nesting while writing; cycles of persistent objects
// end here instead of in a stack overflow.
class TWriteNesting {
public:
    explicit TWriteNesting(int& depth) : FDepth(depth) {
        // The increment is undone before throwing, because a constructor that throws never runs
        // its destructor.
        if (++FDepth > MaxFilerNesting) {
            --FDepth;
            throw EWriteError(String(SNestingTooDeep));
        }
    }
    ~TWriteNesting() { --FDepth; }
    TWriteNesting(const TWriteNesting&) = delete;
    TWriteNesting& operator=(const TWriteNesting&) = delete;

private:
    int& FDepth;
};

} // namespace

TWriter::TWriter(TStream* stream, int bufSize) : TFiler(stream, bufSize) {
    FBuffer.reserve(static_cast<std::size_t>(FBufSize));
}

TWriter::~TWriter() {
    try {
        // A destructor that lets an exception out ends the program, so a failed final flush is
        // dropped.
        FlushBuffer();
    } catch (...) {
        // A stream that refuses the last bytes has already failed its writer.
    }
}

void TWriter::SetRoot(TComponent* value) {
    TFiler::SetRoot(value);
    FLookupRoot = value;
}

void TWriter::FlushBuffer() {
    if (FBuffer.empty())
        return;
    std::vector<std::uint8_t> pending;
    // The buffer is emptied before the stream write, so if WriteBuffer throws, a later flush does
    // not resend those bytes.
    pending.swap(FBuffer);
    FBuffer.reserve(static_cast<std::size_t>(FBufSize));
    FStream->WriteBuffer(pending.data(), static_cast<std::int64_t>(pending.size()));
}

std::int64_t TWriter::Position() const {
    return FStream->Position() + static_cast<std::int64_t>(FBuffer.size());
}

void TWriter::Write(const void* buffer, std::int64_t count) {
    if (count <= 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The whole block is appended before the size check, so with a 4096-byte buffer holding 4000
    // bytes, a 200-byte write flushes 4200 bytes at once.
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
    if (FBuffer.size() >= static_cast<std::size_t>(FBufSize))
        FlushBuffer();
}

// --- values

void TWriter::WriteValue(TValueType value) {
    // No size check here; the next Write flushes if the buffer has grown past FBufSize.
    FBuffer.push_back(value);
}

void TWriter::WriteSignature() {
    Write(FilerSignature, 4);
}

void TWriter::WritePrefix(TFilerFlags flags, int childPos) {
    if (flags.Empty())
        return;
    // One byte with its high four bits set carries the flags. The child position follows only when
    // ffChildPos is set, and no flags means no byte.
    FBuffer.push_back(static_cast<std::uint8_t>(0xF0 | flags.Bits()));
    if (flags.Contains(ffChildPos))
        WriteInteger(childPos);
}

void TWriter::WriteListBegin() {
    WriteValue(vaList);
}

void TWriter::WriteListEnd() {
    WriteValue(vaNull);
}

void TWriter::WriteStr(StringView text) {
    std::string bytes = IsAscii(text) ? std::string(text.begin(), text.end()) : StringToUtf8(text);
    // The length byte counts bytes, not characters: 100 characters of three UTF-8 bytes each (300)
    // are too long. The message quotes at most 64 code units.
    if (bytes.size() > 255)
        throw EWriteError(u"Name too long: " + String(text.substr(0, 64)));
    FBuffer.push_back(static_cast<std::uint8_t>(bytes.size()));
    Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TWriter::WriteInteger(std::int64_t value) {
    // The narrowest signed width is chosen: -128 fits Int8, 200 needs Int16, and 40000 needs
    // Int32.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteValue(vaInt8);
        auto v = static_cast<std::int8_t>(value);
        Write(&v, 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteValue(vaInt16);
        auto v = static_cast<std::int16_t>(value);
        Write(&v, 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValue(vaInt32);
        auto v = static_cast<std::int32_t>(value);
        Write(&v, 4);
    } else {
        WriteValue(vaInt64);
        Write(&value, 8);
    }
}

void TWriter::WriteBoolean(bool value) {
    WriteValue(value ? vaTrue : vaFalse);
}

void TWriter::WriteChar(char16_t value) {
    WriteString(StringView(&value, 1));
}

void TWriter::WriteString(StringView text) {
    // ASCII of at most 255 characters, the empty string included, takes the short form with a
    // one-byte length.
    if (IsAscii(text) && text.size() <= 255) {
        WriteValue(vaString);
        FBuffer.push_back(static_cast<std::uint8_t>(text.size()));
        std::string bytes(text.begin(), text.end());
        Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return;
    }
    // UTF-8 cannot carry an unpaired surrogate; UTF-16 keeps it.
    if (!HasLoneSurrogate(text)) {
        std::string utf8 = StringToUtf8(text);
        // UTF-8 is used only when it is no larger than UTF-16. 300 ASCII characters give 300
        // bytes, but units that take three UTF-8 bytes each give 3n > 2n and fall through to
        // UTF-16.
        if (utf8.size() <= text.size() * 2) {
            if (utf8.size() > INT32_MAX)
                throw EWriteError(u"String too long");
            WriteValue(vaUTF8String);
            auto length = static_cast<std::int32_t>(utf8.size());
            Write(&length, 4);
            Write(utf8.data(), length);
            return;
        }
    }
    WriteWideString(text);
}

void TWriter::WriteWideString(StringView text) {
    // This keeps the byte count, twice the unit count, within Int32; the stored length counts
    // units.
    if (text.size() > INT32_MAX / 2)
        throw EWriteError(u"String too long");
    WriteValue(vaWString);
    auto length = static_cast<std::int32_t>(text.size());
    Write(&length, 4);
    Write(text.data(), static_cast<std::int64_t>(text.size()) * 2);
}

void TWriter::WriteIdent(StringView ident) {
    if (detail::SameAsciiName(StringView(u"False"), ident))
        WriteValue(vaFalse);
    else if (detail::SameAsciiName(StringView(u"True"), ident))
        WriteValue(vaTrue);
    else if (detail::SameAsciiName(StringView(u"nil"), ident))
        WriteValue(vaNil);
    else if (detail::SameAsciiName(StringView(u"Null"), ident))
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(ident);
    }
}

void TWriter::WriteFloat(double value) {
    WriteValue(vaExtended);
    detail::TExtended80 bytes = detail::DoubleToExtended80(value);
    Write(bytes.data(), 10);
}

void TWriter::WriteDouble(double value) {
    WriteValue(vaDouble);
    Write(&value, 8);
}

void TWriter::WriteSingle(float value) {
    WriteValue(vaSingle);
    Write(&value, 4);
}

void TWriter::WriteCurrency(double value) {
    if (!std::isfinite(value))
        throw EWriteError(u"Invalid currency value");
    WriteCurrencyScaled(CurrencyScaled(value));
}

// value × 10000 rounded to the nearest integer (ties to even), computed
// exactly and clamped to the Int64 range: a value read from a stored
// currency gives back the same stored form.
std::int64_t TWriter::CurrencyScaled(double value) {
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1) and an exponent, so fraction × 2^53 is an exact integer
    // and product holds value × 10000 without rounding. Zero gives 0.
    double fraction = std::frexp(value, &exponent);
    auto significand = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    __int128 product = static_cast<__int128>(significand) * 10000;
    int shift = 53 - exponent; // value × 10000 = product × 2^-shift
    __int128 rounded;
    // While shift stays at or above -55, a product below 2^67 shifted left still fits in 128 bits.
    if (shift < -55) // far beyond the range; the shift would overflow
        return product < 0 ? INT64_MIN : INT64_MAX;
    if (shift <= 0) {
        rounded = product << -shift;
    } else if (shift >= 100) {
        rounded = 0;
    } else {
        __int128 unit = static_cast<__int128>(1) << shift;
        __int128 quotient = product >> shift; // toward minus infinity
        __int128 rest = product - quotient * unit;
        __int128 half = unit >> 1;
        // Ties go to even. For 3/32, frexp gives 0.75 and -3, so shift is 56 and 937.5 rounds to
        // 938; for 1/32, 312.5 stays 312.
        if (rest > half || (rest == half && (quotient & 1)))
            ++quotient;
        rounded = quotient;
    }
    if (rounded > INT64_MAX)
        return INT64_MAX;
    if (rounded < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(rounded);
}

void TWriter::WriteCurrencyScaled(std::int64_t scaled) {
    WriteValue(vaCurrency);
    Write(&scaled, 8);
}

void TWriter::WriteDate(double value) {
    WriteValue(vaDate);
    Write(&value, 8);
}

void TWriter::WriteBinary(const void* data, std::int64_t count) {
    // The length is stored as a signed 4-byte count, so out-of-range counts are refused before the
    // tag is written.
    if (count < 0 || count > INT32_MAX)
        throw EWriteError(u"Binary value too large");
    WriteValue(vaBinary);
    auto length = static_cast<std::int32_t>(count);
    Write(&length, 4);
    Write(data, count);
}

void TWriter::WriteSet(const TTypeInfo* setType, std::int64_t value) {
    WriteValue(vaSet);
    // CompType is not checked here. Each member name is a length-prefixed string and an empty one
    // ends the list, so value 5 writes names[0], names[2], then "".
    const auto& names = setType->CompType->EnumNames;
    for (std::size_t i = 0; i < names.size() && i < 64; ++i)
        if (static_cast<std::uint64_t>(value) & (std::uint64_t{1} << i))
            WriteStr(AsciiToString(names[i]));
    WriteStr(u"");
}

void TWriter::WriteSetNames(const std::vector<String>& names) {
    WriteValue(vaSet);
    for (const String& name : names)
        WriteStr(name);
    WriteStr(u"");
}

void TWriter::WriteCollection(TCollection* collection) {
    // Constructed before any state changes, so a depth error leaves FAncestor and FPropPath as
    // they were.
    TWriteNesting nesting(FNesting);
    TPersistent* oldAncestor = FAncestor;
    String oldPath = std::move(FPropPath);
    FAncestor = nullptr;
    FPropPath.clear();
    try {
        WriteValue(vaCollection);
        // A null collection writes just vaCollection and vaNull. Each item is enclosed in vaList
        // and vaNull, without an ancestor or a path prefix.
        for (int i = 0; collection && i < collection->Count(); ++i) {
            WriteListBegin();
            WriteProperties(collection->Items(i));
            WriteListEnd();
        }
        WriteListEnd();
    } catch (...) {
        FAncestor = oldAncestor;
        FPropPath = std::move(oldPath);
        throw;
    }
    FAncestor = oldAncestor;
    FPropPath = std::move(oldPath);
}

// --- defined properties

void TWriter::WritePropName(StringView name) {
    // No separator is inserted, so FPropPath must already end with one.
    if (FPropPath.empty())
        WriteStr(name);
    else
        WriteStr(FPropPath + String(name));
}

void TWriter::DefineProperty(StringView name, const TReaderProc& /*readData*/, const TWriterProc& writeData,
                             bool hasData) {
    // Nothing, not even the name, is written without data or a writer callback.
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(StringView name, const TStreamProc& /*readData*/,
                                   const TStreamProc& writeData, bool hasData) {
    if (!hasData || !writeData)
        return;
    // The callback fills a memory stream first so WriteBinary knows the length, and a callback
    // that throws leaves no name without a value.
    TMemoryStream data;
    writeData(&data);
    WritePropName(name);
    WriteBinary(data.Memory(), data.Size());
}

} // namespace rtl
