/*
 * Base of every control with a window of its own. It builds the window from CreateParams,
 * registers each class with InitWndProc, and sends messages through MainWndProc, WindowProc and
 * Dispatch. It keeps the non-windowed and windowed children in two lists and aligns them in nested
 * passes counted by FAlignLevel. It paints its graphic children into its own DC, with optional
 * double buffering. CreationControl links the object to its window during CreateWindowEx.
 * FMouseControl follows the child under the mouse to send enter and leave notices.
 */
#include "platform/vcl/WinControl.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UserImports.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TWinControl)

RTL_PUBLISHED(TWinControl) {
    Property(u"DoubleBuffered", &TWinControl::FDoubleBuffered, &TWinControl::SetDoubleBuffered)
        .Default(false);
}

using rtl::TMessage;

// WMWindowPosChanging, WMSetCursor and WndProc call through these slots. Each slot is built with
// the matching Original routine.
rtl::TRoutineSlot<void(TWinControl*, TMessage&)> TWinControl::WMWindowPosChangingSlot{
    "TWinControl.WMWindowPosChanging", &TWinControl::OriginalWMWindowPosChanging};
rtl::TRoutineSlot<void(TWinControl*, TMessage&)> TWinControl::WMSetCursorSlot{
    "TWinControl.WMSetCursor", &TWinControl::OriginalWMSetCursor};
rtl::TRoutineSlot<void(TWinControl*, TMessage&)> TWinControl::WndProcSlot{"TWinControl.WndProc",
                                                                          &TWinControl::OriginalWndProc};

namespace {

// This is the window property under which each window stores its control pointer. InitWndProc sets
// it, FindControl reads it and DestroyWnd removes it.
constexpr const char16_t* ControlProp = u"LumoraControl";

// The control whose window is being created: its first messages arrive
// before CreateWindowEx returns the handle.
TWinControl* CreationControl = nullptr;

// Receives the exceptions MainWndProc catches. While it is null, they go no further than
// MainWndProc.
TControlExceptionHandler ExceptionHandler = nullptr;

} // namespace

void SetControlExceptionHandler(TControlExceptionHandler handler) noexcept {
    ExceptionHandler = handler;
}

TWinControl::TWinControl(rtl::TComponent* owner) : TControl(owner) {
    // The padding is owned here and deleted in the destructor. Any change to it realigns the
    // children.
    FPadding = new TPadding(this);
    FPadding->OnChange = rtl::TNotifyEvent(this, &TWinControl::PaddingChanged);
}

TWinControl::~TWinControl() {
    // Destroying comes first. From then on, InitWndProc sends the window's messages to the default
    // procedure, and AlignControl and UpdateShowing do nothing.
    Destroying();
    if (FParent)
        FParent->RemoveControl(this);
    // DestroyHandle destroys the children's windows first and then this one, before any child
    // object is freed.
    DestroyHandle();
    // Children go with their parent, the last one first.
    while (ControlCount() > 0) {
        TControl* child = Controls(ControlCount() - 1);
        // Remove is used rather than RemoveControl, so no change notices or realignment run on a
        // control being destroyed.
        Remove(child);
        child->Free();
    }
    ReleaseBuffer();
    delete FPadding;
}

// --- window

win::HWND TWinControl::Handle() {
    // The window, and every ancestor's window, is created on first request.
    HandleNeeded();
    return FHandle;
}

// Windows are created from the top down, because CreateParams uses the parent's window as the
// window parent.
void TWinControl::HandleNeeded() {
    if (FHandle)
        return;
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle() {
    if (FHandle)
        return;
    CreateWnd();
    if (!FHandle)
        return;
    // Windowed children that are already showing get their windows now.
    for (TWinControl* child : FWinControls)
        if (child->HandleAllocated())
            win::SetParent(child->FHandle, FHandle);
    // The window is shown without activating it, so creating a child never takes the focus away.
    if (FShowing)
        win::ShowWindow(FHandle, win::SW_SHOWNA);
}

// Descendants override this and extend the result. The class name is the runtime class name, so
// each class gets its own registration.
void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Text();
    params.Style = win::WS_CHILD | win::WS_CLIPSIBLINGS;
    if (ControlStyle().Contains(csAcceptsControls)) {
        params.Style |= win::WS_CLIPCHILDREN;
        params.ExStyle |= win::WS_EX_CONTROLPARENT;
    }
    // In design mode, a disabled control keeps an enabled window.
    if (!ComponentState().Contains(rtl::csDesigning) && !Enabled())
        params.Style |= win::WS_DISABLED;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    // Asking the parent for Handle creates its window if needed. A control without a parent uses
    // ParentWindow. If that is null, CreateWnd throws for any style that includes WS_CHILD.
    params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    params.WindowClass.style = win::CS_VREDRAW | win::CS_HREDRAW | win::CS_DBLCLKS;
    params.WindowClass.lpfnWndProc = &win::DefWindowProcW;
    params.WindowClass.hCursor = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_ARROW));
    params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if (!params.WndParent && (params.Style & win::WS_CHILD))
        throw rtl::EInvalidOperation(rtl::Format(u"Control '%s' has no parent window", Name()));
    // The procedure from CreateParams is kept as the one DefaultHandler forwards to, because the
    // class itself is registered with InitWndProc.
    FDefWndProc = params.WindowClass.lpfnWndProc;
    win::WNDCLASSEXW registered{};
    registered.cbSize = sizeof(registered);
    const bool known = win::GetClassInfoExW(nullptr, params.WinClassName.c_str(), &registered) != 0;
    // A class already registered under this name with any other procedure is registered again with
    // InitWndProc. Without this, its windows would never reach the control object.
    if (!known || registered.lpfnWndProc != &TWinControl::InitWndProc) {
        if (known)
            win::UnregisterClassW(params.WinClassName.c_str(), nullptr);
        win::WNDCLASSW wc = params.WindowClass;
        wc.lpfnWndProc = &TWinControl::InitWndProc;
        wc.lpszClassName = params.WinClassName.c_str();
        if (!win::RegisterClassW(&wc))
            throw rtl::EOSError(u"The window class could not be registered");
    }
    // CreationControl stays set for the whole CreateWindowEx call, so InitWndProc can attach this
    // object to the window at its first message.
    CreationControl = this;
    CreateWindowHandle(params);
    CreationControl = nullptr;
    if (!FHandle)
        throw rtl::EOSError(rtl::Format(u"Error creating window for '%s'", Name()));
    // The stored bounds are read back from the place the system actually gave the window.
    UpdateBounds();
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
    // This is the hook that creates the window. FHandle is also set earlier, by InitWndProc,
    // during this same call.
    FHandle = win::CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                                   params.Style, params.X, params.Y, params.Width, params.Height,
                                   params.WndParent, nullptr, nullptr, nullptr);
}

