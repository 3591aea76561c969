/*
 * Converts form streams between the binary format and the readable text format, in both
 * directions. Binary to text: TObjectTextWriter pulls values from a TReader, recursing through
 * object headers, properties and child objects, and builds UTF-8 text in FText, which it flushes
 * to the output between objects and at the end. Text to binary: TObjectTextConverter pulls tokens
 * from a TParser and drives a TWriter in the same order the reader expects. Both directions cap
 * the combined depth of objects and values at MaxFilerNesting. Numbers are printed in a form
 * chosen so that parsing the text gives back the same value.
 */
#include "platform/rtl/ObjectText.h"

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Parser.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace rtl {

namespace {

// A string is cut into quoted pieces covering at most 64 UTF-16 units per line, joined by " +".
constexpr std::size_t StringChunk = 64;
// 32 bytes per line of hex, that is 64 hex digits.
constexpr std::size_t BinaryChunk = 32;

// True only when the text parses to exactly the same double; a NaN never compares equal, so it
// never reads back.
bool ReadsBack(const String& text, double value) {
    double back = 0;
    return TryStrToFloat(text, back) && back == value;
}

// The shortest scientific notation that reads back the same double.
String ShortestText(double value) {
    char buf[64];
    // With no precision, to_chars gives the shortest digits that round-trip; the e is then
    // upper-cased, so 1e-300 becomes "1E-300".
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return AsciiToString(text);
}

// The class library's fixed notation (16 significant digits, 18 decimals).
// Where that loses bits of the double, 17 digits; where the 18 decimals are
// too few (tiny values), the shortest scientific notation that is exact.
String ExtendedText(double value) {
    const TFormatSettings settings = InvariantFormatSettings();
    // Infinities and NaN skip the read-back test.
    if (!std::isfinite(value))
        return FloatToStrF(value, ffGeneral, 15, 0, settings);
    if (value == 0 && std::signbit(value))
        return u"-" + FloatToStrF(0.0, ffFixed, 16, 18, settings);
    // Tries 15, 16 and 17 digits in turn and keeps the first that reads back; a value such as
    // 1E-20, which 18 decimals cannot hold, fails all three and falls through.
    for (int precision : {15, 16, 17}) {
        String text = FloatToStrF(value, ffFixed, precision, 18, settings);
        if (ReadsBack(text, value))
            return text;
    }
    return ShortestText(value);
}

// General notation with 15 digits; 17 where 15 lose bits of the double;
// else the shortest exact notation.
String GeneralText(double value) {
    if (value == 0 && std::signbit(value))
        return u"-0";
    const TFormatSettings settings = InvariantFormatSettings();
    // For infinities and NaN the 15-digit text is returned at once, since ReadsBack would reject
    // them.
    for (int precision : {15, 17}) {
        String text = FloatToStrF(value, ffGeneral, precision, 0, settings);
        if (!std::isfinite(value) || ReadsBack(text, value))
            return text;
    }
    return ShortestText(value);
}

// 15 digits always read back the same single.
String SingleText(float value) {
    // Negative zero is spelled out so its sign survives.
    if (value == 0 && std::signbit(value))
        return u"-0";
    return FloatToStrF(value, ffGeneral, 15, 0, InvariantFormatSettings());
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Characters that may stand inside quotes: from the blank up, not the quote,
// and not half of a surrogate pair (UTF-8 could not carry it).
std::size_t QuotableLength(StringView text, std::size_t i) {
    // For example "a" gives 1, a quote gives 0 (it is written as #39), a valid surrogate pair
    // gives 2, and a lone surrogate gives 0, so it goes out as #55296 and the like.
    char16_t c = text[i];
    if (c < u' ' || c == u'\'' || IsLowSurrogate(c))
        return 0;
    if (IsHighSurrogate(c))
        return i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 0;
    return 1;
}

std::string Ascii(StringView text) {
    return StringToUtf8(text);
}

// Counts nesting for the lifetime of a guard; deeper input is refused.
template <typename Fail>
class TNestingGuard {
public:
    TNestingGuard(int& depth, Fail fail) : FDepth(depth) {
        // On overflow the count is undone before fail raises, because the destructor does not run
        // when the constructor throws.
        if (++FDepth > MaxFilerNesting) {
            --FDepth;
            fail();
        }
    }
    ~TNestingGuard() { --FDepth; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    int& FDepth;
};

} // namespace

// --- binary to text

TObjectTextWriter::TObjectTextWriter(TReader* reader, TStream* output, StringView lineBreak)
    : FReader(reader), FOutput(output), FLineBreak(StringToUtf8(lineBreak)) {}

TObjectTextWriter::~TObjectTextWriter() = default;

void TObjectTextWriter::Flush() {
    // An empty buffer writes nothing.
    if (FText.empty())
        return;
    FOutput->WriteBuffer(FText.data(), static_cast<std::int64_t>(FText.size()));
    FText.clear();
}

void TObjectTextWriter::WriteIndent() {
    // Two spaces per nesting level.
    FText.append(static_cast<std::size_t>(FNesting) * 2, ' ');
}

void TObjectTextWriter::WriteBreak() {
    FText += FLineBreak;
    WriteIndent();
}

// Reads the prefix, class name and object name in stream order; for example ffInherited, "Button1"
// and "TButton" give "inherited Button1: TButton", plus " [n]" when ffChildPos is set.
void TObjectTextWriter::ConvertHeader() {
    TFilerFlags flags;
    int position = 0;
    FReader->ReadPrefix(flags, position);
    String className = FReader->ReadStr();
    String objectName = FReader->ReadStr();
    WriteIndent();
    if (flags.Contains(ffInherited))
        Write("inherited ");
    else if (flags.Contains(ffInline))
        Write("inline ");
    else
        Write("object ");
    if (!objectName.empty()) {
        Write(Ascii(objectName));
        Write(": ");
    }
    Write(Ascii(className));
    if (flags.Contains(ffChildPos))
        Write(" [" + std::to_string(position) + "]");
    // Property errors are prefixed with this name; unnamed objects use their class name.
    FObjectName = objectName.empty() ? className : objectName;
    Write(FLineBreak);
}

void TObjectTextWriter::ConvertProperty() {
    WriteIndent();
    String name = FReader->ReadStr();
    Write(Ascii(name));
    Write(" = ");
    try {
        ConvertValue();
    } catch (EReadError& e) {
        e.SetMessage(
            Format(SPropertyException, {StringView(FObjectName), u".", StringView(name), e.Message()}));
        throw;
    }
    Write(FLineBreak);
}

void TObjectTextWriter::ConvertObject() {
    // Objects and values share FDepth, so deep nesting of either raises EReadError.
    TNestingGuard nesting(FDepth, [] { throw EReadError(String(SInvalidImage)); });
    ConvertHeader();
    ++FNesting;
    // Properties run up to the first list-end marker, then child objects up to the second.
    while (!FReader->EndOfList())
        ConvertProperty();
    FReader->ReadListEnd();
    // Each child's header overwrites FObjectName, so it is saved and restored around the children.
    String objectName = FObjectName;
    while (!FReader->EndOfList())
        ConvertObject();
    FReader->ReadListEnd();
    FObjectName = objectName;
    --FNesting;
    WriteIndent();
    Write("end");
    Write(FLineBreak);
    // Flushing only between objects, once 64 KiB are buffered, bounds the buffer without splitting
    // an object's text.
    if (FText.size() >= 65536)
        Flush();
}

void TObjectTextWriter::WriteString(StringView text) {
    if (text.empty()) {
        Write("''");
        return;
    }
    // Continuation lines indent one level deeper than the property.
    ++FNesting;
    // Strings over 64 units start on their own line after "=".
    if (text.size() > StringChunk)
        WriteBreak();
    std::size_t i = 0;
    std::size_t chunkStart = 0;
    while (i < text.size()) {
        if (QuotableLength(text, i)) {
            std::size_t start = i;
            // Stops at the first unquotable unit or at the chunk limit.
            for (std::size_t n;
                 i < text.size() && i - chunkStart < StringChunk && (n = QuotableLength(text, i));)
                i += n;
            Write("'");
            Write(StringToUtf8(text.substr(start, i - start)));
            Write("'");
        } else {
            // The number is the UTF-16 code unit, e.g. a tab gives #9, so "ab\tc" becomes
            // 'ab'#9'c'.
            Write("#" + std::to_string(static_cast<unsigned>(text[i])));
            ++i;
        }
        // A break is added only when more text follows, so a line never ends with a dangling " +".
        if (i - chunkStart >= StringChunk && i < text.size()) {
            Write(" +");
            WriteBreak();
            chunkStart = i;
        }
    }
    --FNesting;
}

void TObjectTextWriter::WriteBinary() {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> bytes = FReader->ReadBinary();
    Write("{");
    ++FNesting;
    // Under 32 bytes stay beside the brace, e.g. {0A0B0C}; 32 or more put each 32-byte row, the
    // first included, on its own line.
    bool multiLine = bytes.size() >= BinaryChunk;
    for (std::size_t i = 0; i < bytes.size(); i += BinaryChunk) {
        if (multiLine)
            WriteBreak();
        for (std::size_t j = i; j < bytes.size() && j < i + BinaryChunk; ++j) {
            FText.push_back(Hex[bytes[j] >> 4]);
            FText.push_back(Hex[bytes[j] & 15]);
        }
    }
    --FNesting;
    Write("}");
}

void TObjectTextWriter::WriteList() {
    // Consumes the vaList marker before the elements.
    FReader->ReadValue();
    Write("(");
    ++FNesting;
    while (!FReader->EndOfList()) {
        // One element per line; the closing parenthesis follows the last element on its line.
        WriteBreak();
        ConvertValue();
    }
    FReader->ReadListEnd();
    --FNesting;
    Write(")");
}

void TObjectTextWriter::WriteSet() {
    Write("[");
    bool first = true;
    // Writes names comma-separated, e.g. [akLeft, akTop]; an empty set gives [].
    for (const String& name : FReader->ReadSetNames()) {
        if (!first)
            Write(", ");
        Write(Ascii(name));
        first = false;
    }
    Write("]");
}

void TObjectTextWriter::WriteCollection() {
    FReader->ReadValue();
    Write("<");
    ++FNesting;
    while (!FReader->EndOfList()) {
        WriteBreak();
        Write("item");
        TValueType next = FReader->NextValue();
        // Only 8-, 16- and 32-bit integers are taken as an item's order and written as " [n]".
        if (next == vaInt8 || next == vaInt16 || next == vaInt32)
            Write(" [" + std::to_string(FReader->ReadInteger()) + "]");
        Write(FLineBreak);
        FReader->ReadListBegin();
        ++FNesting;
        // Item properties sit one level deeper than "item".
        while (!FReader->EndOfList())
            ConvertProperty();
        FReader->ReadListEnd();
        --FNesting;
        WriteIndent();
        Write("end");
    }
    FReader->ReadListEnd();
    --FNesting;
    Write(">");
}

void TObjectTextWriter::ConvertValue() {
    TNestingGuard nesting(FDepth, [] { throw EReadError(String(SInvalidImage)); });
    switch (FReader->NextValue()) {
    case vaList:
        WriteList();
        break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        Write(std::to_string(FReader->ReadInt64()));
        break;
    case vaExtended:
    case vaDouble:
        // Doubles and extended values get no suffix; singles get s, currency c, dates d, and the
        // text parser picks the type back from that letter.
        Write(Ascii(ExtendedText(FReader->ReadFloat())));
        break;
    case vaSingle:
        Write(Ascii(SingleText(FReader->ReadSingle())) + "s");
        break;
    case vaCurrency:
        // The stored integer is printed, value × 10000, so 1.5 becomes "15000c".
        Write(std::to_string(FReader->ReadCurrencyScaled()) + "c");
        break;
    case vaDate:
        Write(Ascii(GeneralText(FReader->ReadDate())) + "d");
        break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
        WriteString(FReader->ReadString());
        break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull:
        // Identifiers, booleans, nil and Null come back from ReadIdent as words.
        Write(Ascii(FReader->ReadIdent()));
        break;
    case vaBinary:
        WriteBinary();
        break;
    case vaSet:
        WriteSet();
        break;
    case vaCollection:
        WriteCollection();
        break;
    }
}

void ObjectBinaryToText(TStream* input, TStream* output, StringView lineBreak) {
    TReader reader(input);
    // The signature is checked before any object is read.
    reader.ReadSignature();
    TObjectTextWriter writer(&reader, output, lineBreak);
    writer.ConvertObject();
    // Writes whatever text the last object left in the buffer.
    writer.Flush();
}

// --- text to binary

void TObjectTextConverter::Enter() {
    // Refuses input deeper than MaxFilerNesting through the parser's error; ConvertObject and
    // ConvertValueIn each undo the increment on the way out.
    if (FNesting >= MaxFilerNesting)
        FParser->Error(SNestingTooDeep);
    ++FNesting;
}

String TObjectTextConverter::ConvertName(String name, int line, int column) const {
    // The UTF-8 form must fit in 255 bytes: 256 ASCII letters fail, and so do 128 two-byte
    // characters.
    if (StringToUtf8(name).size() > 255)
        throw EParserError(u"Name too long", line, column);
    return name;
}

String TObjectTextConverter::ConvertName(String name) const {
    return ConvertName(std::move(name), FParser->SourceLine(), FParser->SourceColumn());
}

void TObjectTextConverter::ConvertHeader(bool isInherited, bool isInline) {
    FParser->CheckToken(toSymbol);
    int line = FParser->SourceLine();
    int column = FParser->SourceColumn();
    // The first symbol is taken as the class; if ":" follows, it becomes the object name and the
    // next symbol the class, so "object Form1: TForm1" and "object TForm1" both work.
    String className = FParser->TokenString();
    String objectName;
    if (FParser->NextToken() == u':') {
        FParser->NextToken();
        FParser->CheckToken(toSymbol);
        objectName = className;
        className = FParser->TokenString();
        FParser->NextToken();
    }
    TFilerFlags flags;
    // -1 stays as the position when no [n] follows.
    int position = -1;
    if (isInherited)
        flags.Include(ffInherited);
    if (isInline)
        flags.Include(ffInline);
    if (FParser->Token() == u'[') {
        FParser->NextToken();
        FParser->CheckToken(toInteger);
        std::int64_t value = FParser->TokenInt();
        if (value < INT32_MIN || value > INT32_MAX)
            FParser->Error(SInvalidInteger);
        position = static_cast<int>(value);
        FParser->NextToken();
        FParser->CheckToken(u']');
        FParser->NextToken();
        flags.Include(ffChildPos);
    }
    // Prefix, then class, then object name: the order TObjectTextWriter::ConvertHeader reads back.
    FWriter->WritePrefix(flags, position);
    // Both names are checked against the header's start position, not the current token's.
    FWriter->WriteStr(ConvertName(className, line, column));
    FWriter->WriteStr(ConvertName(objectName, line, column));
}

void TObjectTextConverter::ConvertProperty() {
    FParser->CheckToken(toSymbol);
    int line = FParser->SourceLine();
    int column = FParser->SourceColumn();
    String name = FParser->TokenString();
    FParser->NextToken();
    // Dotted paths such as Font.Name are joined into one name, and the 255-byte check applies to
    // the whole path.
    while (FParser->Token() == u'.') {
        FParser->NextToken();
        FParser->CheckToken(toSymbol);
        name += u"." + FParser->TokenString();
        FParser->NextToken();
    }
    FWriter->WriteStr(ConvertName(name, line, column));
    FParser->CheckToken(u'=');
    FParser->NextToken();
    ConvertValue();
}

void TObjectTextConverter::ConvertObject() {
    Enter();
    bool isInherited = FParser->TokenSymbolIs(u"inherited");
    bool isInline = !isInherited && FParser->TokenSymbolIs(u"inline");
    if (!isInherited && !isInline)
        FParser->CheckTokenSymbol(u"object");
    FParser->NextToken();
    ConvertHeader(isInherited, isInline);
    // Properties end at "end" or at any keyword that starts a child.
    while (!FParser->TokenSymbolIs(u"end") && !FParser->TokenSymbolIs(u"object") &&
           !FParser->TokenSymbolIs(u"inherited") && !FParser->TokenSymbolIs(u"inline"))
        ConvertProperty();
    // Two list ends are written: one closing the properties, one closing the children.
    FWriter->WriteListEnd();
    while (!FParser->TokenSymbolIs(u"end"))
        ConvertObject();
    FWriter->WriteListEnd();
    // Steps past "end".
    FParser->NextToken();
    --FNesting;
}

void TObjectTextConverter::ConvertNumber() {
    switch (FParser->FloatType()) {
    case u's': {
        double value = FParser->TokenFloat();
        // Magnitudes beyond FLT_MAX are refused rather than cast to infinity.
        if (std::fabs(value) > FLT_MAX)
            FParser->Error(SInvalidFloat);
        FWriter->WriteSingle(static_cast<float>(value));
        break;
    }
    case u'c': {
        // The number is the stored form, the value × 10000: taken exactly
        // when it is an integer, so no digit of a large amount is lost.
        std::int64_t scaled = 0;
        if (!TryStrToInt64(FParser->TokenString(), scaled)) {
            // Non-integer text is rounded by nearbyint, which in the default rounding mode sends
            // ties to even, so 2.5 gives 2.
            double value = std::nearbyint(FParser->TokenFloat());
            // The negated test also rejects NaN; the upper bound is exclusive because 2^63 does
            // not fit in int64.
            if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
                FParser->Error(SInvalidFloat);
            scaled = static_cast<std::int64_t>(value);
        }
        FWriter->WriteCurrencyScaled(scaled);
        break;
    }
    case u'd':
        FWriter->WriteDate(FParser->TokenFloat());
        break;
    default:
        FWriter->WriteFloat(FParser->TokenFloat());
        break;
    }
}

void TObjectTextConverter::ConvertSet() {
    // Each branch leaves the closing token current; ConvertValueIn's final NextToken steps past
    // it.
    FParser->NextToken();
    std::vector<String> names;
    while (FParser->Token() != u']') {
        String element;
        if (FParser->Token() == toInteger) {
            element = FParser->TokenString();
        } else if (FParser->Token() == toString || FParser->Token() == toWString) {
            String text = FParser->TokenString();
            if (text.empty())
                FParser->Error(SInvalidPropertyValue);
            // A string element stands for its first character's code, e.g. 'A' becomes "#65"; an
            // empty string is refused.
            element = u"#" + IntToStr(text[0]);
        } else {
            FParser->CheckToken(toSymbol);
            element = FParser->TokenString();
        }
        names.push_back(ConvertName(element));
        if (FParser->NextToken() == u']')
            break;
        FParser->CheckToken(u',');
        FParser->NextToken();
    }
    FWriter->WriteSetNames(names);
}

void TObjectTextConverter::ConvertList() {
    FParser->NextToken();
    FWriter->WriteListBegin();
    // Each element, via ConvertValueIn, advances past itself, so the loop ends on the ")".
    while (FParser->Token() != u')')
        ConvertValueIn(true);
    FWriter->WriteListEnd();
}

void TObjectTextConverter::ConvertCollection() {
    FParser->NextToken();
    FWriter->WriteValue(vaCollection);
    while (FParser->Token() != u'>') {
        FParser->CheckTokenSymbol(u"item");
        FParser->NextToken();
        if (FParser->Token() == u'[') {
            FParser->NextToken();
            FParser->CheckToken(toInteger);
            std::int64_t order = FParser->TokenInt();
            // The item order must fit 32 bits, the widths the binary-to-text side accepts as an
            // order.
            if (order < INT32_MIN || order > INT32_MAX)
                FParser->Error(SInvalidInteger);
            FWriter->WriteInteger(order);
            FParser->NextToken();
            FParser->CheckToken(u']');
            FParser->NextToken();
        }
        FWriter->WriteListBegin();
        while (!FParser->TokenSymbolIs(u"end"))
            ConvertProperty();
        FWriter->WriteListEnd();
        FParser->NextToken();
    }
    FWriter->WriteListEnd();
}

void TObjectTextConverter::ConvertBinary() {
    TMemoryStream data;
    // The hex text between the braces is decoded into a memory stream, then written as one binary
    // value with its size.
    FParser->HexToBinary(&data);
    FWriter->WriteBinary(data.Memory(), data.Size());
}

void TObjectTextConverter::ConvertValueIn(bool inList) {
    Enter();
    // Undoes Enter on every exit, including the early return for strings and exceptions.
    struct TLeave {
        int& Depth;
        ~TLeave() { --Depth; }
    } leave{FNesting};
    char16_t token = FParser->Token();
    if (token == toString || token == toWString) {
        String text = FParser->TokenString();
        // Strings joined by "+" become one value, plain and wide parts mixed, e.g. 'ab' + 'cd'
        // gives "abcd"; the loop already stands past the last part, so this branch returns without
        // NextToken.
        while (FParser->NextToken() == u'+') {
            FParser->NextToken();
            if (FParser->Token() != toWString)
                FParser->CheckToken(toString);
            text += FParser->TokenString();
        }
        FWriter->WriteString(text);
        return;
    }
    switch (token) {
    case toSymbol: {
        String ident = ConvertName(FParser->TokenComponentIdent());
        // vaNull would end the list early: inside a list Null stays a name.
        if (inList && detail::SameAsciiName(StringView(u"Null"), ident)) {
            FWriter->WriteValue(vaIdent);
            FWriter->WriteStr(ident);
        } else {
            FWriter->WriteIdent(ident);
        }
        break;
    }
    case toInteger:
        FWriter->WriteInteger(FParser->TokenInt());
        break;
    case toFloat:
        ConvertNumber();
        break;
    case u'[':
        ConvertSet();
        break;
    case u'(':
        ConvertList();
        break;
    case u'{':
        ConvertBinary();
        break;
    case u'<':
        ConvertCollection();
        break;
    default:
        // Any other token is refused as a property value.
        FParser->Error(SInvalidPropertyValue);
    }
    FParser->NextToken();
}

void ObjectTextToBinary(TStream* input, TStream* output) {
    TParser parser(input);
    TWriter writer(output);
    // The signature goes first, then the single root object.
    writer.WriteSignature();
    TObjectTextConverter(&parser, &writer).ConvertObject();
}

} // namespace rtl
