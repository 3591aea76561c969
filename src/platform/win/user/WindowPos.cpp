/*
 * Places, stacks, shows, minimises, maximises and restores windows, and answers rectangle,
 * coordinate and point queries. SetWindowPos and ShowWindow run their core on the thread that owns
 * the window, handing other threads' calls over as internal messages that HandleInternalMessage
 * unpacks. SetWindowPosCore takes a snapshot under the lock and releases it to send
 * WM_WINDOWPOSCHANGING and WM_NCCALCSIZE. It then locks again to apply the rectangles, z-order and
 * visibility, invalidate what changed and update the top-level surface, and sends
 * WM_WINDOWPOSCHANGED after focus and activation are handled. ShowWindowCore turns a show command
 * into SetWindowPos flags, and MinMaximize sets the new state styles and target rectangle first.
 */
#include "platform/win/user/WindowPos.h"

#include "platform/win/gdi/IconResource.h"
#include "platform/win/user/Focus_p.h"
#include "platform/win/user/Input_p.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/Message_p.h"
#include "platform/win/user/Monitor_p.h"
#include "platform/win/user/Paint_p.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowLock_p.h"
#include "platform/win/user/WindowPos_p.h"

#include <algorithm>

namespace win {

namespace {

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

// A handle that no longer resolves counts as outside the topmost band.
bool IsTopmostBand(const TWindowManager& wm, HWND hwnd) {
    TWnd* w = wm.Find(hwnd);
    return w && (w->ExStyle & WS_EX_TOPMOST);
}

// Counts the leading topmost windows, which is the index where the normal band starts: for [T1,
// T2, N1] it returns 2, and for an all-topmost list it returns its size.
std::size_t FirstNonTopmost(const TWindowManager& wm, const std::vector<HWND>& list) {
    std::size_t i = 0;
    while (i < list.size() && IsTopmostBand(wm, list[i]))
        ++i;
    return i;
}

// Walks the whole owner chain, so a window owned by a window that hwnd owns also counts. The walk
// ends at a window with no owner or at a handle that no longer resolves.
bool OwnedBy(const TWindowManager& wm, HWND hwnd, HWND owner) {
    for (TWnd* w = wm.Find(hwnd); w && w->Owner; w = wm.Find(w->Owner))
        if (w->Owner == owner)
            return true;
    return false;
}

// Arguments of a SetWindowPos carried to the window's own thread.
struct TSetWindowPosArgs {
    // The calling thread fills this on its stack and passes its address as the lParam of
    // WMI_SETWINDOWPOS, so it must outlive the SendMessageW that carries it.
    HWND InsertAfter;
    int X, Y, Cx, Cy;
    UINT Flags;
};

// The thread that owns a window does its placement; other threads hand it over.
bool OwnedByOtherThread(HWND hwnd, bool& valid) {
    // Unknown handles, windows past WM_NCDESTROY and the desktop are invalid and set
    // ERROR_INVALID_WINDOW_HANDLE. A window with thread id 0 is placed directly on whichever
    // thread calls.
    auto lock = Wm().Lock();
    TWnd* w = Wm().FindLive(hwnd);
    valid = w && hwnd != Wm().Desktop();
    if (!valid)
        SetUserError(ERROR_INVALID_WINDOW_HANDLE);
    return valid && w->ThreadId != 0 && w->ThreadId != CurrentThreadId();
}

// What SetWindowPos changes, gathered under the lock before any message.
struct TPlacement {
    // Kept from before any message is sent, so the later steps compare against the state the call
    // started from, even if a handler changes the window.
    RECT OldWindow;
    RECT OldClient;
    bool WasVisible;
    bool TopLevel;
    DWORD Style;
    DWORD ExStyle;
};

bool ReadPlacement(HWND hwnd, TPlacement& p) {
    // Fails, leaving p untouched, when TWindowLock cannot resolve the handle.
    TWindowLock w(hwnd);
    if (!w)
        return false;
    // Style is kept whole next to WasVisible so that ShowWindowCore can test WS_MINIMIZE and
    // WS_MAXIMIZE from the same snapshot.
    p = {w->Window, w->Client, (w->Style & WS_VISIBLE) != 0, Wm().IsTopLevel(*w), w->Style, w->ExStyle};
    return true;
}

// Repaints what a placement change uncovers or moves, as the system does
// unless SWP_NOREDRAW: the parent under the old place, and the window itself
// when it was shown, resized or moved inside its top-level surface.
void InvalidateAfterPlacement(TWnd& w, const TPlacement& old, UINT flags) {
    TWindowManager& wm = Wm();
    const bool visibleNow = (w.Style & WS_VISIBLE) != 0;
    const bool moved = !(flags & SWP_NOMOVE);
    const bool sized = !(flags & SWP_NOSIZE);
    const bool restacked = !(flags & SWP_NOZORDER);
    // The parent is repainted under the old rectangle only for child windows, because Window is in
    // the parent's client coordinates. A top-level window's old place belongs to the desktop's
    // surfaces, not to a window of ours.
    TWnd* parent = wm.Find(w.Parent);
    if (parent && !old.TopLevel && old.WasVisible && (moved || sized || (flags & SWP_HIDEWINDOW)))
        InvalidateAreaLocked(*parent, old.OldWindow, kInvalidateAllChildren | kInvalidateErase);
    if (!visibleNow)
        return;
    const bool shown = (flags & SWP_SHOWWINDOW) != 0;
    // A top-level window that only moved is not repainted, since its surface moves with its
    // pixels. A child that moved or was restacked is repainted because its pixels lie in the
    // shared top-level surface.
    if (shown || sized || (flags & SWP_FRAMECHANGED) || (!old.TopLevel && (moved || restacked)))
        InvalidateWholeLocked(w, kInvalidateAllChildren | kInvalidateErase | kInvalidateFrame);
}

} // namespace

// One inset is used for all four sides, taken from the first of thick frame, dialog frame or
// border, plus the edge styles. A full caption adds to the top only, and the menu is not counted.
// For WS_OVERLAPPEDWINDOW the side is SM_CXFRAME + SM_CXPADDEDBORDER, and the top adds
// SM_CYCAPTION.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    LONG side = 0;
    if (style & WS_THICKFRAME)
        side = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        side = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        side = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        side += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        side += GetSystemMetrics(SM_CXBORDER);
    RECT insets{side, side, side, side};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    return insets;
}

