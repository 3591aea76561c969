// The tags of the mini-HTML dialect. Tag names and attribute names match by
// their first letters without regard to case, the exact forms first ("B"
// before "BL", "BO", "BR"; "S", "SUB", "SUP" before "SH", "SP", "ST"; "U"
// before "U..."; "I" before "IN", "IM"). Values that name things (link
// targets, titles, image sources and texts, font faces) are cut from the tag
// as written; keywords are compared upper-cased.

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "skin/controls/HtmlLayout_p.h"
#include "skin/controls/HtmlMarkup.h"

#include <algorithm>

namespace skin::html_p {

namespace {

bool StartsWith(StringView s, StringView prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// A name counts only when it is given a value with "=".
bool HasAttribute(StringView upper, StringView name) {
    return HtmlFindAttribute(upper, name) != StringView::npos;
}

// The value is cut from the upper-cased tag, for keywords and numbers where case does not matter.
String UpperValue(StringView upper, StringView name) {
    return HtmlTagAttribute(upper, upper, name);
}

// Offsets, indents and spacings in pixels stay within GDI's 16-bit
// coordinate range, so positions and line tops cannot overflow.
int Coordinate(StringView value) {
    return std::clamp(HtmlIntegerValue(value), -32767, 32767);
}

// Font sizes are in points at 96 pixels per inch; "SIZE" 1 to 5 are the
// HTML steps.
int HeightOfPoints(int points) {
    // The clamp keeps MulDiv's product small. The negative height asks for that character height,
    // so 12 points gives -MulDiv(12, 96, 72) = -16.
    points = std::clamp(points, 0, 100000);
    return -vcl::MulDiv(points, vcl::TFont::DefaultPixelsPerInch, 72);
}

void SetFace(win::LOGFONTW& font, StringView face) {
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    // The face is cut to LF_FACESIZE - 1 units into the zero-filled array, so it always ends with
    // a zero.
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), win::LF_FACESIZE - 1), font.lfFaceName);
}

// The link's text for its item: up to the next "</a>" (any case), tags
// removed.
String LinkText(StringView rest) {
    const String upper = rtl::UpperCase(rest);
    // Without "</a>", end is npos and the whole rest is used. The position from the upper-cased
    // copy is applied to rest.
    const std::size_t end = upper.find(u"</A>");
    return HtmlStripTags(rest.substr(0, end));
}

// "MAXLINE": a number, or -1 when the value is not one.
int MaxLineValue(StringView value) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == u' ')
        ++i;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        ++i;
    // "MAXLINE=X" gives -1, where HtmlIntegerValue would give 0, because StartLink treats 0 as no
    // wrapping and -1 as no limit.
    if (i >= value.size() || value[i] < u'0' || value[i] > u'9')
        return -1;
    return HtmlIntegerValue(value);
}

} // namespace

void THtmlLayout::AddPlain(TState& state, TPass pass, StringView text) {
    // PlainLength grows in both passes, but StripVal is built in the measure pass alone, so the
    // plain text is collected once.
    state.PlainLength += text.size();
    if (pass == passMeasure)
        FResult.StripVal += text;
}

THtmlLayout::TTagEnd THtmlLayout::Tag(TState& state, TLine& line, TPass pass, StringView tag) {
    const String upper = rtl::UpperCase(tag);
    // An empty tag such as "<>" does nothing.
    if (upper.empty())
        return teNone;
    // A closing tag goes on with the name after "/", upper-cased.
    if (upper[0] == u'/')
        return CloseTag(state, line, pass, StringView(upper).substr(1));
    return OpenTag(state, line, pass, tag, upper);
}

