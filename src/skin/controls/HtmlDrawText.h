#pragma once

// The mini-HTML renderer: one routine that parses a small HTML-like markup,
// lays it out line by line inside a rectangle of a canvas and either only
// measures it or also paints it, finding the link under a mouse point on the
// way. The HTML label is its user; hints show their text through the label.
//
// Each line is processed twice: a measure pass finds its width, its height
// and where it ends; a second pass places it (by alignment) and paints it,
// or with CalcOnly only hit-tests it. Both passes start from the same
// snapshot of the layout state, and the state after the measure pass carries
// on to the next line, so anchors, list counters and fonts count once per
// line whatever the mode. Drawing goes through the canvas's DC and the
// program's imported GDI entries, so the GDI alpha hooks paint it on
// premultiplied buffers.

#include "platform/rtl/String.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicsTypes.h"

namespace vcl {
class TCanvas;
class TFont;
} // namespace vcl

namespace skin {

// How text that must be cut is shortened.
enum THtmlEllipsis { heNone, hePathEllipsis, heEndEllipsis, heWordEllipsis };

// What the renderer reads of the n-th link item, and where it reports what
// it found. The HTML label's link collection implements it; nullptr fonts
// keep the current font.
class THtmlLinkItems {
public:
    struct TItem {
        vcl::TFont* Font = nullptr;
        vcl::TFont* FontHover = nullptr;
        vcl::TColor ColorBg = vcl::clNone;
        int MaxLine = -1;
        int LineSpace = -9999;
        bool FixedWidth = false;
    };

    virtual ~THtmlLinkItems() = default;
    [[nodiscard]] virtual int LinkCount() const = 0;
    [[nodiscard]] virtual TItem LinkItem(int index) const = 0;
    // Written while measuring: the anchor's text without tags, and whether
    // it was cut.
    virtual void SetLinkPlainText(int index, const rtl::String& text) = 0;
    virtual void SetLinkTextEllipsis(int index, bool cut) = 0;
};

struct THtmlDrawParams {
    vcl::TAlignment Alignment = vcl::taLeftJustify;
    // True: "&" marks an accelerator.
    bool ShowPrefix = false;
    int XPos = -1;
    int YPos = -1;
    int FocusLink = -1;
    int HoverLink = -1;
    int ShadowOffset = 2;
    bool CalcOnly = false;
    bool IconStretch = false;
    // Tags do not change colours.
    bool KeepColors = false;
    // Blinking text shows while the phase is on.
    bool BlinkPhase = true;
    bool AllLinksHovered = false;
    bool WordWrap = true;
    bool WrapChar = false;
    double ResFactor = 1.0;
    vcl::TColor LinkHoverBackground = vcl::clNone;
    vcl::TColor LinkHoverColor = vcl::clNone;
    vcl::TColor ShadowColor = vcl::clNone;
    int LineSpacing = 0;
    THtmlEllipsis Ellipsis = heNone;
};

struct THtmlDrawResult {
    // HREF and TITLE of the anchor under the mouse; empty when none.
    rtl::String AnchorVal;
    rtl::String Title;
    // The markup without tags; CR LF at line breaks.
    rtl::String StripVal;
    int XSize = 0;
    int YSize = 0;
    int LinkCount = 0;
    int MouseLink = -1;
    // The union of the boxes of the hovered link's text.
    vcl::TRect MouseLinkRect{-1, -1, -1, -1};
    bool OutOfRect = false;
    int Lines = 0;
    // Set when a line's second pass ended elsewhere or wider than its
    // measure pass did; the measured line is kept. Never expected: the fuzz
    // target holds it false.
    bool PassesDisagree = false;
};

// Lays out (and unless CalcOnly paints) text in rect on canvas. The canvas's
// font, brush and pen are restored at the end. True when the mouse point is
// over a link or a linked image.
bool HtmlDrawText(vcl::TCanvas* canvas, THtmlLinkItems* links, const rtl::String& text,
                  const vcl::TRect& rect, const THtmlDrawParams& params, THtmlDrawResult& result);

// FillGradientAlpha over rect, then an outline in frameColor unless clNone.
void FillGradientRect(vcl::TCanvas* canvas, vcl::TColor startColor, vcl::TColor endColor,
                      vcl::TColor frameColor, const vcl::TRect& rect, bool horizontal);

} // namespace skin
