/*
 * Implements the layered form: setup gives it a skin class with a draw buffer, a skin font bound
 * to that skin and a per-pixel alpha blend function, and window creation strips the frame and adds
 * WS_EX_LAYERED. All painting ends in UpdateLayer, which renders the form and its windowed
 * children into a fresh premultiplied RGBA image and passes it to UpdateLayeredWindow with
 * FDrawBlend. A WM_PAINT without a DC, the posted RdUpdateLayerMessage and size changes all reach
 * UpdateLayer. FDrawW and FDrawH hold the size last painted, so UpdateSize repaints only when the
 * form's size differs from it.
 */
#include "skin/framework/RdLayerForm.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/user/Layered.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/Paint.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "skin/framework/LayerAlpha.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdWindowedSkin_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/AlphaCanvas.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdLayerForm)

// clang-format off
RTL_PUBLISHED(TRdLayerForm) {
    // AlphaBlend is not stored because its setter ignores every value; AlphaBlendValue defaults to
    // 255, fully opaque.
    Property(u"AlphaBlend", &TRdLayerForm::AlphaBlend, &TRdLayerForm::SetAlphaBlend).Stored(false);
    Property(u"AlphaBlendValue", &TRdLayerForm::AlphaBlendValue, &TRdLayerForm::SetAlphaBlendValue).Default(255);
    Property(u"AllSkin", &TRdLayerForm::FAllSkin, &TRdLayerForm::SetAllSkin);
}
// clang-format on

TRdLayerForm* LayeredFormOf(const vcl::TControl* control) {
    return rtl::ObjectCast<TRdLayerForm>(vcl::GetParentForm(control));
}

TRdLayerForm::TRdLayerForm(rtl::TComponent* owner) : TForm(owner) {
    // Both constructors go through Initialize, so either way of creating the form gets the same
    // skin, font and blend setup.
    Initialize();
}

TRdLayerForm::TRdLayerForm(rtl::TComponent* owner, TCreateNew createNew) : TForm(owner, createNew) {
    Initialize();
}

void TRdLayerForm::Initialize() {
    // The form owns FAllSkin and deletes it in the destructor; the font is created after the skin
    // because it is bound to it.
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    FAllSkin->CreateDrawBuffer();
    FFont = new TRdFont(this, FAllSkin);
    vcl::TControlInternals::ReplaceFont(this, FFont);
    // The class library's own alpha blending is turned off through TForm directly, because this
    // class's SetAlphaBlend ignores writes; blending is done per pixel by UpdateLayeredWindow.
    TForm::SetAlphaBlend(false);
    SetDoubleBuffered(true);
    // clNone makes PaintWindow skip its background fill, so pixels no control paints keep the
    // value the layer image was cleared to.
    SetColor(vcl::clNone);
    vcl::TControlInternals::ControlStyle(this).Exclude(vcl::csNeedsBorderPaint);
    // Source-over blending with constant alpha 255 and AC_SRC_ALPHA, so each pixel's own alpha is
    // used; SetAlphaBlendValue changes only the constant alpha.
    FDrawBlend = {win::AC_SRC_OVER, 0, 255, win::AC_SRC_ALPHA};
}

TRdLayerForm::~TRdLayerForm() {
    delete FAllSkin;
    FAllSkin = nullptr;
}