THtmlLayout::TTagEnd THtmlLayout::OpenTag(TState& state, TLine& line, TPass pass, StringView tag,
                                          StringView upper) {
    // Opening a list ends the current line only when that line already has text or a bullet.
    const bool lineHasText = line.HasText || line.HasBullet;
    switch (upper[0]) {
    case u'A':
        StartLink(state, line, pass, tag, upper);
        return teNone;
    case u'B':
        // Only the exact "B" is bold. "BIG" and any other B tag not named below do nothing.
        if (upper == u"B") {
            state.Font.lfWeight = win::FW_BOLD;
        } else if (StartsWith(upper, u"BL")) {
            state.Blink = true;
        } else if (StartsWith(upper, u"BO")) {
            BodyTag(state, line, pass, tag, upper);
        } else if (StartsWith(upper, u"BR")) {
            // An exhausted link drops its text, its breaks too.
            if (state.LinkExhausted)
                return teNone;
            AddPlain(state, pass, u"\r\n");
            if (HasAttribute(upper, u"LINESPACE")) {
                line.Spacing = Coordinate(UpperValue(upper, u"LINESPACE"));
                line.SpacingSet = true;
            }
            // A break in a link's last allowed line, with link text still to come, wraps to a new
            // line.
            return BreakAtLinkLimit(state, line, pass) ? teWrap : teAfter;
        }
        return teNone;
    case u'E':
        state.Error = true;
        return teNone;
    case u'F':
        FontTag(state, tag, upper, pass);
        return teNone;
    case u'H':
        if (StartsWith(upper, u"HI")) {
            // The state is saved only by the first of nested highlights. "</H...>" restores colour
            // and brush alone.
            if (!state.Highlight)
                state.BeforeHighlight = {state.Font, state.Color, state.Brush};
            state.Highlight = true;
            if (!FParams.KeepColors) {
                state.Brush = vcl::clHighlight;
                state.Color = vcl::clHighlightText;
            }
            return teNone;
        }
        if (StartsWith(upper, u"HR")) {
            line.Rule = true;
            line.RuleColor = HtmlColorValue(HtmlTagAttribute(tag, upper, u"COLOR"), vcl::clBlack);
            return teAfter;
        }
        return teNone;
    case u'I':
        if (upper == u"I") {
            state.Font.lfItalic = 1;
        } else if (StartsWith(upper, u"IN")) {
            // Pieces placed before this move are no longer reshaped. The indent only moves the
            // line forward from Origin, never back.
            line.ReshapeFrom = line.Pieces.size();
            const int x = Coordinate(UpperValue(upper, u"X"));
            if (line.Origin + x > line.X)
                line.MoveTo(line.Origin + x);
        } else if (StartsWith(upper, u"IM")) {
            return Image(state, line, pass, tag, upper);
        }
        return teNone;
    case u'L':
        // "LINESPACE=n" as the tag itself sets the spacing. Any other L tag, such as "LI", is a
        // list item.
        if (StartsWith(upper, u"LINESPACE") && upper.find(u'=') != StringView::npos) {
            state.LineSpacing = Coordinate(HtmlAttributeValue(upper));
            return teNone;
        }
        return Bullet(state, line, pass, tag, upper);
    case u'O':
        if (StartsWith(upper, u"OL")) {
            ++state.ListLevel;
            state.Numbered = true;
            // Each "OL" restarts the count at 1.
            state.Counter = 1;
            return lineHasText ? teAfter : teNone;
        }
        if (StartsWith(upper, u"OF")) {
            line.ReshapeFrom = line.Pieces.size();
            // A negative X counts 0. Unlike an indent, the move applies even when it lies left of
            // the current X.
            state.Offset = std::max(0, Coordinate(UpperValue(upper, u"X")));
            line.MoveTo(line.Origin + state.Offset);
        }
        return teNone;
    case u'P':
        return ParagraphTag(state, line, pass, upper);
    case u'R':
        state.Rotation = HtmlIntegerValue(UpperValue(upper, u"A"));
        // Escapement is in tenths of a degree. A value of 450 gives 90 degrees and 900.
        state.Font.lfEscapement = state.Font.lfOrientation = (state.Rotation % 360) * 10;
        return teNone;
    case u'S':
        // "SUB" and "SUP" must match exactly, or they would fall through to the prefix tests.
        if (upper == u"S" || StartsWith(upper, u"ST"))
            state.Font.lfStrikeOut = 1;
        else if (upper == u"SUB")
            state.Sub = true;
        else if (upper == u"SUP")
            state.Sup = true;
        else if (StartsWith(upper, u"SH"))
            state.Shadow = true;
        else if (StartsWith(upper, u"SP"))
            SpanTag(state, tag, upper);
        return teNone;
    case u'U':
        if (upper == u"U") {
            state.Font.lfUnderline = 1;
            return teNone;
        }
        // Any U tag other than the exact "U", such as "UL", opens an unordered list.
        ++state.ListLevel;
        state.Numbered = false;
        return lineHasText ? teAfter : teNone;
    case u'Z':
        state.Hidden = true;
        return teNone;
    default:
        return teNone;
    }
}

