#pragma once

// Inside HtmlDrawText: the layout state that is snapshotted at every line
// start, the line being laid out, and the layout object whose two passes
// process a line. Tags live in HtmlTags.cpp, runs, bullets and images in
// HtmlRuns.cpp, the line driver and the fonts in HtmlDrawText.cpp.

#include "platform/win/gdi/Gdi.h"
#include "skin/controls/HtmlDrawText.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace skin::html_p {

using rtl::String;
using rtl::StringView;
using vcl::TColor;
using vcl::TRect;

// What the font tag saved, restored by its closing tag.
struct TFontSave {
    win::LOGFONTW Font{};
    TColor Color = 0;
    TColor Brush = vcl::clNone;
};

// Everything a line changes that the next line sees. Both passes of a line
// start from a copy taken at the line start.
struct TState {
    std::size_t Pos = 0;
    win::LOGFONTW Font{};
    TColor Color = 0;
    TColor Brush = vcl::clNone;
    std::vector<TFontSave> FontStack;
    // Anchors started so far; the current link (-1 none) and its targets.
    int Anchors = 0;
    int Link = -1;
    String Href;
    String Title;
    TFontSave BeforeLink;
    int LineSpacingBeforeLink = 0;
    // Lines the link may still start (-1 unlimited); wrapping off inside it;
    // its text after a cut is dropped.
    int LinkLinesLeft = -1;
    bool LinkNoWrap = false;
    bool LinkExhausted = false;
    bool Shadow = false;
    bool Error = false;
    bool Hidden = false;
    bool Sub = false;
    bool Sup = false;
    bool Blink = false;
    bool Highlight = false;
    TFontSave BeforeHighlight;
    bool Span = false;
    TColor BeforeSpan = vcl::clNone;
    int Rotation = 0;
    int ListLevel = 0;
    bool Numbered = false;
    int Counter = 1;
    // Line-start offset (-1 off), paragraph indent and alignment.
    int Offset = -1;
    int Indent = 0;
    vcl::TAlignment Align = vcl::taLeftJustify;
    bool Band = false;
    TColor BandFrom = vcl::clNone;
    TColor BandTo = vcl::clNone;
    int LineSpacing = 0;
    std::size_t PlainLength = 0;
};

// A piece of text the measure pass placed: which units of the markup it
// consumed, what is drawn and how wide it is. The second pass draws the
// pieces instead of fitting the text again, so both passes agree.
struct TPiece {
    std::size_t Pos = 0;
    std::size_t Consumed = 0;
    String Draw;
    int Width = 0;
    bool Cut = false;
    int Link = -1;
    // The cut used up the last line of its link: the rest of the link's
    // text is dropped, in the second pass as in the first.
    bool Exhausts = false;
    // Where the measure pass stood after it: a later cut or hanging space
    // changes it only while nothing moved the position since.
    int Right = 0;
    // The line's widest position before the piece.
    int MaxBefore = 0;
};

enum TPass { passMeasure, passPlace };

struct TLine {
    int Top = 0;
    // Where the pass starts (before indent and offset), where it is, and
    // the width the measure pass found.
    int Origin = 0;
    int X = 0;
    int MaxX = 0;
    int Width = 0;
    // Text and image height, the text raise of aligned images, the extra
    // room of superscripts and subscripts.
    int Height = 0;
    int TextHeight = 0;
    int Raise = 0;
    int SupExtra = 0;
    int SubExtra = 0;
    bool HasText = false;
    bool HasBullet = false;
    // Alignment and indent in force for this line.
    vcl::TAlignment Align = vcl::taLeftJustify;
    int Indent = 0;
    int Spacing = 0;
    bool SpacingSet = false;
    std::size_t End = 0;
    std::vector<TPiece> Pieces;
    // Pieces before this index stay as placed: a tag after them decided
    // something by the position they left (an indent or an offset).
    std::size_t ReshapeFrom = 0;
    std::size_t NextPiece = 0;
    // Place pass: the line's full height and the bottom of normal text.
    int Total = 0;
    int Bottom = 0;
    // An HR ends the line: its colour.
    bool Rule = false;
    TColor RuleColor = 0;

    void MoveTo(int x) {
        X = x;
        MaxX = std::max(MaxX, X);
    }
    void Advance(int dx) { MoveTo(X + dx); }
    // The last piece, which ends at X, changed its width: X follows, and
    // the widest position is the one before it unless something reached
    // further since.
    void Reshape(TPiece& last, int width) {
        const bool widest = MaxX == X;
        X += width - last.Width;
        MaxX = widest ? std::max(last.MaxBefore, X) : std::max(MaxX, X);
        last.Width = width;
        last.Right = X;
    }
};

// One realised font of the call with its metrics.
struct TRealFont {
    win::LOGFONTW Log{};
    win::HFONT Handle = nullptr;
    int TextHeight = 0;
    int Descent = 0;
};