// Reads the style and the monitor of the current window rectangle under the lock, fills in
// defaults, and lets the window change them with WM_GETMINMAXINFO sent unlocked. If the window is
// already gone, info is left as it was.
void QueryMinMaxInfo(HWND hwnd, MINMAXINFO* info) {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT monitor{};
    RECT work{};
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return;
        style = w->Style;
        exStyle = w->ExStyle;
        const std::size_t index = MonitorIndexOfRectLocked(Wm().ScreenWindowRect(*w));
        monitor = MonitorRectLocked(index);
        work = MonitorWorkAreaLocked(index);
    }
    const RECT insets = FrameInsets(style, exStyle);
    // The bottom inset carries no caption, so bx and by are both the plain frame width.
    const LONG bx = insets.left;
    const LONG by = insets.bottom;
    // The frame of a maximised window lies outside the work area. The
    // position is relative to the monitor's top-left, as on the system
    // (which states it for the primary monitor, whose top-left is 0, 0).
    info->ptMaxSize = {Width(work) + 2 * bx, Height(work) + 2 * by};
    // Example: monitor {0,0,1920,1080}, work area {0,0,1920,1040}, frame 8 gives ptMaxSize
    // {1936,1056} and ptMaxPosition {-8,-8}.
    info->ptMaxPosition = {work.left - monitor.left - bx, work.top - monitor.top - by};
    info->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info));
    // The lock is taken again and the window found again because the handler may have destroyed
    // it. The stored minimum feeds SurfaceHintsOf.
    auto lock = Wm().Lock();
    if (TWnd* w = Wm().FindLive(hwnd))
        w->MinTrackSize = info->ptMinTrackSize;
}

