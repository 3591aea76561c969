#include "skin/framework/SkinFramework.h"

#include "platform/vcl/Control.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/ControlPatches_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinInvalidation.h"
#include "skin/imaging/RdHook.h"

#include <array>
#include <functional>
#include <mutex>

namespace skin {

namespace {

int StartCount = 0;

// One hook record per replaced routine, with the slot it redirected.
struct THook {
    rtl::TRoutineSlotBase* Slot = nullptr;
    TRdHookRec Rec{};
};

std::vector<THook>& Hooks() {
    static std::vector<THook> hooks;
    return hooks;
}

THook ResizeHook;

template <typename F>
void Install(rtl::TRoutineSlot<F>& slot, typename rtl::TRoutineSlot<F>::TProc replacement) {
    THook hook;
    hook.Slot = &slot;
    Rd_Hook<F>(&slot, replacement, hook.Rec);
    if (Rd_HookInstalled(hook.Rec))
        Hooks().push_back(hook);
}

void InstallReplacements() {
    using vcl::TControl;
    using vcl::TWinControl;
    // In the order the design installs them. FIXME: TImage.Paint and the
    // glass marking keep the class library's own routines, which already
    // behave as the replacements would (no separate glass path).
    Install(TControl::ScreenToClientSlot, &patches::ScreenToClient);
    Install(TControl::ClientToScreenSlot, &patches::ClientToScreen);
    Install(TControl::GetClientOriginSlot, &patches::GetClientOrigin);
    Install(TControl::ConstrainedResizeSlot, &patches::ConstrainedResize);
    Install(TControl::ParentToClientSlot, &patches::ParentToClient);
    Install(TControl::ClientToParentSlot, &patches::ClientToParent);
    Install(TControl::SetBoundsSlot, &patches::SetBounds);
    Install(TControl::UpdateAnchorRulesSlot, &patches::UpdateAnchorRules);
    Install(TControl::InvalidateControlSlot, &patches::InvalidateControl);
    Install(TControl::GetBoundsRectSlot, &patches::GetBoundsRect);
    Install(TControl::SetBoundsRectSlot, &patches::SetBoundsRect);
    Install(TControl::WMMouseMoveSlot, &patches::WMMouseMove);
    Install(TControl::WMLButtonUpSlot, &patches::WMLButtonUp);
    Install(TControl::DoMouseDownSlot, &patches::DoMouseDown);
    Install(TControl::DoMouseUpSlot, &patches::DoMouseUp);
    Install(TWinControl::WMSetCursorSlot, &patches::WMSetCursor);
    Install(TControl::CMMouseWheelSlot, &patches::CMMouseWheel);
    Install(TControl::RequestAlignSlot, &patches::RequestAlign);
    Install(vcl::TScrollingWinControl::AdjustClientRectSlot, &patches::ScrollingAdjustClientRect);
    Install(vcl::FindDragTargetSlot, &patches::FindDragTarget);
    // The capture control is the class library's own variable here, always
    // reachable, so the windowed mouse routing is always installed.
    Install(TWinControl::WndProcSlot, &patches::WinControlWndProc);
    // The window-position handler runs last in its patch point: the
    // platform's own handling follows it.
    Install(TWinControl::WMWindowPosChangingSlot, &patches::WMWindowPosChanging);
    InstallSkinInvalidation();
}

void SetScreenCursors() {
    const win::HCURSOR hand = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_HAND));
    const win::HCURSOR arrow = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_ARROW));
    // A cursor the system does not have leaves the screen's entry alone.
    if (hand)
        vcl::Screen->SetCursors(vcl::crHandPoint, hand);
    if (arrow) {
        vcl::Screen->SetCursors(vcl::crDefault, arrow);
        vcl::Screen->SetCursors(vcl::crArrow, arrow);
    }
}

} // namespace

void InitializeSkinFramework() {
    if (StartCount++ > 0)
        return;
    TRdSkinClass::CreateNamedList();
    SetScreenCursors();
    InstallReplacements();
}

void FinalizeSkinFramework() {
    if (StartCount == 0 || --StartCount > 0)
        return;
    TRdSkinClass::FreeNamedList();
    if (Rd_HookInstalled(ResizeHook.Rec))
        Rd_Unhook(ResizeHook.Slot, ResizeHook.Rec);
    ResizeHook = {};
    auto& hooks = Hooks();
    RemoveSkinInvalidation();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        Rd_Unhook(it->Slot, it->Rec);
    hooks.clear();
}

bool SkinFrameworkStarted() noexcept {
    return StartCount > 0;
}

void EnsureResizeNotification() {
    if (Rd_HookInstalled(ResizeHook.Rec) || vcl::TControl::ResizeSlot.IsRedirected())
        return;
    ResizeHook.Slot = &vcl::TControl::ResizeSlot;
    Rd_Hook<void(vcl::TControl*)>(&vcl::TControl::ResizeSlot, &patches::Resize, ResizeHook.Rec);
}

std::vector<std::string_view> SkinFrameworkHooks() {
    std::vector<std::string_view> names;
    for (const THook& hook : Hooks())
        names.push_back(hook.Slot->Name());
    if (Rd_HookInstalled(ResizeHook.Rec))
        names.push_back(ResizeHook.Slot->Name());
    return names;
}

} // namespace skin
