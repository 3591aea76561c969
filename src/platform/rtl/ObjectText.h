#pragma once

// Conversion between the binary form and its text notation:
//
//   object Name: TClass [2]
//     Caption = 'It''s'#13#10'two lines'
//     Sizes = (1 2 3)
//     Style = [fsBold, fsItalic]
//     Items = <
//       item
//         Caption = 'x'
//       end>
//     Data = {0A1B2C}
//   end
//
// with "inherited" and "inline" in place of "object" for ffInherited and
// ffInline. Floating-point values are written in fixed notation with 16
// significant digits and 18 decimals (17 digits when 16 would not read back
// the same double); single, currency and date values carry the suffix s, c
// (the value × 10000) or d. Strings go on in chunks of 64 characters joined
// with " +" and a break, characters below the blank and "'" as #codes.
//
// The value converters are classes so that other text notations built on
// the same values (skin sections) share them: the text writer's break is a
// line break and indentation here and may be anything in a descendant.

#include "platform/rtl/String.h"

#include <string>

namespace rtl {

class TParser;
class TReader;
class TStream;
class TWriter;

// Text (UTF-8) from the input's position to its end → a binary form at the
// output's position. Raises EParserError.
void ObjectTextToBinary(TStream* input, TStream* output);
// A binary form → its text, UTF-8, lines ended by lineBreak. Raises EReadError.
void ObjectBinaryToText(TStream* input, TStream* output, StringView lineBreak = u"\r\n");

// Writes values read from a binary form as text.
class TObjectTextWriter {
public:
    TObjectTextWriter(TReader* reader, TStream* output, StringView lineBreak = u"\r\n");
    virtual ~TObjectTextWriter();
    TObjectTextWriter(const TObjectTextWriter&) = delete;
    TObjectTextWriter& operator=(const TObjectTextWriter&) = delete;

    // One component record with its properties and children.
    void ConvertObject();
    // One value (of a property, a list or a set).
    void ConvertValue();
    // Hands the text written so far to the output stream.
    void Flush();

protected:
    // What separates the parts of long values: a line break and the
    // indentation of the current nesting level.
    virtual void WriteBreak();
    void WriteIndent();
    void Write(std::string_view utf8) { FText.append(utf8); }
    void WriteString(StringView text);
    void WriteBinary();
    void WriteList();
    void WriteSet();
    void WriteCollection();
    void ConvertHeader();
    void ConvertProperty();

    TReader* FReader;
    TStream* FOutput;
    std::string FLineBreak;
    std::string FText;
    int FNesting = 0; // indentation
    int FDepth = 0;   // objects and values being converted
    String FObjectName;
};

// Converts text values to the binary form.
class TObjectTextConverter {
public:
    TObjectTextConverter(TParser* parser, TWriter* writer) : FParser(parser), FWriter(writer) {}

    // "object"/"inherited"/"inline" through its "end".
    void ConvertObject();
    // The value at the parser's token; the parser moves past it.
    void ConvertValue() { ConvertValueIn(false); }

private:
    void ConvertValueIn(bool inList);
    void ConvertHeader(bool isInherited, bool isInline);
    void ConvertProperty();
    void ConvertNumber();
    void ConvertSet();
    void ConvertList();
    void ConvertCollection();
    void ConvertBinary();
    // Raises "Name too long" beyond the 255 bytes of a short string, at the
    // given place or the current token's.
    [[nodiscard]] String ConvertName(String name, int line, int column) const;
    [[nodiscard]] String ConvertName(String name) const;
    void Enter();

    TParser* FParser;
    TWriter* FWriter;
    int FNesting = 0;
};

} // namespace rtl
