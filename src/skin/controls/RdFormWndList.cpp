#include "skin/controls/RdFormWndList.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdFormWndList)

namespace {

const rtl::String ListName = u"RdFormWndList";

// A hook's target is told about only when it is a component.
rtl::TComponent* HookComponent(const vcl::TWndMethod& hook) {
    return rtl::ObjectCast<rtl::TComponent>(hook.Data());
}

} // namespace

TRdFormWndList::TRdFormWndList(rtl::TComponent* owner)
    : TComponent(owner, ListName), FOwner(rtl::ObjectCast<vcl::TControl>(owner)) {
    IncludeStyle(rtl::csSubComponent);
    IncludeStyle(rtl::csTransient);
}

TRdFormWndList::~TRdFormWndList() {
    if (FOwner)
        Uninstall();
}

TRdFormWndList* TRdFormWndList::Find(const vcl::TControl* control) {
    return control ? rtl::ObjectCast<TRdFormWndList>(control->FindComponent(ListName)) : nullptr;
}

TRdFormWndList* TRdFormWndList::Obtain(vcl::TControl* control) {
    if (TRdFormWndList* list = Find(control))
        return list;
    return control ? new TRdFormWndList(control) : nullptr;
}

void TRdFormWndList::AddHook(const vcl::TWndMethod& newHook) {
    if (!newHook.CodeAddress() || !FOwner)
        return;
    for (const vcl::TWndMethod& hook : WndProc)
        if (hook == newHook)
            return;
    if (!OldWndProc.Assigned()) {
        OldWndProc = FOwner->WindowProc;
        FOwner->WindowProc = vcl::TWndMethod(this, &TRdFormWndList::Dispatcher);
    }
    WndProc.push_back(newHook);
    if (rtl::TComponent* target = HookComponent(newHook))
        FreeNotification(target);
}

void TRdFormWndList::RemoveHook(const vcl::TWndMethod& curHook) {
    if (!curHook.CodeAddress() || !FOwner)
        return;
    for (std::size_t i = WndProc.size(); i-- > 0;)
        if (WndProc[i] == curHook)
            RemoveAt(i);
    if (rtl::TComponent* target = HookComponent(curHook))
        RemoveFreeNotification(target);
}

// A running dispatch stands at FNowProc; an entry removed at or before it
// moves it back one, so CallNextHook reaches the entry that followed.
void TRdFormWndList::RemoveAt(std::size_t index) {
    WndProc.erase(WndProc.begin() + static_cast<std::ptrdiff_t>(index));
    if (FNowProc >= 0 && static_cast<std::size_t>(FNowProc) >= index)
        --FNowProc;
}

void TRdFormWndList::CallNextHook(rtl::TMessage& message) {
    ++FNowProc;
    if (!OldWndProc.Assigned())
        return;
    if (FNowProc < HookCount()) {
        // A copy: the hook may remove itself and others while it runs.
        const vcl::TWndMethod hook = WndProc[static_cast<std::size_t>(FNowProc)];
        if (hook.Assigned()) {
            hook(message);
            return;
        }
    }
    FNowProc = -1;
    OldWndProc(message);
}

void TRdFormWndList::Dispatcher(rtl::TMessage& message) {
    if (!OldWndProc.Assigned())
        return;
    if (WndProc.empty()) {
        OldWndProc(message);
        return;
    }
    // Each top-level dispatch starts at the first hook; a message sent
    // from inside a hook must not disturb the position of the outer one.
    struct TRestore {
        int& Now;
        int Saved;
        ~TRestore() { Now = Saved; }
    } restore{FNowProc, FNowProc};
    FNowProc = 0;
    const vcl::TWndMethod first = WndProc.front();
    first(message);
}

void TRdFormWndList::Uninstall() {
    // An owner being destroyed is past its control part (owned components
    // go last), so its window procedure is not touched any more.
    if (OldWndProc.Assigned() && !FOwner->ComponentState().Contains(rtl::csDestroying))
        FOwner->WindowProc = OldWndProc;
    WndProc.clear();
    OldWndProc.Clear();
}

void TRdFormWndList::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    if (component == FOwner && FOwner) {
        Uninstall();
        FOwner = nullptr;
        return;
    }
    // A freed hook target that did not remove its hooks would be called
    // after its end; its hooks go with it. A component merely changing
    // owners keeps them.
    if (!component->ComponentState().Contains(rtl::csDestroying))
        return;
    for (std::size_t i = WndProc.size(); i-- > 0;)
        if (WndProc[i].Data() == component)
            RemoveAt(i);
}

} // namespace skin
