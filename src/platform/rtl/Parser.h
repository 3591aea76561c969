#pragma once

// The tokenizer of text forms (UTF-8, an optional byte-order mark):
// symbols (identifiers), strings, integers (decimal, "$" hexadecimal, "-"),
// floating-point numbers with an optional suffix s, c or d (single,
// currency, date; either case), and any other character as itself.
//
// A string is a run of quoted parts ('it''s') and character codes (#13,
// #$0D) without blanks between them, joined into one token; it is toWString
// when a character is beyond Latin-1. Errors raise EParserError with the
// bare text and the line and column of the token in fields.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/String.h"

#include <cstdint>
#include <string>

namespace rtl {

class TStream;

inline constexpr char16_t toEOF = 0;
inline constexpr char16_t toSymbol = 1;
inline constexpr char16_t toString = 2;
inline constexpr char16_t toInteger = 3;
inline constexpr char16_t toFloat = 4;
inline constexpr char16_t toWString = 5;

inline constexpr StringView SIdentifierExpected = u"Identifier expected";
inline constexpr StringView SStringExpected = u"String expected";
inline constexpr StringView SNumberExpected = u"Number expected";
inline constexpr StringView SCharExpected = u"'%s' expected";
inline constexpr StringView SSymbolExpected = u"%s expected";
inline constexpr StringView SInvalidBinary = u"Invalid binary value";
inline constexpr StringView SInvalidString = u"Invalid string constant";
inline constexpr StringView SInvalidInteger = u"Invalid integer value";
inline constexpr StringView SInvalidFloat = u"Invalid floating point value";

class TParser : public TObject {
    RTL_CLASS(TParser, TObject)
public:
    // Reads the stream from its position to its end and moves to the first token.
    explicit TParser(TStream* stream);

    [[nodiscard]] char16_t Token() const noexcept { return FToken; }
    char16_t NextToken();

    // Raise the matching "… expected" error unless the token is as asked.
    void CheckToken(char16_t token) const;
    void CheckTokenSymbol(StringView symbol) const;
    // A symbol of that name, ignoring ASCII case.
    [[nodiscard]] bool TokenSymbolIs(StringView symbol) const;

    // The symbol, the string's text, or the number as written (without suffix).
    [[nodiscard]] String TokenString() const;
    [[nodiscard]] String TokenWideString() const { return TokenString(); }
    // Raises "Invalid integer value" when the number does not fit 64 bits
    // ("$" numbers fill the 64 bits: $FFFFFFFFFFFFFFFF is -1).
    [[nodiscard]] std::int64_t TokenInt() const;
    [[nodiscard]] double TokenFloat() const;
    // 's', 'c' or 'd' for a suffixed number (lower case), else 0.
    [[nodiscard]] char16_t FloatType() const noexcept { return FFloatType; }
    // The symbol and any ".Name" parts that follow it without blanks.
    String TokenComponentIdent();
    // Reads hexadecimal digit pairs, blanks allowed between them, up to "}"
    // (the current token is "{"); "}" is then the current token.
    void HexToBinary(TStream* stream);

    // Position of the current token: line and column from 1.
    [[nodiscard]] int SourceLine() const noexcept { return FTokenLine; }
    [[nodiscard]] int SourceColumn() const noexcept { return FTokenColumn; }

    [[noreturn]] void Error(StringView message) const;

private:
    [[nodiscard]] int Peek(std::size_t ahead = 0) const noexcept;
    void SkipBlanks();
    void ReadSymbol();
    void ReadCharacter();
    void ReadStringToken();
    void ReadNumber();
    void ReadHexNumber();
    [[nodiscard]] int ColumnAt(std::size_t pos) const noexcept;

    std::string FText;
    std::size_t FPos = 0;
    int FLine = 1;
    std::size_t FLineStart = 0;
    char16_t FToken = toEOF;
    std::string FTokenText; // symbols and numbers, ASCII
    String FTokenValue;     // strings
    char16_t FFloatType = 0;
    int FTokenLine = 1;
    int FTokenColumn = 1;
};

} // namespace rtl
