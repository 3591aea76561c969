// Text forms: conversion to and from the binary form, the notation of every
// value, and the errors of malformed text.

#include "platform/rtl/ObjectText.h"

#include "StreamingFixture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Parser.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

using namespace rtl;
using namespace streamfix;

namespace {

// Writes the bytes and moves back to position 0, so the next reader or parser starts at the first
// byte and does not meet the end of the stream at once.
void Fill(TMemoryStream& stream, const void* data, std::size_t size) {
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
}

// Parses the bytes of the text as they stand, UTF-8 in these tests, through ObjectTextToBinary,
// and returns everything written to the output stream.
TBytes8 TextToBinary(std::string_view text) {
    TMemoryStream input, output;
    Fill(input, text.data(), text.size());
    ObjectTextToBinary(&input, &output);
    return BytesOf(output);
}

// Gives the inverse of TextToBinary. The default break of "\n" makes the result comparable with
// Golden, and the output bytes are returned unchanged as a std::string.
std::string BinaryToText(const TBytes8& bytes, StringView lineBreak = u"\n") {
    TMemoryStream input, output;
    Fill(input, bytes.data(), bytes.size());
    ObjectBinaryToText(&input, &output, lineBreak);
    return std::string(static_cast<const char*>(output.Memory()), static_cast<std::size_t>(output.Size()));
}

// The writer lives in an inner scope, so the stream's bytes are taken only after the writer is
// done with it.
TBytes8 WriteRoot(TComponent* root) {
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        writer.WriteRootComponent(root);
    }
    return BytesOf(stream);
}

// Reads a root component from the bytes. The caller owns the result and must Free it, as the tests
// do, or the tear-down count of live gadgets stays above zero.
TComponent* ReadRoot(const TBytes8& bytes) {
    TMemoryStream stream;
    Fill(stream, bytes.data(), bytes.size());
    TReader reader(&stream);
    return reader.ReadRootComponent(nullptr);
}

// One value as text, through a property of a one-property object.
std::string ValueText(const std::function<void(TWriter&)>& write) {
    // Builds the smallest binary object by hand: signature, class TBoard, an empty name and one
    // property "Value" whose value the callback writes. The two list ends close the property list
    // and then the child list. The text is cut from just after "Value = " (8 characters) to the
    // last "\nend", so values written on several lines, such as split strings that begin with a
    // break, are kept whole.
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        writer.WriteSignature();
        writer.WriteStr(u"TBoard");
        writer.WriteStr(u"");
        writer.WriteStr(u"Value");
        write(writer);
        writer.WriteListEnd();
        writer.WriteListEnd();
    }
    std::string text = BinaryToText(BytesOf(stream));
    std::size_t start = text.find("Value = ") + 8;
    return text.substr(start, text.rfind("\nend") - start);
}

class ObjectTextTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
    // Every TGadget constructor raises Alive and every destructor lowers it, so a nonzero count
    // here means a test leaked a component it read or built.
    void TearDown() override { EXPECT_EQ(TGadget::Alive(), 0); }
};

// Properties are indented two spaces per level. Doubles carry 18 decimals, and the s, c and d
// suffixes mark single, currency and date values. Dotted names reach properties of sub-objects,
// and "Left = 16" carries the design info checked as DesignInfo() == 16.
const std::string_view Golden = R"(object Board: TBoard
  Number = 300
  Flag = True
  Shade = shDark
  Marks = [mkRed, mkBlue]
  Ratio = 1.500000000000000000
  Small = 0.25s
  Price = 123456c
  When = 2.5d
  Text = 'It'#39's'#13#10'two'
  Letter = 'x'
  Colour = clWhite
  Pen.Width = 3
  Pen.Extra.Data = 9
  Entries = <
    item
      Caption = 'e0'
    end
    item
      Value = -5
    end>
  Lines.Strings = (
    'first'
    'third')
  Left = 16
  object One: TGadget
    Buddy = Owner
    OnPing = Ping
  end
end
)";

