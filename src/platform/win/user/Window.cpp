/*
 * Creates and destroys windows and handles per-window data, properties, text, tree walks and state
 * queries, all on the window manager's shared TWnd records. Calls take the manager lock around
 * reads and writes of those records and release it before sending messages, since a window
 * procedure may call back in; after a send, the record is looked up again and the call stops if
 * the window has died. CreateWindowExW sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and
 * WM_MOVE in that order, then applies the initial show state. DestroyWindow clears owned windows,
 * visibility, capture, focus and activation before WM_DESTROY runs top-down and WM_NCDESTROY
 * bottom-up.
 */
#include "platform/win/user/Window.h"

#include "platform/win/kernel/Process.h"
#include "platform/win/user/Focus_p.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/Message_p.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/WindowDirectory_p.h"
#include "platform/win/user/WindowLock_p.h"
#include "platform/win/user/WindowPos.h"
#include "platform/win/user/WindowPos_p.h"
#include "platform/win/user/Window_p.h"

#include <algorithm>

namespace win {

namespace {

// DestroyWindow reports this error for the desktop, the message root, or a window of another
// thread.
constexpr DWORD kErrorAccessDenied = 5;

// Where CW_USEDEFAULT puts an overlapped window: a little in from the primary
// monitor's work area, three quarters of its size.
RECT DefaultPlacement(int x, int y, int cx, int cy) {
    auto lock = Wm().Lock();
    const auto& monitors = Wm().Monitors();
    const auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.Primary; });
    const display::TRect work = primary->WorkArea;
    // x decides the position and cx the size; y and cy are replaced along with them, whatever they
    // held. Example: a work area of (0,0)-(1920,1040) with both defaulted gives x = y = 26, cx =
    // 1440 and cy = 780, so the rect is (26,26)-(1466,806).
    if (x == CW_USEDEFAULT) {
        x = work.Left + 26;
        y = work.Top + 26;
    }
    if (cx == CW_USEDEFAULT) {
        cx = work.Width() * 3 / 4;
        cy = work.Height() * 3 / 4;
    }
    return {x, y, x + cx, y + cy};
}

// Sends WM_NCDESTROY bottom-up and frees the records.
void SendNcDestroy(HWND hwnd) {
    std::vector<HWND> children;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().Find(hwnd);
        // A window already marked Dead has been released, so returning here keeps a second path
        // from freeing it twice.
        if (!w || w->Dead)
            return;
        // Each child's ReleaseWindowLocked erases it from this list, so the loop walks a copy
        // taken under the lock; the children are released before the parent receives its message.
        children = w->Children;
    }
    for (HWND child : children)
        SendNcDestroy(child);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    auto lock = Wm().Lock();
    ReleaseWindowLocked(hwnd);
}

// WM_DESTROY reaches the window first, then its children, top-down.
void SendDestroy(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return;
        children = w->Children;
        // Children are marked Destroying after the parent's WM_DESTROY, so a DestroyWindow on one
        // of them during this teardown returns 1 at once instead of starting a second one.
        for (HWND child : children)
            if (TWnd* c = Wm().FindLive(child))
                c->Destroying = true;
    }
    for (HWND child : children)
        SendDestroy(child);
}

void NotifyParent(HWND hwnd, UINT event) {
    HWND parent = nullptr;
    LONG_PTR id = 0;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        // Only WS_CHILD windows without WS_EX_NOPARENTNOTIFY tell their parent.
        if (!w || !(w->Style & WS_CHILD) || (w->ExStyle & WS_EX_NOPARENTNOTIFY))
            return;
        parent = w->Parent;
        id = w->Id;
    }
    // The low wParam word is the event and the high word is the child id, cut to 16 bits. Example:
    // WM_CREATE (1) for id 100 gives 0x00640001.
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<int>(event), static_cast<int>(id)),
                 reinterpret_cast<LPARAM>(hwnd));
}

bool Alive(HWND hwnd) {
    auto lock = Wm().Lock();
    return Wm().FindLive(hwnd) != nullptr;
}

