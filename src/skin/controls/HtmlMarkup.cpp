/*
 * Pure string helpers for the mini-HTML renderer: attribute lookup, colour and number parsing, tag
 * stripping and markup preparation. An attribute is found in the upper-cased tag and its value is
 * cut from the tag as written at the same offset. HtmlPrepareText runs once over the whole markup
 * before layout. HtmlDecodeRunEntities runs later on each text run already cut out, and can report
 * where each decoded unit came from in the run. No routine keeps state between calls.
 */
#include "skin/controls/HtmlMarkup.h"

#include "skin/imaging/ColorRegistry.h"

#include <array>
#include <climits>

namespace skin {

using rtl::String;
using rtl::StringView;

namespace {

// Only a to z are folded, so entity matching ignores case for ASCII letters alone.
constexpr char16_t AsciiUpper(char16_t c) noexcept {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Replaces every occurrence of entity (lower case) in text, without regard
// to ASCII case.
void ReplaceEntity(String& text, StringView entity, StringView replacement) {
    // The output is built lazily. Nothing is copied until the first match, when the untouched
    // prefix [0, i) is copied in. A text with no match is left as it was.
    String out;
    std::size_t i = 0;
    bool changed = false;
    while (i < text.size()) {
        bool match = i + entity.size() <= text.size();
        for (std::size_t k = 0; match && k < entity.size(); ++k)
            match = AsciiUpper(text[i + k]) == AsciiUpper(entity[k]);
        // Replaced text is not scanned again. "&amp;amp;" with replacement "&" becomes "&amp;":
        // the first five units are replaced, and "amp;" is then copied as it stands.
        if (match) {
            if (!changed) {
                out.assign(text, 0, i);
                changed = true;
            }
            out += replacement;
            i += entity.size();
        } else {
            if (changed)
                out += text[i];
            ++i;
        }
    }
    if (changed)
        text = std::move(out);
}

// Any non-hex unit counts 0, so a malformed pair still gives a value instead of failing.
int HexDigit(char16_t c) noexcept {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

} // namespace

String HtmlAttributeValue(StringView attribute) {
    // The first "=" is taken. HtmlTagAttribute passes the tag from the attribute's own name
    // onwards, so this is that attribute's "=".
    const std::size_t eq = attribute.find(u'=');
    if (eq == StringView::npos)
        return {};
    std::size_t i = eq + 1;
    while (i < attribute.size() && attribute[i] == u' ')
        ++i;
    if (i < attribute.size() && attribute[i] == u'"') {
        const std::size_t close = attribute.find(u'"', i + 1);
        if (close != StringView::npos)
            return String(attribute.substr(i + 1, close - i - 1));
        const std::size_t space = attribute.find(u' ', i + 1);
        // With an unclosed quote, the value runs from after the quote to the next space. "\"abc
        // def" gives "abc".
        return String(attribute.substr(i + 1, space == StringView::npos ? StringView::npos : space - i - 1));
    }
    const std::size_t space = attribute.find(u' ', i);
    // An unquoted value ends at the next space or at the end. "SIZE=3 COLOR=red" gives "3".
    return String(attribute.substr(i, space == StringView::npos ? StringView::npos : space - i));
}

std::size_t HtmlFindAttribute(StringView upperTag, StringView name) {
    // Each occurrence is tried in turn, so a name that also appears as a prefix of another
    // attribute is skipped. In "BGCOLORTO=x BGCOLOR=y", "BGCOLOR" is first found at 0 and rejected
    // because "TO" follows it, then found at 12. A name can still match the tail of a longer name,
    // because "COLOR" is found inside "BGCOLOR=".
    for (std::size_t at = upperTag.find(name); at != StringView::npos; at = upperTag.find(name, at + 1)) {
        std::size_t i = at + name.size();
        while (i < upperTag.size() && upperTag[i] == u' ')
            ++i;
        if (i < upperTag.size() && upperTag[i] == u'=')
            return at;
    }
    return StringView::npos;
}

String HtmlTagAttribute(StringView tag, StringView upperTag, StringView name) {
    const std::size_t at = HtmlFindAttribute(upperTag, name);
    if (at == StringView::npos)
        return {};
    // The offset found in upperTag is applied to tag, so both must have the same length with units
    // at the same positions.
    return HtmlAttributeValue(tag.substr(at));
}

int HtmlHexPair(char16_t c1, char16_t c2) noexcept {
    return 16 * HexDigit(c1) + HexDigit(c2);
}

// The first pair goes to the lowest byte, so "#FF8000" gives 255 + 128 * 256 = 33023. "#FF80"
// gives 255 + 128 * 256 with blue 0, and "#F" gives 0.
vcl::TColor HtmlColorValue(StringView value, vcl::TColor defaultColor) {
    if (value.empty())
        return defaultColor;
    if (value[0] == u'#' || value[0] == u'$') {
        std::array<int, 3> channel{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t at = 1 + 2 * k;
            if (at + 1 < value.size())
                channel[k] = HtmlHexPair(value[at], value[at + 1]);
        }
        return channel[0] + channel[1] * 256 + channel[2] * 65536;
    }
    // Names and numbers go to the registry with 0 as its fallback, not defaultColor.
    return ColorOfName(value, 0);
}

int HtmlIntegerValue(StringView value) noexcept {
    std::size_t i = 0;
    while (i < value.size() && value[i] == u' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    // The value is checked against INT_MAX after every digit, so the long long never overflows.
    // "-2147483648" reaches 2147483648 and returns INT_MIN. Parsing stops at the first non-digit:
    // "12px" gives 12, and "" or "-" give 0.
    long long n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        n = n * 10 + (value[i] - u'0');
        if (n > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -n : n);
}

String HtmlStripTags(StringView text) {
    String out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'<') {
            out += text[i++];
            continue;
        }
        const std::size_t close = text.find(u'>', i);
        if (close == StringView::npos)
            break;
        const StringView tag = text.substr(i, close - i + 1);
        // Only a four-unit tag counts as a break, so "<br>" and "<BR>" match while "<br/>" and
        // "<br >" add nothing.
        if (tag.size() == 4 && AsciiUpper(tag[1]) == u'B' && AsciiUpper(tag[2]) == u'R')
            out += u"\r\n";
        i = close + 1;
    }
    return out;
}

String HtmlPrepareText(StringView source, bool& noPrefix) {
    String text(source);
    // noPrefix is only ever set here, never cleared, so the caller's starting value stands
    // otherwise.
    if (text.find(u" & ") != String::npos)
        noPrefix = true;
    if (text.find(u'&') != String::npos) {
        // "&amp;" is replaced first. Without noPrefix it becomes "&&", which DrawText prefix
        // processing shows as one "&".
        ReplaceEntity(text, u"&amp;", noPrefix ? u"&" : u"&&");
        ReplaceEntity(text, u"&quot;", u"\"");
        ReplaceEntity(text, u"&sect;", u"\u00A7");
        ReplaceEntity(text, u"&permil;", u"\u2030");
        ReplaceEntity(text, u"&reg;", u"\u00AE");
        ReplaceEntity(text, u"&copy;", u"\u00A9");
        ReplaceEntity(text, u"&para;", u"\u00B6");
        ReplaceEntity(text, u"&trade;", u"\u2122");
        ReplaceEntity(text, u"&euro;", u"\u20AC");
    }
    String out;
    out.reserve(text.size() + 8);
    bool dropNextClose = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Only the "<" is dropped here. The "#" that follows is kept, and the next ">" is dropped,
        // so "<#x>" becomes "#x".
        if (c == u'<' && i + 1 < text.size() && text[i + 1] == u'#') {
            dropNextClose = true;
            continue;
        }
        if (c == u'>' && dropNextClose) {
            dropNextClose = false;
            continue;
        }
        // A lone CR or a CR LF pair becomes one "<BR>". A bare LF is kept as it is.
        if (c == u'\r') {
            out += u"<BR>";
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

String HtmlDecodeRunEntities(StringView run, std::vector<std::size_t>* offsets) {
    static constexpr std::array<std::pair<StringView, char16_t>, 3> entities{
        {{u"&nbsp;", u' '}, {u"&lt;", u'<'}, {u"&gt;", u'>'}}};
    String out;
    out.reserve(run.size());
    if (offsets)
        offsets->clear();
    for (std::size_t i = 0; i < run.size();) {
        if (offsets)
            offsets->push_back(i);
        std::size_t length = 1;
        char16_t c = run[i];
        for (const auto& [entity, value] : entities) {
            // The first unit must be "&", so the comparison of the rest starts at k = 1 and
            // ignores ASCII case.
            bool match = c == u'&' && i + entity.size() <= run.size();
            for (std::size_t k = 1; match && k < entity.size(); ++k)
                match = AsciiUpper(run[i + k]) == AsciiUpper(entity[k]);
            if (match) {
                length = entity.size();
                c = value;
                break;
            }
        }
        // With offsets, "a&lt;b" gives "a<b" and offsets {0, 1, 5, 6}.
        out += c;
        i += length;
    }
    if (offsets)
        offsets->push_back(run.size());
    return out;
}

} // namespace skin