// Currency text is the value scaled by ten thousand, so 123456c reads as 12.3456. clWhite becomes
// 0xFFFFFF through the colour names the fixture registers, and "Buddy = Owner" resolves to the
// board itself.
TEST_F(ObjectTextTest, AFormTextReadsAndIsWrittenBackAsIs) {
    TBytes8 binary = TextToBinary(Golden);
    auto* board = static_cast<TBoard*>(ReadRoot(binary));
    EXPECT_EQ(board->Number, 300);
    EXPECT_TRUE(board->Flag);
    EXPECT_EQ(board->Shade, shDark);
    EXPECT_EQ(board->Marks, (TMarks{mkRed, mkBlue}));
    EXPECT_EQ(board->Ratio, 1.5);
    EXPECT_EQ(board->Small, 0.25f);
    EXPECT_EQ(board->Price, 12.3456);
    EXPECT_EQ(board->When, 2.5);
    EXPECT_EQ(board->Text, u"It's\r\ntwo");
    EXPECT_EQ(board->Letter, u'x');
    EXPECT_EQ(board->Colour, 0xFFFFFF);
    EXPECT_EQ(board->Pen->Width, 3);
    EXPECT_EQ(board->Pen->Stored, 9);
    ASSERT_EQ(board->Entries->Count(), 2);
    EXPECT_EQ(static_cast<TEntry*>(board->Entries->Items(1))->Value, -5);
    EXPECT_EQ(board->Lines->Text(), u"first\r\nthird\r\n");
    EXPECT_EQ(board->DesignInfo(), 16);
    auto* one = static_cast<TGadget*>(board->Components(0));
    EXPECT_EQ(one->Buddy, board);
    EXPECT_TRUE(one->OnPing.Assigned());

    // The writer's binary is the converter's, and its text the golden one.
    EXPECT_EQ(WriteRoot(board), binary);
    // The writer's bytes must equal the converter's, and converting them back must give Golden
    // character for character, including the trailing break.
    EXPECT_EQ(BinaryToText(binary), Golden);
    // The header "object Board: TBoard" is 20 characters, so 22 takes in the CRLF. Parsing the
    // CRLF text must give the same binary, so the parser treats both kinds of break alike.
    std::string crlf = BinaryToText(binary, u"\r\n");
    EXPECT_EQ(crlf.substr(0, 22), "object Board: TBoard\r\n");
    EXPECT_EQ(TextToBinary(crlf), binary);
    // Freeing the board frees the child it owns; the tear-down check needs both gone.
    board->Free();
}

// A board with every fixture property set must survive binary, then text, then binary again byte
// for byte.
TEST_F(ObjectTextTest, EveryValueTypeRoundTripsThroughText) {
    TBoard* board = MakeFullBoard();
    TBytes8 binary = WriteRoot(board);
    board->Free();
    std::string text = BinaryToText(binary);
    EXPECT_EQ(TextToBinary(text), binary) << text;

    // The value types no property of the fixture writes.
    TBytes8 values;
    {
        TMemoryStream stream;
        {
            TWriter w(&stream);
            w.WriteSignature();
            w.WriteStr(u"TBoard");
            w.WriteStr(u"B");
            w.WriteStr(u"List");
            w.WriteListBegin();
            // Extremes and values whose text is hard to make exact: the lowest integer, a long
            // date fraction, the largest scaled currency, and floats that need 17 digits or
            // scientific notation.
            w.WriteInteger(INT64_MIN);
            w.WriteDate(45000.123456789012);
            w.WriteCurrencyScaled(INT64_MAX);
            w.WriteSingle(0.1f);
            w.WriteFloat(0.30000000000000004);
            w.WriteFloat(1.2345678901234567e-10);
            w.WriteFloat(-1e300);
            w.WriteIdent(u"nil");
            // Written as a raw identifier value, so "Null" stays a name inside the list instead of
            // becoming a null value.
            w.WriteValue(vaIdent);
            w.WriteStr(u"Null");
            w.WriteSetNames({u"#65", u"7"});
            // 200 wide characters and a lone high surrogate exercise string splitting and the
            // #number escape.
            w.WriteString(String(200, u'\u4E2D'));
            w.WriteString(u"\U0001F600\xD800");
            std::uint8_t blob[40];
            for (int i = 0; i < 40; ++i)
                blob[i] = static_cast<std::uint8_t>(i * 7);
            // 40 bytes is more than one line of hex takes, so the text splits the binary value
            // over lines.
            w.WriteBinary(blob, 40);
            w.WriteListEnd();
            w.WriteListEnd();
            // The three list ends close the list value, the properties and the children.
            w.WriteListEnd();
        }
        values = BytesOf(stream);
    }
    text = BinaryToText(values);
    EXPECT_EQ(TextToBinary(text), values) << text;
}