THtmlLayout::TTagEnd THtmlLayout::CloseTag(TState& state, TLine& line, TPass pass, StringView upper) {
    if (upper.empty())
        return teNone;
    switch (upper[0]) {
    case u'A':
        EndLink(state);
        return teNone;
    case u'B':
        // Closing any B tag other than the exact "B" clears blinking.
        if (upper == u"B")
            state.Font.lfWeight = win::FW_NORMAL;
        else
            state.Blink = false;
        return teNone;
    case u'E':
        state.Error = false;
        return teNone;
    case u'F':
        // Each "</F>" pops one saved state and restores only face, height and colours. An
        // unmatched "</F>" is ignored.
        if (!state.FontStack.empty()) {
            const TFontSave& saved = state.FontStack.back();
            std::copy(std::begin(saved.Font.lfFaceName), std::end(saved.Font.lfFaceName),
                      state.Font.lfFaceName);
            state.Font.lfHeight = saved.Font.lfHeight;
            state.Color = saved.Color;
            state.Brush = saved.Brush;
            state.FontStack.pop_back();
        }
        return teNone;
    case u'H':
        if (state.Highlight) {
            state.Color = state.BeforeHighlight.Color;
            state.Brush = state.BeforeHighlight.Brush;
            state.Highlight = false;
        }
        return teNone;
    case u'I':
        state.Font.lfItalic = 0;
        return teNone;
    case u'L':
        // Closing a list item ends the line.
        return teAfter;
    case u'O':
        // The exact "</O>", or any O close outside a list, sets the offset back to -1, which
        // counts 0. Otherwise one list level closes.
        if (upper == u"O" || state.ListLevel == 0) {
            state.Offset = -1;
        } else {
            --state.ListLevel;
            state.Numbered = false;
        }
        return teNone;
    case u'P':
        // A closed paragraph returns to the default alignment, ends its band, and adds a line
        // break to the plain text.
        state.Align = FParams.Alignment;
        state.Band = false;
        AddPlain(state, pass, u"\r\n");
        return teAfter;
    case u'R':
        state.Rotation = 0;
        state.Font.lfEscapement = state.Font.lfOrientation = 0;
        return teNone;
    case u'S':
        if (upper == u"S" || StartsWith(upper, u"ST")) {
            state.Font.lfStrikeOut = 0;
        } else if (StartsWith(upper, u"SU")) {
            // "</SUB>" and "</SUP>" both clear both shifts.
            state.Sub = state.Sup = false;
        } else if (StartsWith(upper, u"SP")) {
            // The brush is restored only when a span had set it.
            if (state.Span)
                state.Brush = state.BeforeSpan;
            state.Span = false;
        } else if (StartsWith(upper, u"SH")) {
            state.Shadow = false;
        }
        return teNone;
    case u'U':
        // The exact "</U>", or any U close outside a list, clears underlining. Otherwise one list
        // level closes.
        if (upper == u"U" || state.ListLevel == 0)
            state.Font.lfUnderline = 0;
        else
            --state.ListLevel;
        return teNone;
    case u'Z':
        state.Hidden = false;
        return teNone;
    default:
        static_cast<void>(line);
        return teNone;
    }
}

void THtmlLayout::StartLink(TState& state, TLine& line, TPass pass, StringView tag, StringView upper) {
    // An anchor inside an anchor closes the first one.
    if (state.Link >= 0)
        EndLink(state);
    // Links are numbered in order of appearance. That number is matched against HoverLink and the
    // link items.
    const int n = state.Anchors++;
    state.Link = n;
    state.BeforeLink = {state.Font, state.Color, state.Brush};
    state.LineSpacingBeforeLink = state.LineSpacing;
    state.Href = HtmlTagAttribute(tag, upper, u"HREF");
    state.Title = HtmlTagAttribute(tag, upper, u"TITLE");
    // The state saved here is restored by EndLink, including when a nested anchor ends this link.
    const bool hovered = n == FParams.HoverLink || FParams.AllLinksHovered;
    int limit = -1;
    if (const int item = LinkIndexInItems(n); item >= 0) {
        const THtmlLinkItems::TItem link = FLinks->LinkItem(item);
        // The hover font is used only when the item has one. Otherwise the normal font, if any,
        // applies.
        vcl::TFont* font = hovered && link.FontHover ? link.FontHover : link.Font;
        if (font) {
            state.Font = font->LogFont();
            state.Color = font->Color();
        }
        if (link.ColorBg != vcl::clNone)
            state.Brush = link.ColorBg;
        limit = link.MaxLine;
        // A LineSpace of -9999 keeps the current spacing.
        if (link.LineSpace != -9999)
            state.LineSpacing = link.LineSpace;
        // A fixed-width item takes at most one line, so an unlimited or larger limit becomes 1,
        // while 0 and 1 stay.
        if (link.FixedWidth && limit != 0 && limit != 1)
            limit = 1;
        // The item's plain text is set, and its ellipsis flag reset, once per layout in the
        // measure pass.
        if (pass == passMeasure) {
            FLinks->SetLinkPlainText(item, LinkText(StringView(FText).substr(state.Pos)));
            FLinks->SetLinkTextEllipsis(item, false);
        }
    }
    if (hovered && !FParams.KeepColors) {
        if (FParams.LinkHoverBackground != vcl::clNone)
            state.Brush = FParams.LinkHoverBackground;
        if (FParams.LinkHoverColor != vcl::clNone)
            state.Color = FParams.LinkHoverColor;
    }
    // A MAXLINE attribute overrides the item's limit, and a non-number gives -1.
    if (HasAttribute(upper, u"MAXLINE"))
        limit = MaxLineValue(UpperValue(upper, u"MAXLINE"));
    // A limit of 0 means the link never wraps. A positive limit counts lines, and any other value
    // means no limit.
    state.LinkNoWrap = limit == 0;
    state.LinkLinesLeft = limit > 0 ? limit : -1;
    state.LinkExhausted = false;
    static_cast<void>(line);
}

