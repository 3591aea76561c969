#pragma once

// The small pure routines of the mini-HTML renderer: reading attribute
// values, colours and numbers out of a tag, stripping tags for plain text,
// and preparing a markup text (entities, "<#...>" constructs, line breaks)
// before it is laid out.

#include "platform/rtl/String.h"
#include "platform/vcl/GraphicsTypes.h"

#include <cstddef>
#include <vector>

namespace skin {

// The value of an attribute string: the text after its first "=", leading
// spaces skipped; a value in double quotes runs to the closing quote (to the
// next space when there is none), any other to the next space or the end.
[[nodiscard]] rtl::String HtmlAttributeValue(rtl::StringView attribute);

// Where attribute `name` (upper case) is given a value in the upper-cased
// tag: the first occurrence followed by "=" (spaces between allowed), so
// that "BGCOLOR" does not find "BGCOLORTO=". npos when none.
[[nodiscard]] std::size_t HtmlFindAttribute(rtl::StringView upperTag, rtl::StringView name);

// The value of attribute `name` in a tag's text: the upper-cased tag is
// searched for the name (keywords and attribute names compare without
// case), and the value is cut from the tag as written, so that paths, link
// targets and hint texts keep their case. The tag's text stops before its
// ">" and starts after its "<". Empty when the tag has no such attribute.
[[nodiscard]] rtl::String HtmlTagAttribute(rtl::StringView tag, rtl::StringView upperTag,
                                           rtl::StringView name);

// 16 x digit(c1) + digit(c2) with hexadecimal digits of either case;
// anything else counts 0, so the value stays within 0 to 255.
[[nodiscard]] int HtmlHexPair(char16_t c1, char16_t c2) noexcept;

// A colour value: empty gives defaultColor; "#RRGGBB" or "$RRGGBB" the colour
// of those channels (a pair of fewer than two digits counts 0); anything
// else is a colour name or number for the named-colour registry, black when
// it knows none.
[[nodiscard]] vcl::TColor HtmlColorValue(rtl::StringView value, vcl::TColor defaultColor);

// The leading integer of a string (optional blanks and sign); 0 when none,
// clamped to the 32-bit range.
[[nodiscard]] int HtmlIntegerValue(rtl::StringView value) noexcept;

// The text with every "<" ... ">" removed, each "<br>" (any case) followed
// by CR LF first. An unterminated "<" removes the rest.
[[nodiscard]] rtl::String HtmlStripTags(rtl::StringView text);

// Prepares markup for layout: the named entities ("&amp;" to "&" with
// noPrefix, else "&&"), "<#" ... ">" without brackets, CR and CR LF to
// "<BR>". Sets noPrefix when the text holds " & ".
[[nodiscard]] rtl::String HtmlPrepareText(rtl::StringView text, bool& noPrefix);

// "&nbsp;", "&lt;" and "&gt;" of a text run, decoded after the run was cut
// out of the markup so that they never start a tag.
// With offsets, offsets[i] becomes the run offset where decoded unit i
// starts (one more entry for the end).
[[nodiscard]] rtl::String HtmlDecodeRunEntities(rtl::StringView run,
                                                std::vector<std::size_t>* offsets = nullptr);

} // namespace skin