void TWinControl::DestroyHandle() {
    if (!FHandle)
        return;
    // The children's windows go first, so the whole subtree is taken down from the leaves up.
    for (TWinControl* child : FWinControls)
        child->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd() {
    // The property is removed and FHandle cleared before DestroyWindow. Messages sent during
    // destruction then find no control and go straight to DefWindowProcW.
    ControlStateRef().Include(csDestroyingHandle);
    win::HWND handle = FHandle;
    win::RemovePropW(handle, ControlProp);
    FHandle = nullptr;
    FShowing = false;
    win::DestroyWindow(handle);
    // The back buffer was sized for this window and is freed with it.
    ReleaseBuffer();
    ControlStateRef().Exclude(csDestroyingHandle);
}

win::HDC TWinControl::GetDeviceContext(win::HWND& windowHandle) {
    // Creates the window if needed and passes its handle back through windowHandle.
    windowHandle = Handle();
    return win::GetDC(windowHandle);
}

TWinControl* TWinControl::FindControl(win::HWND handle) {
    if (!handle)
        return nullptr;
    // Returns null for a null handle and for any window that carries no control property.
    return static_cast<TWinControl*>(win::GetPropW(handle, ControlProp));
}

win::LRESULT TWinControl::InitWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    TWinControl* control = FindControl(hwnd);
    // The first messages of a new window arrive before it has the property. The control being
    // created claims the window and sets FHandle, so handlers of the creation messages can already
    // use it.
    if (!control && CreationControl) {
        control = CreationControl;
        control->FHandle = hwnd;
        win::SetPropW(hwnd, ControlProp, control);
    }
    if (!control)
        return win::DefWindowProcW(hwnd, msg, wParam, lParam);
    // Once Free began, the descendants' parts of the object may be gone
    // while the window still lives (it goes in ~TWinControl): the window's
    // messages are the default window procedure's from then on.
    if (control->ComponentState().Contains(rtl::csDestroying))
        return win::CallWindowProcW(control->FDefWndProc ? control->FDefWndProc : &win::DefWindowProcW, hwnd,
                                    msg, wParam, lParam);
    // Result starts at 0. A handler that sets nothing returns 0 to the system.
    TMessage message{msg, wParam, lParam, 0};
    control->MainWndProc(message);
    return message.Result;
}

void TWinControl::MainWndProc(TMessage& message) {
    // No exception may cross the window manager: it goes to the handler
    // the application installs, and EAbort stays silent.
    try {
        WindowProc(message);
    } catch (const rtl::EAbort&) {
    } catch (...) {
        if (ExceptionHandler)
            ExceptionHandler(this, std::current_exception());
    }
}

// A control with a parent control ignores this call.
void TWinControl::SetParentWindow(win::HWND value) {
    if (FParent || FParentWindow == value)
        return;
    // Moving from one host window to another keeps the window and only changes its parent. Going
    // to or from no host destroys the window, and UpdateControlState creates it again if the
    // control should show.
    if (FHandle && FParentWindow && value)
        win::SetParent(FHandle, value);
    else
        DestroyHandle();
    FParentWindow = value;
    UpdateControlState();
}

TRect TWinControl::ClientRect() const {
    // With a window, the system's client rectangle is used: left and top are 0, and right and
    // bottom give the size.
    if (FHandle) {
        TRect rect{};
        win::GetClientRect(FHandle, &rect);
        return rect;
    }
    return inherited::ClientRect();
}

