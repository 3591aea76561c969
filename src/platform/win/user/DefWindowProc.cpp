/*
 * Default handling of window messages, dispatched by DefWindowProcW to small helpers. Each helper
 * copies what it needs from the window record under the window manager lock and releases the lock
 * before it sends messages or calls other window functions. Hit testing lays out frame, caption
 * and client area from the styles and system metrics. WM_SETCURSOR picks a cursor from that hit
 * code. Non-client clicks, double-clicks and Alt+F4 become WM_SYSCOMMAND, which moves, minimizes,
 * maximizes, restores or closes. Text and icons are stored on the window record and passed on to
 * the backend or published.
 */
#include "platform/win/user/Cursor_p.h"
#include "platform/win/user/Focus_p.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Input_p.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/Message_p.h"
#include "platform/win/user/Paint_p.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowDirectory_p.h"
#include "platform/win/user/WindowPos.h"
#include "platform/win/user/WindowPos_p.h"

#include <algorithm>

namespace win {

namespace {

// Half-open test: a point on r.right or r.bottom is outside.
bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Where a screen point lies on a window: its frame, caption and client area
// as its styles lay them out.
LRESULT NonClientHitTest(HWND hwnd, POINT p) {
    // A snapshot of the window, taken under the lock; the tests below run without it.
    DWORD style = 0;
    RECT window{};
    RECT client{};
    bool hasRgn = false;
    TRegion rgn;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return HTNOWHERE;
        style = w->Style;
        window = Wm().ScreenWindowRect(*w);
        client = Wm().ScreenClientRect(*w);
        hasRgn = w->HasWindowRgn;
        rgn = w->WindowRgn;
    }
    // The window region is in window coordinates: with window.left 100, screen x 105 tests region
    // x 5.
    if (!Inside(window, p) || (hasRgn && !rgn.Contains(p.x - window.left, p.y - window.top)))
        return HTNOWHERE;
    if (Inside(client, p))
        return HTCLIENT;
    // Resizing edges exist only on thick-framed windows that are neither maximized nor minimized.
    if ((style & WS_THICKFRAME) && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        const int frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        // The caption height widens the corner zones along each edge: with frame 8 and caption 23,
        // a point 3 pixels below the top and 10 pixels from the left edge is HTTOPLEFT, because 10
        // < 23.
        const int corner = GetSystemMetrics(SM_CYCAPTION);
        const bool left = p.x < window.left + frame;
        const bool right = p.x >= window.right - frame;
        const bool top = p.y < window.top + frame;
        const bool bottom = p.y >= window.bottom - frame;
        const bool nearLeft = p.x < window.left + corner;
        const bool nearRight = p.x >= window.right - corner;
        const bool nearTop = p.y < window.top + corner;
        const bool nearBottom = p.y >= window.bottom - corner;
        // Top and bottom are tested before left and right, so in a corner square the near flags
        // choose the diagonal.
        if (top)
            return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right)
            return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // WS_CAPTION is two style bits, and both must be set; the point must lie above the client
    // area.
    if ((style & WS_CAPTION) == WS_CAPTION && p.y < client.top) {
        const int button = GetSystemMetrics(SM_CXSIZE);
        // The close button is the rightmost SM_CXSIZE pixels of the strip one caption height tall
        // directly above the client area.
        if ((style & WS_SYSMENU) && p.x >= window.right - button &&
            p.y >= client.top - GetSystemMetrics(SM_CYCAPTION))
            return HTCLOSE;
        return HTCAPTION;
    }
    // Frame points outside the edges and the caption, including every frame point of a window that
    // cannot be resized.
    return HTBORDER;
}

// Caption, border, close button and any other hit code get the arrow.
HCURSOR SizingCursor(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return SystemCursor(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return SystemCursor(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return SystemCursor(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return SystemCursor(IDC_SIZENESW);
    default:
        return SystemCursor(IDC_ARROW);
    }
}

LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The low word of lParam is the hit code, cast through SHORT so that HTERROR keeps its
    // negative value; the high word is the mouse message.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    HWND parent = nullptr;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        // Only child windows defer to their parent.
        if (w && (w->Style & WS_CHILD))
            parent = w->Parent;
    }
    // The parent has the first say.
    if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
        return 1;
    // Returns 0 without changing the cursor.
    if (hit == HTERROR) {
        // A click on a disabled window brings its enabled pop-up forward.
        const UINT mouse = HIWORD(static_cast<DWORD_PTR>(lParam));
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
            if (HWND popup = GetWindow(hwnd, GW_ENABLEDPOPUP))
                SetForegroundWindow(popup);
        return 0;
    }
    if (hit == HTCLIENT) {
        // Client area: the class cursor if the class has one; with none, 0 is returned and the
        // cursor stays as it is.
        if (HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR))) {
            SetCursor(cursor);
            return 1;
        }
        return 0;
    }
    // Any other hit gets the cursor of its edge or corner, or the arrow.
    SetCursor(SizingCursor(hit));
    return 1;
}