class THtmlLayout {
public:
    THtmlLayout(vcl::TCanvas* canvas, THtmlLinkItems* links, const THtmlDrawParams& params, const TRect& rect,
                THtmlDrawResult& result);
    ~THtmlLayout();
    THtmlLayout(const THtmlLayout&) = delete;
    THtmlLayout& operator=(const THtmlLayout&) = delete;

    void Run(const String& markup);

    // Shared by the three files.
    [[nodiscard]] bool Painting(TPass pass) const { return pass == passPlace && !FParams.CalcOnly; }
    [[nodiscard]] const TRealFont& Font(const win::LOGFONTW& log);
    const TRealFont& SelectFont(const win::LOGFONTW& log);
    [[nodiscard]] int RunWidth(const String& text);
    void FillBox(const TRect& box, TColor color);
    void DrawRunText(const String& text, const TRect& box, TColor color);
    [[nodiscard]] int LinkIndexInItems(int link) const;
    void NoteLinkBox(int link, const TRect& box);
    void NoteCut(const TState& state);

private:
    // Lines.
    [[nodiscard]] TLine MeasureLine(TState& state, int top);
    void PlaceLine(const TState& start, const TState& measured, TLine& line);
    void Pass(TState& state, TLine& line, TPass pass);
    [[nodiscard]] int LineStart(const TLine& line) const;
    // Tags that show something or start a link go to the line after a wrap.
    [[nodiscard]] static bool StartsNextLine(StringView tag);
    void PaintLineBand(const TState& state, const TLine& line);

    // Tags (HtmlTags.cpp). Return true when the line ends at the tag.
    // teWrap ends the line as a wrap does: the tags after it stay on it.
    enum TTagEnd { teNone, teAfter, teBefore, teWrap };
    [[nodiscard]] TTagEnd Tag(TState& state, TLine& line, TPass pass, StringView tag);
    [[nodiscard]] TTagEnd OpenTag(TState& state, TLine& line, TPass pass, StringView tag, StringView upper);
    [[nodiscard]] TTagEnd CloseTag(TState& state, TLine& line, TPass pass, StringView upper);
    void StartLink(TState& state, TLine& line, TPass pass, StringView tag, StringView upper);
    void EndLink(TState& state);
    void FontTag(TState& state, StringView tag, StringView upper, TPass pass);
    void BodyTag(const TState& state, const TLine& line, TPass pass, StringView tag, StringView upper);
    [[nodiscard]] TTagEnd ParagraphTag(TState& state, TLine& line, TPass pass, StringView upper);
    void SpanTag(TState& state, StringView tag, StringView upper);
    [[nodiscard]] TTagEnd Bullet(TState& state, TLine& line, TPass pass, StringView tag, StringView upper);
    [[nodiscard]] TTagEnd Image(TState& state, TLine& line, TPass pass, StringView tag, StringView upper);
    void AddPlain(TState& state, TPass pass, StringView text);
    // A break on the last line a link may take, with more of its text after
    // it: the rest is dropped and the link's last piece on the line ends in
    // "..." (unless the ellipsis style is path). True when that happens.
    [[nodiscard]] bool BreakAtLinkLimit(TState& state, TLine& line, TPass pass);

    // Runs (HtmlRuns.cpp). Returns true when the line ends after the run.
    [[nodiscard]] bool TextRun(TState& state, TLine& line, TPass pass, std::size_t end);
    [[nodiscard]] bool MeasureRun(TState& state, TLine& line, const String& run,
                                  const std::vector<std::size_t>& offsets);
    void PlaceRun(const TState& state, TLine& line, const TPiece& piece);
    [[nodiscard]] TPiece CutWithEllipsis(const String& run, int room, win::UINT style);
    // The line ends before a run: the spaces ending its last piece hang.
    void HangTrailingSpaces(TLine& line);
    [[nodiscard]] std::size_t WordBreak(const String& run, int room, bool lineEmpty, std::size_t& next);
    void HitTest(const TState& state, const TRect& box, StringView title);
    // The shell icon of an "SSYS:" or "LSYS:" source at (x, y), drawn when
    // painting; its size (0 x 0 for other sources).
    [[nodiscard]] win::SIZE ShellIcon(StringView source, int x, int y, bool paint);
    void Zigzag(int left, int right, int bottom);

    vcl::TCanvas* FCanvas;
    win::HDC FDC = nullptr;
    THtmlLinkItems* FLinks;
    const THtmlDrawParams& FParams;
    TRect FRect;
    THtmlDrawResult& FResult;
    String FText;
    win::UINT FFormat = 0;
    std::deque<TRealFont> FFonts;
    win::HGDIOBJ FOldFont = nullptr;
    win::HFONT FSelected = nullptr;
    win::COLORREF FOldTextColor = 0;
    int FOldBkMode = 0;
    // The union of each link's boxes, by link number.
    std::vector<TRect> FLinkBoxes;
};

} // namespace skin::html_p