// Removes w from its parent's child list and reinserts it at the place insertAfter asks for,
// adjusted to the band and owner rules for top-level windows. A parent that cannot be found leaves
// the list untouched.
void LinkWindowLocked(TWnd& w, HWND insertAfter, bool noOwnerZOrder) {
    TWindowManager& wm = Wm();
    TWnd* parent = wm.Find(w.Parent);
    if (!parent)
        return;
    auto& list = parent->Children;
    const auto oldAt = std::find(list.begin(), list.end(), w.Handle);
    // 0 when w was not in the list yet, so a fresh window with an unknown insertAfter goes to the
    // top.
    const std::size_t oldIndex = oldAt == list.end() ? 0 : static_cast<std::size_t>(oldAt - list.begin());
    if (oldAt != list.end())
        list.erase(oldAt);
    const bool topLevel = w.Parent == wm.Desktop();
    std::size_t pos = 0;
    // HWND_TOPMOST keeps pos 0, the very top, and marks only top-level windows topmost.
    if (insertAfter == HWND_TOPMOST) {
        if (topLevel)
            w.ExStyle |= WS_EX_TOPMOST;
    } else if (insertAfter == HWND_NOTOPMOST) {
        w.ExStyle &= ~WS_EX_TOPMOST;
        pos = topLevel ? FirstNonTopmost(wm, list) : 0;
    } else if (insertAfter == HWND_TOP) {
        pos = topLevel && !(w.ExStyle & WS_EX_TOPMOST) ? FirstNonTopmost(wm, list) : 0;
    } else if (insertAfter == HWND_BOTTOM) {
        w.ExStyle &= ~WS_EX_TOPMOST;
        pos = list.size();
    } else {
        const auto at = std::find(list.begin(), list.end(), insertAfter);
        // After the named sibling, or at the old index when the sibling is not in the list. That
        // index is still at most list.size() after the erase, so the window keeps its place.
        pos = at == list.end() ? std::min(oldIndex, list.size())
                               : static_cast<std::size_t>(at - list.begin()) + 1;
    }
    if (topLevel) {
        // A window keeps to its band: placed below a normal window a topmost
        // one stops being topmost; a normal one never rises into the topmost band.
        const std::size_t band = FirstNonTopmost(wm, list);
        // Example: with [T1, T2, N1] the band is 2. A normal window asked to go after T1 gets pos
        // 1, which is raised to 2. A topmost window asked to go after N1 gets pos 3 and loses
        // WS_EX_TOPMOST.
        if ((w.ExStyle & WS_EX_TOPMOST) && pos > band)
            w.ExStyle &= ~WS_EX_TOPMOST;
        if (!(w.ExStyle & WS_EX_TOPMOST) && pos < band)
            pos = band;
        // An owned window never goes below its owner.
        if (w.Owner) {
            const auto owner = std::find(list.begin(), list.end(), w.Owner);
            // The owner's index is read from the list without w, so pos equal to it puts w
            // directly above its owner.
            if (owner != list.end() && pos > static_cast<std::size_t>(owner - list.begin()))
                pos = static_cast<std::size_t>(owner - list.begin());
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), w.Handle);
    // Child windows, and calls with SWP_NOOWNERZORDER, move alone.
    if (!topLevel || noOwnerZOrder)
        return;
    // Owned windows of the same band come along, directly above their owner,
    // in their present order.
    std::vector<HWND> owned;
    // Owned windows are collected in list order, including windows owned through a chain, and only
    // from w's own band.
    for (HWND h : list)
        if (h != w.Handle && OwnedBy(wm, h, w.Handle) && IsTopmostBand(wm, h) == IsTopmostBand(wm, w.Handle))
            owned.push_back(h);
    if (owned.empty())
        return;
    std::erase_if(list, [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
    const auto self = std::find(list.begin(), list.end(), w.Handle);
    // Inserting before w places the owned windows just above it, because the list runs topmost
    // first.
    list.insert(self, owned.begin(), owned.end());
}

// Hands the backend the surfaces of the desktop's children in z-order, topmost first, skipping
// windows that have no surface yet. It relies on the desktop record existing.
void RestackSurfacesLocked() {
    TWindowManager& wm = Wm();
    std::vector<display::TSurfaceId> order;
    for (HWND top : wm.Find(wm.Desktop())->Children)
        if (TWnd* t = wm.Find(top); t && t->Surface != 0)
            order.push_back(t->Surface);
    wm.Backend().RestackSurfaces(order);
}

namespace {

// What the desktop's window manager may do by itself follows the styles: a
// window without a thick frame is not resized, without a maximise box not
// maximised or snapped, without a minimise box not minimised.
display::TSurfaceHints SurfaceHintsOf(const TWnd& w) {
    display::TSurfaceHints hints;
    hints.Resizable = (w.Style & WS_THICKFRAME) != 0;
    hints.Maximizable = (w.Style & WS_MAXIMIZEBOX) != 0;
    hints.Minimizable = (w.Style & WS_MINIMIZEBOX) != 0;
    // A negative answer from WM_GETMINMAXINFO is published as 0.
    hints.MinWidth = std::max<LONG>(w.MinTrackSize.x, 0);
    hints.MinHeight = std::max<LONG>(w.MinTrackSize.y, 0);
    return hints;
}

} // namespace

void PublishIconsLocked(TWnd& w) {
    if (w.Surface == 0)
        return;
    // The order is the WM_SETICON big icon, then the small one, then the class icon, then the
    // class small icon. icon may still be null when none of these is set.
    HICON icon = w.IconBig ? w.IconBig : w.IconSmall;
    if (!icon && w.Class)
        icon = w.Class->Icon ? w.Class->Icon : w.Class->IconSm;
    const std::vector<display::TIconImage> images = gdi_p::IconImages(icon);
    Wm().Backend().SetSurfaceIcons(w.Surface, images);
}

// Brings the window's desktop surface in line with its record. A window that is not top-level, or
// the desktop itself, has its surface destroyed. A top-level window gets one created when missing,
// and then has its hints, bounds, state, band, opacity and visibility pushed.
void SyncSurfaceLocked(TWnd& w) {
    TWindowManager& wm = Wm();
    display::TDisplayBackend& backend = wm.Backend();
    const bool wantsSurface = wm.IsTopLevel(w) && w.Handle != wm.Desktop();
    if (!wantsSurface) {
        if (w.Surface != 0) {
            backend.DestroySurface(w.Surface);
            w.Surface = 0;
        }
        return;
    }
    const RECT r = wm.ScreenWindowRect(w);
    const display::TRect bounds{r.left, r.top, r.right, r.bottom};
    const TWnd* owner = wm.Find(w.Owner);
    // A surface lets input through only when the window is both layered and transparent; either
    // style alone is not enough.
    const bool inputTransparent =
        (w.ExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT);
    if (w.Surface == 0) {
        display::TSurfaceParams params;
        params.Bounds = bounds;
        params.Owner = owner ? owner->Surface : 0;
        params.Topmost = (w.ExStyle & WS_EX_TOPMOST) != 0;
        params.NoActivate = (w.ExStyle & WS_EX_NOACTIVATE) != 0;
        // A taskbar button goes to WS_EX_APPWINDOW windows, and to unowned windows that are not
        // tool windows.
        params.TaskbarButton = (w.ExStyle & WS_EX_APPWINDOW) || (!w.Owner && !(w.ExStyle & WS_EX_TOOLWINDOW));
        params.InputTransparent = inputTransparent;
        params.ClassName = w.Class ? w.Class->Name : rtl::String();
        w.Surface = backend.CreateSurface(params);
        // If creation fails, Surface stays 0, so the next call tries again.
        if (w.Surface == 0)
            return;
        backend.SetSurfaceTitle(w.Surface, w.Text);
        PublishIconsLocked(w);
        RestackSurfacesLocked();
    }
    backend.SetSurfaceHints(w.Surface, SurfaceHintsOf(w));
    // Bounds are not pushed while minimised, so the surface keeps its last real place instead of
    // the iconic rectangle MinMaximize gives the window.
    if (!(w.Style & WS_MINIMIZE))
        backend.SetSurfaceBounds(w.Surface, bounds);
    backend.SetSurfaceState(w.Surface, (w.Style & WS_MINIMIZE)   ? display::ssMinimized
                                       : (w.Style & WS_MAXIMIZE) ? display::ssMaximized
                                                                 : display::ssNormal);
    backend.SetSurfaceTopmost(w.Surface, (w.ExStyle & WS_EX_TOPMOST) != 0);
    backend.SetSurfaceInputTransparent(w.Surface, inputTransparent);
    // A layered window shows nothing until it has been given its pixels or
    // its attributes.
    const bool layeredReady = !(w.ExStyle & WS_EX_LAYERED) || w.LayeredAttributesSet || w.LayeredImageSet;
    BYTE opacity = 255;
    // Pixels given through UpdateLayeredWindow take precedence with their constant alpha.
    // Otherwise LWA_ALPHA attributes apply, and otherwise the surface is opaque.
    if ((w.ExStyle & WS_EX_LAYERED) && w.LayeredImageSet)
        opacity = w.LayeredConstantAlpha;
    else if ((w.ExStyle & WS_EX_LAYERED) && w.LayeredAttributesSet && (w.LayeredFlags & LWA_ALPHA))
        opacity = w.LayeredAlpha;
    backend.SetSurfaceOpacity(w.Surface, opacity);
    // The surface is always shown without activation; activation is decided in SetWindowPosCore
    // and done through ActivateWindow.
    backend.ShowSurface(w.Surface,
                        (w.Style & WS_VISIBLE) && layeredReady ? display::smShowNoActivate : display::smHide);
}

namespace {

// Minimising, maximising and restoring: the new styles and rectangle, set
// before SetWindowPos so that the window sees its new state in
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
UINT MinMaximize(HWND hwnd, int cmd, RECT& rect) {
    // Returns SWP_STATECHANGED when the state changes, or SWP_NOSIZE | SWP_NOMOVE when nothing
    // changes or the window is gone, in which case rect is left as it was.
    bool maximizeRect = false;
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return SWP_NOSIZE | SWP_NOMOVE;
        switch (cmd) {
        case SW_MINIMIZE:
            if (w->Style & WS_MINIMIZE)
                return SWP_NOSIZE | SWP_NOMOVE;
            // A maximised window's Window is the maximised rectangle, so NormalRect is saved only
            // from a normal window; a maximised one already holds its normal place there.
            w->RestoreToMaximized = (w->Style & WS_MAXIMIZE) != 0;
            if (!(w->Style & WS_MAXIMIZE))
                w->NormalRect = w->Window;
            w->Style = (w->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            rect = {kIconicPos, kIconicPos, kIconicPos + GetSystemMetrics(SM_CXMINIMIZED),
                    kIconicPos + GetSystemMetrics(SM_CYMINIMIZED)};
            return SWP_STATECHANGED;
        case SW_MAXIMIZE:
            // Maximising from minimised keeps the NormalRect saved when the window was minimised.
            if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE)))
                w->NormalRect = w->Window;
            w->Style = (w->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            maximizeRect = true;
            break;
        default: // SW_RESTORE
            if (w->Style & WS_MINIMIZE) {
                w->Style &= ~WS_MINIMIZE;
                // A window minimised from maximised returns to maximised, and its rectangle is
                // computed again below.
                if (w->RestoreToMaximized) {
                    w->Style |= WS_MAXIMIZE;
                    maximizeRect = true;
                    break;
                }
            } else if (!(w->Style & WS_MAXIMIZE)) {
                // Restoring a window that is neither minimised nor maximised changes nothing.
                return SWP_NOSIZE | SWP_NOMOVE;
            }
            w->Style &= ~WS_MAXIMIZE;
            rect = w->NormalRect;
            return SWP_STATECHANGED;
        }
    }
    // The maximised rectangle is computed after the lock is released because QueryMinMaxInfo sends
    // WM_GETMINMAXINFO. The window is therefore looked up again afterwards.
    if (maximizeRect) {
        MINMAXINFO mmi{};
        QueryMinMaxInfo(hwnd, &mmi);
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w)
            return SWP_NOSIZE | SWP_NOMOVE;
        RECT area{};
        if (Wm().IsTopLevel(*w)) {
            // Placed on the monitor of the window's normal position.
            area = MonitorRectLocked(MonitorIndexOfRectLocked(w->NormalRect));
        } else if (TWnd* parent = Wm().Find(w->Parent)) {
            area = {0, 0, Width(parent->Client), Height(parent->Client)};
        }
        // Example: monitor {0,0,1920,1080}, ptMaxPosition {-8,-8} and ptMaxSize {1936,1056} give
        // {-8,-8,1928,1048}. For a child, area is the parent's client area at 0, 0.
        rect = {area.left + mmi.ptMaxPosition.x, area.top + mmi.ptMaxPosition.y,
                area.left + mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                area.top + mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    }
    return SWP_STATECHANGED;
}

BOOL SetWindowPosCore(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    TPlacement old{};
    if (!ReadPlacement(hwnd, old))
        return 0;
    // The client flags are results computed below, so a caller's values are dropped.
    flags &= ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
    // Only a real change of visibility is kept. With both flags on a visible window, SHOW is
    // dropped and HIDE is kept. With both flags on a hidden window, SHOW is kept and HIDE is
    // dropped.
    if ((flags & SWP_SHOWWINDOW) && old.WasVisible)
        flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && (!old.WasVisible || (flags & SWP_SHOWWINDOW)))
        flags &= ~SWP_HIDEWINDOW;
    if (!old.TopLevel && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        insertAfter = HWND_TOP;
    WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    // Fields that the flags say are unchanged are filled with the old values, so handlers see real
    // numbers. The fill is done again after WM_WINDOWPOSCHANGING in case the handler altered the
    // flags or the fields.
    auto fillUnchanged = [&old](WINDOWPOS& p) {
        if (p.flags & SWP_NOMOVE) {
            p.x = old.OldWindow.left;
            p.y = old.OldWindow.top;
        }
        if (p.flags & SWP_NOSIZE) {
            p.cx = Width(old.OldWindow);
            p.cy = Height(old.OldWindow);
        }
    };
    fillUnchanged(pos);
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        pos.hwnd = hwnd;
        fillUnchanged(pos);
        pos.cx = std::max(pos.cx, 0);
        pos.cy = std::max(pos.cy, 0);
    }
    // The flags come back from pos, so a WM_WINDOWPOSCHANGING handler can add or clear flags.
    flags = pos.flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
    const RECT newWindow{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    const bool sizeChanged =
        Width(newWindow) != Width(old.OldWindow) || Height(newWindow) != Height(old.OldWindow);
    // Without a resize the client rectangle moves by the window's offset. Moving the window by
    // (10,5) moves the client by (10,5).
    RECT newClient =
        RectOffset(old.OldClient, newWindow.left - old.OldWindow.left, newWindow.top - old.OldWindow.top);
    // WM_NCCALCSIZE is asked only when the size or frame changes; rgrc holds the new window, the
    // old window and the old client. A client rectangle answered inside out is collapsed to zero
    // width or height.
    if (sizeChanged || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS ncp{{newWindow, old.OldWindow, old.OldClient}, &pos};
        SendMessageW(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&ncp));
        newClient = ncp.rgrc[0];
        newClient.right = std::max(newClient.right, newClient.left);
        newClient.bottom = std::max(newClient.bottom, newClient.top);
    }

    WINDOWPOS changed = pos;
    bool activate = false;
    bool hiddenNow = false;
    HWND parentOfHidden = nullptr;
    {
        TWindowManager& wm = Wm();
        auto lock = wm.Lock();
        TWnd* w = wm.FindLive(hwnd);
        // The window is found again because the messages above may have destroyed it.
        if (!w)
            return 0;
        // The sibling order is copied so that a restack is reported only when the order really
        // changed. HWND_TOP on a window already at the top reports no restack.
        const std::vector<HWND> siblingsBefore = wm.Find(w->Parent)->Children;
        w->Window = newWindow;
        w->Client = newClient;
        // NormalRect follows the window only in the normal state; while minimised or maximised it
        // keeps the place to restore.
        if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->NormalRect = newWindow;
        if (!(flags & SWP_NOZORDER))
            LinkWindowLocked(*w, insertAfter, (flags & SWP_NOOWNERZORDER) != 0);
        if (flags & SWP_SHOWWINDOW)
            w->Style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            w->Style &= ~WS_VISIBLE;
        // final reports what actually changed, whatever the caller asked. A move to the same
        // position gains SWP_NOMOVE even without that flag.
        UINT final = flags;
        if (!sizeChanged)
            final |= SWP_NOSIZE;
        if (newWindow.left == old.OldWindow.left && newWindow.top == old.OldWindow.top)
            final |= SWP_NOMOVE;
        if (Width(newClient) == Width(old.OldClient) && Height(newClient) == Height(old.OldClient))
            final |= SWP_NOCLIENTSIZE;
        if (newClient.left == old.OldClient.left && newClient.top == old.OldClient.top)
            final |= SWP_NOCLIENTMOVE;
        const bool restacked = wm.Find(w->Parent)->Children != siblingsBefore;
        if (!restacked)
            final |= SWP_NOZORDER;
        changed.flags = final;
        if (!(final & SWP_NOREDRAW))
            InvalidateAfterPlacement(*w, old, final);
        // Top-level windows push the change to their surface, and the restack and resize of their
        // pixels happen only when these really happened.
        if (old.TopLevel) {
            SyncSurfaceLocked(*w);
            if (restacked)
                RestackSurfacesLocked();
            if (sizeChanged)
                ResizeSurfaceLocked(*w);
        }
        // These are copied under the lock because focus and activation send messages and must run
        // after it is released.
        hiddenNow = (final & SWP_HIDEWINDOW) != 0;
        parentOfHidden = old.TopLevel ? nullptr : w->Parent;
        activate = !(final & SWP_NOACTIVATE) && old.TopLevel && (w->Style & WS_VISIBLE) &&
                   !(w->ExStyle & WS_EX_NOACTIVATE) && wm.Active != hwnd;
    }
    // A window that was hidden gives up focus, and gives up activation when it still holds it
    // after the focus change.
    if (hiddenNow) {
        MoveFocusFrom(hwnd, parentOfHidden);
        bool wasActive = false;
        {
            auto lock = Wm().Lock();
            wasActive = Wm().Active == hwnd;
        }
        if (wasActive)
            ActivateOtherWindow(hwnd);
    }
    if (activate)
        ActivateWindow(hwnd, WA_ACTIVE);
    constexpr UINT kNoChange = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE;
    constexpr UINT kStatus = SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED | SWP_STATECHANGED;
    // WM_WINDOWPOSCHANGED is skipped only when nothing moved, resized or restacked and no status
    // flag is set.
    if ((changed.flags & kNoChange) != kNoChange || (changed.flags & kStatus))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
    return 1;
}

