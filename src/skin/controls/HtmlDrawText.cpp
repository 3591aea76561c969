/*
 * Lays out and paints the mini-HTML markup one line at a time through THtmlLayout. The constructor
 * takes over the canvas DC's text colour and background mode. Run walks the lines: MeasureLine
 * advances the shared TState, and PlaceLine replays the same line from a copy taken at its start.
 * Pass is the scanner both passes use to split runs from tags. Fonts are realised once per call
 * into a deque, so references to cached fonts survive later insertions, and the destructor puts
 * back everything the layout changed on the DC.
 */
#include "skin/controls/HtmlDrawText.h"

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "skin/controls/HtmlLayout_p.h"
#include "skin/controls/HtmlMarkup.h"
#include "skin/imaging/AlphaCanvas.h"

#include <algorithm>
#include <cstring>

namespace skin {

namespace html_p {

namespace {

// The sample whose height is a font's text height.
constexpr StringView TEXT_HEIGHT_SAMPLE = u"`ghj_";

// Compares the whole LOGFONTW byte by byte, so any differing byte, even past the face name's
// terminator, makes the cache realise a separate font.
bool SameFont(const win::LOGFONTW& a, const win::LOGFONTW& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

THtmlLayout::THtmlLayout(vcl::TCanvas* canvas, THtmlLinkItems* links, const THtmlDrawParams& params,
                         const TRect& rect, THtmlDrawResult& result)
    : FCanvas(canvas), FLinks(links), FParams(params), FRect(rect), FResult(result) {
    // The previous text colour and background mode are saved here and restored by the destructor;
    // transparent mode lets band and highlight fills show under the text.
    FDC = canvas->Handle();
    FOldTextColor = win::GetTextColor(FDC);
    FOldBkMode = win::SetBkMode(FDC, win::TRANSPARENT);
}

THtmlLayout::~THtmlLayout() {
    // The font selected before the first SelectFont goes back first, so no cached font is still
    // selected when it is deleted below.
    if (FOldFont)
        win::SelectObject(FDC, FOldFont);
    for (const TRealFont& font : FFonts)
        win::DeleteObject(font.Handle);
    win::SetTextColor(FDC, FOldTextColor);
    win::SetBkMode(FDC, FOldBkMode);
    // The DC's objects and colours changed behind the canvas, so it is told to drop what it
    // assumed about them.
    FCanvas->HandleStateChanged();
}

// A cache miss creates the font and selects it only long enough to measure it. TextHeight stays 0
// if the sample's extent fails, and Descent then falls back to TextHeight minus the absolute
// lfHeight.
const TRealFont& THtmlLayout::Font(const win::LOGFONTW& log) {
    for (const TRealFont& font : FFonts)
        if (SameFont(font.Log, log))
            return font;
    TRealFont font;
    font.Log = log;
    font.Handle = win::CreateFontIndirectW(&log);
    const win::HGDIOBJ old = win::SelectObject(FDC, font.Handle);
    win::SIZE size{0, 0};
    if (win::GetTextExtentPoint32W(FDC, TEXT_HEIGHT_SAMPLE.data(), int(TEXT_HEIGHT_SAMPLE.size()), &size))
        font.TextHeight = size.cy;
    win::TEXTMETRICW metrics{};
    font.Descent =
        win::GetTextMetricsW(FDC, &metrics) ? metrics.tmDescent : font.TextHeight - std::abs(log.lfHeight);
    win::SelectObject(FDC, old);
    FFonts.push_back(font);
    return FFonts.back();
}

// SelectObject is skipped when the font is already selected. FOldFont keeps only the very first
// displaced object, which is the canvas's own font. PaintLineBand clears FSelected to force
// reselection after a gradient.
const TRealFont& THtmlLayout::SelectFont(const win::LOGFONTW& log) {
    const TRealFont& font = Font(log);
    if (font.Handle != FSelected) {
        const win::HGDIOBJ old = win::SelectObject(FDC, font.Handle);
        if (!FOldFont)
            FOldFont = old;
        FSelected = font.Handle;
    }
    return font;
}

int THtmlLayout::RunWidth(const String& text) {
    win::RECT r{0, 0, 0, 0};
    // Measures with the current single-line format and DT_CALCRECT, without drawing; empty text or
    // a failed call gives width 0.
    if (text.empty() || !win::DrawTextW(FDC, text.c_str(), int(text.size()), &r, FFormat | win::DT_CALCRECT))
        return 0;
    return std::max<int>(0, r.right - r.left);
}

void THtmlLayout::FillBox(const TRect& box, TColor color) {
    // Nothing is painted for clNone or for an empty or inverted box; the brush lives for this one
    // fill.
    if (color == vcl::clNone || box.right <= box.left || box.bottom <= box.top)
        return;
    const win::HBRUSH brush = win::CreateSolidBrush(vcl::ColorToColorRef(color));
    win::FillRect(FDC, &box, brush);
    win::DeleteObject(brush);
}

void THtmlLayout::DrawRunText(const String& text, const TRect& box, TColor color) {
    if (text.empty() || color == vcl::clNone)
        return;
    win::SetTextColor(FDC, vcl::ColorToColorRef(color));
    win::RECT r = box;
    win::DrawTextW(FDC, text.c_str(), int(text.size()), &r, FFormat);
}

void THtmlLayout::NoteLinkBox(int link, const TRect& box) {
    if (link < 0)
        return;
    // The table grows with empty rects; an empty entry takes the first box, and later boxes widen
    // it. Example: {10,0,40,12} then {0,12,25,24} gives {0,0,40,24}.
    if (FLinkBoxes.size() <= std::size_t(link))
        FLinkBoxes.resize(std::size_t(link) + 1, TRect{0, 0, 0, 0});
    TRect& u = FLinkBoxes[std::size_t(link)];
    if (u.right <= u.left || u.bottom <= u.top) {
        u = box;
        return;
    }
    u = {std::min(u.left, box.left), std::min(u.top, box.top), std::max(u.right, box.right),
         std::max(u.bottom, box.bottom)};
}

int THtmlLayout::LinkIndexInItems(int link) const {
    // A link number reaches the item collection only when the collection exists and has that many
    // items; otherwise -1 tells callers to skip it.
    return FLinks && link >= 0 && link < FLinks->LinkCount() ? link : -1;
}

void THtmlLayout::NoteCut(const TState& state) {
    const int item = LinkIndexInItems(state.Link);
    if (item >= 0)
        FLinks->SetLinkTextEllipsis(item, true);
}

void THtmlLayout::Run(const String& markup) {
    bool noPrefix = !FParams.ShowPrefix;
    FText = HtmlPrepareText(markup, noPrefix);
    // Every run is drawn alone in its own box, single-line and bottom-aligned, so runs with
    // different fonts share a baseline region at the box bottom.
    FFormat = win::DT_EXTERNALLEADING | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_BOTTOM |
              (noPrefix ? win::DT_NOPREFIX : 0u);

    TState state;
    state.Font = FCanvas->Font()->LogFont();
    state.Color = FCanvas->Font()->Color();
    state.Align = FParams.Alignment;
    state.LineSpacing = FParams.LineSpacing;
    // The base font's text height is the floor for YSize, so even empty markup reports one line of
    // height.
    const int textHeight = Font(state.Font).TextHeight;

    int y = FRect.top;
    while (state.Pos < FText.size()) {
        // The snapshot is taken before measuring: MeasureLine moves state on to the next line,
        // while PlaceLine replays this line from start.
        const TState start = state;
        TLine line = MeasureLine(state, y);
        PlaceLine(start, state, line);
        FResult.XSize = std::max(FResult.XSize, line.Width);
        ++FResult.Lines;
        const int advance = line.Total + line.Spacing;
        y += advance;
        FResult.YSize += advance;
        // The overflowing line is still counted, and its height is still added to YSize, before
        // the layout stops.
        if (line.Top + line.Total > FRect.bottom) {
            FResult.OutOfRect = true;
            break;
        }
    }
    FResult.YSize = std::max(FResult.YSize, textHeight);
    FResult.LinkCount = state.Anchors;
    // MouseLinkRect is set only when the hovered link actually received a box.
    if (FResult.MouseLink >= 0 && std::size_t(FResult.MouseLink) < FLinkBoxes.size())
        FResult.MouseLinkRect = FLinkBoxes[std::size_t(FResult.MouseLink)];
}

TLine THtmlLayout::MeasureLine(TState& state, int top) {
    const std::size_t startPos = state.Pos;
    const int startHeight = Font(state.Font).TextHeight;
    TLine line;
    line.Top = top;
    line.Origin = FRect.left;
    line.Align = state.Align;
    line.Indent = state.Indent;
    // The measure pass scans toward the end of the text, stopping where the line ends, and records
    // that position in line.End.
    Pass(state, line, passMeasure);
    // Every line consumes at least one unit, whatever the fonts and widths.
    if (state.Pos == startPos) {
        // Forcing one unit of progress keeps Run from looping forever; the flag records that the
        // passes could not agree on a line end.
        state.Pos = startPos + 1;
        line.End = state.Pos;
        FResult.PassesDisagree = true;
    }
    if (line.Height <= 0)
        line.Height = std::max(line.TextHeight, startHeight);
    line.Width = std::max(0, line.MaxX - line.Origin);
    // A line ended inside a link uses up one of the lines it may take.
    if (state.Link >= 0 && state.LinkLinesLeft > 0 && --state.LinkLinesLeft == 0)
        state.LinkExhausted = true;
    if (!line.SpacingSet)
        line.Spacing = state.LineSpacing;
    // Example: Height 16, SupExtra 4 and SubExtra 3 give Total 23; Bottom is top + 4 + 16 - Raise.
    line.Total = line.Height + line.SupExtra + line.SubExtra;
    line.Bottom = top + line.SupExtra + line.Height - line.Raise;
    return line;
}

void THtmlLayout::PlaceLine(const TState& start, const TState& measured, TLine& line) {
    const bool hitTest = FParams.XPos != -1 || FParams.YPos != -1;
    // A mouse point (XPos or YPos other than -1) needs the place pass even with CalcOnly; without
    // one, CalcOnly skips placing entirely.
    if (FParams.CalcOnly && !hitTest)
        return;
    TState state = start;
    // The origin is recomputed from the alignment now that the measured width is known.
    line.Origin = LineStart(line);
    line.X = line.Origin;
    line.NextPiece = 0;
    line.HasText = false;
    line.HasBullet = false;
    // The band is painted before the pass, so the line's text lands on top of it.
    if (Painting(passPlace) && state.Band)
        PaintLineBand(state, line);
    Pass(state, line, passPlace);
    if (state.Pos != measured.Pos || line.MaxX - line.Origin != line.Width)
        FResult.PassesDisagree = true;
    if (Painting(passPlace) && line.Rule) {
        // The rule is drawn just under the line's full height, across the whole rect width.
        const int y = line.Top + line.Total;
        const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, vcl::ColorToColorRef(line.RuleColor));
        const win::HGDIOBJ old = win::SelectObject(FDC, pen);
        win::MoveToEx(FDC, FRect.left, y, nullptr);
        win::LineTo(FDC, FRect.right, y);
        win::SelectObject(FDC, old);
        win::DeleteObject(pen);
    }
}

bool THtmlLayout::StartsNextLine(StringView tag) {
    // Only the first two letters decide, except that an L tag starting LINESPACE stays on the
    // current line. Example: "li" returns true, "LineSpace=4" false; an empty tag returns false.
    const String upper = rtl::UpperCase(tag.substr(0, 2));
    if (upper.empty())
        return false;
    switch (upper[0]) {
    case u'A':
        return true;
    case u'L':
        return !rtl::UpperCase(tag.substr(0, 9)).starts_with(u"LINESPACE");
    default:
        return upper == u"IM" || upper == u"IN" || upper == u"BO" || upper == u"OF";
    }
}

int THtmlLayout::LineStart(const TLine& line) const {
    // Right and centre alignment apply only when the line fits; a wider line starts at the left
    // edge. Example: rect 0..100, width 40, centred gives 30.
    if (line.Align == vcl::taRightJustify && FRect.right - line.Width > FRect.left)
        return FRect.right - line.Width;
    if (line.Align == vcl::taCenter && FRect.right - FRect.left - line.Width > 0)
        return FRect.left + (FRect.right - FRect.left - line.Width) / 2;
    return FRect.left;
}

void THtmlLayout::PaintLineBand(const TState& state, const TLine& line) {
    const TRect band{FRect.left, line.Top, FRect.right, line.Top + line.Total};
    // The band covers the rect's full width and the line's full height, including superscript and
    // subscript room.
    if (state.BandTo == vcl::clNone)
        FillBox(band, state.BandFrom);
    else
        FillGradientRect(FCanvas, state.BandFrom, state.BandTo, vcl::clNone, band, true);
    // The gradient went through the canvas: its objects are selected again.
    FSelected = nullptr;
}

void THtmlLayout::Pass(TState& state, TLine& line, TPass pass) {
    // The place pass must stop exactly where the measure pass ended the line.
    const std::size_t limit = pass == passMeasure ? FText.size() : line.End;
    // An Offset of -1 (off) clamps to 0, so only the indent shifts the start.
    line.X = line.MaxX = line.Origin + line.Indent + std::max(0, state.Offset);
    // Once a run has ended the line, the tags after it still belong to it
    // (a closing tag, a break), up to the next text or anything that shows.
    bool wrapped = false;
    while (state.Pos < limit) {
        const std::size_t at = state.Pos;
        std::size_t runEnd = at;
        // A run goes to the next "<" that opens a tag; a "<" followed by
        // another "<" before any ">" is text.
        while (runEnd < FText.size()) {
            // Example: in "a<<b>" the first "<" is followed by another "<" before ">", so the run
            // is "a<" and "<b>" is a tag.
            runEnd = FText.find(u'<', runEnd);
            if (runEnd == String::npos) {
                runEnd = FText.size();
                break;
            }
            const std::size_t close = FText.find(u'>', runEnd + 1);
            const std::size_t open = FText.find(u'<', runEnd + 1);
            if (close == String::npos || open > close)
                break;
            runEnd = open;
        }
        if (runEnd > at) {
            // Text a hidden or exhausted run drops takes no room: it stays.
            if (wrapped && !state.Hidden && !state.LinkExhausted)
                break;
            if (TextRun(state, line, pass, runEnd)) {
                // In the place pass the line ends right after its last run; the tags that followed
                // it were already passed in the measure pass, within line.End.
                if (pass == passPlace)
                    break;
                wrapped = true;
            }
            continue;
        }
        const std::size_t close = FText.find(u'>', at + 1);
        if (close == String::npos) {
            // An unterminated tag ends the text.
            state.Pos = FText.size();
            break;
        }
        if (wrapped && StartsNextLine(StringView(FText).substr(at + 1, close - at - 1)))
            break;
        // The position is moved past the tag before Tag runs; teBefore rewinds it so the tag opens
        // the next line instead.
        state.Pos = close + 1;
        const TTagEnd end = Tag(state, line, pass, StringView(FText).substr(at + 1, close - at - 1));
        if (end == teBefore)
            state.Pos = at;
        if (end == teWrap)
            wrapped = true;
        else if (end != teNone)
            break;
    }
    if (pass == passMeasure)
        line.End = state.Pos;
}

} // namespace html_p

bool HtmlDrawText(vcl::TCanvas* canvas, THtmlLinkItems* links, const rtl::String& text,
                  const vcl::TRect& rect, const THtmlDrawParams& params, THtmlDrawResult& result) {
    // The result is reset first, so a null canvas returns false with default values.
    result = THtmlDrawResult{};
    if (!canvas)
        return false;
    html_p::THtmlLayout layout(canvas, links, params, rect, result);
    // The layout's destructor restores the DC when this function returns.
    layout.Run(text);
    return result.MouseLink >= 0;
}

void FillGradientRect(vcl::TCanvas* canvas, vcl::TColor startColor, vcl::TColor endColor,
                      vcl::TColor frameColor, const vcl::TRect& rect, bool horizontal) {
    // The gradient comes first; the outline then uses a hollow brush so it leaves the gradient's
    // interior untouched.
    FillGradientAlpha(canvas, rect, startColor, endColor, horizontal);
    if (frameColor == vcl::clNone)
        return;
    const win::HDC dc = canvas->Handle();
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, vcl::ColorToColorRef(frameColor));
    const win::HGDIOBJ oldPen = win::SelectObject(dc, pen);
    const win::HGDIOBJ oldBrush = win::SelectObject(dc, win::GetStockObject(win::HOLLOW_BRUSH));
    win::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    // The previous brush and pen go back before the pen is deleted, so it is never deleted while
    // still selected.
    win::SelectObject(dc, oldBrush);
    win::SelectObject(dc, oldPen);
    win::DeleteObject(pen);
    canvas->HandleStateChanged();
}

} // namespace skin
