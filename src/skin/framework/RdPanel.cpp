/*
 * Implements a panel that owns its skin class, font and auto-align helper; the constructor sets no
 * bevel, double buffering and an opaque style. Paint draws a gradient when the colours differ or
 * the panel is translucent, marks the style as parent-background only for the inherited paint,
 * then restores it and fires OnPaint. WndProc runs skin preprocessing before the inherited
 * handler; WM_PAINT goes through PaintSkinnedWindow with the lower alpha of the two colours. The
 * system erase is suppressed, and with HitTest off the hit test lets the mouse pass through.
 */
#include "skin/framework/RdPanel.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Pen.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/ContainerEdges.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdWindowedSkin_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/imaging/AlphaCanvas.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdPanel)

// clang-format off
RTL_PUBLISHED(TRdPanel) {
    Property(u"Alignment", &TRdPanel::Alignment, &TRdPanel::SetAlignment).Default(vcl::taCenter);
    Property(u"BevelInner", &TRdPanel::BevelInner, &TRdPanel::SetBevelInner).Default(vcl::bvNone);
    Property(u"BevelOuter", &TRdPanel::BevelOuter, &TRdPanel::SetBevelOuter).Default(vcl::bvNone);
    Property(u"BevelWidth", &TRdPanel::BevelWidth, &TRdPanel::SetBevelWidth).Default(1);
    Property(u"BorderWidth", &TRdPanel::BorderWidth, &TRdPanel::SetBorderWidth).Default(0);
    Property(u"Caption", &TRdPanel::Caption, &TRdPanel::SetCaption);
    Property(u"ShowCaption", &TRdPanel::ShowCaption, &TRdPanel::SetShowCaption).Default(true);
    Property(u"FullRepaint", &TRdPanel::FFullRepaint, &TRdPanel::SetFullRepaint).Default(true);
    // Not stored, since the setter always forces the flag off whatever it is given.
    Property(u"ParentBackground", &TRdPanel::ParentBackground, &TRdPanel::SetParentBackground).Stored(false);
    Property(u"OnMouseWheel", &TRdPanel::OnMouseWheel, &TRdPanel::OnMouseWheel);
    Property(u"OnMouseWheelDown", &TRdPanel::OnMouseWheelDown, &TRdPanel::OnMouseWheelDown);
    Property(u"OnMouseWheelUp", &TRdPanel::OnMouseWheelUp, &TRdPanel::OnMouseWheelUp);
    Property(u"OnKeyDown", &TRdPanel::OnKeyDown, &TRdPanel::OnKeyDown);
    Property(u"OnKeyPress", &TRdPanel::OnKeyPress, &TRdPanel::OnKeyPress);
    Property(u"OnKeyUp", &TRdPanel::OnKeyUp, &TRdPanel::OnKeyUp);
    Property(u"Left_Right", &TRdPanel::Left_Right, &TRdPanel::SetLeft_Right).Stored(false);
    Property(u"Top_Bottom", &TRdPanel::Top_Bottom, &TRdPanel::SetTop_Bottom).Stored(false);
    Property(u"Left_Invert", &TRdPanel::Left_Invert, &TRdPanel::SetLeft_Invert).Stored(false);
    Property(u"Top_Invert", &TRdPanel::Top_Invert, &TRdPanel::SetTop_Invert).Stored(false);
    Property(u"HitTest", &TRdPanel::FHitTest, &TRdPanel::SetHitTest).Default(true);
    // ColorTo defaults to clDefault; in Paint, clDefault on either colour draws no gradient unless
    // the panel is translucent.
    Property(u"ColorTo", &TRdPanel::FColorTo, &TRdPanel::SetColorTo).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"ColorToVert", &TRdPanel::FColorToVert, &TRdPanel::SetColorToVert).Default(false);
    Property(u"OnPaint", &TRdPanel::OnPaint);
    Property(u"AutoAlign", &TRdPanel::FAutoAlign);
    Property(u"AllSkin", &TRdPanel::FAllSkin, &TRdPanel::SetAllSkin);
}
// clang-format on

TRdPanel::TRdPanel(rtl::TComponent* owner) : TCustomPanel(owner), FColorTo(vcl::clDefault) {
    // This font is created without a skin, unlike the skin fonts of the paint box and the layered
    // form.
    FFont = new TRdFont(this, nullptr);
    vcl::TControlInternals::ReplaceFont(this, FFont);
    FAutoAlign = new TRdAutoAlign(this);
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    FAllSkin->CreateDrawBuffer();
    SetBevelOuter(vcl::bvNone);
    SetDoubleBuffered(true);
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // The panel starts opaque; Paint adds csParentBackground only for the length of one paint.
    style.Exclude(vcl::csParentBackground);
    style.Include(vcl::csOpaque);
}

TRdPanel::~TRdPanel() {
    delete FAutoAlign;
    FAutoAlign = nullptr;
    delete FAllSkin;
    FAllSkin = nullptr;
}