// Resolves the parent argument of CreateWindowExW into parent and owner.
bool ResolveParent(DWORD style, HWND parentArg, HWND& parent, HWND& owner) {
    TWindowManager& wm = Wm();
    owner = nullptr;
    // A message-only window hangs under the message root with no owner, whatever its style.
    if (parentArg == HWND_MESSAGE) {
        parent = wm.MessageRoot();
        return true;
    }
    if (style & WS_CHILD) {
        // A child window needs a live parent; without one, creation fails with
        // ERROR_TLW_WITH_WSCHILD.
        if (!parentArg) {
            SetUserError(ERROR_TLW_WITH_WSCHILD);
            return false;
        }
        if (!FindLiveOrFail(parentArg))
            return false;
        parent = parentArg;
        return true;
    }
    // Every other window sits under the desktop. A non-desktop parent argument becomes the owner,
    // taken as that window's root, so passing a child makes its top-level ancestor the owner.
    parent = wm.Desktop();
    if (parentArg && parentArg != wm.Desktop()) {
        if (!FindLiveOrFail(parentArg))
            return false;
        owner = wm.RootOf(parentArg);
    }
    return true;
}

// Builds and inserts the TWnd record with the lock already held by CreateWindowExW. It returns
// nullptr when Insert gives no handle, before the class count or z-order is touched.
HWND InsertNewWindow(std::shared_ptr<TWndClass> cls, DWORD exStyle, DWORD style, const RECT& rect,
                     HWND parent, HWND owner, HMENU menu, HINSTANCE instance) {
    TWindowManager& wm = Wm();
    auto w = std::make_unique<TWnd>();
    w->Class = cls;
    // Visible, minimised and maximised are withheld here and reached later through ShowWindow in
    // ApplyInitialState, so the usual show messages are sent.
    w->Style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ExStyle = exStyle;
    w->Proc = cls->Proc;
    w->Instance = instance;
    // The menu argument doubles as the control id of a WS_CHILD window; top-level windows get id
    // 0.
    w->Id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->Parent = parent;
    w->Owner = owner;
    // The window and client rects start equal; WM_NCCALCSIZE later sets the client rect.
    w->Window = rect;
    w->Client = rect;
    w->NormalRect = rect;
    w->Extra.assign(static_cast<std::size_t>(cls->WndExtra), 0);
    w->ThreadId = CurrentThreadId();
    TWnd* raw = w.get();
    const HWND hwnd = wm.Insert(std::move(w));
    if (!hwnd)
        return nullptr;
    // The class's window count is raised only after a successful insert; ReleaseWindowLocked
    // lowers it.
    ++cls->Windows;
    // Top-level windows start above their band; children above their siblings.
    LinkWindowLocked(*raw, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP, true);
    SyncSurfaceLocked(*raw);
    return hwnd;
}

// Gives the window its final state once created: minimised or maximised,
// then shown, as the styles asked.
void ApplyInitialState(HWND hwnd, DWORD style) {
    // A window asked to be both minimised and visible goes through SW_SHOWMINNOACTIVE and then the
    // SW_SHOW below.
    if (style & WS_MINIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
    else if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The messages of the first ShowWindow may destroy the window, hence the check before the
    // second call.
    if ((style & WS_VISIBLE) && Alive(hwnd))
        ShowWindow(hwnd, SW_SHOW);
}

} // namespace