TEST_F(ObjectTextTest, ValuesHaveTheClassLibrarysNotation) {
    // Each row writes one value and gives its expected text. In these rows, strings split into
    // 64-character parts joined by " +" on new lines with four spaces of indentation. Binary
    // values split every 32 bytes (64 hex digits), and a long value starts on a fresh line after
    // the "=".
    struct {
        std::function<void(TWriter&)> Write;
        std::string Expected;
    } const rows[] = {
        {[](TWriter& w) { w.WriteInteger(-70000); }, "-70000"},
        {[](TWriter& w) { w.WriteFloat(75.5906); }, "75.590600000000000000"},
        // 16 digits would read back another double: 17.
        {[](TWriter& w) { w.WriteFloat(0.30000000000000004); }, "0.300000000000000040"},
        // 18 decimals are too few: the shortest exact scientific notation.
        {[](TWriter& w) { w.WriteFloat(1.2345678901234567e-10); }, "1.2345678901234568E-10"},
        {[](TWriter& w) { w.WriteDouble(2.0); }, "2.000000000000000000"},
        {[](TWriter& w) { w.WriteSingle(0.1f); }, "0.100000001490116s"},
        {[](TWriter& w) { w.WriteCurrencyScaled(INT64_MAX); }, "9223372036854775807c"},
        {[](TWriter& w) { w.WriteDate(45000.5); }, "45000.5d"},
        {[](TWriter& w) { w.WriteString(u""); }, "''"},
        {[](TWriter& w) { w.WriteString(u"a\tb'c"); }, "'a'#9'b'#39'c'"},
        {[](TWriter& w) { w.WriteString(u"\u00E9\xD800"); }, "'\xC3\xA9'#55296"},
        {[](TWriter& w) { w.WriteString(String(70, u'x')); },
         "\n    '" + std::string(64, 'x') + "' +\n    'xxxxxx'"},
        // A pair at the 64th character is not split between two lines.
        {[](TWriter& w) { w.WriteString(String(63, u'x') + u"\U0001F600y"); },
         "\n    '" + std::string(63, 'x') + "\xF0\x9F\x98\x80' +\n    'y'"},
        {[](TWriter& w) { w.WriteSetNames({}); }, "[]"},
        {[](TWriter& w) {
             // Names and #number entries stand side by side, separated by ", ".
             w.WriteSetNames({u"mkRed", u"#65"});
         },
         "[mkRed, #65]"},
        {[](TWriter& w) { w.WriteBinary("\x01\xAB", 2); }, "{01AB}"},
        {[](TWriter& w) { w.WriteBinary(std::string(33, '\xFF').data(), 33); },
         "{\n    " + std::string(64, 'F') + "\n    FF}"},
        {[](TWriter& w) {
             // List items go on their own lines, one level deeper than the property, and the
             // closing parenthesis follows the last item.
             w.WriteListBegin();
             w.WriteInteger(1);
             w.WriteIdent(u"True");
             w.WriteListEnd();
         },
         "(\n    1\n    True)"},
        {[](TWriter& w) { w.WriteIdent(u"Form1.Button1"); }, "Form1.Button1"},
    };
    // Each row goes through ValueText, so each value is checked inside a complete object.
    for (const auto& row : rows)
        EXPECT_EQ(ValueText(row.Write), row.Expected);
}

// The skin notation writes its breaks as two spaces: the same writer, another break.
class TOneLineWriter : public TObjectTextWriter {
public:
    using TObjectTextWriter::TObjectTextWriter;

protected:
    // The override replaces the whole break; no indentation follows it in the result, which gives
    // "(  'a'  2)" for a two-item list.
    void WriteBreak() override { Write("  "); }
};

// Converts one bare value, not a whole object, from a reader positioned at its first byte. Flush
// comes before the text stream is read, so the checked bytes are complete.
TEST_F(ObjectTextTest, TheBreakIsTheDescendantsToChoose) {
    TMemoryStream binary, text;
    {
        TWriter w(&binary);
        w.WriteListBegin();
        w.WriteString(u"a");
        w.WriteInteger(2);
        w.WriteListEnd();
    }
    binary.SetPosition(0);
    TReader reader(&binary);
    TOneLineWriter writer(&reader, &text);
    writer.ConvertValue();
    writer.Flush();
    EXPECT_EQ(std::string(static_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size())),
              "(  'a'  2)");
}

