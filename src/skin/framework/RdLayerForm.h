#pragma once

// TRdLayerForm: a form whose window is a per-pixel-alpha layered window.
// The whole form, children included, is painted into a premultiplied image
// with windowed-tree painting and handed over with UpdateLayeredWindow, so a
// form can have a soft, partly transparent shape without a frame. Its
// children's windows are never invalidated: the form paints them into its
// layer.

#include "platform/vcl/Form.h"
#include "platform/win/gdi/GdiTypes.h"
#include "platform/win/user/UserTypes.h"

namespace skin {

class TRdFont;
class TRdSkinClass;

// Posted to a layered form to paint its layer anew: a window that shows an
// UpdateLayeredWindow picture gets no WM_PAINT, so invalidation asks this way.
constexpr win::UINT RdUpdateLayerMessage = 0xB3D1;

class TRdLayerForm : public vcl::TForm {
    RTL_CLASS(TRdLayerForm, vcl::TForm)
public:
    explicit TRdLayerForm(rtl::TComponent* owner);
    TRdLayerForm(rtl::TComponent* owner, TCreateNew);
    ~TRdLayerForm() override;

    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    // Always true; writing it does nothing.
    [[nodiscard]] bool AlphaBlend() const noexcept { return FAlphaBlend; }
    void SetAlphaBlend(bool /*value*/) noexcept {}
    [[nodiscard]] win::BYTE AlphaBlendValue() const noexcept { return FDrawBlend.SourceConstantAlpha; }
    // Fades the whole window without painting it again.
    void SetAlphaBlendValue(win::BYTE value);
    // The DC of the layer image while it is painted, else nullptr.
    [[nodiscard]] win::HDC DrawingDC() const noexcept { return FDrawingDC; }
    [[nodiscard]] int LayerWidth() const noexcept { return FDrawW; }
    [[nodiscard]] int LayerHeight() const noexcept { return FDrawH; }

    // Paints the form into a new layer image and hands it to the window.
    void UpdateLayer();
    // Posts one RdUpdateLayerMessage until it is handled.
    void RequestLayerUpdate();
    void Invalidate() override;
    void SetBounds(int left, int top, int width, int height) override;
    [[nodiscard]] vcl::TRect ClientRect() const override;
    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void CreateWnd() override;
    virtual void SetLayeredStyle();
    void PaintWindow(win::HDC dc) override;
    void DoShow() override;
    void Resize() override;
    void Loaded() override;
    // Zoomed, children align and anchor against the 100 % size, which is
    // also what a stream gets.
    void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
    void UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const override;
    void WriteState(rtl::TWriter* writer) override;

private:
    void Initialize();
    void UpdateSize();
    void WMPaint(rtl::TMessage& message);

    bool FAlphaBlend = true;
    TRdFont* FFont = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    int FDrawW = 0;
    int FDrawH = 0;
    win::BLENDFUNCTION FDrawBlend{};
    win::HDC FDrawingDC = nullptr;
    bool FLayerPending = false;
};

// The layered form a control lies in: its top parent form when that is a
// TRdLayerForm (a TRdLayerForm is its own), else nullptr.
[[nodiscard]] TRdLayerForm* LayeredFormOf(const vcl::TControl* control);

} // namespace skin
