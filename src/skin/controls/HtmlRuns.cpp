// Text runs, list bullets and inline images of the mini-HTML renderer. The
// measure pass fits each run into the rest of the line (cutting it at a word
// break, or with an ellipsis where it cannot wrap) and records the piece it
// placed; the second pass draws those pieces where the line's alignment puts
// them.

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Colors.h"
#include "platform/win/shell/ShellFileInfo.h"
#include "skin/controls/HtmlLayout_p.h"
#include "skin/controls/HtmlMarkup.h"

#include <algorithm>
#include <string>

namespace skin::html_p {

namespace {

// The ellipsis flag of DrawText for a style.
win::UINT EllipsisFlag(THtmlEllipsis style) {
    // Any other style gives 0, and CutWithEllipsis then clips the run instead of shortening it.
    switch (style) {
    case hePathEllipsis:
        return win::DT_PATH_ELLIPSIS;
    case heEndEllipsis:
        return win::DT_END_ELLIPSIS;
    case heWordEllipsis:
        return win::DT_WORD_ELLIPSIS;
    default:
        return 0;
    }
}

// Only space and tab are break points. A no-break space decoded from "&nbsp;" becomes a plain
// space, so it can break as well.
bool IsBreakSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

// This check keeps a character cut from separating a surrogate pair.
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

// The text as DrawText shows it (prefix marks removed when prefixes are on)
// with, for each shown unit, the run offset where it starts; one more entry
// for the end. A cut at a shown unit therefore never falls between "&" and
// its character.
struct TShownText {
    String Text;
    std::vector<std::size_t> Start;
};

// With prefixes, "a&bc" gives Text "abc" and Start {0, 1, 3, 4}: "&b" shows as "b", which starts
// at the "&". "&&" shows as one "&".
TShownText ShownText(const String& run, bool prefixes) {
    TShownText shown;
    shown.Text.reserve(run.size());
    for (std::size_t i = 0; i < run.size();) {
        shown.Start.push_back(i);
        if (prefixes && run[i] == u'&') {
            if (i + 1 >= run.size()) {
                // A trailing lone "&" shows nothing, so its start entry is removed and only the
                // end entry is added.
                shown.Start.pop_back();
                break;
            }
            shown.Text += run[i + 1];
            i += 2;
            continue;
        }
        shown.Text += run[i++];
    }
    shown.Start.push_back(run.size());
    return shown;
}

} // namespace

bool THtmlLayout::TextRun(TState& state, TLine& line, TPass pass, std::size_t end) {
    // Skipped text still moves Pos to the end of the run. In the measure pass, text of an
    // exhausted link also records a cut.
    if (state.Hidden || state.LinkExhausted) {
        if (state.LinkExhausted && pass == passMeasure)
            NoteCut(state);
        state.Pos = end;
        return false;
    }
    if (pass == passMeasure) {
        // Only the measure pass decodes and measures. The place pass replays the pieces that pass
        // recorded, one per call, in line order.
        std::vector<std::size_t> offsets;
        const String run =
            HtmlDecodeRunEntities(StringView(FText).substr(state.Pos, end - state.Pos), &offsets);
        return MeasureRun(state, line, run, offsets);
    }
    // The piece at NextPiece must start at this very position. Otherwise the two passes laid the
    // line out differently: the mismatch is flagged, the rest of the line is skipped, and true
    // ends the line.
    if (line.NextPiece >= line.Pieces.size() || line.Pieces[line.NextPiece].Pos != state.Pos) {
        FResult.PassesDisagree = true;
        state.Pos = line.End;
        return true;
    }
    const TPiece& piece = line.Pieces[line.NextPiece++];
    PlaceRun(state, line, piece);
    // Pos moves by the source units the piece consumed, not by the length of its drawn text, which
    // is decoded and may be cut.
    state.Pos += piece.Consumed;
    state.LinkExhausted = state.LinkExhausted || piece.Exhausts;
    return false;
}

bool THtmlLayout::MeasureRun(TState& state, TLine& line, const String& run,
                             const std::vector<std::size_t>& offsets) {
    const TRealFont& font = SelectFont(state.Font);
    // room can be negative when the line is already past the right edge, so such a run never takes
    // the first branch.
    const int room = FRect.right - line.X;
    const bool lineEmpty = !line.HasText && !line.HasBullet;
    // On the last line a link may take, its text is cut instead of wrapped.
    const bool lastLinkLine = state.LinkLinesLeft == 1;
    const bool wrap = FParams.WordWrap && !state.LinkNoWrap && !lastLinkLine;
    TPiece piece;
    // consumed counts decoded units. offsets[run.size()] is the end entry, so a run that fits
    // whole maps to the full source length.
    std::size_t consumed = run.size();
    bool endsLine = false;
    const int width = RunWidth(run);
    if (width <= room) {
        piece.Draw = run;
        piece.Width = width;
    } else if (wrap) {
        std::size_t next = 0;
        const std::size_t cut = WordBreak(run, room, lineEmpty, next);
        // next is 0 only when the run's first word does not fit on a line that already has
        // content. Trailing spaces of the previous piece then hang, Pos stays where it is, and
        // true lets the run start the next line.
        if (next == 0) {
            HangTrailingSpaces(line);
            return true;
        }
        piece.Draw = run.substr(0, cut);
        piece.Width = RunWidth(piece.Draw);
        consumed = next;
        endsLine = true;
    } else {
        // On a link's last line a path ellipsis is kept, and any other style becomes an end
        // ellipsis, so the cut is always marked.
        const THtmlEllipsis style =
            lastLinkLine ? (FParams.Ellipsis == hePathEllipsis ? hePathEllipsis : heEndEllipsis)
                         : FParams.Ellipsis;
        piece = CutWithEllipsis(run, room, EllipsisFlag(style));
        NoteCut(state);
        // The rest of the link's text is then dropped by TextRun.
        piece.Exhausts = lastLinkLine;
        endsLine = true;
    }
    piece.Pos = state.Pos;
    piece.Link = state.Link;
    piece.Consumed = offsets[consumed];
    // The plain text takes the decoded units consumed, including the spaces skipped after a word
    // break.
    AddPlain(state, passMeasure, StringView(run).substr(0, consumed));
    line.TextHeight = std::max(line.TextHeight, font.TextHeight);
    line.Height = std::max(line.Height, font.TextHeight);
    // Superscript and subscript each reserve a quarter of the text height, the same shift PlaceRun
    // applies.
    if (state.Sup)
        line.SupExtra = std::max(line.SupExtra, font.TextHeight / 4);
    if (state.Sub)
        line.SubExtra = std::max(line.SubExtra, font.TextHeight / 4);
    // MaxBefore is taken before the advance and Right after it. Right == line.X later proves the
    // piece is still the last thing on the line.
    piece.MaxBefore = line.MaxX;
    line.Advance(piece.Width);
    line.HasText = true;
    piece.Right = line.X;
    state.Pos += piece.Consumed;
    state.LinkExhausted = state.LinkExhausted || piece.Exhausts;
    line.Pieces.push_back(std::move(piece));
    return endsLine;
}

void THtmlLayout::HangTrailingSpaces(TLine& line) {
    if (line.Pieces.empty())
        return;
    TPiece& last = line.Pieces.back();
    // Only the last piece, still ending at the current X, and not placed before an indent or
    // offset move (ReshapeFrom), can lose its spaces.
    if (last.Right != line.X || line.Pieces.size() <= line.ReshapeFrom)
        return;
    std::size_t keep = last.Draw.size();
    while (keep > 0 && IsBreakSpace(last.Draw[keep - 1]))
        --keep;
    // A cut piece keeps its text, since DrawText already shaped it.
    if (keep == last.Draw.size() || last.Cut)
        return;
    last.Draw.resize(keep);
    line.Reshape(last, RunWidth(last.Draw));
}

std::size_t THtmlLayout::WordBreak(const String& run, int room, bool lineEmpty, std::size_t& next) {
    // The break is searched in the text as shown, and Start maps it back to run offsets, so a
    // break never falls between "&" and its character.
    const TShownText shown = ShownText(run, !(FFormat & win::DT_NOPREFIX));
    const String& text = shown.Text;
    const int length = int(text.size());
    int fit = 0;
    win::SIZE size{0, 0};
    // fit is the count of shown units that fit in room. If the call fails, the whole text is taken
    // to fit.
    if (!win::GetTextExtentExPointW(FDC, text.c_str(), length, std::max(0, room), &fit, nullptr, &size))
        fit = length;
    fit = std::clamp(fit, 0, length);
    // The last space at or before the first unit that does not fit: the
    // text before it fits, the spaces hang and are not counted.
    int space = -1;
    // The search starts at the first unit that does not fit. In "ab cd ef" with fit 4, it looks at
    // "d", "c", then the space at 2. The piece draws "ab" and the run resumes at "cd ef".
    for (int i = std::min(fit, length - 1); i >= 0; --i)
        if (IsBreakSpace(text[std::size_t(i)])) {
            space = i;
            break;
        }
    int cut = 0;
    int resume = 0;
    if (space >= 0) {
        cut = space;
        resume = space;
    } else if (!lineEmpty) {
        // The word moves to the next line.
        next = 0;
        return 0;
    } else if (FParams.WrapChar) {
        // At least one unit is taken so that every line makes progress. If the last unit kept is a
        // high surrogate, its pair is kept with it.
        cut = resume = std::max(fit, 1);
        if (cut < length && IsHighSurrogate(text[std::size_t(cut) - 1]))
            cut = resume = cut + 1;
    } else {
        // A first word wider than the line stays whole and is clipped.
        while (cut < length && !IsBreakSpace(text[std::size_t(cut)]))
            ++cut;
        resume = cut;
    }
    // Spaces are trimmed before the cut and skipped after it, so they are neither drawn nor
    // carried over.
    while (cut > 0 && IsBreakSpace(text[std::size_t(cut) - 1]))
        --cut;
    while (resume < length && IsBreakSpace(text[std::size_t(resume)]))
        ++resume;
    next = shown.Start[std::size_t(resume)];
    return shown.Start[std::size_t(cut)];
}

TPiece THtmlLayout::CutWithEllipsis(const String& run, int room, win::UINT style) {
    TPiece piece;
    piece.Cut = true;
    room = std::max(0, room);
    // With no ellipsis style, the run is drawn whole and its width is capped at room, so the rest
    // is clipped.
    if (style == 0) {
        piece.Draw = run;
        piece.Width = std::min(RunWidth(run), room);
        return piece;
    }
    // DrawText writes the cut text back, up to four units longer.
    std::u16string buffer = run;
    // Five zero units give room for the four extra units plus a terminator. DT_CALCRECT means
    // nothing is drawn, and the height of 10000 only keeps the rectangle from limiting the cut.
    buffer.append(5, u'\0');
    win::RECT r{0, 0, room, 10000};
    win::DrawTextW(FDC, buffer.data(), int(run.size()), &r,
                   FFormat | win::DT_CALCRECT | win::DT_MODIFYSTRING | style);
    // The shortened text is read up to its first zero unit.
    piece.Draw.assign(buffer.c_str());
    piece.Width = std::min(RunWidth(piece.Draw), room);
    return piece;
}

void THtmlLayout::PlaceRun(const TState& state, TLine& line, const TPiece& piece) {
    const TRealFont& font = SelectFont(state.Font);
    const int quarter = font.TextHeight / 4;
    // Subscript moves the run a quarter of its text height down, and superscript a quarter up.
    const int bottom = line.Bottom + (state.Sub ? quarter : 0) - (state.Sup ? quarter : 0);
    const TRect box{line.X, bottom - font.TextHeight, line.X + piece.Width, bottom};
    if (Painting(passPlace)) {
        FillBox(box, state.Brush);
        TColor colour = state.Color;
        // Blinking text in its off phase takes the background's colour.
        if (state.Blink && !FParams.BlinkPhase)
            colour = state.Brush;
        // The fill and hit box cover only the piece's width. The text box runs from the line top
        // to the area's right edge.
        const TRect textBox{line.X, line.Top, FRect.right, bottom};
        // The shadow is drawn first, so the text lies on top of it.
        if (state.Shadow && FParams.ShadowColor != vcl::clNone) {
            const int d = FParams.ShadowOffset;
            DrawRunText(piece.Draw,
                        {textBox.left + d, textBox.top + d, textBox.right + d, textBox.bottom + d},
                        FParams.ShadowColor);
        }
        DrawRunText(piece.Draw, textBox, colour);
        if (state.Error)
            Zigzag(box.left, box.right, bottom);
    }
    // The link box is recorded and hit-tested in every place pass, painting or not.
    if (state.Link >= 0) {
        NoteLinkBox(state.Link, box);
        HitTest(state, box, state.Title);
    }
    line.Advance(piece.Width);
    line.HasText = true;
}

void THtmlLayout::HitTest(const TState& state, const TRect& box, StringView title) {
    // The box is half-open: a point on its right or bottom edge is outside. A later hit overwrites
    // an earlier one.
    if (state.Link < 0 || FParams.XPos < box.left || FParams.XPos >= box.right || FParams.YPos < box.top ||
        FParams.YPos >= box.bottom)
        return;
    FResult.MouseLink = state.Link;
    FResult.AnchorVal = state.Href;
    FResult.Title = String(title);
}

void THtmlLayout::Zigzag(int left, int right, int bottom) {
    std::vector<win::POINT> points;
    bool up = true;
    // x starts on an even coordinate and steps by 2, alternating one pixel above and below bottom.
    // Left 5 and right 10 give points at 4, 6, 8 and 10.
    for (int x = left & ~1; x <= right; x += 2, up = !up)
        points.push_back({x, up ? bottom - 1 : bottom + 1});
    if (points.size() < 2)
        return;
    // The pen is created for this call only, and the old object is selected back before it is
    // deleted.
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, vcl::ColorToColorRef(vcl::clRed));
    const win::HGDIOBJ old = win::SelectObject(FDC, pen);
    win::Polyline(FDC, points.data(), int(points.size()));
    win::SelectObject(FDC, old);
    win::DeleteObject(pen);
}