TEST_F(ObjectTextTest, TextConversionOfSingleValues) {
    // A list holding Null keeps it a name: vaNull would end the list.
    TMemoryStream input, output;
    // The pieces joined by + become one string. The set mixes a name, a string and a number, and
    // the collection item carries an index in brackets.
    std::string text = "(Null 'a' + #66 + 'c' [fsBold, 'x', 3] <item [2] A = 1 end>)";
    Fill(input, text.data(), text.size());
    TParser parser(&input);
    {
        TWriter writer(&output);
        TObjectTextConverter(&parser, &writer).ConvertValue();
    }
    // An EOF token after conversion shows the converter consumed the whole value and nothing more.
    EXPECT_EQ(parser.Token(), toEOF);
    TBytes8 expected = {vaList, vaIdent, 4,   'N',    'u',    'l',   'l',          vaString, 3,   'a',    'B',
                        'c',    vaSet,   6,   'f',    's',    'B',   'o',          'l',      'd', 4,      '#',
                        '1',    '2',     '0', 1,      '3',    0,     vaCollection, vaInt8,   2,   vaList, 1,
                        'A',    vaInt8,  1,   vaNull, vaNull, vaNull};
    EXPECT_EQ(BytesOf(output), expected);
}

TEST_F(ObjectTextTest, MalformedTextGivesParserErrorsWithPositions) {
    // Lines and columns are 1-based and point at the offending token. In "  Number 5" the 5 stands
    // at column 10. In the nesting row the first '(' is at column 7, so column 106 is the
    // hundredth.
    struct {
        std::string Text;
        String Message;
        int Line;
        int Column;
    } const rows[] = {
        {"objekt A: TBoard end", u"object expected", 1, 1},
        {"object A: TBoard\n  Number 5\nend", u"'=' expected", 2, 10},
        {"object A: TBoard\n  Number =", u"Invalid property value", 2, 11},
        {"object A: TBoard\n  Number = ,\nend", u"Invalid property value", 2, 12},
        {"object A: TBoard\n  Items = <itm end>\nend", u"item expected", 2, 12},
        {"object A: TBoard\n  Text = 'a' + 5\nend", u"String expected", 2, 16},
        {"object A: TBoard\n  Marks = [a b]\nend", u"',' expected", 2, 14},
        {"object A: TBoard\n  Marks = ['']\nend", u"Invalid property value", 2, 12},
        {"object A: TBoard\n  Small = 1e39s\nend", u"Invalid floating point value", 2, 11},
        {"object A: TBoard\n  Data = {ABC}\nend", u"Invalid binary value", 2, 13},
        {"object A: TBoard [x]\nend", u"Number expected", 1, 19},
        {"object A: TBoard\n  X = (1 2", u"Invalid property value", 2, 11},
        {"object A: TBoard\n", u"Identifier expected", 2, 1},
        {"object A: TBoard\n  " + std::string(300, 'a') + " = 1\nend", u"Name too long", 2, 3},
        {"object A: TBoard\n  X = " + std::string(500, '(') + "\nend", u"Nesting too deep", 2, 106},
    };
    // A row that converts without error is reported; any other exception type escapes and fails
    // the test.
    for (const auto& row : rows) {
        try {
            (void)TextToBinary(row.Text);
            ADD_FAILURE() << "no error: " << row.Text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), row.Message) << row.Text;
            EXPECT_EQ(e.Line(), row.Line) << row.Text;
            EXPECT_EQ(e.Column(), row.Column) << row.Text;
        }
    }
}

TEST_F(ObjectTextTest, MalformedBinaryGivesReadErrorsNamingTheProperty) {
    // The 4 moves back from the end of the bytes to the value's type byte, and the replaced byte
    // must be rejected.
    TBytes8 bytes = TextToBinary("object A: TBoard\n  Number = 5\nend");
    bytes[bytes.size() - 4] = 30; // the value's type byte
    try {
        (void)BinaryToText(bytes);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        // The read error names the object and the property being read.
        EXPECT_EQ(e.Message(), u"Error reading A.Number: Invalid stream format");
    }
    // Every proper prefix, the empty one included, must raise EReadError rather than read past the
    // end.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_THROW(
            (void)BinaryToText(TBytes8(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))),
            EReadError);
}

} // namespace
