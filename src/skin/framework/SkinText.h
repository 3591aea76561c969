#pragma once

// The skin text format: one skin value in the text notation of form files
// ("Font.Style=[fsBold]", "Caption='a'#13#10'b'"), and a skin section, the
// text dump of an object's current values:
//
//   [Title]
//   class=TRdLabel
//   Font.Color=clRed
//   Items[0].Hint='first'
//
// Both directions go through the binary property form, so a skin value is
// read exactly as a form file's value of the same text.

#include "platform/rtl/String.h"

namespace rtl {
class TStream;
}

namespace skin {

// Converts one value text to its binary property form at the output's
// position. Raises EParserError: "Invalid property value" for what is no
// value (also a name or set element over 255 bytes and an odd number of
// hexadecimal digits), or the parser's own error.
void SkinValueToBinary(rtl::StringView text, rtl::TStream* output);

// Converts an object stream (signature, class and object name, properties,
// two end-of-list markers) to a skin section, UTF-8, lines ended by CR LF.
// Caption, Text, Lines.Strings and DesignSize are left out; a collection
// becomes one line per item property with "[index]." in its path. Raises
// EReadError "Error reading %s%s%s: %s" for a value it cannot read.
void SkinBinaryToText(rtl::TStream* input, rtl::TStream* output);

} // namespace skin
