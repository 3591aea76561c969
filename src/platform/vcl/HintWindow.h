#pragma once

// THintWindow: the small popup window a hint shows in. The application
// makes one of the class HintWindowClass names, sizes it with CalcHintRect,
// shows it with ActivateHintData, and asks IsHintMsg of every message it
// takes whether that message ends the hint.

#include "platform/vcl/CustomControl.h"

namespace vcl {

struct TApplicationInternals;

class THintWindow : public TCustomControl {
    RTL_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(rtl::TComponent* owner);
    ~THintWindow() override;

    // Shows the hint at rect (screen coordinates, kept on the desktop) without activating it.
    virtual void ActivateHint(const TRect& rect, const String& hint);
    virtual void ActivateHintData(const TRect& rect, const String& hint, void* data);
    // The size the text needs, word-wrapped at maxWidth, at (0, 0).
    [[nodiscard]] virtual TRect CalcHintRect(int maxWidth, const String& hint, void* data);
    // Keys, clicks (not moves), commands and activation end a hint.
    [[nodiscard]] virtual bool IsHintMsg(const win::MSG& msg);
    [[nodiscard]] virtual bool ShouldHideHint() { return true; }
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void Dispatch(rtl::TMessage& message) override;

private:
    friend struct TApplicationInternals;

    bool FActivating = false;
    std::uint64_t FLastActive = 0;
};

} // namespace vcl