THtmlLayout::TTagEnd THtmlLayout::Bullet(TState& state, TLine& line, TPass pass, StringView tag,
                                         StringView upper) {
    // A second bullet starts a line of its own.
    if (line.HasBullet)
        return teBefore;
    // Each list level after the first indents 12 pixels: level 1 gives 0 and level 3 gives 24.
    line.Advance(std::max(0, 12 * state.ListLevel - 12));
    // TYPE is a keyword, so it is read from the upper-cased tag.
    const String type = HtmlTagAttribute(upper, upper, u"TYPE");
    const TColor colour = HtmlColorValue(HtmlTagAttribute(tag, upper, u"COLOR"), state.Color);
    const bool paint = Painting(pass) && !state.Hidden;
    // Square and circle bullets are filled 8 by 8 shapes from 2 to 10 pixels below the line top.
    // Every other type draws a glyph in the Symbol font.
    if (type == u"SQUARE" || type == u"CIRCLE") {
        if (paint) {
            const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, vcl::ColorToColorRef(colour));
            const win::HBRUSH brush = win::CreateSolidBrush(vcl::ColorToColorRef(colour));
            const win::HGDIOBJ oldPen = win::SelectObject(FDC, pen);
            const win::HGDIOBJ oldBrush = win::SelectObject(FDC, brush);
            if (type == u"SQUARE")
                win::Rectangle(FDC, line.X, line.Top + 2, line.X + 8, line.Top + 10);
            else
                win::Ellipse(FDC, line.X, line.Top + 2, line.X + 8, line.Top + 10);
            win::SelectObject(FDC, oldBrush);
            win::SelectObject(FDC, oldPen);
            win::DeleteObject(brush);
            win::DeleteObject(pen);
        }
    } else {
        win::LOGFONTW symbol = state.Font;
        // The face name is cleared before "Symbol" is copied, so the six units end with zeros.
        std::fill(std::begin(symbol.lfFaceName), std::end(symbol.lfFaceName), u'\0');
        std::copy_n(u"Symbol", 6, symbol.lfFaceName);
        symbol.lfCharSet = win::SYMBOL_CHARSET;
        SelectFont(symbol);
        // A numbered item shows "N. ". Otherwise odd levels show U+00B7 and even levels show "o".
        const String glyph = state.Numbered ? rtl::Utf8ToString(std::to_string(state.Counter)) + u". "
                                            : String(state.ListLevel % 2 == 1 ? u"\u00B7" : u"o");
        if (paint)
            DrawRunText(glyph, {line.X, line.Top, FRect.right, line.Bottom}, colour);
        if (state.Numbered) {
            // The 12 subtracted here is added back below, so a number advances by its own width.
            line.Advance(RunWidth(glyph) - 12);
            ++state.Counter;
        }
    }
    line.Advance(12);
    line.HasBullet = true;
    return teNone;
}

