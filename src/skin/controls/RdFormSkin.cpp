/*
 * Attaches a shadow and an optional rounded or cut-corner region to one windowed control, normally
 * a form. It takes over the control's window procedure, and for an embedded control it also hooks
 * the top-level form through a TRdFormWndList. Messages pass through BeforeOwnerMessage, the
 * original procedure, and then AfterOwnerMessage or AfterRootMessage, which turn moves, sizes,
 * activation, showing, hiding and z-order changes into PlaceShadow calls on the owned
 * TRdFormShadowBg. The option objects report changes through OnChange events that redraw or
 * re-place the shadow. A process-wide hook on the form class's layered-attributes routine passes
 * form alpha to the shadow, and FixFlashBlack holds a newly shown form at alpha 0 for one timer
 * interval.
 */
#include "skin/controls/RdFormSkin.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormWndList.h"
#include "skin/framework/SkinClass.h"
#include "skin/resources/RdTimer.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdFormSkin)

// clang-format off
RTL_PUBLISHED(TRdFormSkin) {
    Property(u"AllSkin", &TRdFormSkin::AllSkin, &TRdFormSkin::SetAllSkin);
    Property(u"BorderLines", &TRdFormSkin::BorderLines, &TRdFormSkin::SetBorderLines);
    Property(u"EllipseSize", &TRdFormSkin::EllipseSize, &TRdFormSkin::SetEllipseSize);
    Property(u"FixFlashBlack", &TRdFormSkin::FixFlashBlack, &TRdFormSkin::SetFixFlashBlack).Default(false);
    // FormColor reads and writes the owner control's Color, so the skin itself does not store it.
    Property(u"FormColor", &TRdFormSkin::FormColor, &TRdFormSkin::SetFormColor).Type(vcl::ColorTypeInfo()).Stored(false);
    Property(u"HitTest", &TRdFormSkin::HitTest, &TRdFormSkin::SetHitTest).Default(false);
    Property(u"MaxFullScreenMode", &TRdFormSkin::MaxFullScreenMode, &TRdFormSkin::SetMaxFullScreenMode).Default(false);
    Property(u"PicShadow", &TRdFormSkin::PicShadow, &TRdFormSkin::SetPicShadow);
    Property(u"PicShadowOption", &TRdFormSkin::PicShadowOption, &TRdFormSkin::SetPicShadowOption);
    Property(u"ShadowFrame", &TRdFormSkin::ShadowFrame, &TRdFormSkin::SetShadowFrame);
    Property(u"OnShadowPaintEnd", &TRdFormSkin::OnShadowPaintEnd);
}
// clang-format on

