/*
 * Tests TParser, the tokenizer that turns UTF-8 text in a stream into tokens. TParse writes the
 * bytes into a memory stream, rewinds it, then creates the parser, which already holds the first
 * token. From there tokens come from Token() and NextToken(), and typed reads such as TokenInt and
 * TokenFloat convert the current token. Errors arrive as EParserError carrying a message, a line
 * and a character column.
 */
#include "platform/rtl/Parser.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringStream.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// Bytes in, a parser over them.
struct TParse {
    // The stream is filled and rewound before the parser exists, because the parser's first token
    // is available without a NextToken call.
    explicit TParse(std::string_view utf8) {
        Stream.WriteBuffer(utf8.data(), static_cast<std::int64_t>(utf8.size()));
        Stream.SetPosition(0);
        Parser = std::make_unique<TParser>(&Stream);
    }
    // Declared before Parser, so the stream is built first and destroyed last, outliving the
    // parser that points at it.
    TMemoryStream Stream;
    std::unique_ptr<TParser> Parser;
};

// Kind holds either a to* constant or, for a one-character token, the character itself, such as
// u':'. The defaulted == lets whole vectors be compared.
struct TToken {
    char16_t Kind;
    String Text;
    bool operator==(const TToken&) const = default;
};

// Collects tokens up to toEOF, leaving the EOF token itself out.
std::vector<TToken> Tokens(std::string_view utf8) {
    TParse parse(utf8);
    std::vector<TToken> tokens;
    for (char16_t t = parse.Parser->Token(); t != toEOF; t = parse.Parser->NextToken())
        tokens.push_back({t, parse.Parser->TokenString()});
    return tokens;
}