win::SIZE THtmlLayout::ShellIcon(StringView source, int x, int y, bool paint) {
    // The prefix matches in any case. "SSYS:" gives a 16-pixel icon and "LSYS:" a 32-pixel one.
    // Any other source has size 0 and is not an icon.
    const String upper = rtl::UpperCase(source.substr(0, 5));
    const bool small = upper == u"SSYS:";
    if (!small && upper != u"LSYS:")
        return {0, 0};
    const String path(source.substr(5));
    const int size = small ? 16 : 32;
    // Measuring needs only the size, so the shell is not asked.
    if (!paint)
        return {size, size};
    const win::UINT flags = win::SHGFI_ICON | (small ? win::SHGFI_SMALLICON : win::SHGFI_LARGEICON);
    win::SHFILEINFOW info{};
    // A path that does not exist shows the icon of its kind.
    if (!win::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, flags)) {
        const bool folder = !path.empty() && (path.back() == u'/' || path.back() == u'\\');
        const win::DWORD attributes = folder ? win::FILE_ATTRIBUTE_DIRECTORY : win::FILE_ATTRIBUTE_NORMAL;
        // Even when both lookups fail, the icon's size is still returned, so the layout does not
        // depend on whether the file exists.
        if (!win::SHGetFileInfoW(path.c_str(), attributes, &info, sizeof info,
                                 flags | win::SHGFI_USEFILEATTRIBUTES))
            return {size, size};
    }
    win::DrawIconEx(FDC, x, y, info.hIcon, size, size, 0, nullptr, win::DI_NORMAL);
    // An icon returned for SHGFI_ICON belongs to the caller, so it is destroyed once drawn.
    win::DestroyIcon(info.hIcon);
    return {size, size};
}