bool THtmlLayout::BreakAtLinkLimit(TState& state, TLine& line, TPass pass) {
    if (state.Link < 0 || state.LinkLinesLeft != 1)
        return false;
    const String rest = LinkText(StringView(FText).substr(state.Pos));
    // A link whose remaining text before "</a>" is blank is not cut, so the break stays an
    // ordinary break.
    if (rest.find_first_not_of(u" \t\r\n") == String::npos)
        return false;
    state.LinkExhausted = true;
    if (pass != passMeasure)
        return true;
    NoteCut(state);
    // An end ellipsis is added only when the link's last piece ends the line, is not cut already,
    // comes after any indent or offset move, and the style is not a path ellipsis.
    if (FParams.Ellipsis == hePathEllipsis || line.Pieces.empty() || line.Pieces.back().Link != state.Link ||
        line.Pieces.back().Cut || line.Pieces.back().Right != line.X ||
        line.Pieces.size() <= line.ReshapeFrom)
        return true;
    TPiece& last = line.Pieces.back();
    // "..." is appended so that DrawText ends the piece with an ellipsis. The room counts from the
    // piece's left edge to the area's right.
    const TPiece cut =
        CutWithEllipsis(last.Draw + u"...", FRect.right - (line.X - last.Width), win::DT_END_ELLIPSIS);
    last.Draw = cut.Draw;
    last.Cut = true;
    line.Reshape(last, cut.Width);
    return true;
}

void THtmlLayout::EndLink(TState& state) {
    if (state.Link < 0)
        return;
    state.Font = state.BeforeLink.Font;
    state.Color = state.BeforeLink.Color;
    state.Brush = state.BeforeLink.Brush;
    state.LineSpacing = state.LineSpacingBeforeLink;
    state.Link = -1;
    state.Href.clear();
    state.Title.clear();
    state.LinkLinesLeft = -1;
    state.LinkNoWrap = false;
    state.LinkExhausted = false;
}

void THtmlLayout::FontTag(TState& state, StringView tag, StringView upper, TPass pass) {
    static_cast<void>(pass);
    // Every font tag pushes a state, so each "</F>" undoes exactly one.
    state.FontStack.push_back({state.Font, state.Color, state.Brush});
    if (HasAttribute(upper, u"FACE"))
        SetFace(state.Font, HtmlTagAttribute(tag, upper, u"FACE"));
    if (!FParams.KeepColors) {
        // With its leading space, so that "BGCOLOR" does not match.
        if (HasAttribute(upper, u" COLOR"))
            state.Color = HtmlColorValue(UpperValue(upper, u" COLOR"), state.Color);
        if (HasAttribute(upper, u"BGCOLOR"))
            state.Brush = HtmlColorValue(UpperValue(upper, u"BGCOLOR"), vcl::clNone);
    }
    const String style = UpperValue(upper, u"STYLE");
    const std::size_t sizeAt = style.find(u"FONT-SIZE:");
    const std::size_t ptAt = sizeAt == String::npos ? String::npos : style.find(u"PT", sizeAt);
    if (ptAt != String::npos) {
        // The number lies between the ten units of "FONT-SIZE:" and "PT". "FONT-SIZE: 9PT" gives 9
        // points.
        const std::size_t from = sizeAt + 10;
        state.Font.lfHeight = HeightOfPoints(HtmlIntegerValue(StringView(style).substr(from, ptAt - from)));
    } else if (HasAttribute(upper, u"SIZE")) {
        static constexpr int steps[] = {8, 10, 12, 14, 16};
        const int size = HtmlIntegerValue(UpperValue(upper, u"SIZE"));
        // SIZE 1 to 5 map to 8, 10, 12, 14 and 16 points, so SIZE=3 gives 12 points. Any other
        // number is taken as points directly.
        state.Font.lfHeight = HeightOfPoints(size >= 1 && size <= 5 ? steps[size - 1] : size);
    }
}