void TRdLayerForm::SetAllSkin(TRdSkinClass* value) {
    // Copies the settings of value into the owned skin instead of keeping value; an equal skin is
    // left untouched.
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

void TRdLayerForm::SetAlphaBlendValue(win::BYTE value) {
    SetLayerAlpha(FDrawBlend, HandleAllocated() ? WindowHandle() : nullptr, value);
}

void TRdLayerForm::CreateParams(vcl::TCreateParams& params) {
    inherited::CreateParams(params);
    // Removes the caption and every frame style and makes the window a popup, so the layer image
    // is the whole visible window.
    params.Style &= ~(win::WS_CAPTION | win::WS_THICKFRAME | win::WS_BORDER | win::WS_DLGFRAME);
    params.Style |= win::WS_POPUP;
    params.ExStyle &= ~(win::WS_EX_WINDOWEDGE | win::WS_EX_CLIENTEDGE);
}

void TRdLayerForm::CreateWnd() {
    {
        // csDesigning is set around the inherited CreateWnd and cleared afterwards, also when it
        // throws, but only when it was not already set before the call.
        rtl::TComponentState& state = vcl::TControlInternals::ComponentState(this);
        const bool designing = state.Contains(rtl::csDesigning);
        state.Include(rtl::csDesigning);
        try {
            inherited::CreateWnd();
        } catch (...) {
            if (!designing)
                state.Exclude(rtl::csDesigning);
            throw;
        }
        if (!designing)
            state.Exclude(rtl::csDesigning);
    }
    // The layered style is added only at run time and only when creation produced a handle.
    if (!ComponentState().Contains(rtl::csDesigning) && HandleAllocated())
        SetLayeredStyle();
}

void TRdLayerForm::SetLayeredStyle() {
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongW(WindowHandle(), win::GWL_EXSTYLE));
    // Reads the extended style first, so it is written only when WS_EX_LAYERED is missing.
    if (!(exStyle & win::WS_EX_LAYERED))
        win::SetWindowLongW(WindowHandle(), win::GWL_EXSTYLE,
                            static_cast<win::LONG>(exStyle | win::WS_EX_LAYERED));
}

void TRdLayerForm::UpdateLayer() {
    if (!HandleAllocated())
        return;
    // A paint before the first size update takes the form's size.
    if (FDrawW <= 0 || FDrawH <= 0) {
        FDrawW = Width();
        FDrawH = Height();
    }
    // A form with zero width or height gets no layer image at all.
    if (FDrawW <= 0 || FDrawH <= 0)
        return;
    // A 32-bit RGBA image, 8 bits per channel, of the painted size; ULW_ALPHA expects
    // premultiplied pixels, hence the alpha mode.
    TPngImage* image = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, FDrawW, FDrawH, true, false, true);
    image->AlphaMode = pamPremultiplied;
    TScratchImage imageGuard(image);
    const win::HDC dc = image->Canvas()->Handle();
    FDrawingDC = dc;
    // This guard resets FDrawingDC when the function leaves, also on an exception, so DrawingDC is
    // non-null only while the tree is being painted into the image.
    struct TClearDrawingDC {
        win::HDC& DC;
        ~TClearDrawingDC() { DC = nullptr; }
    } clearDC{FDrawingDC};
    // Every update starts from a cleared image, so nothing from an earlier frame shows through.
    win::direct::BitBlt(dc, 0, 0, FDrawW, FDrawH, nullptr, 0, 0, win::BLACKNESS);
    RdPaintWindowedTree(this, dc, 0, 0, nullptr, nullptr, nullptr);
    win::SIZE size{FDrawW, FDrawH};
    win::POINT source{0, 0};
    // A null destination DC and position keep the window where it is; size and source point take
    // the whole image, e.g. 300 by 200 from 0,0.
    win::UpdateLayeredWindow(WindowHandle(), nullptr, nullptr, &size, dc, &source, 0, &FDrawBlend,
                             win::ULW_ALPHA);
}

void TRdLayerForm::RequestLayerUpdate() {
    // FLayerPending keeps at most one request in the queue; Dispatch clears it when the message
    // arrives, so a burst of requests gives one repaint.
    if (FLayerPending || !HandleAllocated())
        return;
    FLayerPending = true;
    win::PostMessageW(WindowHandle(), RdUpdateLayerMessage, 0, 0);
}

void TRdLayerForm::UpdateSize() {
    // Repaints only on a real size change: with a 300 by 200 layer, a 300 by 200 form returns here
    // while 320 by 200 paints anew.
    if (!HandleAllocated() || (Width() == FDrawW && Height() == FDrawH))
        return;
    FDrawW = Width();
    FDrawH = Height();
    UpdateLayer();
}

void TRdLayerForm::DoShow() {
    inherited::DoShow();
    // Runs after the inherited show, so the layer matches the size the form is shown with.
    UpdateSize();
}

