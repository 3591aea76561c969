#pragma once

// The window a call names, looked up the way every window function must: a
// handle that names no live window fails with ERROR_INVALID_WINDOW_HANDLE, as
// user32 reports it, and the call returns its failure value.

#include "platform/win/user/Message_p.h"
#include "platform/win/user/UserErrors.h"
#include "platform/win/user/WindowManager_p.h"

namespace win {

// The live window of `hwnd`, or nullptr with the last error set. Lock held.
inline TWnd* FindLiveOrFail(HWND hwnd) {
    TWnd* w = Wm().FindLive(hwnd);
    if (!w)
        SetUserError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Whether `hwnd` names a live window; sets the last error when it does not.
// Takes the lock for the look-up only: for calls that go on to send messages.
inline bool RequireWindow(HWND hwnd) {
    auto lock = Wm().Lock();
    return FindLiveOrFail(hwnd) != nullptr;
}

// Holds the window manager's lock and the window the call names; tests false
// (with the last error set) when the handle names no live window.
class TWindowLock {
public:
    explicit TWindowLock(HWND hwnd) : FLock(Wm().Lock()), FWnd(FindLiveOrFail(hwnd)) {}

    explicit operator bool() const { return FWnd != nullptr; }
    TWnd* operator->() const { return FWnd; }
    TWnd& operator*() const { return *FWnd; }
    TWnd* Get() const { return FWnd; }
    // For the calls that release the lock before calling out.
    TWindowManager::TLock& Lock() { return FLock; }

private:
    TWindowManager::TLock FLock;
    TWnd* FWnd;
};

// `fn(window)` under the lock, or `failure` for a handle that names no live
// window.
template <typename T, typename Fn>
T OnWindow(HWND hwnd, T failure, Fn fn) {
    TWindowLock w(hwnd);
    return w ? fn(*w) : failure;
}

// For the calls that fill in a structure the caller gives: `fill(window,
// *out)` under the lock and TRUE; FALSE without `out` or a live window.
template <typename T, typename Fill>
BOOL FillFromWindow(HWND hwnd, T* out, Fill fill) {
    if (!out)
        return 0;
    return OnWindow(hwnd, BOOL{0}, [&](TWnd& w) {
        fill(w, *out);
        return BOOL{1};
    });
}

} // namespace win