// Runs with the lock held. It is the single place that frees a record: marks it Dead, unlinks it
// and forgets its state.
void ReleaseWindowLocked(HWND hwnd) {
    TWindowManager& wm = Wm();
    TWnd* w = wm.Find(hwnd);
    if (!w)
        return;
    // Dead is set first so that FindLive stops returning the window while the rest of the teardown
    // runs.
    w->Dead = true;
    // Windows owned by this one lose their owner rather than keep a handle to a freed record.
    for (HWND other : wm.AllWindows())
        if (TWnd* o = wm.Find(other); o && o->Owner == hwnd)
            o->Owner = nullptr;
    if (TWnd* parent = wm.Find(w->Parent))
        std::erase(parent->Children, hwnd);
    --w->Class->Windows;
    if (wm.IsTopLevel(*w))
        PublishWindowsLocked();
    // The surface is reset to 0 after destruction, so it is destroyed at most once.
    if (w->Surface != 0) {
        wm.Backend().DestroySurface(w->Surface);
        w->Surface = 0;
    }
    wm.ForgetWindowState(hwnd);
    wm.Free(hwnd);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentArg, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Overlapped means neither WS_POPUP nor WS_CHILD.
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    if (overlapped) {
        // Overlapped windows always have a caption; top-level windows always clip siblings.
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    } else if (style & WS_POPUP) {
        style |= WS_CLIPSIBLINGS;
    }
    RECT rect{x, y, x + width, y + height};
    // Default placement applies only to overlapped windows.
    if (overlapped && (x == CW_USEDEFAULT || width == CW_USEDEFAULT)) {
        rect = DefaultPlacement(x, y, width, height);
    } else {
        // For popups and children, a default x puts the window at (0,0), and a default or negative
        // size becomes 0. Example: x = 10, y = 20, width = -5, height = 30 gives (10,20)-(10,50).
        if (x == CW_USEDEFAULT)
            rect.left = rect.top = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        rect = {rect.left, rect.top, rect.left + std::max(width, 0), rect.top + std::max(height, 0)};
    }
    HWND hwnd = nullptr;
    {
        TWindowManager& wm = Wm();
        auto lock = wm.Lock();
        auto cls = wm.FindClass(className);
        if (!cls) {
            SetUserError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        HWND parent = nullptr;
        HWND owner = nullptr;
        if (!ResolveParent(style, parentArg, parent, owner))
            return nullptr;
        (void)wm.CurrentQueue();
        hwnd = InsertNewWindow(cls, exStyle, style, rect, parent, owner, menu, instance);
        if (!hwnd) {
            SetUserError(ERROR_NO_SYSTEM_RESOURCES);
            return nullptr;
        }
    }

    // Resizable and overlapped windows are held to their tracking limits.
    if ((style & WS_THICKFRAME) || overlapped) {
        // QueryMinMaxInfo runs without the lock, so the record is looked up again afterwards.
        // Example: a request of 50x50 against a minimum tracking size of 112x27 is stored as
        // 112x50, keeping the left-top corner.
        MINMAXINFO mmi{};
        QueryMinMaxInfo(hwnd, &mmi);
        auto lock = Wm().Lock();
        if (TWnd* w = Wm().FindLive(hwnd)) {
            const LONG cx = std::clamp(rect.right - rect.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
            const LONG cy = std::clamp(rect.bottom - rect.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
            w->Window = w->Client = w->NormalRect = {rect.left, rect.top, rect.left + cx, rect.top + cy};
            rect = w->Window;
        }
    }

    // The struct receives the caller's parent argument, not the resolved parent, so a handler sees
    // HWND_MESSAGE or the owner exactly as passed.
    CREATESTRUCTW cs{param,
                     instance,
                     menu,
                     parentArg,
                     rect.bottom - rect.top,
                     rect.right - rect.left,
                     rect.top,
                     rect.left,
                     static_cast<LONG>(style),
                     windowName,
                     className,
                     exStyle};
    // A zero reply to WM_NCCREATE aborts creation: the window gets WM_NCDESTROY and is freed
    // without WM_DESTROY and without becoming Created.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendNcDestroy(hwnd);
        return nullptr;
    }
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return nullptr;
        // Created lets DestroyWindow's repeat-call shortcut apply; before this point a destroy
        // runs in full.
        w->Created = true;
    }
    RECT client = rect;
    // The client rect starts as the window rect, and the WM_NCCALCSIZE handler may shrink it in
    // place.
    SendMessageW(hwnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&client));
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return nullptr;
        w->Client = client;
    }
    // A WM_CREATE reply of -1 destroys the window through the full DestroyWindow path, so it
    // receives WM_DESTROY as well.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Alive(hwnd))
        return nullptr;
    // Both messages use the client rect. Example: a client of (10,20)-(110,70) sends WM_SIZE with
    // MAKELPARAM(100,50) and WM_MOVE with MAKELPARAM(10,20).
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    NotifyParent(hwnd, WM_CREATE);
    if (Alive(hwnd))
        ApplyInitialState(hwnd, style);
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w)
        return nullptr;
    // Top-level windows are published only after their initial state has been applied.
    if (Wm().IsTopLevel(*w))
        PublishWindowsLocked();
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    bool visible = false;
    {
        TWindowManager& wm = Wm();
        TWindowLock w(hwnd);
        if (!w)
            return 0;
        // The desktop, the message root and other threads' windows cannot be destroyed from here.
        if (hwnd == wm.Desktop() || hwnd == wm.MessageRoot() || w->ThreadId != CurrentThreadId()) {
            SetUserError(kErrorAccessDenied);
            return 0;
        }
        // A repeated call on a window already being torn down succeeds at once, so nested calls
        // from handlers do not run a second teardown.
        if (w->Destroying && w->Created)
            return 1;
        w->Destroying = true;
        visible = (w->Style & WS_VISIBLE) != 0;
        // Owned windows already being destroyed are left out, since their own teardown is already
        // running.
        for (HWND other : wm.AllWindows())
            if (TWnd* o = wm.FindLive(other); o && o->Owner == hwnd && !o->Destroying)
                owned.push_back(other);
    }
    // The parent is told first, while the child is still intact.
    NotifyParent(hwnd, WM_DESTROY);
    // Owned windows go first, completely.
    for (HWND o : owned)
        DestroyWindow(o);
    // The hide runs only if the window was visible when the call started and still exists.
    if (visible && Alive(hwnd))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND capture = nullptr;
    {
        auto lock = Wm().Lock();
        // Capture is released if this window or one of its descendants holds it.
        if (Wm().Capture == hwnd || Wm().IsDescendant(hwnd, Wm().Capture))
            capture = Wm().Capture;
    }
    if (capture)
        ReleaseCapture();
    MoveFocusFrom(hwnd, nullptr);
    {
        auto lock = Wm().Lock();
        // The lock is released before ActivateOtherWindow is called.
        if (Wm().Active == hwnd) {
            lock.unlock();
            ActivateOtherWindow(hwnd);
        }
    }
    // WM_DESTROY is sent only to a window still alive, but SendNcDestroy always runs and checks
    // for itself. The call reports 1 even if a handler destroyed the window on the way.
    if (Alive(hwnd))
        SendDestroy(hwnd);
    SendNcDestroy(hwnd);
    return 1;
}

