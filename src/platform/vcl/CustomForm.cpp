/*
 * Implements the top-level form: its published properties, window styles, layered and glass-frame
 * effects, placement, modal run and closing. Construction calls Init, which registers the form
 * with Screen. AfterConstruction then reads the form file under fsCreating and fires OnCreate, and
 * CreateWnd applies the icon, layered attributes and glass frame to each new window.
 * CM_SHOWINGCHANGED fires OnShow, places the form and shows the window, or fires OnHide and hides
 * it. ShowModal pumps messages until FModalResult is set and CloseModal lets it stand; Release
 * posts CM_RELEASE, whose handler frees the form.
 */
#include "platform/vcl/CustomForm.h"

#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/ThreadId.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>
#include <vector>

namespace vcl {

RTL_IMPLEMENT_CLASS(TGlassFrame)
RTL_IMPLEMENT_CLASS(TCustomForm)
RTL_IMPLEMENT_CLASS(TForm)

RTL_PUBLISHED(TGlassFrame) {
    Property(u"Enabled", &TGlassFrame::Enabled, &TGlassFrame::SetEnabled).Default(false);
    Property(u"Left", &TGlassFrame::Left, &TGlassFrame::SetLeft).Default(0);
    Property(u"Top", &TGlassFrame::Top, &TGlassFrame::SetTop).Default(0);
    Property(u"Right", &TGlassFrame::Right, &TGlassFrame::SetRight).Default(0);
    Property(u"Bottom", &TGlassFrame::Bottom, &TGlassFrame::SetBottom).Default(0);
    Property(u"SheetOfGlass", &TGlassFrame::SheetOfGlass, &TGlassFrame::SetSheetOfGlass).Default(false);
}

RTL_PUBLISHED(TCustomForm) {
    Property(u"ClientWidth", &TCustomForm::GetClientWidthProp, &TCustomForm::SetClientWidthProp)
        .Stored(false);
    Property(u"ClientHeight", &TCustomForm::GetClientHeightProp, &TCustomForm::SetClientHeightProp)
        .Stored(false);
    // AlphaBlend, AlphaBlendValue, TransparentColor and TransparentColorValue each go through a
    // setter. The setter ignores an unchanged value and otherwise reapplies the layered
    // attributes.
    Property(u"AlphaBlend", &TCustomForm::FAlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
    Property(u"AlphaBlendValue", &TCustomForm::FAlphaBlendValue, &TCustomForm::SetAlphaBlendValue)
        .Default(255);
    Property(u"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    Property(u"BorderIcons", &TCustomForm::FBorderIcons, &TCustomForm::SetBorderIcons);
    // A form's minimum size comes from its form file.
    Property(u"Constraints", &TCustomForm::GetConstraintsProp, &TCustomForm::SetConstraintsProp);
    Property(u"BorderStyle", &TCustomForm::FBorderStyle, &TCustomForm::SetBorderStyle)
        .Default(form_enums::bsSizeable);
    Property(u"DefaultMonitor", &TCustomForm::FDefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm);
    Property(u"FormStyle", &TCustomForm::FFormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    Property(u"GlassFrame", &TCustomForm::GlassFrame, &TCustomForm::SetGlassFrame);
    Property(u"KeyPreview", &TCustomForm::FKeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    Property(u"OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(false);
    Property(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    Property(u"Position", &TCustomForm::FPosition, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
    Property(u"Scaled", &TCustomForm::FScaled, &TCustomForm::SetScaled).Default(true);
    Property(u"ScreenSnap", &TCustomForm::FScreenSnap, &TCustomForm::SetScreenSnap).Default(false);
    Property(u"SnapBuffer", &TCustomForm::FSnapBuffer, &TCustomForm::SetSnapBuffer).Default(10);
    Property(u"TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
    Property(u"TransparentColor", &TCustomForm::FTransparentColor, &TCustomForm::SetTransparentColor)
        .Default(false);
    Property(u"TransparentColorValue", &TCustomForm::FTransparentColorValue,
             &TCustomForm::SetTransparentColorValue)
        .Type(ColorTypeInfo())
        .Default(0);
    Property(u"WindowState", &TCustomForm::FWindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    // Each event property uses the event member itself as both its getter and its setter.
    Property(u"OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    Property(u"OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    Property(u"OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
    Property(u"OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    Property(u"OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    Property(u"OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    Property(u"OnHelp", &TCustomForm::OnHelp, &TCustomForm::OnHelp);
    Property(u"OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    Property(u"OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
}

// TForm publishes nothing of its own beyond what TCustomForm publishes.
RTL_PUBLISHED(TForm) {}

// SetLayeredAttribs and UpdateGlassFrameControls call through these named slots, which are set up
// with the Original routines below. Those routines do the work and take the form as self.
rtl::TRoutineSlot<void(TCustomForm*)> TCustomForm::SetLayeredAttribsSlot{
    "TCustomForm.SetLayeredAttribs", &TCustomForm::OriginalSetLayeredAttribs};
rtl::TRoutineSlot<void(TCustomForm*, const TRect&)> TCustomForm::UpdateGlassFrameControlsSlot{
    "TCustomForm.UpdateGlassFrameControls", &TCustomForm::OriginalUpdateGlassFrameControls};

using rtl::TMessage;

namespace {

// WMKeyDown performs WM_HELP on F1, Dispatch routes it to WMHelp, and WMHelp passes HELP_CONTEXT
// to Application->InvokeHelp.
constexpr win::UINT WM_HELP = 0x0053;
constexpr win::WORD HELP_CONTEXT = 0x0001;

// The thread's visible, enabled top-level windows but one: a modal form
// disables them and enables them again afterwards.
std::vector<win::HWND> DisableTaskWindows(win::HWND except) {
    // The callback is a lambda without captures so that it can serve as the enumeration callback.
    // The excepted handle and the result list reach it through the LPARAM, as a pointer to this
    // struct.
    struct TWalk {
        win::HWND Except;
        std::vector<win::HWND> Disabled;
    } walk{except, {}};
    win::EnumThreadWindows(
        rtl::GetCurrentThreadId(),
        [](win::HWND hwnd, win::LPARAM data) -> win::BOOL {
            auto* w = reinterpret_cast<TWalk*>(data);
            if (hwnd != w->Except && win::IsWindowVisible(hwnd) && win::IsWindowEnabled(hwnd))
                w->Disabled.push_back(hwnd);
            // Returning nonzero keeps the enumeration going over every window of the thread.
            return 1;
        },
        reinterpret_cast<win::LPARAM>(&walk));
    // Windows are disabled only after the walk. The returned list therefore holds exactly those
    // that were visible and enabled before, and EnableTaskWindows turns those back on.
    for (win::HWND hwnd : walk.Disabled)
        win::EnableWindow(hwnd, 0);
    return walk.Disabled;
}

void EnableTaskWindows(const std::vector<win::HWND>& windows) {
    // A window destroyed during the modal run is skipped rather than passed to EnableWindow.
    for (win::HWND hwnd : windows)
        if (win::IsWindow(hwnd))
            win::EnableWindow(hwnd, 1);
}

} // namespace

// --- TGlassFrame

void TGlassFrame::Assign(rtl::TPersistent* source) {
    // Another glass frame's six fields are copied together and OnChange fires once; for a form's
    // frame, that handler is GlassFrameChanged. Any other source goes to the base Assign.
    if (auto* other = rtl::ObjectCast<TGlassFrame>(source)) {
        FEnabled = other->FEnabled;
        FLeft = other->FLeft;
        FTop = other->FTop;
        FRight = other->FRight;
        FBottom = other->FBottom;
        FSheetOfGlass = other->FSheetOfGlass;
        if (OnChange)
            OnChange(this);
        return;
    }
    inherited::Assign(source);
}

// --- creation

TCustomForm::TCustomForm(rtl::TComponent* owner) : TScrollingWinControl(owner) {
    Init();
}

// FCreatedNew makes AfterConstruction skip reading the form file.
TCustomForm::TCustomForm(rtl::TComponent* owner, TCreateNew)
    : TScrollingWinControl(owner), FCreatedNew(true) {
    Init();
}

void TCustomForm::Init() {
    // A new form starts hidden, 320 by 240 at the origin, with its own button-face color and font.
    // It owns its glass frame, and Screen keeps it until the destructor removes it.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    FGlassFrame = new TGlassFrame;
    FGlassFrame->OnChange = rtl::TNotifyEvent(this, &TCustomForm::GlassFrameChanged);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Screen and Application drop the form before its window is destroyed.
    Destroying();
    Screen->RemoveForm(this);
    Application->FormDestroying(this);
    // The window goes before the glass frame the window's handlers read.
    DestroyHandle();
    delete FGlassFrame;
}

void TCustomForm::AfterConstruction() {
    inherited::AfterConstruction();
    // TForm and TCustomForm themselves have no form file. Only derived classes not made with
    // TCreateNew read one.
    const bool plain = ClassType() == TForm::StaticClass() || ClassType() == TCustomForm::StaticClass();
    if (!FCreatedNew && !plain) {
        // fsCreating holds back CM_VISIBLECHANGED while the file is read. It is cleared on every
        // path, then OnCreate fires, and UpdateControlState runs for a form that ended up visible.
        FFormState.Include(fsCreating);
        const rtl::TClass root =
            InheritsFrom(TForm::StaticClass()) ? TForm::StaticClass() : TCustomForm::StaticClass();
        rtl::ReadInheritedComponent(this, root);
    }
    FFormState.Exclude(fsCreating);
    DoCreate();
    if (Visible())
        UpdateControlState();
}

void TCustomForm::BeforeDestruction() {
    inherited::BeforeDestruction();
    // This makes OnDestroy run on a form that is already hidden.
    if (HandleAllocated() && Visible())
        Hide();
    DoDestroy();
}

void TCustomForm::Loaded() {
    inherited::Loaded();
    // GlassFrameChanged returns early while csLoading is set. A frame enabled by the form file is
    // therefore applied here, after the base Loaded.
    if (FGlassFrame->Enabled())
        GlassFrameChanged(FGlassFrame);
}

// What the handler raises is shown; the form goes on (made, destroyed, shown or hidden).
void TCustomForm::FireSafely(const rtl::TNotifyEvent& event) {
    try {
        if (event)
            event(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::DoCreate() {
    FireSafely(OnCreate);
}

void TCustomForm::DoDestroy() {
    FireSafely(OnDestroy);
}

// --- window

win::DWORD TCustomForm::FrameStyle() const {
    win::DWORD style = 0;
    // Example: bsSizeable with biSystemMenu and biMinimize gives WS_CAPTION, WS_THICKFRAME,
    // WS_SYSMENU and WS_MINIMIZEBOX. bsNone returns before any border icon is added.
    switch (FBorderStyle) {
    case form_enums::bsNone:
        return Parent() || ParentWindow() ? 0 : win::WS_POPUP;
    case form_enums::bsSingle:
    case form_enums::bsToolWindow:
        style = win::WS_CAPTION | win::WS_BORDER;
        break;
    case form_enums::bsSizeable:
    case form_enums::bsSizeToolWin:
        style = win::WS_CAPTION | win::WS_THICKFRAME;
        break;
    case form_enums::bsDialog:
        style = win::WS_POPUP | win::WS_CAPTION;
        break;
    }
    if (FBorderIcons.Contains(biSystemMenu))
        style |= win::WS_SYSMENU;
    // Only bsSingle and bsSizeable get minimize and maximize boxes; dialogs and tool windows keep
    // at most the system menu.
    if (FBorderStyle == form_enums::bsSingle || FBorderStyle == form_enums::bsSizeable) {
        if (FBorderIcons.Contains(biMinimize))
            style |= win::WS_MINIMIZEBOX;
        if (FBorderIcons.Contains(biMaximize))
            style |= win::WS_MAXIMIZEBOX;
    }
    return style;
}

win::DWORD TCustomForm::FrameExStyle() const {
    // Dialogs get the modal frame and both tool styles get the small caption. bsNone, bsSingle and
    // bsSizeable add no extended style.
    switch (FBorderStyle) {
    case form_enums::bsDialog:
        return win::WS_EX_DLGMODALFRAME | win::WS_EX_WINDOWEDGE;
    case form_enums::bsToolWindow:
    case form_enums::bsSizeToolWin:
        return win::WS_EX_TOOLWINDOW;
    default:
        return 0;
    }
}

void TCustomForm::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    // Only a form with neither a parent control nor a parent window becomes top-level. It does so
    // by clearing the child, group and tab-stop bits and choosing an owner window.
    if (!Parent() && !ParentWindow()) {
        params.Style &= ~(win::WS_CHILD | win::WS_GROUP | win::WS_TABSTOP);
        if (Application->MainFormOnTaskBar()) {
            // The main form stands on the taskbar itself; the others belong to it.
            TCustomForm* main = Application->MainForm();
            // A secondary form is owned by the main form's window when that window exists. Without
            // it the form gets no owner, and WS_EX_APPWINDOW is added only for the main form or
            // when there is no main form yet.
            if (main && main != this && main->HandleAllocated()) {
                params.WndParent = main->WindowHandle();
            } else {
                params.WndParent = nullptr;
                if (!main || main == this)
                    params.ExStyle |= win::WS_EX_APPWINDOW;
            }
        } else {
            // Without MainFormOnTaskBar, every top-level form is owned by the application's
            // window.
            params.WndParent = Application->Handle();
        }
    }
    // The class style is set to CS_DBLCLKS alone, replacing any bits set before.
    params.WindowClass.style = win::CS_DBLCLKS;
    params.Style |= FrameStyle();
    params.ExStyle |= FrameExStyle();
    if (FFormStyle == fsStayOnTop)
        params.ExStyle |= win::WS_EX_TOPMOST;
}

// The icon, layered attributes and glass frame need a window, so they are applied after each
// creation. At design time only the icon is set.
void TCustomForm::CreateWnd() {
    inherited::CreateWnd();
    if (const win::HICON icon = Application->IconHandle())
        win::SendMessageW(WindowHandle(), win::WM_SETICON, win::ICON_BIG,
                          reinterpret_cast<win::LPARAM>(icon));
    if (ComponentState().Contains(rtl::csDesigning))
        return;
    SetLayeredAttribs();
    if (FGlassFrame->Enabled())
        GlassFrameChanged(FGlassFrame);
}

TRect TCustomForm::ClientRect() const {
    if (HandleAllocated())
        return inherited::ClientRect();
    // Without a window: the bounds less the frame the window will have.
    TRect frame{0, 0, 0, 0};
    // AdjustWindowRectEx grows the empty rectangle by the frame, so its width and height are the
    // frame's. Example: if the frame adds 16 pixels across and 39 down, a 320 by 240 form has a
    // 304 by 201 client area. A form smaller than its frame gets 0, not a negative size.
    win::AdjustWindowRectEx(&frame, FrameStyle(), 0, FrameExStyle());
    return Rect(0, 0, std::max(0, Width() - (frame.right - frame.left)),
                std::max(0, Height() - (frame.bottom - frame.top)));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
    // Without a window, the new style takes effect at creation through CreateParams.
    if (!HandleAllocated())
        return;
    // Only the frame bits are swapped. SWP_FRAMECHANGED makes the system recompute and redraw the
    // non-client area.
    constexpr win::DWORD frameBits = win::WS_POPUP | win::WS_CAPTION | win::WS_THICKFRAME | win::WS_SYSMENU |
                                     win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongW(WindowHandle(), win::GWL_STYLE));
    win::SetWindowLongW(WindowHandle(), win::GWL_STYLE,
                        static_cast<win::LONG>((style & ~frameBits) | FrameStyle()));
    win::SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    if (FFormStyle == value)
        return;
    FFormStyle = value;
    // On a live window the z-order changes at once; otherwise CreateParams adds WS_EX_TOPMOST at
    // creation.
    if (HandleAllocated())
        win::SetWindowPos(WindowHandle(), value == fsStayOnTop ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0,
                          0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (FWindowState == value)
        return;
    FWindowState = value;
    // A hidden form only records the state, and CMShowingChanged applies it when the form is
    // shown. The table is indexed by the state's value, so its order must follow wsNormal,
    // wsMinimized, wsMaximized.
    if (HandleAllocated() && Showing()) {
        static constexpr int commands[] = {win::SW_SHOWNORMAL, win::SW_MINIMIZE, win::SW_SHOWMAXIMIZED};
        win::ShowWindow(WindowHandle(), commands[value]);
    }
}

TMonitor* TCustomForm::Monitor() {
    // Returns the monitor the form's window is on, or the nearest one when it is on none.
    return Screen->MonitorFromWindow(Handle(), mdNearest);
}

// --- layered window

void TCustomForm::SetAlphaBlend(bool value) {
    if (FAlphaBlend == value)
        return;
    FAlphaBlend = value;
    SetLayeredAttribs();
}

void TCustomForm::SetAlphaBlendValue(win::BYTE value) {
    if (FAlphaBlendValue == value)
        return;
    FAlphaBlendValue = value;
    SetLayeredAttribs();
}

void TCustomForm::SetTransparentColor(bool value) {
    if (FTransparentColor == value)
        return;
    FTransparentColor = value;
    SetLayeredAttribs();
}

void TCustomForm::SetTransparentColorValue(TColor value) {
    if (FTransparentColorValue == value)
        return;
    FTransparentColorValue = value;
    SetLayeredAttribs();
}

void TCustomForm::SetLayeredAttribs() {
    // The call goes through the slot, so whatever routine SetLayeredAttribsSlot holds runs here.
    SetLayeredAttribsSlot(this);
}

void TCustomForm::OriginalSetLayeredAttribs(TCustomForm* self) {
    // At design time or without a window nothing happens; CreateWnd calls this again once the
    // window exists.
    if (self->ComponentState().Contains(rtl::csDesigning) || !self->HandleAllocated())
        return;
    const win::HWND handle = self->WindowHandle();
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongW(handle, win::GWL_EXSTYLE));
    // Example: AlphaBlend with value 128 and no transparent color adds WS_EX_LAYERED and passes
    // LWA_ALPHA only, so the color key argument has no effect.
    if (self->FAlphaBlend || self->FTransparentColor) {
        if (!(exStyle & win::WS_EX_LAYERED))
            win::SetWindowLongW(handle, win::GWL_EXSTYLE,
                                static_cast<win::LONG>(exStyle | win::WS_EX_LAYERED));
        const win::DWORD flags =
            (self->FAlphaBlend ? win::LWA_ALPHA : 0) | (self->FTransparentColor ? win::LWA_COLORKEY : 0);
        win::SetLayeredWindowAttributes(handle, ColorToColorRef(self->FTransparentColorValue),
                                        self->FAlphaBlendValue, flags);
    } else if (exStyle & win::WS_EX_LAYERED) {
        win::SetWindowLongW(handle, win::GWL_EXSTYLE, static_cast<win::LONG>(exStyle & ~win::WS_EX_LAYERED));
        win::RedrawWindow(handle, nullptr, nullptr,
                          win::RDW_ERASE | win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
    }
}

// --- glass frame

void TCustomForm::SetGlassFrame(TGlassFrame* value) {
    // The form keeps its own frame object. Assign copies the values, and the frame's OnChange
    // reruns GlassFrameChanged.
    FGlassFrame->Assign(value);
}

void TCustomForm::SetConstraintsProp(TSizeConstraints* value) {
    // Likewise the constraints object stays the form's own; only the values are copied.
    Constraints()->Assign(value);
}

void TCustomForm::GlassFrameChanged(rtl::TObject*) {
    // During loading, Loaded catches up; without a window, CreateWnd does.
    if (ComponentState().Contains(rtl::csLoading) || !HandleAllocated())
        return;
    // Example: a 400 by 300 client area with insets Left 10, Top 20, Right 5, Bottom 0 gives the
    // rectangle 10, 20, 395, 300. A disabled frame passes the whole client area.
    TRect rect = ClientRect();
    if (FGlassFrame->Enabled()) {
        rect.left += FGlassFrame->Left();
        rect.top += FGlassFrame->Top();
        rect.right -= FGlassFrame->Right();
        rect.bottom -= FGlassFrame->Bottom();
    }
    UpdateGlassFrameControls(rect);
}

void TCustomForm::UpdateGlassFrameControls(const TRect& rect) {
    UpdateGlassFrameControlsSlot(this, rect);
}

void TCustomForm::OriginalUpdateGlassFrameControls(TCustomForm* self, const TRect& rect) {
    // Every control at any depth under the form gets csGlassPaint, except when the frame is not a
    // sheet of glass and the control lies wholly inside the rectangle. For example, with the
    // rectangle above, a control spanning 0,0 to 50,20 in form coordinates is marked because its
    // left edge lies left of 10.
    if (self->ComponentState().Contains(rtl::csDesigning))
        return;
    const bool sheet = self->FGlassFrame->Enabled() && self->FGlassFrame->SheetOfGlass();
    // A lambda cannot name itself, so the recursion passes the lambda to itself as recurse.
    auto mark = [&](auto& recurse, TWinControl* parent) -> void {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* control = parent->Controls(i);
            // Both corners are converted into the form's coordinates, so nested controls are
            // compared against the same rectangle.
            const TPoint topLeft = control->ClientToParent(Point(0, 0), self);
            const TPoint bottomRight =
                control->ClientToParent(Point(control->Width(), control->Height()), self);
            const bool inside = topLeft.x >= rect.left && topLeft.y >= rect.top &&
                                bottomRight.x <= rect.right && bottomRight.y <= rect.bottom;
            TControlState state = control->ControlState();
            if (sheet || !inside)
                state.Include(csGlassPaint);
            else
                state.Exclude(csGlassPaint);
            control->SetControlState(state);
            // Only TWinControl offers the ControlCount and Controls used above, so the walk
            // descends into windowed controls only.
            if (auto* windowed = rtl::ObjectCast<TWinControl>(control))
                recurse(recurse, windowed);
        }
    };
    mark(mark, self);
}

// --- showing

void TCustomForm::Show() {
    SetVisible(true);
    // The window is raised only if it already exists.
    if (HandleAllocated())
        win::BringWindowToTop(WindowHandle());
}

void TCustomForm::DoShow() {
    FireSafely(OnShow);
}

void TCustomForm::DoHide() {
    FireSafely(OnHide);
}

void TCustomForm::CMShowingChanged(TMessage&) {
    const win::HWND handle = WindowHandle();
    if (Showing()) {
        // OnShow runs while the window is still hidden: what it changes
        // (the layered attributes above all) is in place when it appears.
        DoShow();
        PlaceOnShow();
        // The table is indexed by FWindowState in the order normal, minimized, maximized.
        // fsVisible is set only once the window is shown.
        static constexpr int commands[] = {win::SW_SHOWNORMAL, win::SW_SHOWMINIMIZED, win::SW_SHOWMAXIMIZED};
        win::ShowWindow(handle, commands[FWindowState]);
        FFormState.Include(fsVisible);
    } else {
        // OnHide fires while the window is still visible, and fsVisible is cleared before the
        // window is hidden.
        DoHide();
        FFormState.Exclude(fsVisible);
        win::ShowWindow(handle, win::SW_HIDE);
    }
}

void TCustomForm::PlaceOnShow() {
    // Example for poScreenCenter: a 400 by 300 form on a 1920 by 1080 primary monitor at 0, 0 goes
    // to 760, 390. The final SetBounds clamps only the left and top edges to the desktop.
    const TRect desktop = Screen->DesktopRect();
    int x = Left();
    int y = Top();
    switch (FPosition) {
    case poScreenCenter: {
        TMonitor* primary = Screen->PrimaryMonitor();
        const TRect area = primary ? primary->BoundsRect() : desktop;
        x = area.left + (area.right - area.left - Width()) / 2;
        y = area.top + (area.bottom - area.top - Height()) / 2;
        break;
    }
    case poDesktopCenter:
        x = desktop.left + (desktop.right - desktop.left - Width()) / 2;
        y = desktop.top + (desktop.bottom - desktop.top - Height()) / 2;
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* center = Application->MainForm();
        if (FPosition == poOwnerFormCenter)
            if (auto* ownerForm = rtl::ObjectCast<TCustomForm>(Owner()))
                center = ownerForm;
        // If there is no form to center on, or the form would center on itself, the position is
        // left alone and the monitor move is skipped.
        if (!center || center == this)
            return;
        x = center->Left() + (center->Width() - Width()) / 2;
        y = center->Top() + (center->Height() - Height()) / 2;
        // The whole window stays on the desktop; its top left wins when it is too large.
        x = std::max(desktop.left, std::min(x, desktop.right - Width()));
        y = std::max(desktop.top, std::min(y, desktop.bottom - Height()));
        SetBounds(x, y, Width(), Height());
        SetWindowToMonitor();
        return;
    }
    // Other positions leave Left and Top as they are and skip the monitor move.
    default:
        return;
    }
    SetBounds(std::max(x, desktop.left), std::max(y, desktop.top), Width(), Height());
    SetWindowToMonitor();
}

void TCustomForm::SetWindowToMonitor() {
    TCustomForm* main = Application->MainForm();
    // Nothing moves for dmDesktop or before a main form exists. dmMainForm and dmActiveForm need
    // that form's window, and without a target the form stays where it is.
    if (FDefaultMonitor == dmDesktop || !main)
        return;
    TMonitor* target = nullptr;
    if (FDefaultMonitor == dmMainForm && main->HandleAllocated())
        target = main->Monitor();
    else if (FDefaultMonitor == dmActiveForm && Screen->ActiveCustomForm() &&
             Screen->ActiveCustomForm()->HandleAllocated())
        target = Screen->ActiveCustomForm()->Monitor();
    else if (FDefaultMonitor == dmPrimary)
        target = Screen->PrimaryMonitor();
    TMonitor* current = Monitor();
    // Monitors are compared by handle. A form already on the target keeps its place; otherwise it
    // is centered on the target monitor's bounds.
    if (!target || !current || target->Handle() == current->Handle())
        return;
    SetBounds(target->Left() + (target->Width() - Width()) / 2,
              target->Top() + (target->Height() - Height()) / 2, Width(), Height());
}

// --- modal run and closing

int TCustomForm::ShowModal() {
    // A visible, disabled, already modal or MDI child form cannot be run modally.
    if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw rtl::EInvalidOperation(u"Cannot make a visible window modal");
    // Mouse capture held by another window is canceled first, and the holder receives
    // WM_CANCELMODE.
    if (const win::HWND capture = win::GetCapture())
        win::SendMessageW(capture, win::WM_CANCELMODE, 0, 0);
    win::ReleaseCapture();
    FFormState.Include(fsModal);
    win::HWND activeWindow = win::GetActiveWindow();
    // Every other visible, enabled window of the thread is disabled before the form shows, so
    // input reaches only the form.
    const std::vector<win::HWND> disabled = DisableTaskWindows(WindowHandle());
    int result = mrNone;
    try {
        Show();
        try {
            // OnActivate fires through CM_ACTIVATE. FModalResult is reset after that, so a result
            // left from an earlier run cannot end the loop at once.
            win::SendMessageW(Handle(), CM_ACTIVATE, 0, 0);
            FModalResult = mrNone;
            // Each pass handles one message. Termination forces mrCancel and ends the loop without
            // calling CloseModal. Any other result runs CloseModal, which may set it back to
            // mrNone: for example, mrOk vetoed by OnCloseQuery is reset and the loop goes on.
            do {
                Application->HandleMessage();
                if (Application->Terminated())
                    FModalResult = mrCancel;
                else if (FModalResult != mrNone)
                    CloseModal();
            } while (FModalResult == mrNone);
            result = FModalResult;
            win::SendMessageW(Handle(), CM_DEACTIVATE, 0, 0);
            // The window that was active before is restored only if the form still held
            // activation. If activation moved elsewhere, it stays there.
            if (win::GetActiveWindow() != WindowHandle())
                activeWindow = nullptr;
        } catch (...) {
            Hide();
            throw;
        }
        Hide();
    } catch (...) {
        EnableTaskWindows(disabled);
        FFormState.Exclude(fsModal);
        throw;
    }
    EnableTaskWindows(disabled);
    if (activeWindow && win::IsWindow(activeWindow))
        win::SetActiveWindow(activeWindow);
    FFormState.Exclude(fsModal);
    return result;
}

void TCustomForm::CloseModal() {
    try {
        // caNone stays when OnCloseQuery vetoes; otherwise OnClose starts from caHide. caNone
        // keeps the loop running, caFree also releases the form, and caHide or caMinimize just let
        // the result stand.
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone)
            FModalResult = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        // A failing handler keeps the form open, and its exception is shown rather than rethrown.
        FModalResult = mrNone;
        Application->HandleException(this);
    }
}

bool TCustomForm::CloseQuery() {
    // Without a handler the form can close; the handler vetoes by setting canClose to false.
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Close() {
    // A modal form only gets mrCancel here. Its modal loop then runs the query and OnClose through
    // CloseModal.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form terminates the application for any action except caNone. For other
    // forms, any remaining action, caFree among them, releases the form.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release() {
    // Freeing is posted, so the form outlives the handler that asked for it and is freed once
    // CM_RELEASE is dispatched.
    win::PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    Free();
}

// --- messages

void TCustomForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::WMActivate(TMessage& message) {
    // The low word of wParam gives the activation kind; only WA_INACTIVE counts as inactive.
    FActive = win::LOWORD(message.WParam) != win::WA_INACTIVE;
    if (FActive) {
        // The form that had the focus before hears that it lost it.
        TCustomForm* previous = Screen->ActiveCustomForm();
        // Screen records the new form first; then the previous form gets CM_DEACTIVATE and this
        // one gets CM_ACTIVATE. Reactivating the same form fires neither, and a deactivation alone
        // fires no OnDeactivate here.
        if (previous != this) {
            Screen->SetActiveForm(this);
            if (previous)
                previous->Perform(CM_DEACTIVATE, 0, 0);
            Perform(CM_ACTIVATE, 0, 0);
        }
    }
    // The default handler runs whether the form was activated or deactivated.
    DefaultHandler(message);
}

void TCustomForm::WMSize(TMessage& message) {
    // The base handler runs first. The form then records the state the window reports, so a later
    // SetWindowState compares against what is actually shown; other size kinds leave the state
    // unchanged.
    TWinControl::WMSize(message);
    if (ComponentState().Contains(rtl::csDesigning))
        return;
    switch (message.WParam) {
    case win::SIZE_MINIMIZED:
        FWindowState = wsMinimized;
        break;
    case win::SIZE_MAXIMIZED:
        FWindowState = wsMaximized;
        break;
    case win::SIZE_RESTORED:
        FWindowState = wsNormal;
        break;
    default:
        break;
    }
}

void TCustomForm::WMClose(TMessage&) {
    Close();
}

void TCustomForm::WMKeyDown(TMessage& message) {
    // F1 is turned into WM_HELP on the form and not passed on; other keys go to the inherited
    // dispatch.
    if (message.WParam == static_cast<win::WPARAM>(win::VK_F1)) {
        Perform(WM_HELP, 0, 0);
        return;
    }
    inherited::Dispatch(message);
}

void TCustomForm::WMHelp(TMessage&) {
    Application->InvokeHelp(HELP_CONTEXT, 0, this);
}

void TCustomForm::Dispatch(TMessage& message) {
    // Messages without a handler here go to the inherited dispatch.
    switch (message.Msg) {
    case CM_SHOWINGCHANGED:
        CMShowingChanged(message);
        break;
    case CM_VISIBLECHANGED:
        // Reading "Visible = True" from the form file shows the form only
        // once it is made.
        if (!FFormState.Contains(fsCreating))
            inherited::Dispatch(message);
        break;
    case CM_ACTIVATE:
        Activate();
        break;
    case CM_DEACTIVATE:
        Deactivate();
        break;
    case CM_RELEASE:
        CMRelease(message);
        break;
    case win::WM_ACTIVATE:
        WMActivate(message);
        break;
    case win::WM_SIZE:
        WMSize(message);
        break;
    case win::WM_CLOSE:
        WMClose(message);
        break;
    case win::WM_KEYDOWN:
        WMKeyDown(message);
        break;
    case WM_HELP:
        WMHelp(message);
        break;
    default:
        inherited::Dispatch(message);
    }
}

TCustomForm* GetParentForm(const TControl* control) {
    // Climbs to the topmost parent and returns it if it is a form. A button on a panel on a form
    // yields the form, and a form yields itself. A null control, or one with no form at the top,
    // yields nullptr.
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return rtl::ObjectCast<TCustomForm>(const_cast<TControl*>(control));
}

} // namespace vcl