// Returns whether the window was visible before, as ShowWindow does.
BOOL ShowWindowCore(HWND hwnd, int cmd) {
    TPlacement old{};
    if (!ReadPlacement(hwnd, old))
        return 0;
    const bool isChild = !old.TopLevel;
    const bool iconic = (old.Style & WS_MINIMIZE) != 0;
    const bool zoomed = (old.Style & WS_MAXIMIZE) != 0;
    bool active = false;
    {
        auto lock = Wm().Lock();
        active = Wm().Active == hwnd;
    }
    UINT swp = 0;
    RECT rect = old.OldWindow;
    switch (cmd) {
    case SW_HIDE:
        // Hiding a hidden window does nothing and sends no message.
        if (!old.WasVisible)
            return 0;
        swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        // Hiding the active window leaves z-order and activation free, so SetWindowPosCore may
        // restack it.
        if (!active)
            swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
        // These commands minimise without activating and then take the SW_SHOWMINIMIZED path.
        swp = SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWMINIMIZED:
        swp |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        // A window that is already minimised keeps its rectangle; otherwise MinMaximize sets the
        // minimised style and the iconic rectangle.
        swp |= iconic ? (SWP_NOSIZE | SWP_NOMOVE) : MinMaximize(hwnd, SW_MINIMIZE, rect);
        break;
    case SW_SHOWMAXIMIZED:
        swp = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        swp |= zoomed ? (SWP_NOSIZE | SWP_NOMOVE) : MinMaximize(hwnd, SW_MAXIMIZE, rect);
        break;
    case SW_SHOWNA:
        swp = SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (isChild)
            swp |= SWP_NOZORDER;
        break;
    case SW_SHOW:
        // SW_SHOW on a visible window returns at once and sends nothing, unlike the other show
        // commands.
        if (old.WasVisible)
            return 1;
        swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (isChild)
            swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
        swp = SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
        swp |= SWP_SHOWWINDOW;
        // Restoring goes through MinMaximize only from minimised or maximised; a normal window
        // keeps its rectangle.
        if (iconic || zoomed)
            swp |= SWP_FRAMECHANGED | MinMaximize(hwnd, SW_RESTORE, rect);
        else
            swp |= SWP_NOSIZE | SWP_NOMOVE;
        break;
    default:
        SetUserError(ERROR_INVALID_PARAMETER);
        // An unknown command changes nothing and still reports the previous visibility.
        return old.WasVisible;
    }
    if (isChild)
        swp |= SWP_NOACTIVATE;
    const bool show = cmd != SW_HIDE;
    if (show != old.WasVisible) {
        // WM_SHOWWINDOW goes out before the placement and only when visibility changes. The
        // handler may destroy the window, which ends the call with 0.
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (!IsWindow(hwnd))
            return 0;
    }
    // HWND_TOP matters only where SWP_NOZORDER is not set, and the result is not used.
    SetWindowPosCore(hwnd, HWND_TOP, rect.left, rect.top, Width(rect), Height(rect), swp);
    // Minimising the active window hands activation on, unless the
    // command asked to keep it.
    if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) && !isChild) {
        bool stillActive = false;
        {
            auto lock = Wm().Lock();
            stillActive = Wm().Active == hwnd;
        }
        if (stillActive)
            ActivateOtherWindow(hwnd);
    }
    return old.WasVisible;
}

} // namespace