// SC_MOVE: the desktop drags the window with the pointer.
void BeginMove(HWND hwnd) {
    // The drag moves the root window; a maximized or minimized one does not move.
    display::TSurfaceId surface = 0;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(Wm().RootOf(hwnd));
        if (!w || (w->Style & (WS_MAXIMIZE | WS_MINIMIZE)))
            return;
        surface = w->Surface;
    }
    // Runs while the lock is not held, before the drag begins.
    ReleaseCapture();
    auto lock = Wm().Lock();
    if (surface && Wm().Backend().BeginMoveDrag(surface, {Wm().CursorPos.x, Wm().CursorPos.y})) {
        // The desktop owns the button until it is released; the window never
        // hears the release, as after the system's move loop.
        Wm().AsyncKeys[VK_LBUTTON] &= 1;
        Wm().SyncKeys[VK_LBUTTON] &= 1;
    }
}

LRESULT DefSysCommand(HWND hwnd, WPARAM wParam) {
    // The low four bits of wParam are masked off: SC_MOVE + HTCAPTION (0xF012) is handled as
    // SC_MOVE (0xF010).
    switch (wParam & 0xFFF0) {
    case SC_MOVE:
        BeginMove(hwnd);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

// WM_MOVE carries the origin of w->Client and WM_SIZE its width and height: a client rect {10, 30,
// 210, 130} sends 200 by 100.
void DefWindowPosChanged(HWND hwnd, const WINDOWPOS& pos) {
    RECT client{};
    POINT origin{};
    DWORD style = 0;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return;
        client = w->Client;
        origin = {client.left, client.top};
        style = w->Style;
    }
    if (!(pos.flags & SWP_NOCLIENTMOVE))
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    // SWP_STATECHANGED forces WM_SIZE even when the client size is unchanged, so a minimize or
    // maximize is always reported; a minimized window gets size 0.
    if (!(pos.flags & SWP_NOCLIENTSIZE) || (pos.flags & SWP_STATECHANGED)) {
        if (style & WS_MINIMIZE)
            SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        else
            SendMessageW(hwnd, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                         MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
}

// Resizable and overlapped windows keep to their tracking limits.
void DefWindowPosChanging(HWND hwnd, WINDOWPOS& pos) {
    DWORD style = 0;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        // Only top-level windows are limited.
        if (!w || !Wm().IsTopLevel(*w))
            return;
        style = w->Style;
    }
    // Overlapped means neither a pop-up nor a child.
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    // Left alone when the size does not change, when minimized or maximized, or for a pop-up
    // without a thick frame.
    if ((pos.flags & SWP_NOSIZE) || (style & (WS_MINIMIZE | WS_MAXIMIZE)) ||
        !(overlapped || (style & WS_THICKFRAME)))
        return;
    MINMAXINFO mmi{};
    QueryMinMaxInfo(hwnd, &mmi);
    // The upper bound is raised to the minimum, since std::clamp needs low <= high: with min 100
    // and max 50, every width becomes 100.
    pos.cx =
        std::clamp<int>(pos.cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    pos.cy =
        std::clamp<int>(pos.cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// A null text empties the title; the surface title and, for a created top-level window, the
// published window list follow it.
LRESULT SetText(HWND hwnd, LPCWSTR text) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w)
        return 0;
    w->Text = text ? rtl::String(text) : rtl::String();
    if (w->Surface)
        Wm().Backend().SetSurfaceTitle(w->Surface, w->Text);
    if (Wm().IsTopLevel(*w) && w->Created)
        PublishWindowsLocked();
    return 1;
}

// size counts characters including the terminator: "Hello" with size 3 copies "He" and returns 2.
// A null buffer or size 0 writes nothing and returns 0.
LRESULT GetText(HWND hwnd, WPARAM size, LPWSTR buffer) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w || !buffer || size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(w->Text.size(), size - 1);
    std::copy_n(w->Text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// The parent only of a WS_CHILD window; pop-ups and owned windows give nullptr.
HWND ParentOfChild(HWND hwnd) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    return w && (w->Style & WS_CHILD) ? w->Parent : nullptr;
}

LRESULT SwapIcon(HWND hwnd, WPARAM which, HICON icon) {
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    if (!w)
        return 0;
    // which 0 selects the small icon, any other value the big one; the old handle is returned.
    HICON& slot = which == 0 ? w->IconSmall : w->IconBig;
    const HICON old = slot;
    slot = icon;
    PublishIconsLocked(*w);
    return reinterpret_cast<LRESULT>(old);
}

} // namespace

// Messages without a case return 0.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A name given as an atom is not stored as text; 1 lets creation go on.
        if (cs && cs->lpszName && !IsAtomArg(cs->lpszName))
            SetText(hwnd, cs->lpszName);
        return 1;
    }
    case WM_NCCALCSIZE: {
        DWORD style = 0;
        DWORD exStyle = 0;
        {
            auto lock = Wm().Lock();
            TWnd* w = Wm().FindLive(hwnd);
            if (!w)
                return 0;
            style = w->Style;
            exStyle = w->ExStyle;
        }
        // With nonzero wParam the proposed rect is the first of NCCALCSIZE_PARAMS; otherwise
        // lParam is a bare RECT.
        RECT* r =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        const RECT in = FrameInsets(style, exStyle);
        r->left += in.left;
        r->top += in.top;
        // The client rect never gets a negative size: a rect 10 wide with insets 8 on each side
        // ends with left 8 and right max(8, 2) = 8.
        r->right = std::max(r->left, r->right - in.right);
        r->bottom = std::max(r->top, r->bottom - in.bottom);
        return 0;
    }
    case WM_NCHITTEST:
        // Coordinates are signed, so points on monitors left of or above the primary one stay
        // negative.
        return NonClientHitTest(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
        return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // A child's parent decides first; its nonzero answer is returned.
        if (HWND parent = ParentOfChild(hwnd))
            if (LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTCAPTION))
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A double-click on the caption toggles maximize only when the window has a maximize box.
        if (wParam == static_cast<WPARAM>(HTCAPTION) && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_NCLBUTTONUP:
        // Closing happens on the release over the close button, not on the press.
        if (wParam == static_cast<WPARAM>(HTCLOSE))
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return DefSysCommand(hwnd, wParam);
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is the context code, set while Alt is held.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29)))
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CLOSE:
        // Closing destroys the window unless a window procedure handles WM_CLOSE itself.
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        DefPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return DefEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PRINT:
        return DefPrint(hwnd, reinterpret_cast<HDC>(wParam), lParam);
    case WM_NCACTIVATE:
        return 1;
    case WM_ACTIVATE:
        // Activation without the minimized flag in the high word takes the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGING:
        DefWindowPosChanging(hwnd, *reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        DefWindowPosChanged(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_SETTEXT:
        return SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetText(hwnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        return w ? static_cast<LRESULT>(w->Text.size()) : 0;
    }
    case WM_SETICON:
        return SwapIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON: {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        return w ? reinterpret_cast<LRESULT>(wParam == 0 ? w->IconSmall : w->IconBig) : 0;
    }
    case WM_SETREDRAW: {
        // Redraw off hides the window from painting without hiding it.
        auto lock = Wm().Lock();
        if (TWnd* w = Wm().FindLive(hwnd))
            w->Style = wParam ? (w->Style | WS_VISIBLE) : (w->Style & ~WS_VISIBLE);
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Wheel and context-menu messages a child does not handle go on to its parent.
        if (HWND parent = ParentOfChild(hwnd))
            return SendMessageW(parent, msg, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
        // The session may end.
        return 1;
    default:
        return 0;
    }
}

} // namespace win