// --- window data

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->Proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWLP_HWNDPARENT:
        // For a child this returns the parent; for any other window, the owner.
        return reinterpret_cast<LONG_PTR>((w->Style & WS_CHILD) ? w->Parent : w->Owner);
    case GWLP_ID:
        return w->Id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->Style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->ExStyle);
    case GWLP_USERDATA:
        return w->UserData;
    // Any other index, including every non-negative one, reads a pointer-sized value from the
    // extra bytes; an index out of range sets ERROR_INVALID_INDEX and returns 0.
    default: {
        LONG_PTR v = 0;
        if (ReadWindowExtra(*w, index, sizeof(LONG_PTR), v))
            return v;
        SetUserError(ERROR_INVALID_INDEX);
        return 0;
    }
    }
}

namespace {

// Style changes go through WM_STYLECHANGING (which may amend them) and
// WM_STYLECHANGED; the window is not redrawn, as on Windows.
LONG_PTR ChangeStyle(HWND hwnd, int index, DWORD value) {
    DWORD old = 0;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return 0;
        old = index == GWL_STYLE ? w->Style : w->ExStyle;
    }
    // The handler receives the old and new values and may change styleNew, which is what gets
    // stored.
    STYLESTRUCT ss{old, value};
    SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return 0;
        // Worked extended-style example: with ExStyle 0x08 (topmost), setting 0x200 stores 0x208;
        // on a window without topmost, setting 0x208 stores 0x200.
        if (index == GWL_STYLE) {
            w->Style = ss.styleNew;
        } else {
            // Topmost is a place in the z-order, changed only by SetWindowPos.
            w->ExStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (w->ExStyle & WS_EX_TOPMOST);
            // Leaving the layered style clears both layered-attribute flags, so turning it back on
            // starts with none set.
            if (!(w->ExStyle & WS_EX_LAYERED)) {
                w->LayeredAttributesSet = false;
                w->LayeredImageSet = false;
            }
        }
        SyncSurfaceLocked(*w);
    }
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    // The old value is returned even when the handler amended the new one.
    return static_cast<LONG_PTR>(old);
}

