/*
 * Implements panel layout and painting. Setters that change how far the frame reaches go through
 * Changed, because AdjustClientRect shrinks the children's area by those widths. Setters that only
 * affect the caption just repaint. Paint draws the outer bevel, then a border ring in the panel's
 * colour, then the inner bevel, each inside the last. It fills the rest only when the parent's
 * background is off, then draws the caption centred vertically.
 */
#include "platform/vcl/CustomPanel.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Pen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WinUser.h"

#include <array>

namespace vcl {

RTL_IMPLEMENT_CLASS(TCustomPanel)
RTL_IMPLEMENT_CLASS(TPanel)

RTL_PUBLISHED(TPanel) {
    Property(u"Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
    Property(u"BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
    Property(u"BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    Property(u"BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
    Property(u"BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
    Property(u"Caption", &TPanel::Caption, &TPanel::SetCaption);
    Property(u"ParentBackground", &TPanel::ParentBackground, &TPanel::SetParentBackground).Default(true);
}

namespace {

// Draws `width` rings of a 3-D frame inside rect and shrinks rect by them:
// top and left edges in one colour, bottom and right in the other.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas.Pen()->SetWidth(1);
    // Right and bottom are exclusive, so they are pulled in by one to draw on the last inside
    // pixel; they are put back at the end. Rect (0,0,100,40) with width 2 ends as (2,2,98,38). A
    // width of zero or less draws nothing and leaves rect unchanged.
    --rect.bottom;
    --rect.right;
    for (; width > 0; --width) {
        canvas.Pen()->SetColor(topColor);
        const std::array<TPoint, 3> topLeft{
            {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}}};
        canvas.Polyline(topLeft);
        canvas.Pen()->SetColor(bottomColor);
        const std::array<TPoint, 3> bottomRight{
            {{rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left - 1, rect.bottom}}};
        canvas.Polyline(bottomRight);
        win::InflateRect(&rect, -1, -1);
    }
    ++rect.bottom;
    ++rect.right;
}

void BevelColors(TBevelCut bevel, TColor& topColor, TColor& bottomColor) {
    // Lowered swaps the colours, putting the shadow on the top and left; every other cut, raised
    // included, puts the highlight there.
    topColor = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottomColor = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

} // namespace

TCustomPanel::TCustomPanel(rtl::TComponent* owner) : TCustomControl(owner) {
    TControlStyle style{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                        csDoubleClicks,    csReplicatable, csPannable,    csGestures};
    // Themes are on: a panel shows its parent's background and is not opaque.
    style.Include(csParentBackground);
    SetControlStyle(style);
    // The default size is 185 by 41 in clBtnFace; ParentColor is turned off so that this colour is
    // kept.
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(false);
}

void TCustomPanel::Changed() {
    // Realign is needed because AdjustClientRect depends on the bevel and border widths that these
    // setters change.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (FBevelInner != value) {
        FBevelInner = value;
        Changed();
    }
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (FBevelOuter != value) {
        FBevelOuter = value;
        Changed();
    }
}

void TCustomPanel::SetBevelWidth(int value) {
    if (FBevelWidth != value) {
        FBevelWidth = value;
        Changed();
    }
}

void TCustomPanel::SetBorderWidth(int value) {
    if (FBorderWidth != value) {
        FBorderWidth = value;
        Changed();
    }
}

void TCustomPanel::SetShowCaption(bool value) {
    if (FShowCaption != value) {
        FShowCaption = value;
        Invalidate();
    }
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (FAlignment != value) {
        FAlignment = value;
        Invalidate();
    }
}

void TCustomPanel::SetParentBackground(bool value) {
    TControlStyle style = ControlStyle();
    if (value)
        style.Include(csParentBackground);
    else
        style.Exclude(csParentBackground);
    // Only an actual change of csParentBackground restyles and repaints.
    if (style == ControlStyle())
        return;
    SetControlStyle(style);
    Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) const {
    inherited::AdjustClientRect(rect);
    // This inset covers the same rings Paint draws: with BorderWidth 2, BevelWidth 1 and both
    // bevels set, children move in 4 on each side.
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    win::InflateRect(&rect, -inset, -inset);
}

void TCustomPanel::Paint() {
    TCanvas& canvas = *Canvas();
    TRect rect = ClientRect();
    TColor topColor = clBtnHighlight;
    TColor bottomColor = clBtnShadow;
    if (FBevelOuter != bvNone) {
        BevelColors(FBevelOuter, topColor, bottomColor);
        Frame3D(canvas, rect, topColor, bottomColor, FBevelWidth);
    }
    // The border ring uses the panel's own colour on all sides; a BorderWidth of 0 draws nothing.
    Frame3D(canvas, rect, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        BevelColors(FBevelInner, topColor, bottomColor);
        Frame3D(canvas, rect, topColor, bottomColor, FBevelWidth);
    }
    // With the parent's background showing through, the panel fills nothing.
    if (!ParentBackground()) {
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(rect);
    }
    const String caption = Caption();
    if (!FShowCaption || caption.empty())
        return;
    canvas.Brush()->SetStyle(bsClear);
    canvas.SetFont(Font());
    // The caption gets a band one "W" high, centred in what the rings leave: top 2, bottom 39 and
    // a height of 13 give the band 14 to 27.
    const int fontHeight = canvas.TextHeight(u"W");
    rect.top = (rect.bottom + rect.top - fontHeight) / 2;
    rect.bottom = rect.top + fontHeight;
    // Indexed by FAlignment's ordinal: 0 draws left, 1 right, 2 centred.
    constexpr std::array<win::UINT, 3> alignments{win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
    win::DrawTextW(canvas.Handle(), caption.c_str(), -1, &rect,
                   win::DT_EXPANDTABS | win::DT_VCENTER | alignments[FAlignment]);
}

} // namespace vcl
