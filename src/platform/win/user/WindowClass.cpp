/*
 * Registers window classes in the shared window manager and serves reads and writes of class
 * fields and of the per-class and per-window extra byte arrays. RegisterClassW widens its struct
 * to WNDCLASSEXW so both register paths share one validation and one insert under the manager
 * lock. Lookups by name go through FindClass, while the class-long calls reach the class through a
 * locked window. Extra-byte access is range-checked with ExtraIndexValid before ReadExtra or
 * WriteExtra touch the vector, which themselves assume a valid index.
 */
#include "platform/win/user/Message_p.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowLock_p.h"
#include "platform/win/user/Window_p.h"

#include <algorithm>

namespace win {

namespace {

// Class and window extra bytes are capped as Windows caps them (40 KB).
constexpr int kMaxExtraBytes = 40000;

// A null pointer or an atom argument has no name to keep, so it becomes the empty string; only a
// real string pointer is copied.
rtl::String NameArg(LPCWSTR name) {
    return name && !IsAtomArg(name) ? rtl::String(name) : rtl::String();
}

ATOM RegisterClassCore(const WNDCLASSEXW& wc) {
    // A class must be named by a non-empty string rather than an atom, and each extra size must
    // lie in 0..40000; for example, cbWndExtra 40001 fails here before the lock is taken.
    if (!wc.lpszClassName || IsAtomArg(wc.lpszClassName) || !*wc.lpszClassName || wc.cbClsExtra < 0 ||
        wc.cbWndExtra < 0 || wc.cbClsExtra > kMaxExtraBytes || wc.cbWndExtra > kMaxExtraBytes) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    // The duplicate check and AddClass run under the same lock, so two registrations of one name
    // cannot both succeed.
    if (wm.FindClass(wc.lpszClassName)) {
        SetUserError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<TWndClass>();
    cls->Name = wc.lpszClassName;
    cls->Style = wc.style;
    cls->Proc = wc.lpfnWndProc;
    cls->ClsExtra = wc.cbClsExtra;
    cls->WndExtra = wc.cbWndExtra;
    cls->Instance = wc.hInstance;
    cls->Icon = wc.hIcon;
    cls->IconSm = wc.hIconSm;
    cls->Cursor = wc.hCursor;
    cls->Background = wc.hbrBackground;
    cls->MenuName = NameArg(wc.lpszMenuName);
    // The class extra bytes start zeroed, one per cbClsExtra, so GetClassLongPtrW reads 0 from
    // offsets never written.
    cls->Extra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    // AddClass hands out the atom; a 0 from it is reported as out of resources.
    const ATOM atom = wm.AddClass(std::move(cls));
    if (atom == 0)
        SetUserError(ERROR_NO_SYSTEM_RESOURCES);
    return atom;
}

// The index plus the width must fit in the array. With 8 bytes and width 8, only index 0 passes,
// since index 1 gives 9 > 8. A negative index is rejected first, so the cast cannot wrap.
bool ExtraIndexValid(int index, std::size_t size, std::size_t width) {
    return index >= 0 && static_cast<std::size_t>(index) + width <= size;
}

// Extra bytes hold little-endian values of 4 or 8 bytes at any offset.
LONG_PTR ReadExtra(const std::vector<BYTE>& extra, int index, std::size_t width = sizeof(LONG_PTR)) {
    // A 4-byte read goes through LONG so its value is sign-extended when widened to LONG_PTR.
    if (width == sizeof(LONG)) {
        LONG v = 0;
        std::copy_n(extra.begin() + index, width, reinterpret_cast<BYTE*>(&v));
        return v;
    }
    LONG_PTR v = 0;
    std::copy_n(extra.begin() + index, width, reinterpret_cast<BYTE*>(&v));
    return v;
}

// Copies the low width bytes of v; the caller must already have checked the range with
// ExtraIndexValid.
void WriteExtra(std::vector<BYTE>& extra, int index, LONG_PTR v, std::size_t width = sizeof(LONG_PTR)) {
    std::copy_n(reinterpret_cast<const BYTE*>(&v), width, extra.begin() + index);
}

} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // cbSize must match exactly; any other size is rejected.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClassCore(*wc);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // WNDCLASSW carries no small icon, so hIconSm is left null.
    const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                         wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                         wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassCore(ex);
}

// The instance is ignored, so classes are found by name alone.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/) {
    TWindowManager& wm = Wm();
    auto lock = wm.Lock();
    auto cls = wm.FindClass(className);
    if (!cls) {
        SetUserError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    // A class that still has windows counted against it cannot be removed.
    if (cls->Windows > 0) {
        SetUserError(ERROR_CLASS_HAS_WINDOWS);
        return 0;
    }
    wm.RemoveClass(className);
    return 1;
}

BOOL GetClassInfoExW(HINSTANCE /*instance*/, LPCWSTR className, WNDCLASSEXW* wc) {
    if (!wc) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto lock = Wm().Lock();
    auto cls = Wm().FindClass(className);
    if (!cls) {
        SetUserError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    // The name points into the class, which lives while it is registered.
    *wc = {sizeof(WNDCLASSEXW), cls->Style,  cls->Proc,       cls->ClsExtra, cls->WndExtra,     cls->Instance,
           cls->Icon,           cls->Cursor, cls->Background, nullptr,       cls->Name.c_str(), cls->IconSm};
    // The atom is returned as the BOOL result, which is nonzero for a registered class.
    return cls->Atom;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    if (!buffer || maxCount <= 0) {
        SetUserError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const rtl::String& name = w->Class->Name;
    // At most maxCount-1 characters are copied before the terminator. A 10-character name with
    // maxCount 4 yields 3 characters and returns 3.
    const int n = std::min(static_cast<int>(name.size()), maxCount - 1);
    std::copy_n(name.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    const TWndClass& c = *w->Class;
    // The named GCL/GCLP indices select class fields; any other index is a byte offset into the
    // class extra bytes, read LONG_PTR wide.
    switch (index) {
    case GCL_STYLE:
        return c.Style;
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.Proc);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.Cursor);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.Background);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.Icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.IconSm);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c.Instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c.WndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c.ClsExtra);
    case GCW_ATOM:
        return c.Atom;
    default:
        if (ExtraIndexValid(index, c.Extra.size(), sizeof(LONG_PTR)))
            return static_cast<ULONG_PTR>(ReadExtra(c.Extra, index));
        SetUserError(ERROR_INVALID_INDEX);
        return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    TWindowLock w(hwnd);
    if (!w)
        return 0;
    TWndClass& c = *w->Class;
    // swap stores the new value and returns the old field value as ULONG_PTR, which
    // SetClassLongPtrW passes back to its caller.
    auto swap = [](auto& field, auto v) {
        const ULONG_PTR old = (ULONG_PTR)(field);
        field = v;
        return old;
    };
    // The size and atom indices have no case here, so they fall to the extra-byte branch, where a
    // negative index fails with ERROR_INVALID_INDEX.
    switch (index) {
    case GCL_STYLE:
        return swap(c.Style, static_cast<UINT>(value));
    case GCLP_WNDPROC:
        return swap(c.Proc, reinterpret_cast<WNDPROC>(value));
    case GCLP_HCURSOR:
        return swap(c.Cursor, reinterpret_cast<HCURSOR>(value));
    case GCLP_HBRBACKGROUND:
        return swap(c.Background, reinterpret_cast<HBRUSH>(value));
    case GCLP_HICON:
        return swap(c.Icon, reinterpret_cast<HICON>(value));
    case GCLP_HICONSM:
        return swap(c.IconSm, reinterpret_cast<HICON>(value));
    case GCLP_HMODULE:
        return swap(c.Instance, reinterpret_cast<HINSTANCE>(value));
    default:
        if (ExtraIndexValid(index, c.Extra.size(), sizeof(LONG_PTR))) {
            const LONG_PTR old = ReadExtra(c.Extra, index);
            WriteExtra(c.Extra, index, value);
            return static_cast<ULONG_PTR>(old);
        }
        SetUserError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// The caller picks the width (4 or 8). An out-of-range index returns false so the caller can
// report the error.
bool ReadWindowExtra(const TWnd& w, int index, std::size_t width, LONG_PTR& value) {
    if (!ExtraIndexValid(index, w.Extra.size(), width))
        return false;
    value = ReadExtra(w.Extra, index, width);
    return true;
}

// old receives the previous value before the new one overwrites it.
bool WriteWindowExtra(TWnd& w, int index, std::size_t width, LONG_PTR value, LONG_PTR& old) {
    if (!ExtraIndexValid(index, w.Extra.size(), width))
        return false;
    old = ReadExtra(w.Extra, index, width);
    WriteExtra(w.Extra, index, value, width);
    return true;
}

} // namespace win
