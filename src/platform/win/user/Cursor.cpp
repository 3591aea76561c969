/*
 * Maps cursor handles to shapes of the display backend. System cursors are entries of a constant
 * table, and a handle is the address of its entry: LoadCursorW turns a numeric ID into that
 * address, and SetCursor turns it back by scanning the table. SetCursor stores the handle in the
 * window manager under its lock, and it pushes a shape to the backend only for a null or system
 * handle. Any other handle is stored and returned by GetCursor but leaves the shown shape
 * unchanged.
 */
#include "platform/win/user/Cursor_p.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Message_p.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/WindowManager_p.h"

namespace win {

namespace {

struct TSystemCursor {
    WORD Id;
    display::TCursorShape Shape;
};

// System cursors are static records; their addresses are the handles.
constexpr TSystemCursor kSystemCursors[] = {
    {IDC_ARROW, display::csArrow},
    {IDC_IBEAM, display::csIBeam},
    {IDC_WAIT, display::csWait},
    {IDC_CROSS, display::csCross},
    {IDC_UPARROW, display::csUpArrow},
    {IDC_SIZE, display::csSizeAll},
    {IDC_ICON, display::csArrow},
    {IDC_SIZENWSE, display::csSizeNWSE},
    {IDC_SIZENESW, display::csSizeNESW},
    {IDC_SIZEWE, display::csSizeWE},
    {IDC_SIZENS, display::csSizeNS},
    {IDC_SIZEALL, display::csSizeAll},
    {IDC_NO, display::csNo},
    {IDC_HAND, display::csHand},
    {IDC_APPSTARTING, display::csAppStarting},
    {IDC_HELP, display::csHelp},
};

// Compares addresses against each table entry; a null handle or any handle not taken from the
// table gives nullptr.
const TSystemCursor* SystemCursorOf(HCURSOR cursor) {
    for (const TSystemCursor& c : kSystemCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<TSystemCursor*>(&c)) == cursor)
            return &c;
    return nullptr;
}

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only a null instance with an integer ID resolves; names given as strings, or resources of a
    // module, fail with ERROR_INVALID_PARAMETER. IDC_ICON shares the arrow shape and IDC_SIZE the
    // size-all shape.
    if (!instance && IsAtomArg(name)) {
        for (const TSystemCursor& c : kSystemCursors)
            if (c.Id == AtomOf(name))
                return reinterpret_cast<HCURSOR>(const_cast<TSystemCursor*>(&c));
    }
    SetUserError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    const HCURSOR old = wm.CursorHandle;
    wm.CursorHandle = cursor;
    // A null handle hides the pointer.
    if (!cursor)
        wm.Backend().SetCursor(display::csNone);
    else if (const TSystemCursor* c = SystemCursorOf(cursor))
        wm.Backend().SetCursor(c->Shape);
    return old;
}

HCURSOR GetCursor() {
    auto lock = Wm().Lock();
    return Wm().CursorHandle;
}

HCURSOR SystemCursor(WORD id) {
    return LoadCursorW(nullptr, MAKEINTATOM(id));
}

} // namespace win