void THtmlLayout::SpanTag(TState& state, StringView tag, StringView upper) {
    static constexpr StringView key = u"BACKGROUND-COLOR:";
    const std::size_t at = upper.find(key);
    if (at == StringView::npos || FParams.KeepColors)
        return;
    // The key is found in the upper-cased tag, and the value is cut from the tag as written at the
    // same offset.
    const StringView value = tag.substr(at + key.size());
    // Only a "#RRGGBB" colour is accepted, and exactly seven units are read.
    if (value.size() < 7 || value[0] != u'#')
        return;
    // Only the first span saves the brush, so nested spans restore the brush from before them all.
    if (!state.Span)
        state.BeforeSpan = state.Brush;
    state.Span = true;
    state.Brush = HtmlColorValue(value.substr(0, 7), vcl::clNone);
}

void THtmlLayout::BodyTag(const TState& state, const TLine& line, TPass pass, StringView tag,
                          StringView upper) {
    if (!Painting(pass) || state.Hidden)
        return;
    // These attributes draw shell icons at the current line position. They do nothing without an
    // "SSYS:" or "LSYS:" source.
    for (const StringView name : {u"BACKGROUND", u"BGTOPLEFT", u"BGTOPRIGHT"})
        if (HasAttribute(upper, name))
            static_cast<void>(ShellIcon(HtmlTagAttribute(tag, upper, name), line.X, line.Top, true));
    if (!HasAttribute(upper, u"BGCOLOR") || FParams.KeepColors)
        return;
    const TColor from = HtmlColorValue(UpperValue(upper, u"BGCOLOR"), vcl::clNone);
    // The fill starts two pixels left of the area.
    const TRect area{FRect.left - 2, FRect.top, FRect.right, FRect.bottom};
    if (!HasAttribute(upper, u"BGCOLORTO")) {
        FillBox(area, from);
        return;
    }
    const TColor to = HtmlColorValue(UpperValue(upper, u"BGCOLORTO"), vcl::clNone);
    const String dir = UpperValue(upper, u"DIR");
    // The gradient is horizontal unless DIR gives something other than "H".
    FillGradientRect(FCanvas, from, to, vcl::clNone, area, dir.empty() || dir == u"H");
    FSelected = nullptr;
}

THtmlLayout::TTagEnd THtmlLayout::ParagraphTag(TState& state, TLine& line, TPass pass, StringView upper) {
    TTagEnd end = teNone;
    // A paragraph after any plain text adds a line break and ends the line. The first paragraph
    // does neither.
    if (state.PlainLength > 0) {
        AddPlain(state, pass, u"\r\n");
        end = teAfter;
    }
    const String align = UpperValue(upper, u"ALIGN");
    // Any other or missing ALIGN keeps the current alignment.
    if (align == u"RIGHT")
        state.Align = vcl::taRightJustify;
    else if (align == u"LEFT")
        state.Align = vcl::taLeftJustify;
    else if (align == u"CENTER")
        state.Align = vcl::taCenter;
    if (HasAttribute(upper, u"INDENT"))
        state.Indent = Coordinate(UpperValue(upper, u"INDENT"));
    const bool bandBefore = state.Band;
    // BGCOLORTO defaults to clNone when it is missing.
    if (HasAttribute(upper, u"BGCOLOR") && !FParams.KeepColors) {
        state.Band = true;
        state.BandFrom = HtmlColorValue(UpperValue(upper, u"BGCOLOR"), vcl::clNone);
        state.BandTo = HasAttribute(upper, u"BGCOLORTO")
                           ? HtmlColorValue(UpperValue(upper, u"BGCOLORTO"), vcl::clNone)
                           : vcl::clNone;
    }
    // Before the first text, the paragraph's settings apply to this line.
    if (end == teNone && !line.HasText && !line.HasBullet) {
        line.Align = state.Align;
        line.Indent = state.Indent;
        // A negative offset counts 0, so the line starts at Origin plus the indent.
        line.X = line.MaxX = line.Origin + line.Indent + std::max(0, state.Offset);
        // The band is painted only when this tag started it, not when an earlier paragraph's band
        // is still open.
        if (Painting(pass) && state.Band && !bandBefore)
            PaintLineBand(state, line);
    }
    return end;
}

} // namespace skin::html_p
