#pragma once

// TCustomHint: a hint component a control names in its CustomHint. The
// application shows that control's hint in this component's window class
// (TCustomHintWindow), which asks the component for the size and the
// painting; the component can also show a hint of its own on demand.

#include "platform/rtl/Component.h"
#include "platform/vcl/HintWindow.h"

namespace vcl {

class TCustomHint;

class TCustomHintWindow : public THintWindow {
    RTL_CLASS(TCustomHintWindow, THintWindow)
public:
    using THintWindow::THintWindow;

    [[nodiscard]] TCustomHint* CustomHint() const noexcept { return FCustomHint; }
    void SetCustomHint(TCustomHint* value);
    [[nodiscard]] TRect CalcHintRect(int maxWidth, const String& hint, void* data) override;
    void ActivateHintData(const TRect& rect, const String& hint, void* data) override;

protected:
    void Paint() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TCustomHint* FCustomHint = nullptr;
};

class TCustomHint : public rtl::TComponent {
    RTL_CLASS(TCustomHint, rtl::TComponent)
public:
    explicit TCustomHint(rtl::TComponent* owner);
    ~TCustomHint() override;

    [[nodiscard]] const String& Title() const noexcept { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }
    [[nodiscard]] const String& Description() const noexcept { return FDescription; }
    void SetDescription(const String& value) { FDescription = value; }
    // Milliseconds before the hint shows.
    [[nodiscard]] int Delay() const noexcept { return FDelay; }
    void SetDelay(int value) noexcept { FDelay = value; }
    // Milliseconds it stays; -1: as long as the application's hints do.
    [[nodiscard]] int HideAfter() const noexcept { return FHideAfter; }
    void SetHideAfter(int value) noexcept { FHideAfter = value; }
    [[nodiscard]] bool ShowingHint() const noexcept { return FShowingHint; }

    // Shows the control's hint ("title|description") below it.
    void ShowHint(TControl* control);
    // Shows Title and Description with the window's top left at a screen point.
    void ShowHint(const TPoint& screenPos);
    void HideHint();
    // The window of the hints shown on demand, made when first needed.
    [[nodiscard]] TCustomHintWindow* HintWindow();

    // Sizes the window for Title and Description.
    virtual void SetHintSize(TCustomHintWindow* window);
    virtual void PaintHint(TCustomHintWindow* window);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    String FTitle;
    String FDescription;
    int FDelay = 500;
    int FHideAfter = -1;
    bool FShowingHint = false;
    TCustomHintWindow* FHintWindow = nullptr;
};

// The parts of a hint text: before and after the first '|' (both the whole
// text when there is none).
[[nodiscard]] String GetShortHint(const String& hint);
[[nodiscard]] String GetLongHint(const String& hint);

} // namespace vcl