// extraWidth is the byte width of an extra-bytes write: sizeof(LONG_PTR) for SetWindowLongPtrW and
// sizeof(LONG) for SetWindowLongW.
LONG_PTR SetWindowData(HWND hwnd, int index, LONG_PTR value, std::size_t extraWidth) {
    // Style indexes go through ChangeStyle's message pair and never touch the extra bytes.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        if (!RequireWindow(hwnd))
            return 0;
        return ChangeStyle(hwnd, index, static_cast<DWORD>(value));
    }
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->Proc);
        w->Proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->Instance);
        w->Instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT: {
        // Changes the owner of a top-level window; a child keeps its parent.
        old = reinterpret_cast<LONG_PTR>((w->Style & WS_CHILD) ? w->Parent : w->Owner);
        // Only the owner of a non-child top-level window changes; for a child the old parent is
        // returned and nothing is stored.
        if (!(w->Style & WS_CHILD) && Wm().IsTopLevel(*w)) {
            const HWND owner = reinterpret_cast<HWND>(value);
            // The new owner is the root of the given window. A null or dead handle clears the
            // owner, and so does a window that would own itself.
            w->Owner = owner && Wm().FindLive(owner) ? Wm().RootOf(owner) : nullptr;
            if (w->Owner == hwnd)
                w->Owner = nullptr;
            SyncSurfaceLocked(*w);
        }
        return old;
    }
    case GWLP_ID:
        old = w->Id;
        w->Id = value;
        return old;
    case GWLP_USERDATA:
        old = w->UserData;
        w->UserData = value;
        return old;
    default:
        // Other indexes write extraWidth bytes into the extra bytes and return the previous value.
        if (WriteWindowExtra(*w, index, extraWidth, value, old))
            return old;
        SetUserError(ERROR_INVALID_INDEX);
        return 0;
    }
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return SetWindowData(hwnd, index, value, sizeof(LONG_PTR));
}

LONG GetWindowLongW(HWND hwnd, int index) {
    // Non-negative indexes read four bytes from the extra bytes. The error tells a missing window
    // (ERROR_INVALID_WINDOW_HANDLE) from a bad index (ERROR_INVALID_INDEX).
    if (index >= 0) {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        LONG_PTR v = 0;
        if (w && ReadWindowExtra(*w, index, sizeof(LONG), v))
            return static_cast<LONG>(v);
        SetUserError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Negative indexes go through GetWindowLongPtrW and are cut to 32 bits.
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowData(hwnd, index, value, sizeof(LONG)));
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null procedure yields 0 without a call.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// --- properties

namespace {

bool PropMatches(const TProp& p, LPCWSTR name) {
    // Atom names match only atom entries, which have an empty Name, and string names match only
    // string entries, so the two kinds never collide.
    return IsAtomArg(name) ? p.Name.empty() && p.Atom == AtomOf(name)
                           : !p.Name.empty() && SameName(p.Name, name);
}

// `fn(properties, property)` for the property `name` of the window, under
// the lock; nullptr without a name, a live window or such a property.
template <typename Fn>
HANDLE OnProp(HWND hwnd, LPCWSTR name, Fn fn) {
    if (!name)
        return nullptr;
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w)
        return nullptr;
    auto it = std::find_if(w->Props.begin(), w->Props.end(),
                           [name](const TProp& p) { return PropMatches(p, name); });
    // Returns whatever fn returns for the matching property.
    return it == w->Props.end() ? nullptr : fn(w->Props, it);
}

} // namespace

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
    // A null name or an empty string is rejected; an atom is accepted.
    if (!name || (!IsAtomArg(name) && !*name)) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    // Setting an existing property replaces its data in place, so a name appears at most once.
    for (TProp& p : w->Props) {
        if (PropMatches(p, name)) {
            p.Data = data;
            return 1;
        }
    }
    w->Props.push_back(IsAtomArg(name) ? TProp{{}, AtomOf(name), data} : TProp{name, 0, data});
    return 1;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
    return OnProp(
        hwnd, name, [](std::vector<TProp>&, std::vector<TProp>::iterator it) { return it->Data; });
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
    return OnProp(
        hwnd, name,
        [](std::vector<TProp>& props, std::vector<TProp>::iterator it) {
            HANDLE data = it->Data;
            props.erase(it);
            return data;
        });
}