namespace {

using TSetLayeredAttribs = void (*)(vcl::TCustomForm*);
// The class library's routine the hook replaced; nullptr while not hooked.
TSetLayeredAttribs PreviousSetLayeredAttribs = nullptr;

// Every alpha change of a skinned form reaches its shadow at once.
void LayeredAttributesHook(vcl::TCustomForm* form) {
    // The class library's routine runs first, so the form's own layered state is set before the
    // shadow follows. A form with AlphaBlend off gives the shadow full alpha, 255.
    PreviousSetLayeredAttribs(form);
    if (!form->HandleAllocated() || form->ComponentState().Contains(rtl::csDesigning))
        return;
    if (TRdFormSkin* skin = TRdFormSkin::FindFor(form))
        if (TRdFormShadowBg* shadow = skin->FormShadowBg())
            shadow->SetAlphaBlendValue(form->AlphaBlend() ? form->AlphaBlendValue() : 255);
}

void InstallLayeredAttributesHook() {
    // Installs the hook once per process. A non-null previous routine means it is already in
    // place, so a second skin never chains the hook to itself.
    if (!PreviousSetLayeredAttribs)
        PreviousSetLayeredAttribs = vcl::TCustomForm::SetLayeredAttribsSlot.Exchange(&LayeredAttributesHook);
}

// Takes the monitor nearest to the window, so a window off every screen still gets one. cbSize
// must be set before GetMonitorInfoW is called.
win::MONITORINFO MonitorOf(win::HWND window) {
    win::MONITORINFO info{};
    info.cbSize = sizeof info;
    win::GetMonitorInfoW(win::MonitorFromWindow(window, win::MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

// control must not be null; a control without a parent is its own root.
vcl::TWinControl* RootOf(vcl::TWinControl* control) {
    while (control->Parent())
        control = control->Parent();
    return control;
}

} // namespace

void FinalizeFormSkinUnit() {
    // Puts the class library's routine back and clears the pointer so the hook could be installed
    // again. Does nothing if it was never installed.
    if (!PreviousSetLayeredAttribs)
        return;
    vcl::TCustomForm::SetLayeredAttribsSlot.Exchange(PreviousSetLayeredAttribs);
    PreviousSetLayeredAttribs = nullptr;
}

TRdFormSkin::TRdFormSkin(rtl::TComponent* owner) : TComponent(owner) {
    // Not installed while designing, so forms in the designer keep the stock routine.
    if (!ComponentState().Contains(rtl::csDesigning))
        InstallLayeredAttributesHook();
    // Runs before Attach, so this skin cannot find itself, and a duplicate throws before any part
    // is allocated.
    if (const TRdFormSkin* other = FindFor(owner))
        throw rtl::Exception(u"can not create 2rd TRdFormSkin, exists: " + other->Name());
    // The flash timer stays off until RunFixFlashBlack. Its interval of 50 is how long a shown
    // form stays at alpha 0.
    FFlashTimer = new TRdTimer(this);
    FFlashTimer->SetEnabled(false);
    FFlashTimer->SetInterval(50);
    FFlashTimer->SetOnTimer(rtl::TNotifyEvent(this, &TRdFormSkin::FlashTimerTick));
    Attach(owner);
    FEllipseSize = new TEllipseSize(this);
    FEllipseSize->OnChange = rtl::TNotifyEvent(this, &TRdFormSkin::EllipseSizeChanged);
    FBorderLines = new TBorderLines(this);
    FBorderLines->OnChange = rtl::TNotifyEvent(this, &TRdFormSkin::RefreshChanged);
    FShadowFrame = new TShadowFrame(this);
    FShadowFrame->OnChange = rtl::TNotifyEvent(this, &TRdFormSkin::ShadowFrameChanged);
    FPicShadow = new vcl::TPicture;
    FPicShadow->OnChange = rtl::TNotifyEvent(this, &TRdFormSkin::ShadowPictureChanged);
    FPicShadowOption = new TRdFormSkinBkgOpt;
    FPicShadowOption->OnChange = rtl::TNotifyEvent(this, &TRdFormSkin::ShadowPictureChanged);
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    // The shadow is created last and starts with the owner form's current alpha.
    FFormShadowBg = new TRdFormShadowBg(this);
    if (FOwnerForm)
        FFormShadowBg->SetAlphaBlendValue(FOwnerForm->AlphaBlendValue());
    // A skin placed on a form in the designer initialises at once. At run time, Loaded does this
    // after streaming.
    if (owner && owner->ComponentState().Contains(rtl::csDesigning))
        InitSkin();
}

TRdFormSkin::~TRdFormSkin() {
    // A form held transparent gets its alpha back.
    if (FFlashTimer->Enabled())
        FlashTimerTick(nullptr);
    // Both hooks are removed before the shadow is freed, so no later owner message reaches a freed
    // shadow.
    HookOwner(false);
    HookRootForm(false);
    // The shadow's destructor clears FFormShadowBg through its FOwner pointer.
    if (FFormShadowBg)
        FFormShadowBg->Free();
    // The handler is cleared first, so no change event reaches the skin while the picture is
    // deleted.
    FPicShadow->OnChange.Clear();
    delete FPicShadow;
    delete FPicShadowOption;
    delete FShadowFrame;
    delete FBorderLines;
    delete FEllipseSize;
    delete FAllSkin;
}

// Returns null for a null control or when no skin has control as its owner control. The search
// walks every free-notification client of control.
TRdFormSkin* TRdFormSkin::FindFor(const rtl::TComponent* control) {
    if (!control)
        return nullptr;
    // A skin that follows control as its root form is a client too.
    for (rtl::TComponent* client : vcl::TControlInternals::FreeNotifies(control))
        if (auto* skin = rtl::ObjectCast<TRdFormSkin>(client); skin && skin->FOwnerControl == control)
            return skin;
    return nullptr;
}

void TRdFormSkin::Attach(rtl::TComponent* owner) {
    // Both casts may give null: a plain component leaves both null, and a non-form windowed
    // control leaves only FOwnerForm null.
    FOwnerControl = rtl::ObjectCast<vcl::TWinControl>(owner);
    FOwnerForm = rtl::ObjectCast<vcl::TCustomForm>(owner);
    if (owner)
        owner->FreeNotification(this);
}

bool TRdFormSkin::Loading() const {
    return ComponentState().Contains(rtl::csLoading);
}

void TRdFormSkin::Loaded() {
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
    // InitSkinCalled is set here too, so a later InitSkin does nothing.
    InitSkinCalled = true;
    HookOwner(true);
    ApplySkin();
}

void TRdFormSkin::InitSkin() {
    // Runs at most once, whether it comes from here or from Loaded.
    if (InitSkinCalled)
        return;
    InitSkinCalled = true;
    HookOwner(true);
    ApplySkin();
}

void TRdFormSkin::HookOwner(bool attach) {
    if (!FOwnerControl)
        return;
    // Attach replaces WindowProc once and saves the old procedure for chaining. Detach restores
    // it, and restores the form's OnShow if the show hook was set.
    if (attach) {
        FOwnerControl->FreeNotification(this);
        // Attaching a second time would otherwise save OwnerWndProc as the old procedure, and it
        // would then call itself endlessly.
        if (!FOldWndProc.Assigned()) {
            FOldWndProc = FOwnerControl->WindowProc;
            FOwnerControl->WindowProc = vcl::TWndMethod(this, &TRdFormSkin::OwnerWndProc);
        }
        return;
    }
    FOwnerControl->RemoveFreeNotification(this);
    if (FOldWndProc.Assigned()) {
        FOwnerControl->WindowProc = FOldWndProc;
        FOldWndProc.Clear();
    }
    if (FShowHookInstalled && FOwnerForm)
        FOwnerForm->OnShow = FOwnerOnShow;
    FShowHookInstalled = false;
}

void TRdFormSkin::ApplySkin() {
    // Skipped while loading or destroying, and when there is no owner control.
    if (Loading() || ComponentState().Contains(rtl::csDestroying) || !FOwnerControl)
        return;
    if (FOwnerForm && FFixFlashBlack) {
        // Only an alpha-blended form can be held transparent.
        FOwnerForm->SetAlphaBlend(true);
        // At run time the form's alpha and OnShow are saved once, and OnShow is redirected to
        // OwnerShowHook. FShowHookInstalled stops the hook from being saved as the old handler.
        if (!ComponentState().Contains(rtl::csDesigning) && !FShowHookInstalled) {
            FOwnerFormAlphaBak = FOwnerForm->AlphaBlendValue();
            FOwnerOnShow = FOwnerForm->OnShow;
            FOwnerForm->OnShow = rtl::TNotifyEvent(this, &TRdFormSkin::OwnerShowHook);
            FShowHookInstalled = true;
        }
    }
    if (FEllipseSize->Check())
        UpdateRegion();
    // Places the shadow for the owner's current bounds.
    ShadowFrameChanged();
}

// --- FixFlashBlack

void TRdFormSkin::RunFixFlashBlack() {
    // A second start while held would save alpha 0 as the form's own.
    if (FFlashTimer->Enabled() || !FOwnerForm)
        return;
    // Example: a form at alpha 200 saves 200 and drops to 0, and FlashTimerTick restores 200 one
    // interval later.
    FOwnerFormAlphaBak = FOwnerForm->AlphaBlendValue();
    FOwnerForm->SetAlphaBlendValue(0);
    FFlashTimer->SetEnabled(true);
}

void TRdFormSkin::HoldTransparent() {
    // Holds the form transparent once, then gives OnShow back to the form, so later shows run only
    // the form's own handler.
    RunFixFlashBlack();
    if (FShowHookInstalled && FOwnerForm)
        FOwnerForm->OnShow = FOwnerOnShow;
    FShowHookInstalled = false;
}

void TRdFormSkin::OwnerShowHook(rtl::TObject* sender) {
    HoldTransparent();
    // The form's handler, saved before the hook replaced it, still runs on this first show.
    if (FOwnerOnShow)
        FOwnerOnShow(sender);
}

void TRdFormSkin::FlashTimerTick(rtl::TObject* /*sender*/) {
    // Stopped first so it fires only once. The destructor also calls it directly, with a null
    // sender.
    FFlashTimer->SetEnabled(false);
    if (FOwnerForm)
        FOwnerForm->SetAlphaBlendValue(FOwnerFormAlphaBak);
}

// --- region

void TRdFormSkin::UpdateRegion() {
    vcl::TWinControl* owner = FOwnerControl;
    if (!owner || owner->ComponentState().Contains(rtl::csDesigning) || !owner->HandleAllocated())
        return;
    const win::HWND window = owner->WindowHandle();
    const bool zoomed =
        FOwnerForm ? FOwnerForm->WindowState() == vcl::wsMaximized : win::IsZoomed(window) != 0;
    // Without rounding, or with a maximised owner, the region is removed and the whole window
    // rectangle shows.
    if (!FEllipseSize->Check() || zoomed) {
        win::SetWindowRgn(window, nullptr, 1);
        return;
    }
    if (win::IsIconic(window))
        return;
    win::SetWindowRgn(window, nullptr, 1);
    const int w = FEllipseSize->Width();
    const int h = FEllipseSize->Height();
    const int W = owner->Width();
    const int H = owner->Height();
    win::HRGN region = nullptr;
    if (FEllipseSize->Ellipse()) {
        // The region leaves out its right and bottom edges.
        region = win::CreateRoundRectRgn(0, 0, W + 1, H + 1, w, h);
    } else {
        // Without Ellipse the corners are cut straight, giving an octagon. Each cut runs w across
        // and h down; for example, w=h=4 on 100x50 gives 4,0 96,0 100,4 100,46 96,50 4,50 0,46
        // 0,4.
        const win::POINT corners[] = {{w, 0},     {W - w, 0}, {W, h},     {W, H - h},
                                      {W - w, H}, {w, H},     {0, H - h}, {0, h}};
        region = win::CreatePolygonRgn(corners, 8, win::WINDING);
    }
    // The window owns the region from here on.
    win::SetWindowRgn(window, region, 1);
}

void TRdFormSkin::OwnerResized() {
    // Reacts only to a size change of a visible owner. An unchanged size after a minimise still
    // rebuilds the region.
    if (!FOwnerControl || !FOwnerControl->Visible())
        return;
    if (FOwnerControl->Width() != FormLastWidth || FOwnerControl->Height() != FormLastHeight) {
        FormLastWidth = FOwnerControl->Width();
        FormLastHeight = FOwnerControl->Height();
        if (FEllipseSize->Check())
            UpdateRegion();
        ShadowFrameChanged();
    } else if (WasMinimized && FEllipseSize->Check()) {
        UpdateRegion();
    }
}

void TRdFormSkin::OwnerPaint(rtl::TObject* /*sender*/) {}

// --- options and pictures

void TRdFormSkin::ShadowFrameChanged(rtl::TObject* /*sender*/) {
    // Places the shadow with size, order and position all allowed to change.
    PlaceShadow(false, false, false);
}

void TRdFormSkin::EllipseSizeChanged(rtl::TObject* /*sender*/) {
    // Both the region and the shadow's border lines depend on the corner size.
    UpdateRegion();
    Refresh();
}

void TRdFormSkin::RefreshChanged(rtl::TObject* /*sender*/) {
    Refresh();
}

void TRdFormSkin::ShadowPictureChanged(rtl::TObject* sender) {
    // Made non-empty: margins of a third of the picture.
    if (sender == FPicShadowOption && FPicShadowOption->ChangeEmpty())
        FPicShadowOption->SetValue(FPicShadow->Width() / 3, FPicShadow->Height() / 3,
                                   TDesignRect::SameAsFirst, TDesignRect::SameAsFirst);
    Refresh();
}

void TRdFormSkin::Refresh() {
    // Renders only while the shadow frame is enabled and loading is over.
    if (FShadowFrame->Enabled() && !Loading() && FFormShadowBg)
        FFormShadowBg->DrawShadow();
}

void TRdFormSkin::SetPicShadow(vcl::TPicture* value) {
    // The skin keeps its own object and copies from value, so the OnChange wiring set in the
    // constructor survives.
    FPicShadow->Assign(value);
}

void TRdFormSkin::SetPicShadowOption(TRdFormSkinBkgOpt* value) {
    FPicShadowOption->Assign(value);
}

void TRdFormSkin::SetShadowFrame(TShadowFrame* value) {
    FShadowFrame->Assign(value);
}

void TRdFormSkin::SetEllipseSize(TEllipseSize* value) {
    FEllipseSize->Assign(value);
}

void TRdFormSkin::SetBorderLines(TBorderLines* value) {
    FBorderLines->Assign(value);
}

void TRdFormSkin::SetAllSkin(TRdSkinClass* value) {
    // The copy is skipped when nothing differs.
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

void TRdFormSkin::SetHitTest(bool value) {
    if (FHitTest == value)
        return;
    FHitTest = value;
    // Updates the live window's style at once; CreateParams picks the value up for later handles.
    if (FFormShadowBg)
        FFormShadowBg->ApplyExStyle();
}

void TRdFormSkin::SetMaxFullScreenMode(bool value) {
    if (FMaxFullScreenMode == value)
        return;
    FMaxFullScreenMode = value;
    // Only a maximised owner with a handle is moved now. Otherwise the new mode takes effect
    // through WM_GETMINMAXINFO the next time the owner is maximised.
    if (Loading() || ComponentState().Contains(rtl::csDesigning) || !FOwnerControl ||
        !FOwnerControl->HandleAllocated() || !win::IsZoomed(FOwnerControl->WindowHandle()))
        return;
    const win::MONITORINFO monitor = MonitorOf(FOwnerControl->WindowHandle());
    // The whole monitor in full-screen mode, otherwise the work area without the taskbar.
    const win::RECT area = value ? monitor.rcMonitor : monitor.rcWork;
    FOwnerControl->SetBounds(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

vcl::TColor TRdFormSkin::FormColor() const {
    // Without an owner, the getter reports clWindow.
    return FOwnerControl ? FOwnerControl->Color() : vcl::clWindow;
}

void TRdFormSkin::SetFormColor(vcl::TColor value) {
    if (FOwnerControl)
        FOwnerControl->SetColor(value);
    Refresh();
}

void TRdFormSkin::SetOwnerForm(vcl::TCustomForm* value) {
    if (value == FOwnerForm)
        return;
    // Another skin already on value aborts the change before anything is unhooked.
    if (const TRdFormSkin* other = FindFor(value); other && other != this)
        throw rtl::Exception(u"can not create 2rd TRdFormSkin, exists: " + other->Name());
    HookOwner(false);
    HookRootForm(false);
    if (FOwnerControl)
        FOwnerControl->RemoveFreeNotification(this);
    // Zeroed, so the new owner's first WM_SIZE counts as a change.
    FormLastWidth = FormLastHeight = 0;
    Attach(value);
    // The shadow is owned by the new owner's window once it is made again.
    if (FFormShadowBg)
        FFormShadowBg->ReleaseHandle();
    // While loading, Loaded hooks and applies the skin instead.
    if (!Loading() && FOwnerControl) {
        HookOwner(true);
        ApplySkin();
    }
}

vcl::TMouseEvent TRdFormSkin::OnMouseDown() const {
    // The mouse events belong to the shadow window, which only receives them with HitTest on.
    // Without a shadow the getter returns an empty event and the setter drops the value.
    return FFormShadowBg ? FFormShadowBg->OnMouseDown : vcl::TMouseEvent{};
}
void TRdFormSkin::SetOnMouseDown(const vcl::TMouseEvent& value) {
    if (FFormShadowBg)
        FFormShadowBg->OnMouseDown = value;
}
vcl::TMouseEvent TRdFormSkin::OnMouseUp() const {
    return FFormShadowBg ? FFormShadowBg->OnMouseUp : vcl::TMouseEvent{};
}
void TRdFormSkin::SetOnMouseUp(const vcl::TMouseEvent& value) {
    if (FFormShadowBg)
        FFormShadowBg->OnMouseUp = value;
}
vcl::TMouseMoveEvent TRdFormSkin::OnMouseMove() const {
    return FFormShadowBg ? FFormShadowBg->OnMouseMove : vcl::TMouseMoveEvent{};
}
void TRdFormSkin::SetOnMouseMove(const vcl::TMouseMoveEvent& value) {
    if (FFormShadowBg)
        FFormShadowBg->OnMouseMove = value;
}
rtl::TNotifyEvent TRdFormSkin::OnMouseEnter() const {
    return FFormShadowBg ? FFormShadowBg->OnMouseEnter : rtl::TNotifyEvent{};
}
void TRdFormSkin::SetOnMouseEnter(const rtl::TNotifyEvent& value) {
    if (FFormShadowBg)
        FFormShadowBg->OnMouseEnter = value;
}
rtl::TNotifyEvent TRdFormSkin::OnMouseLeave() const {
    return FFormShadowBg ? FFormShadowBg->OnMouseLeave : rtl::TNotifyEvent{};
}
void TRdFormSkin::SetOnMouseLeave(const rtl::TNotifyEvent& value) {
    if (FFormShadowBg)
        FFormShadowBg->OnMouseLeave = value;
}

// --- following the owner

void TRdFormSkin::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    if (component && component == FOwnerControl) {
        // The owner is past its control part: its window procedure and
        // OnShow are gone with it.
        FOldWndProc.Clear();
        FShowHookInstalled = false;
        FOwnerControl = nullptr;
        FOwnerForm = nullptr;
        // The root form hook belonged to the old owner and is removed too.
        HookRootForm(false);
    } else if (component && (component == RootForm || component == RootFormHook)) {
        // A hook list being freed is past its own part: no hook to remove.
        if (component == RootFormHook)
            RootFormHook = nullptr;
        // Once RootFormHook is cleared, HookRootForm(false) skips RemoveHook and only releases the
        // root form.
        HookRootForm(false);
    }
}

void TRdFormSkin::HookRootForm(bool attach) {
    // Detaching unregisters from both the hook list and the root form and forgets both.
    if (!attach) {
        if (RootFormHook) {
            RootFormHook->RemoveHook(vcl::TWndMethod(this, &TRdFormSkin::RootFormWndProc));
            RootFormHook->RemoveFreeNotification(this);
        }
        if (RootForm)
            RootForm->RemoveFreeNotification(this);
        RootForm = nullptr;
        RootFormHook = nullptr;
        return;
    }
    // Attaching applies only to a child control that has a handle.
    if (!FOwnerControl || !FOwnerControl->Parent() || !FOwnerControl->HandleAllocated())
        return;
    vcl::TWinControl* root = RootOf(FOwnerControl);
    // A top-level owner needs no root hook, and a root that is already hooked is left as it is.
    if (root == FOwnerControl || root == RootForm)
        return;
    // Any previous root is released before the new hook goes in.
    HookRootForm(false);
    RootFormHook = TRdFormWndList::Obtain(root);
    RootFormHook->AddHook(vcl::TWndMethod(this, &TRdFormSkin::RootFormWndProc));
    RootForm = root;
    // Free notifications from both let Notification drop them when either one is freed.
    root->FreeNotification(this);
    RootFormHook->FreeNotification(this);
}

bool TRdFormSkin::ShadowVisible() const {
    return FFormShadowBg && FFormShadowBg->HandleAllocated() &&
           win::IsWindowVisible(FFormShadowBg->WindowHandle());
}

void TRdFormSkin::PlaceShadow(bool noSize, bool noOrder, bool noMove, bool forceShow, bool forceHide,
                              const win::HWND* forceZOrder) {
    // Every placement goes through the shadow's SetWindowPos; nothing happens once the shadow is
    // gone.
    if (FFormShadowBg)
        FFormShadowBg->SetWindowPos(noSize, noOrder, noMove, forceShow, forceHide, forceZOrder);
}

void TRdFormSkin::OwnerWndProc(rtl::TMessage& message) {
    // Pre-processing, then the original procedure, then post-processing. FOldWndProc is empty
    // after the owner's control part was freed.
    BeforeOwnerMessage(message);
    if (FOldWndProc)
        FOldWndProc(message);
    AfterOwnerMessage(message);
}

void TRdFormSkin::RootFormWndProc(rtl::TMessage& message) {
    TRdFormWndList* hook = RootFormHook;
    // Of the root's messages, only WM_SYSCOMMAND gets the pre-processing, for restore tracking.
    // Every message then reaches AfterRootMessage with owner false, so no z-order target is taken
    // from the root.
    if (message.Msg == win::WM_SYSCOMMAND)
        BeforeOwnerMessage(message);
    if (hook)
        hook->CallNextHook(message);
    AfterRootMessage(message, false);
}

void TRdFormSkin::BeforeOwnerMessage(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_SETTINGCHANGE:
        // A moved taskbar changes the work area, so a visible shadow is placed again.
        if (message.WParam == win::SPI_SETWORKAREA && ShadowVisible())
            PlaceShadow(false, false, false);
        break;
    case win::WM_GETMINMAXINFO:
        // The skin sets the maximised bounds only when a shadow frame is enabled.
        if (FShadowFrame->Enabled())
            SetMaxInfo(message);
        break;
    case win::WM_WINDOWPOSCHANGING:
        LimitZoomedSize(message);
        break;
    case win::WM_SYSCOMMAND:
        // The system uses the low four bits of wParam, so they are masked before comparing. Only
        // the main form under MainFormOnTaskBar records whether it was minimised before the
        // restore.
        if ((message.WParam & 0xFFF0) == win::SC_RESTORE && FOwnerForm &&
            FOwnerForm == vcl::Application->MainForm() && vcl::Application->MainFormOnTaskBar()) {
            WasMinimized = FOwnerForm->HandleAllocated() && win::IsIconic(FOwnerForm->WindowHandle());
            WasMinimized2 = false;
        }
        break;
    case vcl::CM_SHOWINGCHANGED:
        if (!FOwnerControl)
            break;
        // When the owner is showing, its region is rebuilt. When it is hidden, a visible shadow is
        // placed with size, order and position kept, so only its visibility changes.
        if (FOwnerControl->Showing() && FEllipseSize->Check())
            UpdateRegion();
        else if (!FOwnerControl->Showing() && ShadowVisible())
            PlaceShadow(true, true, true);
        break;
    default:
        break;
    }
}

void TRdFormSkin::SetMaxInfo(rtl::TMessage& message) {
    if (!FOwnerControl || !FOwnerControl->HandleAllocated())
        return;
    auto* info = reinterpret_cast<win::MINMAXINFO*>(message.LParam);
    const win::MONITORINFO monitor = MonitorOf(FOwnerControl->WindowHandle());
    const win::RECT area = FMaxFullScreenMode ? monitor.rcMonitor : monitor.rcWork;
    // The maximised size is the chosen area's size.
    info->ptMaxSize = {area.right - area.left, area.bottom - area.top};
    // Relative to the monitor, the primary one too: the system's primary
    // monitor starts at 0, 0, a desktop here may put it anywhere.
    info->ptMaxPosition = {area.left - monitor.rcMonitor.left, area.top - monitor.rcMonitor.top};
}

void TRdFormSkin::LimitZoomedSize(rtl::TMessage& message) {
    auto* pos = reinterpret_cast<win::WINDOWPOS*>(message.LParam);
    // Acts only on a size change that comes with a state change while the owner is maximised.
    if ((pos->flags & win::SWP_NOSIZE) || !(pos->flags & win::SWP_STATECHANGED) || !FOwnerControl ||
        !FOwnerControl->HandleAllocated() || !win::IsZoomed(FOwnerControl->WindowHandle()))
        return;
    const win::MONITORINFO monitor = MonitorOf(FOwnerControl->WindowHandle());
    // The primary monitor is left to the system.
    if (monitor.dwFlags & win::MONITORINFOF_PRIMARY)
        return;
    // The area the maximised size was given for: the whole monitor in full
    // screen mode (its work area would leave the taskbar's strip uncovered).
    const win::RECT area = FMaxFullScreenMode ? monitor.rcMonitor : monitor.rcWork;
    // Clamped, so a maximised size meant for a larger monitor is cut to this one; for example, cx
    // 1920 on a 1280-wide area becomes 1280.
    pos->cx = std::min(pos->cx, static_cast<int>(area.right - area.left));
    pos->cy = std::min(pos->cy, static_cast<int>(area.bottom - area.top));
}

void TRdFormSkin::AfterOwnerMessage(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_CREATE:
        // A new window gets its region at once.
        if (FEllipseSize->Check())
            UpdateRegion();
        return;
    case win::WM_SIZE:
        OwnerResized();
        return;
    case win::WM_WINDOWPOSCHANGING: {
        // Shown without OnShow: held transparent here instead.
        const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(message.LParam);
        if ((pos->flags & win::SWP_SHOWWINDOW) && FShowHookInstalled && FOwnerControl &&
            FOwnerControl->HandleAllocated() && !win::IsWindowVisible(FOwnerControl->WindowHandle()))
            HoldTransparent();
        return;
    }
    case vcl::CM_PARENTBIDIMODECHANGED:
        // HookRootForm(true) does nothing when the root is unchanged, so repeating it on this
        // message costs nothing.
        HookRootForm(true);
        return;
    case win::WM_DWMCOMPOSITIONCHANGED:
        // A compositor came or went: the shadow shows only with one.
        (void)FShadowFrame->Check(true);
        PlaceShadow(false, false, false);
        return;
    default:
        // Messages not handled above go on to the shared handling with owner true.
        AfterRootMessage(message, true);
    }
}

void TRdFormSkin::AfterRootMessage(rtl::TMessage& message, bool owner) {
    // Null when the owner has no handle. Its address serves as a z-order target for this call
    // only.
    const win::HWND ownerWindow =
        FOwnerControl && FOwnerControl->HandleAllocated() ? FOwnerControl->WindowHandle() : nullptr;
    // The owner's messages may name a z-order target; the root's never do.
    const win::HWND* ownerTarget = owner && ownerWindow ? &ownerWindow : nullptr;
    switch (message.Msg) {
    case win::WM_DESTROY:
        // The owner's window is being destroyed, so the shadow owned by it is hidden and its
        // handle released as well.
        if (FFormShadowBg) {
            FFormShadowBg->Hide();
            FFormShadowBg->ReleaseHandle();
        }
        HookRootForm(false);
        break;
    case win::WM_MOVE:
        // A move changes only the position; size and order stay.
        PlaceShadow(true, true, false);
        break;
    case win::WM_ACTIVATE:
        // On activation the shadow is reordered without moving or sizing; deactivation is ignored
        // here.
        if ((message.WParam & 0xFFFF) != win::WA_INACTIVE)
            PlaceShadow(true, false, true);
        break;
    case win::WM_PAINT:
    case win::WM_PRINTCLIENT:
        // The first paint after a restore brings back a shadow that did not return.
        if (WasMinimized2) {
            WasMinimized2 = false;
            if (!ShadowVisible())
                PlaceShadow(false, false, false);
        }
        break;
    case win::WM_QUERYENDSESSION:
        // Answers yes to ending the session.
        message.Result = 1;
        break;
    case win::WM_SHOWWINDOW:
        // When the owner is hidden, forceHide hides the shadow.
        if (message.WParam == 0)
            PlaceShadow(false, false, false, false, true);
        break;
    case win::WM_ACTIVATEAPP:
        // When the app loses activation while the owner or shadow is visible, the shadow is
        // reordered with the owner's window as target. Under MainFormOnTaskBar, a topmost shadow
        // then ignores its next z-order change.
        if (message.WParam == 0 && ((ownerWindow && win::IsWindowVisible(ownerWindow)) || ShadowVisible())) {
            PlaceShadow(true, false, true, false, false, ownerTarget);
            if (vcl::Application->MainFormOnTaskBar() && FFormShadowBg &&
                (static_cast<win::DWORD>(
                     win::GetWindowLongW(FFormShadowBg->WindowHandle(), win::GWL_EXSTYLE)) &
                 win::WS_EX_TOPMOST))
                FFormShadowBg->JumpNextZOrder();
        }
        break;
    case win::WM_WINDOWPOSCHANGED:
        OwnerPosChanged(*reinterpret_cast<const win::WINDOWPOS*>(message.LParam), owner);
        break;
    case win::WM_SYSCOMMAND:
        // The restore command turns WasMinimized into WasMinimized2, which the next paint uses to
        // place the shadow again.
        if (WasMinimized) {
            WasMinimized = false;
            WasMinimized2 = true;
        }
        break;
    case vcl::CM_ACTIVATE:
        PlaceShadow(true, false, false);
        break;
    case vcl::CM_SHOWINGCHANGED:
        // A visible owner cancels the pending paint check and places the shadow with its own
        // window as target.
        if (ownerWindow && win::IsWindowVisible(ownerWindow)) {
            WasMinimized2 = false;
            PlaceShadow(false, false, false, false, false, ownerTarget);
        }
        break;
    default:
        break;
    }
}

void TRdFormSkin::OwnerPosChanged(const win::WINDOWPOS& pos, bool owner) {
    const bool noOrder = (pos.flags & win::SWP_NOZORDER) != 0;
    // A z-order change that did not put the owner right after the shadow places the shadow again.
    // The insert-after window is passed as target only for the owner's own messages.
    if (!noOrder && FFormShadowBg && FFormShadowBg->HandleAllocated() &&
        pos.hwndInsertAfter != FFormShadowBg->WindowHandle()) {
        const win::HWND target = pos.hwndInsertAfter;
        PlaceShadow((pos.flags & win::SWP_NOSIZE) != 0, false, (pos.flags & win::SWP_NOMOVE) != 0, false,
                    false, owner ? &target : nullptr);
    }
    // When the owner is shown, everything is placed, and the first paint checks the shadow once
    // more.
    if (pos.flags & win::SWP_SHOWWINDOW) {
        PlaceShadow(false, noOrder, false);
        WasMinimized2 = true;
    }
    // When the owner is hidden, the shadow is placed without size or move, so only its order and
    // visibility can change.
    if (pos.flags & win::SWP_HIDEWINDOW)
        PlaceShadow(true, noOrder, true);
}

} // namespace skin