TPoint TWinControl::GetClientOrigin() const {
    // Throws when there is neither a window nor a parent control to measure the origin from.
    if (!FHandle && !FParent)
        throw rtl::EInvalidOperation(rtl::Format(u"Control '%s' has no parent window", Name()));
    if (!FHandle)
        return inherited::GetClientOrigin();
    TPoint origin{0, 0};
    win::ClientToScreen(FHandle, &origin);
    return origin;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // CheckNewSize can refuse the size, and the call then does nothing. An unchanged place also
    // returns early.
    if (!CheckNewSize(width, height))
        return;
    if (left == Left() && top == Top() && width == Width() && height == Height())
        return;
    // With a window, the stored bounds change only when the system reports back, through
    // UpdateBounds.
    if (FHandle) {
        // The window reports its new place back (WM_WINDOWPOSCHANGED, WM_SIZE).
        win::SetWindowPos(FHandle, nullptr, left, top, width, height,
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        return;
    }
    // Without a window, the new bounds are stored directly. The anchor rules and explicit bounds
    // then follow them, and the parent is asked to realign.
    StoreBounds(left, top, width, height);
    UpdateAnchorRules();
    UpdateExplicitBounds();
    RequestAlign();
    // While the control is being loaded, OnResize-style handling is held back.
    if (!ComponentState().Contains(rtl::csLoading))
        Resize();
}

void TWinControl::UpdateBounds() {
    if (!FHandle)
        return;
    TRect rect{};
    // For a child window, the screen rectangle is mapped into the parent's client coordinates. For
    // example, screen left 300 inside a parent whose client starts at screen 250 gives left 50.
    win::GetWindowRect(FHandle, &rect);
    if (win::GetWindowLongW(FHandle, win::GWL_STYLE) & win::WS_CHILD) {
        const win::HWND parent = win::GetParent(FHandle);
        if (parent)
            win::MapWindowPoints(nullptr, parent, reinterpret_cast<win::POINT*>(&rect), 2);
    }
    const bool changed = rect.left != Left() || rect.top != Top() || rect.right - rect.left != Width() ||
                         rect.bottom - rect.top != Height();
    // Stops here when the system's rectangle matches the stored bounds, so the anchors and
    // alignment are not touched.
    if (!changed)
        return;
    StoreBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    UpdateAnchorRules();
    UpdateExplicitBounds();
    RequestAlign();
}

void TWinControl::SetClientSize(int width, int height) {
    const TRect client = ClientRect();
    // The non-client part is kept. For example, Width 200 with client right 184 and a wanted
    // client width of 300 gives a Width of 316.
    SetBounds(Left(), Top(), Width() - client.right + width, Height() - client.bottom + height);
}

// --- children

TControl* TWinControl::Controls(int index) const {
    // Indexes run through the non-windowed children first, then the windowed ones, each group in
    // its list's order. For example, with 2 non-windowed and 3 windowed children, index 3 is
    // FWinControls[1].
    const auto nonWindowed = static_cast<int>(FControls.size());
    if (index < 0 || index >= ControlCount())
        throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", index));
    return index < nonWindowed ? FControls[static_cast<std::size_t>(index)]
                               : FWinControls[static_cast<std::size_t>(index - nonWindowed)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // Walks up the parent chain from control, so the control itself counts as contained.
    for (; control; control = control->Parent())
        if (control == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl* control) {
    // The list-change notice goes out before the control is inserted. The change notice goes out
    // after it is inserted and, unless it is being read, after it is aligned.
    control->ValidateContainer(this);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<win::WPARAM>(control), ControlInserted);
    Insert(control);
    // A child being read skips the parent notices and its own alignment. ReadState aligns
    // everything once, at the end.
    if (!control->ComponentState().Contains(rtl::csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        control->Perform(CM_PARENTFONTCHANGED, 0, 0);
        control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        control->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        // A windowed child decides for itself whether to show. A graphic child only needs its area
        // repainted.
        if (auto* windowed = rtl::ObjectCast<TWinControl>(control))
            windowed->UpdateControlState();
        else if (FHandle)
            control->Invalidate();
        AlignControl(control);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<win::WPARAM>(control), ControlInserted);
}

void TWinControl::RemoveControl(TControl* control) {
    // Removal mirrors insertion: the change notice goes first and the list-change notice goes
    // last.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<win::WPARAM>(control), ControlRemoved);
    if (auto* windowed = rtl::ObjectCast<TWinControl>(control))
        windowed->DestroyHandle();
    else if (FHandle)
        control->InvalidateControl(control->Visible(), false);
    Remove(control);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<win::WPARAM>(control), ControlRemoved);
    // The remaining children take over the space the removed control held.
    Realign();
}

// Only the lists and the parent pointer change here. No notices, painting or alignment run.
void TWinControl::Insert(TControl* control) {
    if (auto* windowed = rtl::ObjectCast<TWinControl>(control))
        FWinControls.push_back(windowed);
    else
        FControls.push_back(control);
    control->SetParentNoNotify(this);
}

void TWinControl::Remove(TControl* control) {
    if (auto* windowed = rtl::ObjectCast<TWinControl>(control))
        std::erase(FWinControls, windowed);
    else
        std::erase(FControls, control);
    // Forgets the mouse control so that no pointer to a removed child remains.
    if (FMouseControl == control)
        FMouseControl = nullptr;
    control->SetParentNoNotify(nullptr);
}

// The end of each list is the top. ControlAtPos searches from the end, and PaintControls paints
// from the start, so later children cover earlier ones.
void TWinControl::SetChildZOrder(TControl* child, bool topMost) {
    if (auto* windowed = rtl::ObjectCast<TWinControl>(child)) {
        std::erase(FWinControls, windowed);
        FWinControls.insert(topMost ? FWinControls.end() : FWinControls.begin(), windowed);
        if (windowed->FHandle)
            win::SetWindowPos(windowed->FHandle, topMost ? win::HWND_TOP : win::HWND_BOTTOM, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    } else {
        std::erase(FControls, child);
        FControls.insert(topMost ? FControls.end() : FControls.begin(), child);
        child->InvalidateControl(child->Visible(), true);
    }
    Realign();
}

TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls,
                                    bool allLevels) const {
    // pos is in this control's client coordinates. CM_HITTEST receives the point relative to the
    // child, so a child can refuse hits on parts of its rectangle.
    auto hits = [&](const TControl* control) {
        const TRect r = control->BoundsRect();
        if (pos.x < r.left || pos.x >= r.right || pos.y < r.top || pos.y >= r.bottom)
            return false;
        if (!control->Visible() || (!control->Enabled() && !allowDisabled))
            return false;
        TControl* self = const_cast<TControl*>(control);
        return self->Perform(CM_HITTEST, 0, PackPoint(pos.x - r.left, pos.y - r.top)) != 0;
    };
    // Windowed children are searched before graphic ones, topmost first.
    if (allowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hits(*it)) {
                if (allLevels) {
                    // To search deeper, the point is made relative to the child that was hit.
                    const TPoint inner{pos.x - (*it)->Left(), pos.y - (*it)->Top()};
                    if (TControl* deeper = (*it)->ControlAtPos(inner, allowDisabled, true, true))
                        return deeper;
                }
                return *it;
            }
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hits(*it))
            return *it;
    return nullptr;
}

// Stops at the first child whose handler sets a nonzero result. That child keeps the message.
void TWinControl::Broadcast(TMessage& message) {
    // Stops at the first child whose handler sets a nonzero Result, and that child keeps the
    // message.
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // A mouse control freed while under the mouse is forgotten here.
    if (operation == rtl::opRemove && component == FMouseControl)
        FMouseControl = nullptr;
}

// --- showing

void TWinControl::UpdateControlState() {
    // Showing starts at a window that has no parent control: a form, or a
    // control placed into a window of its own (ParentWindow).
    const TWinControl* root = this;
    // Climbs to the root, but gives up as soon as an ancestor is not showing. The ancestor shows
    // its children itself once it is shown.
    while (root->FParent) {
        root = root->FParent;
        if (!root->FShowing)
            return;
    }
    // Only a root hosted in ParentWindow, or a top-level form, starts the showing pass.
    if (root->FParentWindow || root->IsTopLevelForm())
        UpdateShowing();
}

void TWinControl::UpdateShowing() {
    const bool designing = ComponentState().Contains(rtl::csDesigning);
    // A visible control shows. In design mode, so does a hidden one, unless it has
    // csNoDesignVisible. Nothing shows while it is reading its state or being destroyed.
    const bool show = (Visible() || (designing && !ControlStyle().Contains(csNoDesignVisible))) &&
                      !ControlState().Contains(csReadingState) &&
                      !ComponentState().Contains(rtl::csDestroying);
    if (show) {
        if (!FHandle)
            CreateHandle();
        // The loop runs over a copy, because a child's showing handlers may add or remove
        // children.
        for (TWinControl* child : std::vector<TWinControl*>(FWinControls))
            child->UpdateShowing();
    }
    if (FHandle && FShowing != show) {
        // The flag changes before the notice, so CMShowingChanged reads the new value. If the
        // notice throws, the old value is put back.
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

void TWinControl::CMShowingChanged(TMessage&) {
    // Only the visibility changes. Size, place and Z-order are kept, and the window is not
    // activated.
    win::SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                      (FShowing ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW) | win::SWP_NOSIZE |
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void TWinControl::CMVisibleChanged(TMessage&) {
    // In design mode, a hidden control stays shown unless it has csNoDesignVisible, so only then
    // does a Visible change matter.
    if (!ComponentState().Contains(rtl::csDesigning) || ControlStyle().Contains(csNoDesignVisible))
        UpdateControlState();
}

void TWinControl::SetEnabled(bool value) {
    inherited::SetEnabled(value);
    // The window's enabled state follows the control only while a window exists. CreateParams
    // covers a window created later.
    if (FHandle)
        win::EnableWindow(FHandle, value);
}

void TWinControl::Loaded() {
    inherited::Loaded();
    // Alignment that was held back while loading runs once the form has been read.
    Realign();
}

// --- streaming

bool TWinControl::HasAnchoredChildren() const {
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* child = Controls(i);
        // Only unaligned children with anchors other than top-left need the stored design size.
        if (child->Align() == alNone && child->Anchors() != AnchorsTopLeft)
            return true;
    }
    return false;
}

void TWinControl::ReadState(rtl::TReader* reader) {
    // The children are aligned once, with everything read.
    DisableAlign();
    try {
        inherited::ReadState(reader);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) {
    // The children the root owns are its file's; others come from elsewhere.
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* child = Controls(i); child->Owner() == root)
            proc(child);
}

void TWinControl::DefineProperties(rtl::TFiler* filer) {
    inherited::DefineProperties(filer);
    // The client size the children's anchors were laid out against; only
    // anchored children need it, to keep their distances when read.
    const TRect client = ClientRect();
    bool store = HasAnchoredChildren();
    if (auto* ancestor = rtl::ObjectCast<TWinControl>(filer->Ancestor())) {
        const TRect theirs = ancestor->ClientRect();
        // An inherited form whose ancestor has the same client size does not write the size again.
        store = store && (theirs.right != client.right || theirs.bottom != client.bottom);
    }
    // When read, this also marks sfDesignSize, which lets ChangeScale scale the stored size.
    TControlInternals::DefineDesignSize(this, filer, FDesignSize, {client.right, client.bottom}, store);
    // Forms' files carry the text height they were designed with; the
    // scaling does not use it, so it is read and dropped, never written.
    if (filer->Root() == this || IsTopLevelForm())
        filer->DefineProperty(
            u"TextHeight", [](rtl::TReader* reader) { (void)reader->ReadInteger(); }, nullptr, false);
}

void TControlInternals::DefineDesignSize(TControl* c, rtl::TFiler* filer, TPoint& designSize, TPoint written,
                                         bool store) {
    filer->DefineProperty(
        u"DesignSize",
        [c, &designSize](rtl::TReader* reader) {
            reader->ReadListBegin();
            designSize.x = reader->ReadInteger();
            designSize.y = reader->ReadInteger();
            reader->ReadListEnd();
            c->FScalingFlags.Include(sfDesignSize);
        },
        [written](rtl::TWriter* writer) {
            writer->WriteListBegin();
            writer->WriteInteger(written.x);
            writer->WriteInteger(written.y);
            writer->WriteListEnd();
        },
        store);
}

// --- alignment

void TWinControl::DisableAlign() {
    // Nested calls count up. Alignment runs only when the count returns to zero.
    ++FAlignLevel;
}

void TWinControl::EnableAlign() {
    // Realigns only if a request arrived while alignment was disabled.
    if (--FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::PaddingChanged(rtl::TObject*) {
    Realign();
}

void TWinControl::AlignControl(TControl* control) {
    // Without a window there is no client area to align in, so nothing happens.
    if (!FHandle || ComponentState().Contains(rtl::csDestroying))
        return;
    // While disabled, the request is only recorded for EnableAlign to act on.
    if (FAlignLevel != 0) {
        ControlStateRef().Include(csAlignmentNeeded);
        return;
    }
    // Requests made during the pass only set the flag. It is cleared before EnableAlign, so they
    // do not start a second pass.
    DisableAlign();
    try {
        TRect rect = ClientRect();
        AlignControls(control, rect);
    } catch (...) {
        ControlStateRef().Exclude(csAlignmentNeeded);
        EnableAlign();
        throw;
    }
    ControlStateRef().Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect& rect) const {
    // The children's area is the client rectangle less the padding on each side.
    rect.left += FPadding->Left();
    rect.top += FPadding->Top();
    rect.right -= FPadding->Right();
    rect.bottom -= FPadding->Bottom();
}

void TWinControl::UpdateControlOriginalParentSize(TControl* control, TPoint& size) const {
    // While reading, the size comes from the stored design size, so anchors are measured against
    // the layout that was saved. Both branches then take the padding off.
    if (ComponentState().Contains(rtl::csReading)) {
        if (!control->ComponentState().Contains(rtl::csDesigning))
            size = FDesignSize;
    } else if (FHandle) {
        const TRect client = ClientRect();
        size = {client.right, client.bottom};
    } else {
        size = {Width(), Height()};
    }
    size.x -= FPadding->Left() + FPadding->Right();
    size.y -= FPadding->Top() + FPadding->Bottom();
}

bool TWinControl::AlignWork() const {
    // When no child is aligned or anchored, alignment skips all positioning.
    for (int i = ControlCount() - 1; i >= 0; --i) {
        const TControl* child = Controls(i);
        if (child->Align() != alNone || child->Anchors() != AnchorsTopLeft)
            return true;
    }
    return false;
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
    if (AlignWork()) {
        AdjustClientRect(rect);
        // Top and bottom take the full width first. Left and right then share the height that
        // remains, client fills the rest, and unaligned controls follow their anchors.
        for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone})
            DoAlign(control, align, rect);
    }
    ControlsAligned();
}

namespace {

// The rectangle alignment reserves for a control: its bounds, widened by
// its margins when it aligns with them.
TRect OuterBounds(const TControl* control) {
    // Margins count only for a control that aligns with them.
    TRect r = control->BoundsRect();
    if (control->AlignWithMargins()) {
        r.left -= control->Margins()->Left();
        r.top -= control->Margins()->Top();
        r.right += control->Margins()->Right();
        r.bottom += control->Margins()->Bottom();
    }
    return r;
}

// Whether c1 goes before c2 among the controls of one alignment.
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
    // alTop and alLeft put a tie after the existing control. alBottom and alRight put it before.
    // Controls at the bottom or right edge come first, nearest that edge.
    const TRect a = OuterBounds(c1);
    const TRect b = OuterBounds(c2);
    switch (align) {
    case alTop:
        return a.top < b.top;
    case alBottom:
        return a.bottom >= b.bottom;
    case alLeft:
        return a.left < b.left;
    case alRight:
        return a.right >= b.right;
    default:
        return false;
    }
}

} // namespace

void TWinControl::DoAlign(TControl* control, TAlign align, TRect& rect) {
    const bool designing = ComponentState().Contains(rtl::csDesigning);
    auto takesPart = [&](const TControl* c) {
        // alNone takes every child. Otherwise, hidden children take no space, except in design
        // mode without csNoDesignVisible.
        return align == alNone || c->Visible() ||
               (designing && !c->ControlStyle().Contains(csNoDesignVisible));
    };
    std::vector<TControl*> list;
    // The control that triggered the pass goes first, so it keeps its place ahead of others with
    // the same alignment.
    if (control && control->Align() == align && takesPart(control))
        list.push_back(control);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (child == control || child->Align() != align || !takesPart(child))
            continue;
        auto at = list.begin();
        // This is an insertion sort by the current edges. For example, alTop children at tops 30
        // and 0 come out in the order 0, 30.
        while (at != list.end() && !InsertBefore(child, *at, align))
            ++at;
        list.insert(at, child);
    }
    for (TControl* child : list)
        DoPosition(child, align, rect);
}

void TWinControl::AnchorPosition(TControl* control) {
    const TPoint original = control->FOriginalParentSize;
    // A zero original size means the rules are not set yet, so the control stays where it is.
    if (original.x == 0 || original.y == 0)
        return;
    TPoint parentSize{};
    if (FHandle) {
        const TRect client = ClientRect();
        parentSize = {client.right, client.bottom};
    } else {
        parentSize = {Width(), Height()};
    }
    // Measured against the client area less the padding, as UpdateControlOriginalParentSize
    // measured the original size.
    parentSize.x -= FPadding->Left() + FPadding->Right();
    parentSize.y -= FPadding->Top() + FPadding->Bottom();
    const TAnchors anchors = control->Anchors();
    const TPoint rules = control->FAnchorRules;
    int left = control->Left();
    int top = control->Top();
    int width = control->Width();
    int height = control->Height();
    // Example: with only akRight, an original parent of 400 and a rule of 350, a parent of 500
    // gives left 450. With no horizontal anchor, a rule of 200, a parent going from 400 to 600 and
    // a width of 50, the left becomes 275.
    if (anchors.Contains(akRight))
        if (anchors.Contains(akLeft))
            width = parentSize.x - (original.x - rules.x); // the rule is the original width
        else
            left = parentSize.x - (original.x - rules.x); // the rule is the original left
    else if (!anchors.Contains(akLeft))
        left = MulDiv(rules.x, parentSize.x, original.x) - width / 2; // the rule is the original centre
    if (anchors.Contains(akBottom))
        if (anchors.Contains(akTop))
            height = parentSize.y - (original.y - rules.y);
        else
            top = parentSize.y - (original.y - rules.y);
    else if (!anchors.Contains(akTop))
        top = MulDiv(rules.y, parentSize.y, original.y) - height / 2;
    MoveAnchored(control, left, top, width, height);
}

void TWinControl::MoveAnchored(TControl* control, int left, int top, int width, int height) {
    // FAnchorMove keeps the move from rewriting the rules it follows.
    control->FAnchorMove = true;
    try {
        control->SetBounds(left, top, width, height);
    } catch (...) {
        control->FAnchorMove = false;
        throw;
    }
    control->FAnchorMove = false;
}

void TWinControl::DoPosition(TControl* control, TAlign align, TRect& rect) {
    // A control whose anchors differ from what its alignment implies first follows its anchors.
    // alNone controls stop there.
    if (align == alNone || control->Anchors() != AnchorAlign(align)) {
        AnchorPosition(control);
        if (align == alNone)
            return;
    }
    const TMargins* m = control->AlignWithMargins() ? control->Margins() : nullptr;
    const int ml = m ? m->Left() : 0;
    const int mt = m ? m->Top() : 0;
    const int mr = m ? m->Right() : 0;
    const int mb = m ? m->Bottom() : 0;
    // top, bottom and client controls get the full width less margins. left, right and custom
    // controls, or any control facing a negative span, keep their own width.
    int width = rect.right - rect.left - ml - mr;
    if (width < 0 || align == alLeft || align == alRight || align == alCustom)
        width = control->Width();
    int height = rect.bottom - rect.top - mt - mb;
    if (height < 0 || align == alTop || align == alBottom || align == alCustom)
        height = control->Height();
    // Example for alTop: rect 0,0,300,200, margins of 5 and a height of 40 place the control at
    // (5,5), 290 by 40, and move rect.top to 50.
    int left = rect.left + ml;
    int top = rect.top + mt;
    switch (align) {
    case alTop:
        rect.top += height + mt + mb;
        break;
    case alBottom:
        rect.bottom -= height + mt + mb;
        // With the same numbers, alBottom moves rect.bottom to 150 and puts the control's top at
        // 155.
        top = rect.bottom + mt;
        break;
    case alLeft:
        rect.left += width + ml + mr;
        break;
    case alRight:
        rect.right -= width + ml + mr;
        left = rect.right + ml;
        break;
    case alCustom:
        // alCustom keeps the control's own place and size and uses none of the rectangle.
        left = control->Left();
        top = control->Top();
        break;
    default:
        break;
    }
    MoveAnchored(control, left, top, width, height);
    // A control that refused the size it was given gives the difference back.
    const int dw = width - control->Width();
    const int dh = height - control->Height();
    // For example, alTop offered 40 but the control stays 30 high: dh is 10, and rect.top moves
    // back by 10 for the next control.
    if (dw == 0 && dh == 0)
        return;
    switch (align) {
    case alTop:
        rect.top -= dh;
        break;
    case alBottom:
        rect.bottom += dh;
        break;
    case alLeft:
        rect.left -= dw;
        break;
    case alRight:
        rect.right += dw;
        break;
    case alClient:
        rect.right -= dw;
        rect.bottom -= dh;
        break;
    default:
        break;
    }
}

// --- messages

void TWinControl::WndProc(TMessage& message) {
    WndProcSlot(this, message);
}

void TWinControl::OriginalWndProc(TWinControl* self, TMessage& message) {
    const win::UINT msg = message.Msg;
    // Enter and leave tracking runs on every move, before the move is routed to a child.
    if (msg == win::WM_MOUSEMOVE)
        self->UpdateMouseControl(message);
    // Mouse messages over a graphic child go to that child. A nonzero result from it means the
    // message was fully handled.
    if (msg >= win::WM_MOUSEFIRST && msg <= win::WM_MOUSELAST && self->IsControlMouseMsg(message)) {
        // The child may have taken the window away (Parent := nullptr in a handler).
        if (message.Result == 0 && self->FHandle)
            win::DefWindowProcW(self->FHandle, message.Msg, message.WParam, message.LParam);
        return;
    }
    self->TControl::WndProc(message);
}

void TWinControl::UpdateMouseControl(TMessage& message) {
    // Enter and leave are sent from here alone: the capture holder keeps the
    // mouse; otherwise the child under the point, else this window.
    TControl* captured = GetCaptureControl();
    // While a control holds the capture, it stays the target wherever the mouse is.
    TControl* target = captured;
    if (!target) {
        target = ControlAtPos(TWMMouse(message).Pos(), true);
        if (!target)
            target = this;
    }
    if (target != FMouseControl) {
        // During capture, enter and leave go only to the capture holder.
        if (FMouseControl && (!captured || FMouseControl == captured))
            FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
        SetMouseControl(target);
        if (target && (!captured || target == captured))
            target->Perform(CM_MOUSEENTER, 0, 0);
    }
    // Leave tracking is requested once per entry into the client area. WMMouseLeave clears the
    // flag.
    if (!FMouseInClient && FHandle) {
        FMouseInClient = true;
        win::TRACKMOUSEEVENT track{sizeof(win::TRACKMOUSEEVENT), win::TME_LEAVE, FHandle, win::HOVER_DEFAULT};
        win::TrackMouseEvent(&track);
    }
}

void TWinControl::SetMouseControl(TControl* control) {
    // This control does not ask to be notified about itself.
    if (FMouseControl && FMouseControl != this)
        FMouseControl->RemoveFreeNotification(this);
    FMouseControl = control;
    // A mouse control freed while under the mouse is forgotten through Notification.
    if (control && control != this)
        control->FreeNotification(this);
}

void TWinControl::WMMouseLeave(TMessage&) {
    FMouseInClient = false;
    // This control gets the leave notice when no child was under the mouse.
    TControl* left = FMouseControl ? FMouseControl : this;
    SetMouseControl(nullptr);
    left->Perform(CM_MOUSELEAVE, 0, 0);
}

bool TWinControl::IsControlMouseMsg(TMessage& message) {
    TControl* control = nullptr;
    // When this window holds the capture, only a direct child that holds it gets the message.
    // Otherwise, the enabled child under the point does.
    if (FHandle && win::GetCapture() == FHandle) {
        TControl* captured = GetCaptureControl();
        if (captured && captured != this && captured->Parent() == this)
            control = captured;
    } else {
        control = ControlAtPos(TWMMouse(message).Pos(), false);
    }
    if (!control)
        return false;
    const TWMMouse mouse(message);
    // The coordinates are made relative to the child, which is not a window of its own.
    message.Result =
        control->Perform(message.Msg, message.WParam,
                         PackPoint(mouse.XPos() - control->Left(), mouse.YPos() - control->Top()));
    return true;
}

void TWinControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case win::WM_PAINT:
        WMPaint(message);
        break;
    case win::WM_ERASEBKGND:
        WMEraseBkgnd(message);
        break;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
    case win::WM_CHAR:
        WMKey(message);
        break;
    case win::WM_PRINTCLIENT:
        WMPrintClient(message);
        break;
    case win::WM_WINDOWPOSCHANGED:
        WMWindowPosChanged(message);
        break;
    case win::WM_WINDOWPOSCHANGING:
        WMWindowPosChanging(message);
        break;
    case win::WM_SIZE:
        WMSize(message);
        break;
    case win::WM_SETCURSOR:
        WMSetCursor(message);
        break;
    case win::WM_MOUSELEAVE:
        WMMouseLeave(message);
        break;
    case win::WM_NCDESTROY:
        // The base class handles the message first. Then the handle is forgotten, because the
        // window no longer exists.
        inherited::Dispatch(message);
        FHandle = nullptr;
        FShowing = false;
        break;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(message);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(message);
        break;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        // Own handling comes first, then every child hears that its parent's colour or font
        // changed.
        inherited::Dispatch(message);
        NotifyControls(message.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED);
        break;
    case CM_SHOWHINTCHANGED:
        // This notice goes only to the children and not to the base handler.
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        break;
    default:
        inherited::Dispatch(message);
    }
}