// --- text

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0)
        return 0;
    // The buffer is emptied before the window check, so a caller with a bad handle still reads an
    // empty string.
    buffer[0] = 0;
    if (!RequireWindow(hwnd))
        return 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!RequireWindow(hwnd))
        return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!RequireWindow(hwnd))
        return 0;
    return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// --- finding and walking

namespace {

bool WindowMatches(const TWnd& w, LPCWSTR className, LPCWSTR windowName) {
    if (className) {
        // The class matches by atom or by name, and a null class or window name matches any.
        if (IsAtomArg(className) ? w.Class->Atom != AtomOf(className) : !SameName(w.Class->Name, className))
            return false;
    }
    return !windowName || SameName(w.Text, windowName);
}

HWND FindAmong(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    TWindowManager& wm = Wm();
    TWnd* p = wm.FindLive(parent);
    if (!p)
        return nullptr;
    auto it = p->Children.begin();
    // The search starts after childAfter; a childAfter that is not a child of parent finds
    // nothing.
    if (childAfter) {
        it = std::find(p->Children.begin(), p->Children.end(), childAfter);
        if (it == p->Children.end())
            return nullptr;
        ++it;
    }
    for (; it != p->Children.end(); ++it)
        if (TWnd* c = wm.FindLive(*it); c && WindowMatches(*c, className, windowName))
            return *it;
    return nullptr;
}

} // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    {
        auto lock = Wm().Lock();
        // This process's top-level windows are searched first, then those of other processes.
        if (HWND local = FindAmong(Wm().Desktop(), nullptr, className, windowName))
            return local;
    }
    return FindForeignWindow(className, windowName);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    auto lock = Wm().Lock();
    // A null parent means the desktop, and HWND_MESSAGE means the message root.
    if (!parent)
        parent = Wm().Desktop();
    else if (parent == HWND_MESSAGE)
        parent = Wm().MessageRoot();
    if (!FindLiveOrFail(parent))
        return nullptr;
    return FindAmong(parent, childAfter, className, windowName);
}

HWND GetDesktopWindow() {
    auto lock = Wm().Lock();
    return Wm().Desktop();
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    TWindowManager& wm = Wm();
    TWindowLock w(hwnd);
    if (!w)
        return nullptr;
    // Children are kept in order, and the front one is returned as the first.
    if (cmd == GW_CHILD)
        return w->Children.empty() ? nullptr : w->Children.front();
    if (cmd == GW_OWNER)
        return w->Owner;
    if (cmd == GW_ENABLEDPOPUP) {
        // Returns the first visible, enabled top-level window owned by hwnd, in the desktop's
        // child order.
        for (HWND top : wm.Find(wm.Desktop())->Children)
            if (TWnd* t = wm.FindLive(top);
                t && t->Owner == hwnd && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED))
                return top;
        return nullptr;
    }
    // A window without a parent record has no siblings, so every sibling command gives nullptr.
    TWnd* parent = wm.Find(w->Parent);
    if (!parent)
        return nullptr;
    const auto& siblings = parent->Children;
    const auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        // The last sibling has no next one and the first has no previous one; both cases give
        // nullptr.
        return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        SetUserError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetParent(HWND hwnd) {
    TWindowLock w(hwnd);
    if (!w)
        return nullptr;
    // A child returns its parent and a popup its owner; an overlapped window returns nullptr even
    // when owned.
    if (w->Style & WS_CHILD)
        return w->Parent;
    return (w->Style & WS_POPUP) ? w->Owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    TWnd* w = wm.FindLive(hwnd);
    if (!w || hwnd == wm.Desktop())
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->Parent;
    case GA_ROOT:
        return wm.RootOf(hwnd);
    case GA_ROOTOWNER: {
        // Climbs from the top-level root along owners until a window has none.
        HWND root = wm.RootOf(hwnd);
        for (TWnd* r = wm.Find(root); r && r->Owner; r = wm.Find(r->Owner))
            root = r->Owner;
        return root;
    }
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    // The climb stops at the first window without WS_CHILD. So IsChild(T, C) is 1 for a child C of
    // a top-level T, while IsChild(desktop, T) is 0.
    for (TWnd* w = wm.FindLive(hwnd); w && (w->Style & WS_CHILD); w = wm.FindLive(w->Parent))
        if (w->Parent == parent)
            return 1;
    return 0;
}

