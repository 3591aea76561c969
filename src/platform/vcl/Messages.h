#pragma once

// The class library's own messages (CM_*: component notifications, CN_*:
// notifications a parent window reflects back to its child control) and
// typed views of the messages controls handle. A view reads and writes the
// TMessage it wraps, so a handler sees what the sender packed and the
// sender sees the result.

#include "platform/rtl/Message.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/UserTypes.h"

#include <cstdint>

namespace vcl {

using rtl::TMessage;

inline constexpr win::UINT CM_BASE = 0xB000;
inline constexpr win::UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr win::UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr win::UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr win::UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr win::UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr win::UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr win::UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr win::UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr win::UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr win::UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr win::UINT CM_HITTEST = CM_BASE + 10;
inline constexpr win::UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr win::UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr win::UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr win::UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr win::UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr win::UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr win::UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr win::UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr win::UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr win::UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr win::UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr win::UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr win::UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr win::UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr win::UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr win::UINT CM_ENTER = CM_BASE + 26;
inline constexpr win::UINT CM_EXIT = CM_BASE + 27;
inline constexpr win::UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr win::UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr win::UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr win::UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr win::UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr win::UINT CM_RELEASE = CM_BASE + 33;
inline constexpr win::UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr win::UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr win::UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr win::UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr win::UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr win::UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr win::UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr win::UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr win::UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr win::UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr win::UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr win::UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr win::UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr win::UINT CM_DRAG = CM_BASE + 47;
inline constexpr win::UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr win::UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr win::UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr win::UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr win::UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr win::UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr win::UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr win::UINT CM_CHANGED = CM_BASE + 55;
inline constexpr win::UINT CM_DOCKCLIENT = CM_BASE + 56;
inline constexpr win::UINT CM_UNDOCKCLIENT = CM_BASE + 57;
inline constexpr win::UINT CM_FLOAT = CM_BASE + 58;
inline constexpr win::UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr win::UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr win::UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr win::UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
inline constexpr win::UINT CM_ACTIONUPDATE = CM_BASE + 63;
inline constexpr win::UINT CM_ACTIONEXECUTE = CM_BASE + 64;
inline constexpr win::UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
inline constexpr win::UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
inline constexpr win::UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr win::UINT CM_ISSHORTCUT = CM_BASE + 68;
inline constexpr win::UINT CM_UPDATEACTIONS = CM_BASE + 69;
inline constexpr win::UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
inline constexpr win::UINT CM_SETACTIVECONTROL = CM_BASE + 71;
inline constexpr win::UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
inline constexpr win::UINT CM_CREATEPOPUP = CM_BASE + 73;
inline constexpr win::UINT CM_DESTROYHANDLE = CM_BASE + 74;
inline constexpr win::UINT CM_MOUSEACTIVATE = CM_BASE + 75;
inline constexpr win::UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;
inline constexpr win::UINT CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
inline constexpr win::UINT CM_UNTHEMECONTROL = CM_BASE + 78;
inline constexpr win::UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
inline constexpr win::UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
inline constexpr win::UINT CM_STYLECHANGED = CM_BASE + 81;

// Notifications a parent reflects to the child control they concern: the
// window message's number above CN_BASE.
inline constexpr win::UINT CN_BASE = 0xBC00;
inline constexpr win::UINT CN_CHARTOITEM = CN_BASE + 0x002F;
inline constexpr win::UINT CN_COMMAND = CN_BASE + win::WM_COMMAND;
inline constexpr win::UINT CN_COMPAREITEM = CN_BASE + 0x0039;
inline constexpr win::UINT CN_CTLCOLORBTN = CN_BASE + 0x0135;
inline constexpr win::UINT CN_CTLCOLORDLG = CN_BASE + 0x0136;
inline constexpr win::UINT CN_CTLCOLOREDIT = CN_BASE + 0x0133;
inline constexpr win::UINT CN_CTLCOLORLISTBOX = CN_BASE + 0x0134;
inline constexpr win::UINT CN_CTLCOLORMSGBOX = CN_BASE + 0x0132;
inline constexpr win::UINT CN_CTLCOLORSCROLLBAR = CN_BASE + 0x0137;
inline constexpr win::UINT CN_CTLCOLORSTATIC = CN_BASE + 0x0138;
inline constexpr win::UINT CN_DELETEITEM = CN_BASE + 0x002D;
inline constexpr win::UINT CN_DRAWITEM = CN_BASE + 0x002B;
inline constexpr win::UINT CN_HSCROLL = CN_BASE + 0x0114;
inline constexpr win::UINT CN_MEASUREITEM = CN_BASE + 0x002C;
inline constexpr win::UINT CN_PARENTNOTIFY = CN_BASE + 0x0210;
inline constexpr win::UINT CN_VKEYTOITEM = CN_BASE + 0x002E;
inline constexpr win::UINT CN_VSCROLL = CN_BASE + 0x0115;
inline constexpr win::UINT CN_KEYDOWN = CN_BASE + 0x0100;
inline constexpr win::UINT CN_KEYUP = CN_BASE + 0x0101;
inline constexpr win::UINT CN_CHAR = CN_BASE + 0x0102;
inline constexpr win::UINT CN_SYSKEYDOWN = CN_BASE + 0x0104;
inline constexpr win::UINT CN_SYSCHAR = CN_BASE + 0x0106;
inline constexpr win::UINT CN_NOTIFY = CN_BASE + win::WM_NOTIFY;

// The skin library broadcasts font changes with this number; no
// notification of the class library may take it.
inline constexpr win::UINT ReservedSkinFontMessage = 0xBC1D;

static_assert(CM_MOUSEENTER == 0xB013 && CM_MOUSELEAVE == 0xB014 && CM_SYSCOLORCHANGE == 0xB024 &&
              CM_PARENTBIDIMODECHANGED == 0xB03D && CM_MOUSEWHEEL == 0xB043);
static_assert(CN_CHARTOITEM != ReservedSkinFontMessage && CN_COMPAREITEM != ReservedSkinFontMessage &&
              CN_DELETEITEM != ReservedSkinFontMessage && CN_DRAWITEM != ReservedSkinFontMessage &&
              CN_MEASUREITEM != ReservedSkinFontMessage && CN_VKEYTOITEM != ReservedSkinFontMessage);

// CM_TEXTCHANGED carries this lParam when the text changed through Text or Caption.
inline constexpr win::LPARAM TextChangedByProperty = -1;
// CM_CONTROLLISTCHANGE and CM_CONTROLCHANGE: lParam (Boolean) of an insertion and a removal.
inline constexpr win::LPARAM ControlInserted = 1;
inline constexpr win::LPARAM ControlRemoved = 0;

[[nodiscard]] constexpr std::int16_t LowSigned(std::intptr_t value) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
[[nodiscard]] constexpr std::int16_t HighSigned(std::intptr_t value) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}
// Two 16-bit halves, as a mouse message packs its point.
[[nodiscard]] constexpr win::LPARAM PackPoint(int x, int y) noexcept {
    return static_cast<win::LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                                    (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// The base of the views: the message it wraps.
class TMessageView {
public:
    explicit TMessageView(TMessage& message) noexcept : FMessage(message) {}
    [[nodiscard]] win::UINT Msg() const noexcept { return FMessage.Msg; }
    [[nodiscard]] win::LRESULT Result() const noexcept { return FMessage.Result; }
    void SetResult(win::LRESULT value) noexcept { FMessage.Result = value; }
    [[nodiscard]] TMessage& Message() const noexcept { return FMessage; }

protected:
    TMessage& FMessage;
};

// WM_MOUSEMOVE and the button messages: key state in wParam, the point as
// two signed 16-bit client coordinates in lParam.
class TWMMouse : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] win::WPARAM Keys() const noexcept { return FMessage.WParam; }
    [[nodiscard]] std::int16_t XPos() const noexcept { return LowSigned(FMessage.LParam); }
    [[nodiscard]] std::int16_t YPos() const noexcept { return HighSigned(FMessage.LParam); }
    [[nodiscard]] win::POINT Pos() const noexcept { return {XPos(), YPos()}; }
};

