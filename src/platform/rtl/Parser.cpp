/*
 * Turns UTF-8 text, read whole from a stream, into the tokens of the text form of component data.
 * The constructor copies the rest of the stream into FText, skips a byte-order mark and reads the
 * first token. Each NextToken call then skips blanks, records where the token starts, and hands
 * off by its first character to one reader, which sets FToken and fills FTokenText (symbols,
 * numbers) or FTokenValue (strings). The Token* accessors interpret the current token on demand,
 * and Error reports that token's position. TokenComponentIdent and HexToBinary read on from FPos
 * directly, so they need the parser standing on the matching token.
 */
#include "platform/rtl/Parser.h"

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <charconv>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TParser)

namespace {

bool IsIdentStart(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentPart(int c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

int HexValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Codes above 0xFFFF become a UTF-16 surrogate pair: for 0x1F600, code - 0x10000 = 0xF600, the
// high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(String& out, std::uint32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

} // namespace

TParser::TParser(TStream* stream) {
    std::int64_t size = stream->Size() - stream->Position();
    if (size > 0) {
        FText.resize(static_cast<std::size_t>(size));
        stream->ReadBuffer(FText.data(), size);
    }
    // Setting FLineStart as well keeps the three mark bytes out of the first line's column count.
    if (FText.starts_with("\xEF\xBB\xBF"))
        FPos = FLineStart = 3;
    NextToken();
}

// Returns -1 past the end, which no character test accepts, so every scanning loop stops at the
// end of the text without its own bounds check.
int TParser::Peek(std::size_t ahead) const noexcept {
    std::size_t at = FPos + ahead;
    return at < FText.size() ? static_cast<unsigned char>(FText[at]) : -1;
}

int TParser::ColumnAt(std::size_t pos) const noexcept {
    // Characters, not bytes: continuation bytes of UTF-8 do not count.
    int column = 1;
    for (std::size_t i = FLineStart; i < pos && i < FText.size(); ++i)
        if ((static_cast<unsigned char>(FText[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

void TParser::Error(StringView message) const {
    throw EParserError(String(message), FTokenLine, FTokenColumn);
}

// Every byte up to the blank counts as blank, control characters included. Only LF starts a new
// line, so CRLF and LF endings both give the right line numbers.
void TParser::SkipBlanks() {
    for (int c = Peek(); c >= 0 && c <= ' '; c = Peek()) {
        ++FPos;
        if (c == '\n') {
            ++FLine;
            FLineStart = FPos;
        }
    }
}

char16_t TParser::NextToken() {
    SkipBlanks();
    // The position is taken after the blanks and before reading, so Error points at the token's
    // first character.
    FTokenLine = FLine;
    FTokenColumn = ColumnAt(FPos);
    FTokenText.clear();
    FTokenValue.clear();
    // Reset on every token so that a suffix applies only to the number it followed.
    FFloatType = 0;
    int c = Peek();
    if (c < 0)
        FToken = toEOF;
    else if (IsIdentStart(c))
        ReadSymbol();
    else if (c == '\'' || c == '#')
        ReadStringToken();
    else if (c == '$')
        ReadHexNumber();
    else if (IsDigit(c) || (c == '-' && IsDigit(Peek(1))))
        ReadNumber();
    else
        ReadCharacter();
    return FToken;
}

void TParser::ReadCharacter() {
    // A character beyond ASCII is one token however many bytes it takes.
    std::size_t start = FPos++;
    while ((Peek() & 0xC0) == 0x80)
        ++FPos;
    String text = Utf8ToString(std::string_view(FText).substr(start, FPos - start));
    // Anything that does not decode to exactly one UTF-16 unit, such as a character outside the
    // basic plane, becomes the single token U+FFFD.
    FToken = text.size() == 1 ? text[0] : u'\uFFFD';
}

void TParser::ReadSymbol() {
    std::size_t start = FPos;
    while (IsIdentPart(Peek()))
        ++FPos;
    FTokenText.assign(FText, start, FPos - start);
    FToken = toSymbol;
}

void TParser::ReadStringToken() {
    bool wide = false;
    // Quoted parts and #codes join while they follow each other directly: 'a'#13#10'b' is one
    // token. The loop ends at the first other character, a blank included.
    for (int c = Peek(); c == '\'' || c == '#'; c = Peek()) {
        ++FPos;
        if (c == '\'') {
            std::string part;
            for (;;) {
                int d = Peek();
                // A quoted part may not run past the end of its line or of the text.
                if (d < 0 || d == '\r' || d == '\n')
                    Error(SInvalidString);
                ++FPos;
                // A doubled quote stands for one quote and the part goes on. A single quote ends
                // the part.
                if (d == '\'') {
                    if (Peek() != '\'')
                        break;
                    ++FPos;
                }
                part.push_back(static_cast<char>(d));
            }
            // The part is gathered as raw bytes and decoded once, so multi-byte UTF-8 characters
            // inside quotes stay whole.
            String text = Utf8ToString(part);
            for (char16_t ch : text)
                wide = wide || ch > 0xFF;
            FTokenValue += text;
            continue;
        }
        std::uint32_t code = 0;
        bool hex = Peek() == '$';
        if (hex)
            ++FPos;
        int digits = 0;
        for (int d = Peek(); hex ? HexValue(d) >= 0 : IsDigit(d); d = Peek()) {
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? HexValue(d) : d - '0');
            ++FPos;
            // Checked after each digit: eight hex digits at most 0xFFFFFFFF and eight decimal
            // digits at most 99999999 both fit 32 bits, so code cannot wrap before the 0x10FFFF
            // limit is tested.
            if (++digits > 8 || code > 0x10FFFF)
                Error(SInvalidString);
        }
        // A bare "#" or "#$" without digits is an error.
        if (digits == 0)
            Error(SInvalidString);
        wide = wide || code > 0xFF;
        AppendCodePoint(FTokenValue, code);
    }
    FToken = wide ? toWString : toString;
}

void TParser::ReadHexNumber() {
    std::size_t start = FPos++;
    while (HexValue(Peek()) >= 0)
        ++FPos;
    // "$" alone is an error. The token text keeps the "$", which TokenInt and TokenFloat use to
    // choose base 16.
    if (FPos == start + 1)
        Error(SNumberExpected);
    FTokenText.assign(FText, start, FPos - start);
    FToken = toInteger;
}

void TParser::ReadNumber() {
    std::size_t start = FPos;
    if (Peek() == '-')
        ++FPos;
    while (IsDigit(Peek()))
        ++FPos;
    FToken = toInteger;
    // A dot makes a float only when a digit follows, so "1." is the integer 1 and then the
    // character '.'.
    if (Peek() == '.' && IsDigit(Peek(1))) {
        ++FPos;
        while (IsDigit(Peek()))
            ++FPos;
        FToken = toFloat;
    }
    int e = Peek();
    // An exponent needs a digit, or a sign and a digit. In "1e" the e is left for the next token
    // as a symbol. FPos += 2 passes the e and its sign or first digit.
    if ((e == 'e' || e == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        FPos += 2;
        while (IsDigit(Peek()))
            ++FPos;
        FToken = toFloat;
    }
    // The text is taken before the suffix, so TokenString and TokenFloat see the bare number.
    FTokenText.assign(FText, start, FPos - start);
    int suffix = Peek();
    if ((suffix == 's' || suffix == 'S' || suffix == 'c' || suffix == 'C' || suffix == 'd' ||
         suffix == 'D') &&
        !IsIdentPart(Peek(1))) {
        FFloatType = static_cast<char16_t>(suffix | 0x20);
        FToken = toFloat;
        ++FPos;
    }
}

// Error does not return, so the cases below need no break.
void TParser::CheckToken(char16_t token) const {
    if (FToken == token)
        return;
    switch (token) {
    case toSymbol:
        Error(SIdentifierExpected);
    case toString:
    case toWString:
        Error(SStringExpected);
    case toInteger:
    case toFloat:
        Error(SNumberExpected);
    default:
        Error(Format(SCharExpected, {String(1, token)}));
    }
}

bool TParser::TokenSymbolIs(StringView symbol) const {
    return FToken == toSymbol && detail::SameAsciiName(std::string_view(FTokenText), symbol);
}

void TParser::CheckTokenSymbol(StringView symbol) const {
    if (!TokenSymbolIs(symbol))
        Error(Format(SSymbolExpected, {symbol}));
}

String TParser::TokenString() const {
    if (FToken == toString || FToken == toWString)
        return FTokenValue;
    if (FToken == toSymbol || FToken == toInteger || FToken == toFloat)
        return AsciiToString(FTokenText);
    return FToken == toEOF ? String() : String(1, FToken);
}

std::int64_t TParser::TokenInt() const {
    const char* begin = FTokenText.data();
    const char* end = begin + FTokenText.size();
    // Hex text is parsed as unsigned 64 bits and reinterpreted, so $FFFFFFFFFFFFFFFF gives -1.
    // Seventeen or more significant digits overflow and raise.
    if (FToken == toInteger && !FTokenText.empty() && *begin == '$') {
        std::uint64_t value = 0;
        auto result = std::from_chars(begin + 1, end, value, 16);
        if (result.ec != std::errc() || result.ptr != end)
            Error(SInvalidInteger);
        return static_cast<std::int64_t>(value);
    }
    std::int64_t value = 0;
    auto result = std::from_chars(begin, end, value);
    // Rejects tokens that are not integers, and decimal values outside the signed 64-bit range.
    if (FToken != toInteger || result.ec != std::errc() || result.ptr != end)
        Error(SInvalidInteger);
    return value;
}

double TParser::TokenFloat() const {
    if (FToken == toInteger && !FTokenText.empty() && FTokenText[0] == '$')
        return static_cast<double>(TokenInt());
    double value = 0;
    const char* begin = FTokenText.data();
    const char* end = begin + FTokenText.size();
    auto result = std::from_chars(begin, end, value);
    // Out of range: too large is an error, too small is zero.
    if (result.ptr != end || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) ||
        (FToken != toInteger && FToken != toFloat))
        Error(SInvalidFloat);
    // Only an exponent that begins with a minus counts as underflow, which yields a signed zero:
    // 1e-400 gives 0.0 and -1e-400 gives -0.0, while 1e400 raises.
    if (result.ec == std::errc::result_out_of_range) {
        std::size_t e = FTokenText.find_first_of("eE");
        if (e == std::string::npos || FTokenText[e + 1] != '-')
            Error(SInvalidFloat);
        value = FTokenText[0] == '-' ? -0.0 : 0.0;
    }
    return value;
}

String TParser::TokenComponentIdent() {
    CheckToken(toSymbol);
    // The ".Name" parts are read straight from FText and FPos moves past them, so the next
    // NextToken goes on after them. A blank before the dot ends the name.
    while (Peek() == '.' && IsIdentStart(Peek(1))) {
        std::size_t start = FPos++;
        while (IsIdentPart(Peek()))
            ++FPos;
        FTokenText.append(FText, start, FPos - start);
    }
    return AsciiToString(FTokenText);
}

// The "{" was already consumed as a token, so reading starts just after it. Blanks may stand
// between pairs but not inside one: "0A 1B" is valid, while "0 A" raises. The end of the text
// gives Peek -1 and raises too.
void TParser::HexToBinary(TStream* stream) {
    std::string bytes;
    for (;;) {
        SkipBlanks();
        int high = Peek();
        if (high == '}')
            break;
        int low = Peek(1);
        if (HexValue(high) < 0 || HexValue(low) < 0) {
            // Moves the reported position to the bad pair, not to the "{".
            FTokenLine = FLine;
            FTokenColumn = ColumnAt(FPos);
            Error(SInvalidBinary);
        }
        bytes.push_back(static_cast<char>(HexValue(high) * 16 + HexValue(low)));
        FPos += 2;
    }
    FTokenLine = FLine;
    FTokenColumn = ColumnAt(FPos);
    // The "}" is consumed here and set as the current token by hand, so the caller's next
    // NextToken moves past it.
    ++FPos;
    FToken = u'}';
    FTokenText.clear();
    // The bytes are gathered first, so nothing reaches the stream when a bad pair raises midway.
    if (!bytes.empty())
        stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

} // namespace rtl