HWND SetParent(HWND child, HWND newParent) {
    TWindowManager& wm = Wm();
    HWND oldParent = nullptr;
    bool visible = false;
    {
        auto lock = wm.Lock();
        TWnd* w = wm.FindLive(child);
        if (!w || child == wm.Desktop()) {
            SetUserError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Null means the desktop and HWND_MESSAGE the message root; a new parent inside the
        // child's own subtree is refused.
        if (!newParent)
            newParent = wm.Desktop();
        else if (newParent == HWND_MESSAGE)
            newParent = wm.MessageRoot();
        // A window cannot become its own ancestor.
        if (!wm.FindLive(newParent) || newParent == child || wm.IsDescendant(child, newParent)) {
            SetUserError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        oldParent = w->Parent;
        visible = (w->Style & WS_VISIBLE) != 0;
    }
    // A visible window is hidden during the move and shown again afterwards without activation, at
    // the top of its new siblings.
    if (visible)
        ShowWindow(child, SW_HIDE);
    {
        auto lock = wm.Lock();
        TWnd* w = wm.FindLive(child);
        if (!w)
            return nullptr;
        if (TWnd* old = wm.Find(w->Parent))
            std::erase(old->Children, child);
        // The window keeps its coordinates, now read in the new parent.
        w->Parent = newParent;
        LinkWindowLocked(*w, HWND_TOP, true);
        SyncSurfaceLocked(*w);
        // Moving into or out of the desktop changes the top-level list, so it is published again.
        if (oldParent == wm.Desktop() || newParent == wm.Desktop())
            PublishWindowsLocked();
    }
    if (visible)
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    return oldParent;
}

namespace {

BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM data) {
    if (!proc)
        return 0;
    // IsWindow skips windows destroyed by an earlier callback, since the list was copied before
    // the calls.
    for (HWND hwnd : list)
        if (IsWindow(hwnd) && !proc(hwnd, data))
            break;
    // Returns 1 even when a callback stopped the walk early.
    return 1;
}

} // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
    std::vector<HWND> list;
    {
        auto lock = Wm().Lock();
        list = Wm().Find(Wm().Desktop())->Children;
    }
    return EnumList(list, proc, data);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
    std::vector<HWND> list;
    {
        auto lock = Wm().Lock();
        Wm().CollectDescendants(parent ? parent : Wm().Desktop(), list);
    }
    return EnumList(list, proc, data);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM data) {
    std::vector<HWND> list;
    {
        auto lock = Wm().Lock();
        // Only top-level windows of the thread are listed; their children are not.
        for (HWND top : Wm().Find(Wm().Desktop())->Children)
            if (TWnd* t = Wm().FindLive(top); t && t->ThreadId == threadId)
                list.push_back(top);
    }
    return EnumList(list, proc, data);
}

// --- state

BOOL IsWindow(HWND hwnd) {
    // Another process's window is checked through its published information instead of the local
    // records.
    if (IsForeignHwnd(hwnd))
        return ForeignWindowInfo(hwnd, nullptr, nullptr);
    auto lock = Wm().Lock();
    return Wm().FindLive(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    return w && Wm().IsVisibleOnScreen(*w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    return w && !(w->Style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    return w && (w->Style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    return w && (w->Style & WS_MAXIMIZE);
}

// Returns the same result as IsWindow.
BOOL IsWindowUnicode(HWND hwnd) {
    return IsWindow(hwnd);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (IsForeignHwnd(hwnd)) {
        DWORD thread = 0;
        if (!ForeignWindowInfo(hwnd, processId, &thread))
            SetUserError(ERROR_INVALID_WINDOW_HANDLE);
        return thread;
    }
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    // A local window always reports this process's id; a foreign one reports what its published
    // information holds.
    if (processId)
        *processId = GetCurrentProcessId();
    return w->ThreadId;
}

} // namespace win
