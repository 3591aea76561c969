#pragma once

// TRdSkinHintWindow: the skinned hint window. One serves as the
// application's hint window, others belong to TRdSkinHint components for
// hints shown on demand. It measures its content (the label's markup or a
// foreign child), places itself and its arrow (HintPlacement.h), paints the
// skin's background inside the frame of a form skin that draws its
// translucent shadow, fades in on the GUI thread and out on its worker
// thread, and stays while the mouse rests on it.

#include "platform/vcl/HintWindow.h"
#include "skin/controls/HintPlacement.h"

#include <cstdint>

namespace skin {

class TRdFormSkin;
class TRdHintShowHideThread;
class TRdHtmLabel;
class TRdSkinHint;

class TRdSkinHintWindow : public vcl::THintWindow {
    RTL_CLASS(TRdSkinHintWindow, vcl::THintWindow)
public:
    explicit TRdSkinHintWindow(rtl::TComponent* owner);
    ~TRdSkinHintWindow() override;

    // Timer identifiers on the window's handle.
    static constexpr win::UINT_PTR HidePauseTimer = 988;
    static constexpr win::UINT_PTR MouseLeaveTimer = 188;

    // A hint on demand for a screen rectangle (the control's).
    void ShowHint(const vcl::TRect& controlScreenRect, const rtl::String& hint, vcl::TControl* textControl);
    // Hides now when ShouldHideHint says so or there is no fade thread,
    // otherwise starts the fade-out.
    void HideHint();
    // Detaches foreign children and resets the per-show settings.
    void ResetTipFormParams();

    void ActivateHint(const vcl::TRect& rect, const rtl::String& hint) override;
    void ActivateHintData(const vcl::TRect& rect, const rtl::String& hint, void* data) override;
    [[nodiscard]] vcl::TRect CalcHintRect(int maxWidth, const rtl::String& hint, void* data) override;
    [[nodiscard]] bool IsHintMsg(const win::MSG& msg) override;
    [[nodiscard]] bool ShouldHideHint() override;
    virtual void HideNow();
    virtual void ShowNow();

    [[nodiscard]] TRdSkinHint* RdSkinHint() const noexcept { return FRdSkinHint; }
    void SetRdSkinHint(TRdSkinHint* value);
    [[nodiscard]] vcl::TControl* NextHintControl() const noexcept { return FNextHintControl; }
    void SetNextHintControl(vcl::TControl* value);
    [[nodiscard]] TRdHtmLabel* HtmLabel() const noexcept { return FHtmLabel; }
    [[nodiscard]] TRdFormSkin* FormShadow() const noexcept { return FFormShadow; }
    [[nodiscard]] TRdHintShowHideThread* ShowHideThread() const noexcept { return FShowHideThread; }

    // --- state of the shown hint
    [[nodiscard]] const rtl::String& HintText() const noexcept { return FHint; }
    [[nodiscard]] const rtl::String& Title() const noexcept { return FTitle; }
    [[nodiscard]] std::uint8_t AlphaBlendValue() const noexcept { return FAlphaBlendValue; }
    [[nodiscard]] bool DefaultHint() const noexcept { return FDefaultHint; }
    [[nodiscard]] bool ArrowUpLeft() const noexcept { return FArrowUpLeft; }
    [[nodiscard]] bool ShowArrowInner() const noexcept { return FShowArrowInner; }
    [[nodiscard]] vcl::TControl* CurrHintControl() const noexcept { return FCurrHintControl; }
    // Whether clicks reach the window (a link of its label has a click handler).
    [[nodiscard]] bool AcceptsClicks() const;

    // Called on the GUI thread with one step of the fade-out.
    void ApplyFadeOutAlpha(std::uint8_t alpha);
    // What a fade-out request needs, read on the GUI thread.
    struct TFadeParams {
        bool Animate = false;
        int StartAlpha = 0;
        int Step = 1;
        std::uint32_t Interval = 30;
    };
    [[nodiscard]] TFadeParams FadeParams() const;
    void BroadcastFocusChanged();

    bool AutoHide = false;
    std::uint32_t HidePause = 0;
    bool ArrowHorz = false;
    int FixFormPos = 0;
    TRdHintPosition HintPosition = HP_Center;
    int ArrowOffX = 0;
    int ArrowOffY = 0;
    void* CustomPtr = nullptr;
    bool AllowOutScreen = false;
    vcl::TRect LastArrowRect{};

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void CreateWnd() override;
    void Paint() override;
    void Dispatch(rtl::TMessage& message) override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    // A popup of its own: shown and hidden like a form, not through a parent.
    [[nodiscard]] bool IsTopLevelForm() const override { return true; }

private:
    friend class TRdHintShowHideThread;

    void ResolveSkinFor(vcl::TControl* control);
    void ApplyLook();
    // Clicks pass through unless a link of the label takes them.
    void UpdateClickThrough();
    void SetOwnerWindow();
    [[nodiscard]] vcl::TPoint MeasureContent(int maxWidth, rtl::String text);
    [[nodiscard]] vcl::TRect AnchorRect() const;
    void Place(const vcl::TRect& rect, const vcl::TPoint& size);
    void BoundsAndShow(const vcl::TRect& bounds);
    // Hides the window at once, whatever the fade thread says.
    void HideNowForced();
    void FadeIn();
    void ShowStep();
    void ApplyLayeredAttributes();
    [[nodiscard]] int TargetAlpha() const;
    void DrawArrow(rtl::TObject* sender);
    void StartMouseLeaveTimer();
    void MouseLeaveTimerTick();
    [[nodiscard]] bool MouseOverHint() const;
    [[nodiscard]] bool IsOwnWindow(win::HWND handle) const;
    void RegisterAutoHide();

    TRdSkinHint* FRdSkinHint = nullptr;
    vcl::TControl* FNextHintControl = nullptr;
    vcl::TControl* FCurrHintControl = nullptr;
    rtl::String FHint;
    rtl::String FTitle;
    bool FMirror = false;
    bool FArrowUpLeft = false;
    bool FShowArrowInner = false;
    bool FDefaultHint = true;
    bool FCanArrow = false;
    bool FCanArrowInversion = false;
    TRdHintShowHideThread* FShowHideThread = nullptr;
    vcl::TColor FTransparentColorValue = 0;
    bool FTransparentColor = false;
    bool FAlphaBlend = true;
    std::uint8_t FAlphaBlendValue = 0;
    bool FAlphaBlendAnimation = true;
    std::uint32_t FAlphaBlendAnimationInterval = 30;
    std::uint8_t FAlphaBlendAnimationTimes = 10;
    TRdFormSkin* FFormShadow = nullptr;
    TRdHtmLabel* FHtmLabel = nullptr;
    bool FNeedReDraw = false;
    bool FNeedHide = false;
    bool FNeedReShow = false;
    bool FShow = true;
    win::HWND FTopMost = nullptr;
    vcl::TRect FLastHintRect{-1, -1, -1, -1};
    int FNowMaxWidth = 0;
    int FNowMaxHeight = 0;
    vcl::TControl* FTempTextControl = nullptr;
    win::HWND FOwnerWindow = nullptr;
};

} // namespace skin