void TRdPanel::SetAllSkin(TRdSkinClass* value) {
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

void TRdPanel::SetFont(vcl::TFont* value) {
    // Copies the given font's values into the panel's own font rather than keeping the given
    // object.
    FFont->Assign(value);
}

void TRdPanel::SetColorTo(vcl::TColor value) {
    if (FColorTo == value)
        return;
    FColorTo = value;
    // Repaints only on a real change, as SetColorToVert does.
    Invalidate();
}

void TRdPanel::SetColorToVert(bool value) {
    if (FColorToVert == value)
        return;
    FColorToVert = value;
    Invalidate();
}

void TRdPanel::SetParentBackground(bool /*value*/) {
    // The value is ignored: the style is reset to opaque on every call.
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    style.Exclude(vcl::csParentBackground);
    style.Include(vcl::csOpaque);
}

int TRdPanel::Left_Invert() const {
    return LeftInvertIn(*this, Parent());
}

void TRdPanel::SetLeft_Invert(int value) {
    SetLeftInvertIn(*this, Parent(), value);
}

int TRdPanel::Top_Invert() const {
    return TopInvertIn(*this, Parent());
}

void TRdPanel::SetTop_Invert(int value) {
    SetTopInvertIn(*this, Parent(), value);
}

vcl::TRect TRdPanel::ClientRect() const {
    return ZoomedClientRect(this, FAllSkin, inherited::ClientRect());
}

int TRdPanel::ColourAlpha() const {
    // The lower alpha decides: Color alpha 255 and ColorTo alpha 128 give 128, so the panel counts
    // as translucent.
    return std::min(ColorAlpha(Color()), ColorAlpha(FColorTo));
}

void TRdPanel::Repaint() {
    // The backdrop token and the draw buffer rectangle are set before the inherited Repaint runs.
    FAllSkin->SetDrawBufferBkgTk(0);
    FAllSkin->DrawBufferRect() = ClientRect();
    inherited::Repaint();
}

void TRdPanel::Paint() {
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // The style is saved and restored after the inherited paint, also on an exception, so flags
    // set in this method last only for this paint.
    const vcl::TControlStyle saved = style;
    vcl::TCanvas& canvas = *Canvas();
    const vcl::TColor color = Color();
    // Any alpha below 255 treats the panel as having a parent background for this paint.
    if (ColourAlpha() < 255)
        style.Include(vcl::csParentBackground);
    // A gradient is filled when the panel is translucent, or when both colours are set and differ;
    // clRed with ColorTo clDefault draws no gradient here.
    if (style.Contains(vcl::csParentBackground) ||
        (color != FColorTo && color != vcl::clDefault && FColorTo != vcl::clDefault)) {
        FillGradientAlpha(&canvas, ClientRect(), color, FColorTo, !FColorToVert);
        style.Include(vcl::csParentBackground);
    }
    // At design time a translucent panel gets a dashed, inverting outline so its bounds stay
    // visible.
    if (ComponentState().Contains(rtl::csDesigning) && style.Contains(vcl::csParentBackground) &&
        ColorAlpha(color) < 255) {
        canvas.Pen()->SetStyle(vcl::psDash);
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetMode(vcl::pmNot);
        canvas.Brush()->SetStyle(vcl::bsClear);
        const vcl::TRect r = ClientRect();
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    }
    try {
        inherited::Paint();
    } catch (...) {
        style = saved;
        throw;
    }
    style = saved;
    // After the inherited paint the canvas gets the panel font and the main colour as brush, so an
    // OnPaint handler draws with them.
    canvas.SetFont(FFont);
    canvas.Brush()->SetColor(color);
    if (OnPaint)
        OnPaint(this);
}

void TRdPanel::AlignControls(vcl::TControl* control, vcl::TRect& rect) {
    // The unzoomed size holds only for the inherited call and ends when this function returns.
    const TUnzoomedSize unzoomed(this, FAllSkin, zsHidden);
    inherited::AlignControls(control, rect);
}

void TRdPanel::UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const {
    size = ZoomedOriginalParentSize(this, control, size);
}

void TRdPanel::WriteState(rtl::TWriter* writer) {
    const TUnzoomedSize unzoomed(this, FAllSkin, zsShown);
    inherited::WriteState(writer);
}

void TRdPanel::Loaded() {
    // Skin values are loaded before the inherited Loaded runs.
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
}

void TRdPanel::WMEraseBkgnd(rtl::TMessage& message) {
    // The pipeline paints the background; the system's erase would only flicker.
    message.Result = 1;
}

void TRdPanel::WMNCHitTest(rtl::TMessage& message) {
    // The inherited handler answers first; with HitTest off, outside design time, HTTRANSPARENT
    // sends the mouse to the window beneath, while the designer can still select the panel.
    inherited::Dispatch(message);
    if (!FHitTest && !ComponentState().Contains(rtl::csDesigning))
        message.Result = win::HTTRANSPARENT;
}

void TRdPanel::WndProc(rtl::TMessage& message) {
    // Skin preprocessing sees each message before the inherited handler does.
    RdSkinPreprocess(this, message, FAllSkin);
    inherited::WndProc(message);
}

void TRdPanel::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_PAINT:
        // Opaque colours fill the whole client area (gradient or brush,
        // bevels and borders drawn over them).
        PaintSkinnedWindow(this, message, FAllSkin, ColourAlpha(), pcOpaque);
        break;
    case win::WM_ERASEBKGND:
        WMEraseBkgnd(message);
        break;
    case win::WM_NCHITTEST:
        WMNCHitTest(message);
        break;
    default:
        inherited::Dispatch(message);
    }
}

} // namespace skin