// --- keys

namespace {

// Shift and Ctrl as the thread's key state has them; Alt from the key
// message's context bit, as the system reports it with the key.
TShiftState KeyDataToShiftState(win::LPARAM keyData) {
    TShiftState shift;
    // GetKeyState is negative while the key is down.
    if (win::GetKeyState(win::VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (win::GetKeyState(win::VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    if (static_cast<std::uint32_t>(keyData) & (1u << 29))
        shift.Include(ssAlt);
    return shift;
}

} // namespace

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPressed(char16_t& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::WMKey(TMessage& message) {
    // With csNoStdEvents, the key goes to the base handler unchanged and no events fire.
    if (!ControlStyle().Contains(csNoStdEvents)) {
        auto key = static_cast<std::uint16_t>(message.WParam);
        switch (message.Msg) {
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN:
            KeyDown(key, KeyDataToShiftState(message.LParam));
            break;
        case win::WM_KEYUP:
        case win::WM_SYSKEYUP:
            KeyUp(key, KeyDataToShiftState(message.LParam));
            break;
        default: {
            // The character's low 16 bits reach OnKeyPress, and any replacement character goes
            // back into the message.
            auto ch = static_cast<char16_t>(key);
            KeyPressed(ch);
            key = ch;
        }
        }
        // A handler that sets the key to 0 swallows the message, so no default handling runs.
        if (key == 0) {
            message.Result = 0;
            return;
        }
        // Any replacement key goes on to the default handling.
        message.WParam = key;
    }
    inherited::Dispatch(message);
}

void TWinControl::NotifyControls(win::UINT msg) {
    TMessage message{msg, 0, 0, 0};
    // Unlike Broadcast, every child gets the message whatever the results.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(message);
}

void TWinControl::DefaultHandler(TMessage& message) {
    if (FHandle) {
        // Forwards to the procedure from CreateParams, or to DefWindowProcW if there is none.
        // Without a window, the message goes to the base class.
        message.Result = win::CallWindowProcW(FDefWndProc ? FDefWndProc : &win::DefWindowProcW, FHandle,
                                              message.Msg, message.WParam, message.LParam);
        return;
    }
    inherited::DefaultHandler(message);
}

void TWinControl::WMWindowPosChanging(TMessage& message) {
    WMWindowPosChangingSlot(this, message);
}

void TWinControl::OriginalWMWindowPosChanging(TWinControl* self, TMessage& message) {
    self->DefaultHandler(message);
}

void TWinControl::WMWindowPosChanged(TMessage& message) {
    // LParam carries the WINDOWPOS. The bounds are only read back when it is present.
    if (message.LParam != 0)
        UpdateBounds();
    DefaultHandler(message);
}

void TWinControl::WMSize(TMessage& message) {
    // The stored bounds are updated before realigning, so the children align in the new client
    // area.
    UpdateBounds();
    DefaultHandler(message);
    Realign();
    if (!ComponentState().Contains(rtl::csLoading))
        Resize();
}

void TWinControl::WMSetCursor(TMessage& message) {
    WMSetCursorSlot(this, message);
}

void TWinControl::OriginalWMSetCursor(TWinControl* self, TMessage& message) {
    const TWMSetCursor view(message);
    // Only this window's client area is handled here. Other hit tests, and messages for child
    // windows, go to the default handler.
    if (view.CursorWnd() == self->FHandle && view.HitTest() == win::HTCLIENT) {
        // A screen cursor overrides every control; otherwise the graphic
        // child under the mouse, then the control itself. The handle comes
        // from the screen's table, which skins may rewrite.
        TCursor cursor = Screen->Cursor();
        if (cursor == crDefault) {
            TPoint p{};
            win::GetCursorPos(&p);
            if (const TControl* child = self->ControlAtPos(self->ScreenToClient(p), false))
                cursor = child->Cursor();
            if (cursor == crDefault)
                cursor = self->Cursor();
        }
        if (cursor != crDefault) {
            win::SetCursor(Screen->Cursors(cursor));
            // A result of 1 tells the system the cursor is set, so it stops processing.
            message.Result = 1;
            return;
        }
    }
    self->DefaultHandler(message);
}

// --- painting

void TWinControl::Invalidate() {
    if (FHandle)
        win::imports::InvalidateRect(FHandle, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle)
        win::UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::WMPaint(TMessage& message) {
    // A nonzero WParam means a DC was supplied, such as the back buffer or a print DC. It is
    // painted directly, with no second buffering.
    if (FDoubleBuffered && message.WParam == 0) {
        PaintDoubleBuffered();
        return;
    }
    PaintHandler(message);
}

void TWinControl::PaintDoubleBuffered() {
    win::PAINTSTRUCT ps{};
    const win::HDC dc = win::BeginPaint(FHandle, &ps);
    const TRect client = ClientRect();
    // The buffer covers at least the client area. The update rectangle then limits what is drawn
    // into it and copied out.
    EnsureBuffer(client.right, client.bottom);
    const TRect& area = ps.rcPaint;
    const int saved = win::SaveDC(FBufferDC);
    win::IntersectClipRect(FBufferDC, area.left, area.top, area.right, area.bottom);
    // Both parameters the same DC: the background is erased into memory, not
    // skipped as for a double-buffered window painted straight on screen.
    Perform(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(FBufferDC),
            reinterpret_cast<win::LPARAM>(FBufferDC));
    TMessage inner{win::WM_PAINT, reinterpret_cast<win::WPARAM>(FBufferDC), 0, 0};
    // WParam is the buffer, so this call goes to PaintHandler without recursing.
    WMPaint(inner);
    win::RestoreDC(FBufferDC, saved);
    // Only the updated rectangle is copied to the screen.
    win::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, FBufferDC, area.left,
                area.top, win::SRCCOPY);
    win::EndPaint(FHandle, &ps);
}

void TWinControl::EnsureBuffer(int width, int height) {
    // The buffer only grows. For example, a 300 by 200 buffer with a 320 by 180 client is made
    // again at 320 by 180.
    if (FBufferDC && width <= FBufferWidth && height <= FBufferHeight)
        return;
    ReleaseBuffer();
    const win::HDC screen = win::GetDC(nullptr);
    // The bitmap is made from the screen's DC, because a new memory DC's default bitmap is
    // monochrome. Each side is at least one pixel.
    FBufferBitmap = win::CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
    win::ReleaseDC(nullptr, screen);
    FBufferDC = win::CreateCompatibleDC(nullptr);
    FBufferOld = win::SelectObject(FBufferDC, FBufferBitmap);
    FBufferWidth = width;
    FBufferHeight = height;
}

void TWinControl::ReleaseBuffer() {
    if (!FBufferDC)
        return;
    // The original bitmap goes back into the DC before the buffer's bitmap and DC are deleted.
    win::SelectObject(FBufferDC, FBufferOld);
    win::DeleteObject(FBufferBitmap);
    win::DeleteDC(FBufferDC);
    FBufferDC = nullptr;
    FBufferBitmap = nullptr;
    FBufferOld = nullptr;
    FBufferWidth = FBufferHeight = 0;
}

void TWinControl::PaintHandler(TMessage& message) {
    win::PAINTSTRUCT ps{};
    win::HDC dc = reinterpret_cast<win::HDC>(message.WParam);
    // Without a supplied DC, the paint comes from the system's update region.
    if (!dc)
        dc = win::BeginPaint(FHandle, &ps);
    if (FControls.empty()) {
        PaintWindow(dc);
    } else {
        // Opaque children cover their part of the window: it is not painted.
        const int saved = win::SaveDC(dc);
        int clip = win::SIMPLEREGION;
        // Visible opaque graphic children are cut out of the clip. Once nothing is left, the
        // window's own painting is skipped.
        for (TControl* child : FControls) {
            if (!child->Visible() || !child->ControlStyle().Contains(csOpaque))
                continue;
            clip = win::ExcludeClipRect(dc, child->Left(), child->Top(), child->Left() + child->Width(),
                                        child->Top() + child->Height());
            if (clip == win::NULLREGION)
                break;
        }
        if (clip != win::NULLREGION)
            PaintWindow(dc);
        // The clip is restored, so the graphic children can paint over their own areas.
        win::RestoreDC(dc, saved);
    }
    PaintControls(dc, nullptr);
    if (!message.WParam)
        win::EndPaint(FHandle, &ps);
}

void TWinControl::PaintWindow(win::HDC dc) {
    TMessage message{win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0, 0};
    // The window's own painting is the class procedure's WM_PAINT with the DC supplied.
    DefaultHandler(message);
}

void TWinControl::PaintControls(win::HDC dc, TControl* first) {
    // A null or unknown first paints every graphic child, bottom to top.
    auto start = first ? std::find(FControls.begin(), FControls.end(), first) : FControls.begin();
    if (start == FControls.end())
        start = FControls.begin();
    for (auto it = start; it != FControls.end(); ++it) {
        TControl* child = *it;
        if (!child->Visible())
            continue;
        const TRect bounds = child->BoundsRect();
        if (!win::RectVisible(dc, &bounds))
            continue;
        const int saved = win::SaveDC(dc);
        win::POINT origin{};
        win::GetWindowOrgEx(dc, &origin);
        // The child draws at its own (0,0). For example, a child at (10,20) moves the origin by
        // (-10,-20) and is clipped to its size.
        win::SetWindowOrgEx(dc, origin.x - child->Left(), origin.y - child->Top(), nullptr);
        win::IntersectClipRect(dc, 0, 0, child->Width(), child->Height());
        child->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
        win::RestoreDC(dc, saved);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& message) {
    const auto dc = reinterpret_cast<win::HDC>(message.WParam);
    // With csParentBackground, the parent draws what lies beneath. Otherwise, the window is filled
    // with Color.
    if (FParent && ControlStyle().Contains(csParentBackground)) {
        DrawParentBackground(dc);
    } else if (!FDoubleBuffered || message.WParam == static_cast<win::WPARAM>(message.LParam)) {
        // A double-buffered window erases only into its memory DC.
        const TRect client = ClientRect();
        const win::HBRUSH brush = win::CreateSolidBrush(ColorToColorRef(Color()));
        win::FillRect(dc, &client, brush);
        win::DeleteObject(brush);
    }
    // 1 tells the system the background is erased.
    message.Result = 1;
}

void TWinControl::DrawParentBackground(win::HDC dc) {
    // The parent paints what lies under this control into its DC, shifted to
    // the control's place: its background and the non-windowed siblings.
    const int saved = win::SaveDC(dc);
    win::POINT origin{};
    win::GetWindowOrgEx(dc, &origin);
    // Example: a control at (40,30) shifts the origin so that the parent's point (40,30) lands at
    // this DC's (0,0).
    win::SetWindowOrgEx(dc, origin.x + Left(), origin.y + Top(), nullptr);
    FParent->Perform(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc),
                     reinterpret_cast<win::LPARAM>(dc));
    FParent->Perform(win::WM_PRINTCLIENT, reinterpret_cast<win::WPARAM>(dc), win::PRF_CLIENT);
    win::RestoreDC(dc, saved);
}

void TWinControl::WMPrintClient(TMessage& message) {
    const auto dc = reinterpret_cast<win::HDC>(message.WParam);
    const int saved = win::SaveDC(dc);
    // csPrintClient stays set while painting into the supplied DC, and is cleared and the DC
    // restored even if painting throws.
    ControlStateRef().Include(csPrintClient);
    try {
        // Passing the DC in WParam makes PaintHandler skip BeginPaint and EndPaint.
        TMessage paint{win::WM_PAINT, message.WParam, 0, 0};
        PaintHandler(paint);
    } catch (...) {
        ControlStateRef().Exclude(csPrintClient);
        win::RestoreDC(dc, saved);
        throw;
    }
    ControlStateRef().Exclude(csPrintClient);
    win::RestoreDC(dc, saved);
}

void TWinControl::PaintTo(win::HDC dc, int x, int y) {
    const int saved = win::SaveDC(dc);
    win::POINT origin{};
    win::GetWindowOrgEx(dc, &origin);
    win::SetWindowOrgEx(dc, origin.x - x, origin.y - y, nullptr);
    // Draws the background and client, including the graphic children, at (x,y), then each visible
    // windowed child at its own offset.
    win::IntersectClipRect(dc, 0, 0, Width(), Height());
    Perform(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), reinterpret_cast<win::LPARAM>(dc));
    Perform(win::WM_PRINTCLIENT, reinterpret_cast<win::WPARAM>(dc), win::PRF_CLIENT);
    win::RestoreDC(dc, saved);
    for (TWinControl* child : FWinControls)
        if (child->Visible())
            child->PaintTo(dc, x + child->Left(), y + child->Top());
}

// --- scaling

void TWinControl::ChangeScale(int m, int d) {
    // A form scaled while it is read lays its anchored children out
    // against the scaled design size.
    if (m != d && ComponentState().Contains(rtl::csReading) && FScalingFlags.Contains(sfDesignSize)) {
        FDesignSize.x = MulDiv(FDesignSize.x, m, d);
        FDesignSize.y = MulDiv(FDesignSize.y, m, d);
    }
    // The children are scaled first. Alignment is held until this control's own size has changed
    // too, so it runs once.
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(m, d);
    inherited::ChangeScale(m, d);
    EnableAlign();
}

} // namespace vcl
