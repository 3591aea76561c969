// The skin message preprocessing of the windowed skinned classes: a window
// that moves, resizes, shows or hides has a new backdrop and must let the
// skinned windows that depend on it know; a zoomed window's handlers see
// unzoomed mouse coordinates.

#include "platform/vcl/Messages.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/Window.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinInvalidation.h"
#include "skin/framework/WindowedPaint.h"

namespace skin {

namespace {

constexpr win::UINT SwpStateChange = 0x8000;

// True only for a TRdPanel whose FullRepaint is set. Such a panel is not invalidated by the
// dependent walk or after a finished change.
bool FullRepaintPanel(const vcl::TWinControl* control) {
    const auto* panel = rtl::ObjectCast<TRdPanel>(control);
    return panel && panel->FullRepaint();
}

// Whether a position message leaves the window as it was, as far as its
// backdrop is concerned.
bool Unchanged(const vcl::TWinControl* control, win::UINT msg, const win::WINDOWPOS& pos, bool topLevel) {
    // A top-level window counts as unchanged in four cases: the message says no resize, a pending
    // change keeps its size, a state change finds it iconic, or a finished state change keeps its
    // size.
    const win::UINT f = pos.flags;
    const bool keepsSize =
        (f & win::SWP_NOSIZE) || (pos.cx == control->Width() && pos.cy == control->Height());
    if (topLevel) {
        if (f & win::SWP_NOSIZE)
            return true;
        if (msg == win::WM_WINDOWPOSCHANGING && keepsSize)
            return true;
        if ((f & SwpStateChange) && win::IsIconic(control->WindowHandle()))
            return true;
        return msg == win::WM_WINDOWPOSCHANGED && (f & SwpStateChange) && keepsSize;
    }
    // A child counts as unchanged when nothing is moved, resized or restacked. A pending change
    // also counts when its size equals the current one, it keeps either position or z-order, and
    // it neither shows nor hides. For example, cx 100 and cy 50 on a 100 by 50 child with
    // SWP_NOMOVE is unchanged.
    if ((f & win::SWP_NOSIZE) && (f & win::SWP_NOMOVE) && (f & win::SWP_NOZORDER))
        return true;
    const bool showHide = f & (win::SWP_SHOWWINDOW | win::SWP_HIDEWINDOW);
    return msg == win::WM_WINDOWPOSCHANGING && !(f & win::SWP_NOSIZE) &&
           ((f & win::SWP_NOMOVE) || (f & win::SWP_NOZORDER)) && !showHide && keepsSize;
}

void PositionChanging(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin) {
    const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(message.LParam);
    if (!pos)
        return;
    const bool topLevel = !control->Parent() && !control->ParentWindow();
    const vcl::TPoint size = UnzoomedSize(control, skin);
    // A finished show or hide marks the whole backdrop stale. Through RdEraseDependents it
    // refreshes descendants and later siblings without invalidating the window itself.
    if (message.Msg == win::WM_WINDOWPOSCHANGED &&
        (pos->flags & (win::SWP_SHOWWINDOW | win::SWP_HIDEWINDOW))) {
        skin->SetDrawBufferBkgTk(0);
        skin->DrawBufferRect() = vcl::Rect(0, 0, size.x, size.y);
        if (!FullRepaintPanel(control) && control->HandleAllocated())
            RdInvalidateRect(control->WindowHandle(), nullptr, RdEraseDependents);
        return;
    }
    if (Unchanged(control, message.Msg, *pos, topLevel))
        return;
    skin->SetDrawBufferBkgTk(0);
    // The dirty rectangle is the current unzoomed size when the size is kept, otherwise the new
    // size from the message.
    skin->DrawBufferRect() =
        (pos->flags & win::SWP_NOSIZE) ? vcl::Rect(0, 0, size.x, size.y) : vcl::Rect(0, 0, pos->cx, pos->cy);
    // A full-repaint panel is not invalidated again once the change has happened.
    if (!(message.Msg == win::WM_WINDOWPOSCHANGED && FullRepaintPanel(control)))
        control->Invalidate();
}

void UnzoomMouse(const vcl::TWinControl* control, rtl::TMessage& message, int scale) {
    // At design time only moves and left-button presses are unzoomed.
    if (control->ComponentState().Contains(rtl::csDesigning) && message.Msg != win::WM_MOUSEMOVE &&
        message.Msg != win::WM_LBUTTONDOWN)
        return;
    // The coordinates are signed 16-bit, so points left of or above the client area keep their
    // sign. For example, at scale 200, x 150 becomes 75.
    const auto x = static_cast<std::int16_t>(message.LParam & 0xFFFF);
    const auto y = static_cast<std::int16_t>((message.LParam >> 16) & 0xFFFF);
    const int ux = x * 100 / scale;
    const int uy = y * 100 / scale;
    message.LParam = static_cast<win::LPARAM>(
        static_cast<std::uint16_t>(ux) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(uy)) << 16));
}

} // namespace

void RdSkinPreprocess(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin) {
    if (!skin)
        return;
    switch (message.Msg) {
    case win::WM_WINDOWPOSCHANGING:
    case win::WM_WINDOWPOSCHANGED:
        PositionChanging(control, message, skin);
        break;
    // Marks both caches stale over the whole unzoomed size. It invalidates through the system
    // routine, so no dependent walk follows.
    case vcl::CM_SYSCOLORCHANGE: {
        const vcl::TPoint size = UnzoomedSize(control, skin);
        skin->SetDrawBufferTk(0);
        skin->SetDrawBufferBkgTk(0);
        skin->DrawBufferRect() = vcl::Rect(0, 0, size.x, size.y);
        if (control->HandleAllocated())
            SystemInvalidateRect(control->WindowHandle(), nullptr, 0);
        break;
    }
    default:
        // Mouse messages in this range are rewritten only when the skin's scale is not 100.
        if (message.Msg >= win::WM_MOUSEMOVE && message.Msg <= 0x020E && skin->DrawScale() != 100)
            UnzoomMouse(control, message, skin->DrawScale());
    }
}

} // namespace skin