void TRdLayerForm::Resize() {
    // The layer is refreshed before the inherited Resize runs.
    UpdateSize();
    inherited::Resize();
}

void TRdLayerForm::SetBounds(int left, int top, int width, int height) {
    inherited::SetBounds(left, top, width, height);
    // While ScreenSnap is set the layer is not refreshed here; Resize and DoShow still call
    // UpdateSize.
    if (!ScreenSnap())
        UpdateSize();
}

void TRdLayerForm::Invalidate() {
    // Calls TWinControl::Invalidate directly, skipping any override between it and this class.
    TWinControl::Invalidate();
}

vcl::TRect TRdLayerForm::ClientRect() const {
    return ZoomedClientRect(this, FAllSkin, inherited::ClientRect());
}

void TRdLayerForm::PaintWindow(win::HDC dc) {
    // With clNone nothing is filled and the background stays as cleared.
    if (Color() != vcl::clNone) {
        const vcl::TRect client = ClientRect();
        const win::HBRUSH brush = win::CreateSolidBrush(vcl::ColorToColorRef(Color()));
        win::FillRect(dc, &client, brush);
        win::DeleteObject(brush);
    }
    inherited::PaintWindow(dc);
}

void TRdLayerForm::AlignControls(vcl::TControl* control, vcl::TRect& rect) {
    // The unzoomed size holds only for the inherited call and ends when this function returns.
    const TUnzoomedSize unzoomed(this, FAllSkin, zsHidden);
    inherited::AlignControls(control, rect);
}

void TRdLayerForm::UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const {
    size = ZoomedOriginalParentSize(this, control, size);
}

void TRdLayerForm::WriteState(rtl::TWriter* writer) {
    const TUnzoomedSize unzoomed(this, FAllSkin, zsShown);
    inherited::WriteState(writer);
}

void TRdLayerForm::Loaded() {
    // Skin values are loaded before the inherited Loaded runs.
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
}

void TRdLayerForm::WMPaint(rtl::TMessage& message) {
    // WParam 0 is a paint without a supplied DC: validating the update region stops further
    // WM_PAINT messages, and the layer is repainted unless the window is minimized; the posted
    // update message also comes this way.
    if (message.WParam == 0) {
        win::ValidateRect(WindowHandle(), nullptr);
        if (!win::IsIconic(WindowHandle()))
            UpdateLayer();
        message.Result = 0;
        return;
    }
    // A nonzero WParam is a DC to paint into, which goes through the skinned painting pipeline
    // with the colour's alpha.
    PaintSkinnedWindow(this, message, FAllSkin, ColorAlpha(Color()));
}

void TRdLayerForm::WndProc(rtl::TMessage& message) {
    // Skin preprocessing sees each message before the inherited handler does.
    RdSkinPreprocess(this, message, FAllSkin);
    inherited::WndProc(message);
}

void TRdLayerForm::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_PAINT:
        WMPaint(message);
        break;
    case win::WM_ERASEBKGND:
        if (message.WParam == static_cast<win::WPARAM>(message.LParam)) {
            // A clear to transparent: through the alpha hooks BLACKNESS is opaque black.
            const vcl::TRect client = ClientRect();
            win::direct::BitBlt(reinterpret_cast<win::HDC>(message.WParam), client.left, client.top,
                                client.right - client.left, client.bottom - client.top, nullptr, 0, 0,
                                win::BLACKNESS);
        }
        // Every erase reports the background as erased, so no system erase follows.
        message.Result = 1;
        break;
    case RdUpdateLayerMessage:
        // The flag is cleared before painting, so a request made during the paint posts a new
        // message; a hidden window is not painted.
        FLayerPending = false;
        if (win::IsWindowVisible(WindowHandle()))
            WMPaint(message);
        break;
    case win::WM_NCCALCSIZE:
    case win::WM_NCPAINT:
        // Zero for WM_NCCALCSIZE makes the client area the whole window, and WM_NCPAINT is
        // answered without drawing, so no frame appears.
        message.Result = 0;
        break;
    default:
        inherited::Dispatch(message);
    }
}

} // namespace skin
