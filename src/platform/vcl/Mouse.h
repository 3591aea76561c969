#pragma once

// TMouse: the mouse as the class library's Mouse object shows it: where the
// cursor is and which window holds the capture.

#include "platform/rtl/Object.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/user/UserTypes.h"

namespace vcl {

class TMouse : public rtl::TObject {
    RTL_CLASS(TMouse, rtl::TObject)
public:
    [[nodiscard]] TPoint CursorPos() const;
    void SetCursorPos(const TPoint& value);
    [[nodiscard]] win::HWND Capture() const;
    // nullptr releases the capture.
    void SetCapture(win::HWND value);
    [[nodiscard]] bool MousePresent() const noexcept { return true; }
};

// The process's mouse object; it lives as long as the process.
extern TMouse* const Mouse;

} // namespace vcl