// WM_PAINT: the DC to paint on in wParam (0: the control begins painting itself).
class TWMPaint : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] win::HDC DC() const noexcept { return reinterpret_cast<win::HDC>(FMessage.WParam); }
};

// WM_ERASEBKGND, WM_PRINTCLIENT: the DC in wParam.
using TWMEraseBkgnd = TWMPaint;

// WM_WINDOWPOSCHANGING / CHANGED: the WINDOWPOS in lParam (none: 0, as the
// class library sends itself after SetBounds).
class TWMWindowPosMsg : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] win::WINDOWPOS* WindowPos() const noexcept {
        return reinterpret_cast<win::WINDOWPOS*>(FMessage.LParam);
    }
};

// WM_SETCURSOR: the window under the cursor in wParam, the hit code in the
// low word of lParam (signed: HTERROR is -2) and the mouse message in the high word.
class TWMSetCursor : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] win::HWND CursorWnd() const noexcept {
        return reinterpret_cast<win::HWND>(FMessage.WParam);
    }
    [[nodiscard]] std::int16_t HitTest() const noexcept { return LowSigned(FMessage.LParam); }
    [[nodiscard]] std::uint16_t MouseMsg() const noexcept {
        return static_cast<std::uint16_t>(HighSigned(FMessage.LParam));
    }
};

// CM_HITTEST: the client point as two signed 16-bit halves of lParam; a
// result of 0 means "not hit".
class TCMHitTest : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] std::int16_t XPos() const noexcept { return LowSigned(FMessage.LParam); }
    [[nodiscard]] std::int16_t YPos() const noexcept { return HighSigned(FMessage.LParam); }
};

// CM_MOUSEWHEEL: the shift state in the low word of wParam and the signed
// wheel delta in its high word; the screen point in lParam.
class TCMMouseWheel : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] std::uint16_t ShiftState() const noexcept {
        return static_cast<std::uint16_t>(FMessage.WParam & 0xFFFF);
    }
    [[nodiscard]] std::int16_t WheelDelta() const noexcept {
        return HighSigned(static_cast<std::intptr_t>(FMessage.WParam));
    }
    [[nodiscard]] win::POINT Pos() const noexcept {
        return {LowSigned(FMessage.LParam), HighSigned(FMessage.LParam)};
    }
};

// CM_CONTROLLISTCHANGE / CM_CONTROLCHANGE: the control in wParam, inserted
// (1) or removed (0) in lParam.
template <typename TControlType>
class TCMControlChange : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] TControlType* Control() const noexcept {
        return reinterpret_cast<TControlType*>(FMessage.WParam);
    }
    [[nodiscard]] bool Inserting() const noexcept { return FMessage.LParam != ControlRemoved; }
};

// CM_HINTSHOW: the hint information record in lParam.
template <typename THintInfo>
class TCMHintShow : public TMessageView {
public:
    using TMessageView::TMessageView;
    [[nodiscard]] THintInfo* HintInfo() const noexcept {
        return reinterpret_cast<THintInfo*>(FMessage.LParam);
    }
};

} // namespace vcl
