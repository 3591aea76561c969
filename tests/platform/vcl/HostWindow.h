#pragma once

// A top-level window of the headless desktop at (0, 0) that hosts a tree of
// controls, as a form's window would (the tree's root goes in with
// SetParentWindow).

#include "platform/win/user/WinUser.h"

namespace vcl::testing_host {

inline win::HWND CreateHostWindow(int width, int height) {
    win::WNDCLASSW wc{};
    wc.lpfnWndProc = &win::DefWindowProcW;
    wc.lpszClassName = u"LumoraTestHost";
    win::RegisterClassW(&wc); // fails harmlessly when already registered
    return win::CreateWindowExW(0, u"LumoraTestHost", u"host", win::WS_POPUP | win::WS_VISIBLE, 0, 0, width,
                                height, nullptr, nullptr, nullptr, nullptr);
}

} // namespace vcl::testing_host
