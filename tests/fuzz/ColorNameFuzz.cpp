// libFuzzer target for colour texts: the input, read as UTF-16 (two bytes a
// unit, lone surrogates included), goes through the class library's
// identifier tables, the integer parser and the named-colour registry, the
// paths every colour a form or skin writes takes. Besides crashes, leaks and
// undefined behaviour it traps when
// - a name's code is not a named-colour code ($FFxxxxxx, never a system colour),
//   or depends on the case of an ASCII letter;
// - an integer text that parses as 32 bits does not parse as 64 bits to the
//   same value (or, for hexadecimal, the same 32 bits);
// - a colour read from a text does not name itself back (IdentToColor, then
//   ColorToIdent, then IdentToColor again gives the same colour), through the
//   standard table and through the registry;
// - a registered skin colour does not resolve to its value by name and by
//   code, or keeps it after the registry is rebuilt (it must fall back to a
//   placeholder until registered again).

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Colors.h"
#include "skin/imaging/ColorRegistry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using rtl::String;

[[noreturn]] void Fail() {
    __builtin_trap();
}

void Check(bool condition) {
    if (!condition)
        Fail();
}

// The text with ASCII letters upper-cased: a change of case that no other
// rule (the integer notations' "$" and "0x" aside) may see.
String AsciiUpper(const String& text) {
    String upper = text;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

void CheckCode(const String& text) {
    const skin::TColorCode code = skin::ColorCodeOf(text);
    if (code.IsNumber) {
        // Hexadecimal texts name 32 bits: "$FFFFFFFF" is -1.
        std::int64_t wide = 0;
        Check(rtl::TryStrToInt64(text, wide) &&
              (wide == code.Code || wide == static_cast<std::uint32_t>(code.Code)));
        return;
    }
    const auto value = static_cast<std::uint32_t>(code.Code);
    Check((value & 0xFF000000u) == 0xFF000000u && !skin::IsSystemColorCode(code.Code));
    const skin::TColorCode upper = skin::ColorCodeOf(AsciiUpper(text));
    if (!upper.IsNumber)
        Check(upper.Code == code.Code);
}

void CheckStandardTable(const String& text) {
    std::int32_t color = 0;
    if (!vcl::OriginalIdentToColor(text, color))
        return;
    String ident;
    Check(vcl::OriginalColorToIdent(color, ident));
    std::int32_t again = 0;
    Check(vcl::OriginalIdentToColor(ident, again) && again == color);
}

// Whether the text's code is that of a standard colour's name. Merging
// enters the standard colours again over such a code, under their value.
bool HasStandardNameCode(const String& text) {
    static const std::vector<vcl::TColor> codes = [] {
        std::vector<vcl::TColor> all;
        for (const vcl::TColorIdent& entry : vcl::StandardColors())
            all.push_back(skin::ColorCodeOf(entry.Name).Code);
        return all;
    }();
    return std::find(codes.begin(), codes.end(), skin::ColorCodeOf(text).Code) != codes.end();
}

void CheckRegistry(const String& text, std::uint32_t bgr) {
    // A registry per input: one shared by all inputs would only grow.
    skin::TColorRegistry registry;
    registry.MergeVclColor();
    std::int32_t color = 0;
    Check(registry.IdentToColor(text, color));
    String ident;
    if (registry.ColorToIdent(color, ident)) {
        std::int32_t again = 0;
        Check(registry.IdentToColor(ident, again) && again == color);
    } else {
        Check(skin::ColorCodeOf(text).IsNumber); // every name is entered, if only as a placeholder
    }
    const vcl::TColor before = registry.ColorOfName(text, 0x123456);
    if (skin::ColorCodeOf(text).IsNumber)
        return;
    // A placeholder has no value yet: the default comes back.
    Check(before != 0x123456 ||
          registry.ColorToRGB(color) == static_cast<vcl::TColor>(skin::RccPlaceholderBGR));
    const vcl::TColor code = registry.AddSkinColor(text, bgr & 0xFFFFFF);
    Check(registry.ColorOfName(text, 0x123456) == code);
    Check(registry.ColorToRGB(code) == static_cast<vcl::TColor>(bgr & 0xFFFFFF));
    registry.MergeVclColor();
    if (!HasStandardNameCode(text))
        Check(registry.ColorToRGB(code) == static_cast<vcl::TColor>(skin::RccPlaceholderBGR));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    std::uint32_t bgr = 0;
    for (std::size_t i = 0; i < 3 && i < size; ++i)
        bgr = bgr << 8 | data[i];
    String text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    CheckCode(text);
    CheckStandardTable(text);
    CheckRegistry(text, bgr);
    return 0;
}