THtmlLayout::TTagEnd THtmlLayout::Image(TState& state, TLine& line, TPass pass, StringView tag,
                                        StringView upper) {
    const String source = HtmlTagAttribute(tag, upper, u"SRC");
    const win::SIZE size = ShellIcon(source, 0, 0, false);
    const int textHeight = Font(state.Font).TextHeight;
    if (pass == passMeasure) {
        const bool lineEmpty = !line.HasText && !line.HasBullet;
        // An icon that does not fit the rest of a line with content, but would fit an empty line,
        // moves to the next line. One wider than the whole area stays.
        if (!lineEmpty && size.cx > FRect.right - line.X && size.cx < FRect.right - FRect.left)
            return teBefore;
        line.TextHeight = std::max(line.TextHeight, textHeight);
        line.Height = std::max(line.Height, int(size.cy));
        const String align = HtmlTagAttribute(upper, upper, u"ALIGN");
        // TOP raises the text by the whole extra height and MIDDLE by half of it. With no ALIGN,
        // the text stays at the bottom.
        if (align == u"TOP")
            line.Raise = line.Height - textHeight;
        else if (align == u"MIDDLE")
            line.Raise = (line.Height - textHeight) / 2;
        // WRAP anywhere in the tag keeps the line at text height, so the icon's height does not
        // grow the line.
        if (upper.find(u"WRAP") != StringView::npos)
            line.Height = textHeight;
    } else {
        // The icon's bottom sits at the line's bottom, below any superscript space.
        const int top = line.Top + line.SupExtra + line.Height - size.cy;
        if (Painting(pass) && !state.Hidden && size.cx > 0)
            static_cast<void>(ShellIcon(source, line.X, top, true));
        const TRect box{line.X, top, line.X + size.cx, top + size.cy};
        if (state.Link >= 0 && size.cx > 0) {
            NoteLinkBox(state.Link, box);
            // The image's ALT text is its hint when the image is inside a link.
            HitTest(state, box, HtmlTagAttribute(tag, upper, u"ALT"));
        }
    }
    line.Advance(size.cx);
    if (size.cx > 0)
        line.HasText = true;
    return teNone;
}

} // namespace skin::html_p
