#pragma once

// TRdPanel: a windowed panel that paints a solid colour or a two-colour
// gradient, may be translucent (a colour with alpha, the skin's opacity or
// zoom) and is composited through the windowed skinned painting pipeline.
// The page control and its pages derive from it.

#include "platform/vcl/CustomPanel.h"

namespace skin {

class TRdAutoAlign;
class TRdFont;
class TRdSkinClass;

class TRdPanel : public vcl::TCustomPanel {
    RTL_CLASS(TRdPanel, vcl::TCustomPanel)
public:
    explicit TRdPanel(rtl::TComponent* owner);
    ~TRdPanel() override;

    // Marks the backdrop stale and the whole panel dirty, then repaints.
    void Repaint() override;
    [[nodiscard]] vcl::TRect ClientRect() const override;

    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    void SetFont(vcl::TFont* value);
    [[nodiscard]] TRdAutoAlign* AutoAlign() const noexcept { return FAutoAlign; }
    [[nodiscard]] vcl::TColor ColorTo() const noexcept { return FColorTo; }
    void SetColorTo(vcl::TColor value);
    [[nodiscard]] bool ColorToVert() const noexcept { return FColorToVert; }
    void SetColorToVert(bool value);
    [[nodiscard]] bool HitTest() const noexcept { return FHitTest; }
    void SetHitTest(bool value) noexcept { FHitTest = value; }
    // Set (the default): a move or resize repaints the whole panel, so the
    // preprocessing does not invalidate it again after the change.
    [[nodiscard]] bool FullRepaint() const noexcept { return FFullRepaint; }
    void SetFullRepaint(bool value) noexcept { FFullRepaint = value; }
    // Always stores false: a skinned panel paints its own background.
    void SetParentBackground(bool value);

    [[nodiscard]] int Left_Right() const { return Left() + Width(); }
    void SetLeft_Right(int value) { SetLeft(value - Width()); }
    [[nodiscard]] int Top_Bottom() const { return Top() + Height(); }
    void SetTop_Bottom(int value) { SetTop(value - Height()); }
    [[nodiscard]] int Left_Invert() const;
    void SetLeft_Invert(int value);
    [[nodiscard]] int Top_Invert() const;
    void SetTop_Invert(int value);

    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;

    rtl::TNotifyEvent OnPaint;

protected:
    // With opaque colours it covers the whole client area with opaque
    // pixels, which the painting pipeline relies on; an override keeps that.
    void Paint() override;
    void Loaded() override;
    // Zoomed, children align and anchor against the 100 % size, which is
    // also what a stream gets.
    void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
    void UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const override;
    void WriteState(rtl::TWriter* writer) override;

private:
    void WMEraseBkgnd(rtl::TMessage& message);
    void WMNCHitTest(rtl::TMessage& message);
    [[nodiscard]] int ColourAlpha() const;

    vcl::TColor FColorTo;
    bool FColorToVert = false;
    bool FHitTest = true;
    TRdFont* FFont = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    TRdAutoAlign* FAutoAlign = nullptr;
    int FPaintCount = 0;
    bool FFullRepaint = true;
};

} // namespace skin