// Adjacent quoted parts and #codes join into one string token. In these rows, U+263A, U+4E2D and
// U+1F600 give toWString, while text up to U+00E9 stays toString. An s, c or d suffix makes a
// toFloat whose text lacks the suffix, while "4x" is two tokens. A non-ASCII letter alone is a
// one-character token, not a symbol, and a leading BOM is skipped.
TEST(ParserTest, SplitsTextIntoTokens) {
    struct {
        std::string_view Text;
        std::vector<TToken> Expected;
    } const rows[] = {
        {"object Form1: TForm1",
         {{toSymbol, u"object"}, {toSymbol, u"Form1"}, {u':', u":"}, {toSymbol, u"TForm1"}}},
        {"'it''s'#13#10'x' 'y'", {{toString, u"it's\r\nx"}, {toString, u"y"}}},
        {"#$263A#65", {{toWString, u"\u263AA"}}},
        {"'\xC3\xA9' '\xE4\xB8\xAD' #128512",
         {{toString, u"\u00E9"}, {toWString, u"\u4E2D"}, {toWString, u"\U0001F600"}}},
        {"''", {{toString, u""}}},
        {"12 -7 $fF 1.5 -2.5e3 1E-2",
         {{toInteger, u"12"},
          {toInteger, u"-7"},
          {toInteger, u"$fF"},
          {toFloat, u"1.5"},
          {toFloat, u"-2.5e3"},
          {toFloat, u"1E-2"}}},
        {"2.5s 10C 3d 4x",
         {{toFloat, u"2.5"}, {toFloat, u"10"}, {toFloat, u"3"}, {toInteger, u"4"}, {toSymbol, u"x"}}},
        {"\xC3\xA9", {{u'\u00E9', u"\u00E9"}}},
        {"- 5 <item [1]> {",
         {{u'-', u"-"},
          {toInteger, u"5"},
          {u'<', u"<"},
          {toSymbol, u"item"},
          {u'[', u"["},
          {toInteger, u"1"},
          {u']', u"]"},
          {u'>', u">"},
          {u'{', u"{"}}},
        {"\xEF\xBB\xBF  a_1\r\n\tb", {{toSymbol, u"a_1"}, {toSymbol, u"b"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Tokens(row.Text), row.Expected) << row.Text;
}

TEST(ParserTest, NumbersAndTheirSuffixes) {
    // Sixteen F digits wrap to -1 as a 64-bit value. 1e-400 reads as 0 without error, and an
    // uppercase suffix is reported in lower case.
    TParse parse("$FFFFFFFFFFFFFFFF 9223372036854775807 1.5S 7c 1e-400 0.1");
    TParser& p = *parse.Parser;
    EXPECT_EQ(p.TokenInt(), -1);
    p.NextToken();
    EXPECT_EQ(p.TokenInt(), INT64_MAX);
    p.NextToken();
    EXPECT_EQ(p.TokenFloat(), 1.5);
    EXPECT_EQ(p.FloatType(), u's');
    p.NextToken();
    EXPECT_EQ(p.FloatType(), u'c');
    EXPECT_EQ(p.TokenFloat(), 7.0);
    p.NextToken();
    EXPECT_EQ(p.TokenFloat(), 0.0);
    p.NextToken();
    EXPECT_EQ(p.TokenFloat(), 0.1);
    EXPECT_EQ(p.FloatType(), 0);
}

TEST(ParserTest, DottedNamesAndBinary) {
    TParse parse("Form1.Panel1.Font = {0a 1B\n  2c} x");
    TParser& p = *parse.Parser;
    // One call returns the whole dotted name. HexToBinary reads digit pairs across spaces and
    // breaks and leaves '}' as the current token. The break inside the braces still counts, so the
    // line is 2.
    EXPECT_EQ(p.TokenComponentIdent(), u"Form1.Panel1.Font");
    EXPECT_EQ(p.NextToken(), u'=');
    EXPECT_EQ(p.NextToken(), u'{');
    TMemoryStream data;
    p.HexToBinary(&data);
    EXPECT_EQ(p.Token(), u'}');
    ASSERT_EQ(data.Size(), 3);
    EXPECT_EQ(std::memcmp(data.Memory(), "\x0A\x1B\x2C", 3), 0);
    EXPECT_EQ(p.NextToken(), toSymbol);
    EXPECT_EQ(p.SourceLine(), 2);
}

// Errors carry the bare text and where the token stands.
TEST(ParserTest, ErrorsCarryTheirPosition) {
    // A null Act means the error comes from the constructor reading the first token. Columns count
    // characters, not bytes: in "'éé' x" the x is at byte 8 but column 6. 1114112 is one past the
    // largest Unicode code point.
    struct {
        std::string_view Text;
        void (*Act)(TParser&);
        String Message;
        int Line;
        int Column;
    } const rows[] = {
        {"\n  'open", nullptr, u"Invalid string constant", 2, 3},
        {"#", nullptr, u"Invalid string constant", 1, 1},
        {"#1114112", nullptr, u"Invalid string constant", 1, 1},
        {"$", nullptr, u"Number expected", 1, 1},
        {"'\xC3\xA9\xC3\xA9' x",
         [](TParser& p) {
             p.NextToken();
             p.CheckToken(toInteger);
         },
         u"Number expected", 1, 6},
        {"\xC3\xA9", [](TParser& p) { p.CheckToken(toSymbol); }, u"Identifier expected", 1, 1},
        {"12", [](TParser& p) { p.CheckToken(toString); }, u"String expected", 1, 1},
        {"x", [](TParser& p) { p.CheckToken(toInteger); }, u"Number expected", 1, 1},
        {"x", [](TParser& p) { p.CheckToken(u'='); }, u"'=' expected", 1, 1},
        {"x", [](TParser& p) { p.CheckTokenSymbol(u"end"); }, u"end expected", 1, 1},
        {"99999999999999999999", [](TParser& p) { (void)p.TokenInt(); }, u"Invalid integer value", 1, 1},
        {"1e999", [](TParser& p) { (void)p.TokenFloat(); }, u"Invalid floating point value", 1, 1},
        {"{\n 0A 1", [](TParser& p) { p.HexToBinary(nullptr); }, u"Invalid binary value", 2, 5},
        {"{ 0G }", [](TParser& p) { p.HexToBinary(nullptr); }, u"Invalid binary value", 1, 3},
    };
    // The parser is built inside the try, so errors raised while reading the first token are
    // caught too.
    for (const auto& row : rows) {
        try {
            TParse parse(row.Text);
            if (row.Act)
                row.Act(*parse.Parser);
            ADD_FAILURE() << "no error: " << row.Text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), row.Message) << row.Text;
            EXPECT_EQ(e.Line(), row.Line) << row.Text;
            EXPECT_EQ(e.Column(), row.Column) << row.Text;
        }
    }
}

} // namespace
