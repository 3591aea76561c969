#pragma once

// The invalidation of translucent controls. A translucent skinned window
// shows what lies beneath it through two caches in its skin class (its own
// painting and the backdrop), so whatever invalidates an area must also mark
// stale the caches of the skinned windows above or inside it, and invalidate
// their overlap. RdInvalidateRect replaces the system's InvalidateRect for
// the program's calls (through the import table) and takes private erase
// values as commands from the framework to itself; inside a layered form
// everything is redirected to the form, which paints its children itself.

#include "platform/win/user/UserTypes.h"

namespace skin {

// Private erase values: the window itself is never invalidated.
// Later siblings only (a non-skinned window about to move, resize or restack).
constexpr win::BOOL RdEraseLaterSiblings = -999;
// Later siblings only, as -999.
constexpr win::BOOL RdEraseLaterSiblingsToo = -998;
// Descendants only (a non-skinned window about to grow).
constexpr win::BOOL RdEraseDescendants = -997;
// Descendants and later siblings (shown, hidden, aligned, repositioned).
constexpr win::BOOL RdEraseDependents = -996;

[[nodiscard]] constexpr bool IsPrivateErase(win::BOOL erase) noexcept {
    return erase >= RdEraseLaterSiblings && erase <= RdEraseDependents;
}

// The replacement of InvalidateRect; the caller's rectangle is never changed.
win::BOOL RdInvalidateRect(win::HWND wnd, const win::RECT* rect, win::BOOL erase);

// The system's InvalidateRect, whatever the import entry holds.
win::BOOL SystemInvalidateRect(win::HWND wnd, const win::RECT* rect, win::BOOL erase);

// Put into and taken out of the program's import table by the framework's
// start-up and shut-down.
void InstallSkinInvalidation();
void RemoveSkinInvalidation();

} // namespace skin