// Runs on the thread that owns hwnd. lParam points to the sender's TSetWindowPosArgs, which the
// sender keeps alive during the send. Any other message returns 0.
LRESULT HandleInternalMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WMI_SETWINDOWPOS) {
        const auto* a = reinterpret_cast<const TSetWindowPosArgs*>(lParam);
        return SetWindowPosCore(hwnd, a->InsertAfter, a->X, a->Y, a->Cx, a->Cy, a->Flags);
    }
    if (msg == WMI_SHOWWINDOW)
        return ShowWindowCore(hwnd, static_cast<int>(wParam));
    return 0;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool valid = false;
    // The lock is released between this check and the core call, so the core looks the window up
    // again itself.
    if (OwnedByOtherThread(hwnd, valid)) {
        TSetWindowPosArgs args{insertAfter, x, y, cx, cy, flags};
        return static_cast<BOOL>(SendMessageW(hwnd, WMI_SETWINDOWPOS, 0, reinterpret_cast<LPARAM>(&args)));
    }
    if (!valid)
        return 0;
    return SetWindowPosCore(hwnd, insertAfter, x, y, cx, cy, flags);
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    bool valid = false;
    if (OwnedByOtherThread(hwnd, valid))
        return static_cast<BOOL>(SendMessageW(hwnd, WMI_SHOWWINDOW, static_cast<WPARAM>(cmdShow), 0));
    if (!valid)
        return 0;
    return ShowWindowCore(hwnd, cmdShow);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // MoveWindow never activates or restacks; a repaint of FALSE only adds SWP_NOREDRAW.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is not set, so a visible top-level window that is not active is also
    // activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    return FillFromWindow(
        hwnd, placement,
        [](const TWnd& w, WINDOWPLACEMENT& out) {
            out.length = sizeof(WINDOWPLACEMENT);
            // The minimised and maximised positions are always reported as -1, -1.
            out.flags = w.RestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
            out.showCmd = !(w.Style & WS_VISIBLE)   ? SW_HIDE
                          : (w.Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                          : (w.Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
            out.ptMinPosition = {-1, -1};
            out.ptMaxPosition = {-1, -1};
            // In the normal state the current window rectangle is the normal position, because
            // NormalRect is only kept apart while minimised or maximised.
            out.rcNormalPosition = (w.Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w.NormalRect : w.Window;
        });
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    // The length must match exactly, so a zeroed structure is refused with
    // ERROR_INVALID_PARAMETER.
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool normal = false;
    {
        TWindowLock w(hwnd);
        if (!w)
            return 0;
        w->NormalRect = placement->rcNormalPosition;
        w->RestoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
        normal = !(w->Style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    const RECT& r = placement->rcNormalPosition;
    // A minimised or maximised window only records the rectangle, which takes effect through
    // MinMaximize on restore. A normal window is moved now.
    if (normal)
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    // The show command may then minimise, maximise or restore. The result is 1 whatever ShowWindow
    // returns.
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return 1;
}

// --- rectangles and coordinates

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    return FillFromWindow(
        hwnd, rect, [](const TWnd& w, RECT& out) { out = Wm().ScreenWindowRect(w); });
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    return FillFromWindow(
        hwnd, rect,
        [](const TWnd& w, RECT& out) {
            // The origin is always 0, 0 because the client area is measured in its own
            // coordinates.
            out = {0, 0, Width(w.Client), Height(w.Client)};
        });
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL /*menu*/, DWORD exStyle) {
    if (!rect)
        return 0;
    // The menu argument is ignored. Example: client {0,0,100,100} with WS_BORDER alone and an
    // SM_CXBORDER of 1 gives {-1,-1,101,101}.
    const RECT in = FrameInsets(style, exStyle);
    *rect = {rect->left - in.left, rect->top - in.top, rect->right + in.right, rect->bottom + in.bottom};
    return 1;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    return FillFromWindow(
        hwnd, point,
        [](const TWnd& w, POINT& out) {
            // Adds the screen position of the client origin. ScreenToClient below subtracts it, so
            // the two undo each other.
            const POINT o = Wm().ClientOrigin(w);
            out.x += o.x;
            out.y += o.y;
        });
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    return FillFromWindow(
        hwnd, point,
        [](const TWnd& w, POINT& out) {
            const POINT o = Wm().ClientOrigin(w);
            out.x -= o.x;
            out.y -= o.y;
        });
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    auto lock = Wm().Lock();
    // A null or desktop end keeps origin 0, 0, which makes it stand for screen coordinates.
    POINT origin[2]{};
    HWND ends[2]{from, to};
    for (int i = 0; i < 2; ++i) {
        if (!ends[i] || ends[i] == Wm().Desktop())
            continue;
        TWnd* w = FindLiveOrFail(ends[i]);
        if (!w)
            return 0;
        origin[i] = Wm().ClientOrigin(*w);
    }
    // Example: from a client at (100,50) to one at (40,20) gives dx 60, dy 30, and every point
    // moves by (60,30).
    const LONG dx = origin[0].x - origin[1].x;
    const LONG dy = origin[0].y - origin[1].y;
    // A null points or a count of 0 moves nothing, and the offsets are still returned.
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The error is cleared so that a return of 0 from two windows with the same origin can be told
    // apart from a failure.
    SetUserError(0);
    return static_cast<int>(MAKELPARAM(dx, dy));
}

// --- windows at a point

HWND WindowFromPoint(POINT point) {
    return HitTestScreen(point).Hwnd;
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    TWindowLock p(parent);
    if (!p)
        return nullptr;
    // point is in the parent's client coordinates; outside the client area the answer is null, not
    // the parent.
    if (point.x < 0 || point.y < 0 || point.x >= Width(p->Client) || point.y >= Height(p->Client))
        return nullptr;
    // Children are tried in z-order, topmost first, and the first that contains the point wins.
    // Their Window rectangles are already in the parent's client coordinates.
    for (HWND child : p->Children) {
        TWnd* c = Wm().FindLive(child);
        if (!c || point.x < c->Window.left || point.x >= c->Window.right || point.y < c->Window.top ||
            point.y >= c->Window.bottom)
            continue;
        // The window region is in window coordinates, so the point is shifted by the child's
        // top-left first.
        if (c->HasWindowRgn && !c->WindowRgn.Contains(point.x - c->Window.left, point.y - c->Window.top))
            continue;
        if (((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) ||
            ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) ||
            ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)))
            continue;
        return child;
    }
    // A point inside the client area that no child takes returns the parent itself.
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    // CWP_ALL skips nothing, so hidden, disabled and transparent children can be returned.
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

} // namespace win
