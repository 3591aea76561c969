#pragma once

// TRdFormShadowBg: the form skin's companion window. A layered, owned
// pop-up that lets the mouse through and never activates; it shows the
// skin's shadow picture (nine-slice, per-pixel alpha) around and over the
// owner, and SetWindowPos is the one place that places, orders, shows and
// hides it as the owner moves, sizes, re-orders, hides and fades.

#include "platform/vcl/Form.h"
#include "platform/win/gdi/GdiTypes.h"

namespace skin {

class TRdFormSkin;
class TPngImage;

class TRdFormShadowBg : public vcl::TForm {
    RTL_CLASS(TRdFormShadowBg, vcl::TForm)
public:
    // The z-order repair timer: while it runs (five ticks), the shadow is
    // put back directly above its owner whenever another window came
    // between them. The desktops this runs on keep an owned window above
    // its owner themselves, so the skin never starts it.
    static constexpr win::UINT_PTR SHADOW_ZORDER_TIMER = 111;

    explicit TRdFormShadowBg(TRdFormSkin* owner);
    ~TRdFormShadowBg() override;

    // The constant alpha the picture is shown with; a change fades the
    // window without rendering it again.
    [[nodiscard]] win::BYTE AlphaBlendValue() const noexcept { return FDrawBlend.SourceConstantAlpha; }
    void SetAlphaBlendValue(win::BYTE value);

    // Places the shadow over the owner (position, size, z-order) and shows
    // it exactly when the owner is showing in its normal state; forceZOrder
    // names the window to insert the shadow after.
    void SetWindowPos(bool noSize, bool noOrder, bool noMove, bool forceShow, bool forceHide,
                      const win::HWND* forceZOrder);
    // The shadow directly below the top-level parent, then the parent
    // directly below the shadow.
    void ResetZOrder();
    // Renders the picture and hands it to the window.
    void DrawShadow();
    void Invalidate() override;
    void SetBounds(int left, int top, int width, int height) override;
    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;

    [[nodiscard]] int DrawWidth() const noexcept { return FDrawW; }
    // Ticks of the z-order repair timer so far.
    [[nodiscard]] int TimerSetBg() const noexcept { return FTimerSetBg; }
    [[nodiscard]] int DrawHeight() const noexcept { return FDrawH; }
    // Ignore the z-order of the next position change.
    void JumpNextZOrder() noexcept { FJumpNextZOrder = true; }
    // Takes the mouse or lets it through, as the skin's HitTest says.
    void ApplyExStyle();
    // Hides the window and lets its handle go (the owner's goes).
    void ReleaseHandle();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void CreateWnd() override;
    void DoShow() override;
    void Resize() override;

private:
    void SyncDrawSize();
    void DrawBorderLines(win::HDC dc);
    void PaintEnd(TPngImage& picture);
    void UpdateLayered(win::HDC source);
    [[nodiscard]] vcl::TPoint GetOwnerScreenPos() const;
    [[nodiscard]] bool ShouldShow(bool forceShow, bool forceHide, bool withRootChecks) const;
    void ShowIf(bool show);
    void Reorder(bool noSize, bool noMove, bool embedded, const win::HWND* forceZOrder,
                 const vcl::TRect& bounds);
    void SyncTopmost(bool& noOrder, const win::HWND*& forceZOrder, win::HWND root);
    void WMShowWindow(rtl::TMessage& message);
    void WMZOrderTimer();

    TRdFormSkin* FOwner;
    int FTimerSetBg = 0;
    int FDrawW = 1;
    int FDrawH = 1;
    win::BLENDFUNCTION FDrawBlend{};
    bool FJumpNextZOrder = false;
    bool FShowingNow = false;
    bool FConstructed = false;
};

} // namespace skin
