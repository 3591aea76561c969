/*
 * Puts the skin plumbing on a custom control: a skin class with a draw buffer, a skin font whose
 * skin class is a child of that one, and auto-align. Loaded pulls the skin values once streaming
 * is done, WndProc runs the skin preprocessing before the base handling, and Dispatch sends
 * WM_PAINT through the skinned painting pipeline. ClientRect and the parent-size hook report
 * zoomed geometry, and scoped TUnzoomedSize guards wrap aligning and writing.
 */
#include "skin/framework/RdCustomControl.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdWindowedSkin_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/imaging/AlphaCanvas.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdCustomControl)

RTL_PUBLISHED(TRdCustomControl) {
    Property(u"OnResize", &TRdCustomControl::OnResize);
    Property(u"AutoAlign", &TRdCustomControl::FAutoAlign);
    Property(u"AllSkin", &TRdCustomControl::FAllSkin, &TRdCustomControl::SetAllSkin);
}

// The skin class is made before the font because the font takes it as its parent skin. The parent
// background is switched off and the control marked opaque because painting goes through the skin
// pipeline and background erasing is suppressed.
TRdCustomControl::TRdCustomControl(rtl::TComponent* owner) : TCustomControl(owner) {
    FAutoAlign = new TRdAutoAlign(this);
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    FAllSkin->CreateDrawBuffer();
    FFont = new TRdFont(this, FAllSkin);
    vcl::TControlInternals::ReplaceFont(this, FFont);
    SetDoubleBuffered(true);
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    style.Exclude(vcl::csParentBackground);
    style.Include(vcl::csOpaque);
}

TRdCustomControl::~TRdCustomControl() {
    delete FAutoAlign;
    FAutoAlign = nullptr;
    delete FAllSkin;
    FAllSkin = nullptr;
}

// Assigns only on a real difference, so setting an equal skin class does nothing.
void TRdCustomControl::SetAllSkin(TRdSkinClass* value) {
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

void TRdCustomControl::SetFont(vcl::TFont* value) {
    FFont->Assign(value);
}

vcl::TRect TRdCustomControl::ClientRect() const {
    return ZoomedClientRect(this, FAllSkin, inherited::ClientRect());
}

// The guard lasts until the inherited alignment returns.
void TRdCustomControl::AlignControls(vcl::TControl* control, vcl::TRect& rect) {
    const TUnzoomedSize unzoomed(this, FAllSkin, zsHidden);
    inherited::AlignControls(control, rect);
}

void TRdCustomControl::UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const {
    size = ZoomedOriginalParentSize(this, control, size);
}

void TRdCustomControl::WriteState(rtl::TWriter* writer) {
    const TUnzoomedSize unzoomed(this, FAllSkin, zsShown);
    inherited::WriteState(writer);
}

void TRdCustomControl::Loaded() {
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
}

void TRdCustomControl::WndProc(rtl::TMessage& message) {
    RdSkinPreprocess(this, message, FAllSkin);
    inherited::WndProc(message);
}

void TRdCustomControl::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_PAINT:
        PaintSkinnedWindow(this, message, FAllSkin, ColorAlpha(Color()));
        break;
    // Reporting the background as erased keeps Windows from filling it before the skinned paint.
    case win::WM_ERASEBKGND:
        message.Result = 1;
        break;
    default:
        inherited::Dispatch(message);
    }
}

} // namespace skin
