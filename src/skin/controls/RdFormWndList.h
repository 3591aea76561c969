#pragma once

// TRdFormWndList: one replacement of a control's window procedure shared by
// every component that wants to see the control's messages. The components
// add hooks to an ordered list; the list's dispatcher hands each message to
// the first hook, and each hook decides whether and when to pass it on with
// CallNextHook, so hooks can be added and removed in any order without
// breaking the chain. It is owned by the watched control, always named
// "RdFormWndList", never streamed.

#include "platform/rtl/Component.h"
#include "platform/vcl/Control.h"

#include <vector>

namespace skin {

class TRdFormWndList : public rtl::TComponent {
    RTL_CLASS(TRdFormWndList, rtl::TComponent)
public:
    // The owner must be a control; another owner gets a list that ignores
    // every hook.
    explicit TRdFormWndList(rtl::TComponent* owner);
    ~TRdFormWndList() override;

    // The list among control's owned components, made on first use.
    [[nodiscard]] static TRdFormWndList* Find(const vcl::TControl* control);
    [[nodiscard]] static TRdFormWndList* Obtain(vcl::TControl* control);

    void AddHook(const vcl::TWndMethod& newHook);
    void RemoveHook(const vcl::TWndMethod& curHook);
    // Passes the message to the next hook, or to the saved window procedure
    // after the last one.
    void CallNextHook(rtl::TMessage& message);

    [[nodiscard]] vcl::TControl* WatchedControl() const noexcept { return FOwner; }
    [[nodiscard]] int HookCount() const noexcept { return static_cast<int>(WndProc.size()); }
    [[nodiscard]] bool Installed() const noexcept { return OldWndProc.Assigned(); }

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    void Dispatcher(rtl::TMessage& message);
    void RemoveAt(std::size_t index);
    void Uninstall();

    int FNowProc = -1;
    vcl::TControl* FOwner = nullptr;
    vcl::TWndMethod OldWndProc;
    std::vector<vcl::TWndMethod> WndProc;
};

} // namespace skin
