#pragma once

// TControl: the base of everything visible. A control has bounds in its
// parent's client coordinates, alignment and anchors that its parent applies,
// visibility, colour, font and hint that may follow the parent's, a caption,
// and a window procedure that receives messages whether or not the control
// has a window of its own.
//
// The routines the skin library replaces for every control are patch points
// (TRoutineSlot, "TControl.<routine>"): the member function calls the slot,
// the slot's original is the static Original<routine> function, and every
// internal use of the routine goes through the member function. The internals
// that replacements need are reached through ControlInternals.h only.

#include "platform/rtl/Component.h"
#include "platform/rtl/Message.h"
#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/GraphicsTypes.h"

#include <cstdint>

namespace vcl {

class TWinControl;
class TFont;
class TMargins;
class TSizeConstraints;
struct TControlInternals;

using TWndMethod = rtl::TMethodEvent<void(rtl::TMessage& message)>;
using TConstrainedResizeEvent = rtl::TMethodEvent<void(rtl::TObject* sender, int& minWidth, int& minHeight,
                                                       int& maxWidth, int& maxHeight)>;

class TControl : public rtl::TComponent {
    RTL_CLASS(TControl, rtl::TComponent)
public:
    explicit TControl(rtl::TComponent* owner);
    ~TControl() override;
    void BeforeDestruction() override;

    // --- parent
    [[nodiscard]] TWinControl* Parent() const noexcept { return FParent; }
    // Raises EInvalidOperation "A control cannot have itself as its parent"
    // for the control itself or one of its own descendants.
    virtual void SetParent(TWinControl* parent);
    [[nodiscard]] bool HasParent() const override { return true; }
    [[nodiscard]] rtl::TComponent* GetParentComponent() const override;
    void SetParentComponent(rtl::TComponent* value) override;

    // --- bounds
    [[nodiscard]] int Left() const noexcept { return FLeft; }
    [[nodiscard]] int Top() const noexcept { return FTop; }
    [[nodiscard]] int Width() const noexcept { return FWidth; }
    [[nodiscard]] int Height() const noexcept { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    [[nodiscard]] TRect BoundsRect() const;
    void SetBoundsRect(const TRect& rect);
    [[nodiscard]] virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    [[nodiscard]] int ClientWidth() const { return ClientRect().right; }
    [[nodiscard]] int ClientHeight() const { return ClientRect().bottom; }
    void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
    void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }
    [[nodiscard]] int ExplicitLeft() const noexcept { return FExplicitLeft; }
    [[nodiscard]] int ExplicitTop() const noexcept { return FExplicitTop; }
    [[nodiscard]] int ExplicitWidth() const noexcept { return FExplicitWidth; }
    [[nodiscard]] int ExplicitHeight() const noexcept { return FExplicitHeight; }
    // ExplicitLeft, ExplicitTop, ExplicitWidth and ExplicitHeight, each
    // stored when it differs from the bounds (the alignment moved the control).
    void DefineProperties(rtl::TFiler* filer) override;

    [[nodiscard]] TAlign Align() const noexcept { return FAlign; }
    void SetAlign(TAlign value);
    [[nodiscard]] TAnchors Anchors() const noexcept { return FAnchors; }
    void SetAnchors(TAnchors value);
    [[nodiscard]] bool AlignWithMargins() const noexcept { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    [[nodiscard]] TMargins* Margins() const noexcept { return FMargins; }
    [[nodiscard]] TSizeConstraints* Constraints() const noexcept { return FConstraints; }

    // --- coordinates; a control without a parent window raises
    // EInvalidOperation "Control '%s' has no parent window".
    [[nodiscard]] TPoint ClientOrigin() const { return GetClientOrigin(); }
    [[nodiscard]] TPoint ClientToScreen(const TPoint& point) const;
    [[nodiscard]] TPoint ScreenToClient(const TPoint& point) const;
    // To and from an ancestor's client coordinates (nullptr: the parent);
    // raises EInvalidOperation "Parent given is not a parent of '%s'".
    [[nodiscard]] TPoint ClientToParent(const TPoint& point, TWinControl* parent = nullptr) const;
    [[nodiscard]] TPoint ParentToClient(const TPoint& point, TWinControl* parent = nullptr) const;

    // --- appearance
    [[nodiscard]] bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    virtual void SetEnabled(bool value);
    [[nodiscard]] TColor Color() const noexcept { return FColor; }
    void SetColor(TColor value);
    [[nodiscard]] bool ParentColor() const noexcept { return FParentColor; }
    void SetParentColor(bool value);
    [[nodiscard]] TFont* Font() const noexcept { return FFont; }
    void SetFont(TFont* value);
    [[nodiscard]] bool ParentFont() const noexcept { return FParentFont; }
    void SetParentFont(bool value);
    [[nodiscard]] bool ShowHint() const noexcept { return FShowHint; }
    void SetShowHint(bool value);
    [[nodiscard]] bool ParentShowHint() const noexcept { return FParentShowHint; }
    void SetParentShowHint(bool value);
    [[nodiscard]] const String& Hint() const noexcept { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    [[nodiscard]] rtl::TComponent* CustomHint() const noexcept { return FCustomHint; }
    void SetCustomHint(rtl::TComponent* value);
    [[nodiscard]] TCursor Cursor() const noexcept { return FCursor; }
    void SetCursor(TCursor value);
    // Caption and Text are one string; setting it sends CM_TEXTCHANGED.
    [[nodiscard]] String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    [[nodiscard]] String Text() const { return GetText(); }
    void SetText(const String& value);
    // The caption follows the name while the two are the same.
    void SetName(const String& value) override;

    [[nodiscard]] TControlStyle ControlStyle() const noexcept { return FControlStyle; }
    void SetControlStyle(TControlStyle value) noexcept { FControlStyle = value; }
    [[nodiscard]] TControlState ControlState() const noexcept { return FControlState; }
    void SetControlState(TControlState value) noexcept { FControlState = value; }

    // --- messages
    // WindowProc defaults to WndProc; components may replace it and chain.
    TWndMethod WindowProc;
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    virtual void WndProc(rtl::TMessage& message);
    void Dispatch(rtl::TMessage& message) override;

    // --- painting
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }
    virtual void SetZOrder(bool topMost);

    // A DC of the window the control shows on, with its origin at the
    // control's top left and clipped to it; windowHandle receives the
    // window to release it to.
    [[nodiscard]] virtual win::HDC GetDeviceContext(win::HWND& windowHandle);

    // --- mouse capture (a windowed parent holds the system's)
    [[nodiscard]] bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // --- scaling (multiply by m, divide by d)
    void ScaleBy(int m, int d);

    // --- events
    rtl::TNotifyEvent OnClick;
    rtl::TNotifyEvent OnDblClick;
    rtl::TNotifyEvent OnResize;
    rtl::TNotifyEvent OnMouseEnter;
    rtl::TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    // Once per full notch (WHEEL_DELTA) that OnMouseWheel left unhandled.
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TConstrainedResizeEvent OnConstrainedResize;

    // --- the originals of the patch points
    static void OriginalSetBounds(TControl* self, int left, int top, int width, int height);
    static TPoint OriginalScreenToClient(const TControl* self, const TPoint& point);
    static TPoint OriginalClientToScreen(const TControl* self, const TPoint& point);
    static TPoint OriginalGetClientOrigin(const TControl* self);
    static TPoint OriginalParentToClient(const TControl* self, const TPoint& point, TWinControl* parent);
    static TPoint OriginalClientToParent(const TControl* self, const TPoint& point, TWinControl* parent);
    static void OriginalConstrainedResize(TControl* self, int& minWidth, int& minHeight, int& maxWidth,
                                          int& maxHeight);
    static void OriginalInvalidateControl(TControl* self, bool isVisible, bool isOpaque);
    static void OriginalUpdateAnchorRules(TControl* self);
    static TRect OriginalGetBoundsRect(const TControl* self);
    static void OriginalSetBoundsRect(TControl* self, const TRect& rect);
    static void OriginalWMMouseMove(TControl* self, rtl::TMessage& message);
    static void OriginalWMLButtonUp(TControl* self, rtl::TMessage& message);
    static void OriginalDoMouseDown(TControl* self, rtl::TMessage& message, TMouseButton button,
                                    TShiftState shift);
    static void OriginalDoMouseUp(TControl* self, rtl::TMessage& message, TMouseButton button);
    static void OriginalCMMouseWheel(TControl* self, rtl::TMessage& message);
    static void OriginalRequestAlign(TControl* self);
    static void OriginalResize(TControl* self);
    static void OriginalSetCustomHint(TControl* self, rtl::TComponent* hint);

    // --- the patch points, named "TControl.<routine>"
    static rtl::TRoutineSlot<void(TControl*, int, int, int, int)> SetBoundsSlot;
    static rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&)> ScreenToClientSlot;
    static rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&)> ClientToScreenSlot;
    static rtl::TRoutineSlot<TPoint(const TControl*)> GetClientOriginSlot;
    static rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&, TWinControl*)> ParentToClientSlot;
    static rtl::TRoutineSlot<TPoint(const TControl*, const TPoint&, TWinControl*)> ClientToParentSlot;
    static rtl::TRoutineSlot<void(TControl*, int&, int&, int&, int&)> ConstrainedResizeSlot;
    static rtl::TRoutineSlot<void(TControl*, bool, bool)> InvalidateControlSlot;
    static rtl::TRoutineSlot<void(TControl*)> UpdateAnchorRulesSlot;
    static rtl::TRoutineSlot<TRect(const TControl*)> GetBoundsRectSlot;
    static rtl::TRoutineSlot<void(TControl*, const TRect&)> SetBoundsRectSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TMessage&)> WMMouseMoveSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TMessage&)> WMLButtonUpSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TMessage&, TMouseButton, TShiftState)> DoMouseDownSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TMessage&, TMouseButton)> DoMouseUpSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TMessage&)> CMMouseWheelSlot;
    static rtl::TRoutineSlot<void(TControl*)> RequestAlignSlot;
    static rtl::TRoutineSlot<void(TControl*)> ResizeSlot;
    static rtl::TRoutineSlot<void(TControl*, rtl::TComponent*)> SetCustomHintSlot;

protected:
    [[nodiscard]] virtual TPoint GetClientOrigin() const;
    [[nodiscard]] virtual String GetText() const { return FText; }
    virtual void SetClientSize(int width, int height);
    // False refuses the size; may change it (constraints, then CanResize).
    bool CheckNewSize(int& width, int& height);
    [[nodiscard]] virtual bool CanResize(int& width, int& height);
    virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    void InvalidateControl(bool isVisible, bool isOpaque);
    void UpdateAnchorRules();
    void UpdateExplicitBounds();
    virtual void RequestAlign();
    virtual void Resize();
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint& mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, const TPoint& mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, const TPoint& mousePos);
    virtual void ChangeScale(int m, int d);
    virtual void VisibleChanging() {}
    void Loaded() override;
    // Joins the reader's parent before any property is read; the parent's
    // colour, font and hint reach the control once everything is read.
    void ReadState(rtl::TReader* reader) override;
    [[nodiscard]] virtual bool IsControlFocusable() const { return false; }

    // Message handlers; a descendant's Dispatch calls the inherited one for
    // everything it does not handle itself.
    void WMMouseMove(rtl::TMessage& message);
    void WMLButtonDown(rtl::TMessage& message);
    void WMLButtonUp(rtl::TMessage& message);
    void WMLButtonDblClk(rtl::TMessage& message);
    void WMRButtonDown(rtl::TMessage& message);
    void WMRButtonUp(rtl::TMessage& message);
    void WMMButtonDown(rtl::TMessage& message);
    void WMMButtonUp(rtl::TMessage& message);
    void DoMouseDown(rtl::TMessage& message, TMouseButton button, TShiftState shift);
    void DoMouseUp(rtl::TMessage& message, TMouseButton button);
    void CMMouseWheel(rtl::TMessage& message);
    void CMParentColorChanged(rtl::TMessage& message);
    void CMParentFontChanged(rtl::TMessage& message);
    void CMParentShowHintChanged(rtl::TMessage& message);
    void CMHitTest(rtl::TMessage& message);
    void CMMouseEnter(rtl::TMessage& message);
    void CMMouseLeave(rtl::TMessage& message);

    void SetParentNoNotify(TWinControl* parent) noexcept { FParent = parent; }
    [[nodiscard]] TControlState& ControlStateRef() noexcept { return FControlState; }
    // Stores new bounds without any of SetBounds's consequences.
    void StoreBounds(int left, int top, int width, int height) noexcept {
        FLeft = left;
        FTop = top;
        FWidth = width;
        FHeight = height;
    }

private:
    friend class TWinControl;
    friend struct TControlInternals;

    void FontChanged(rtl::TObject* sender);
    void MarginsChanged(rtl::TObject* sender);
    void ConstraintsChanged(rtl::TObject* sender);
    void DoConstrainedResize(int& width, int& height);
    void KeepStreamedExplicitBounds(const int (&before)[4]) noexcept;
    // Left, top, width, height by index 0..3, and their explicit values.
    [[nodiscard]] int Bound(int index) const noexcept;
    [[nodiscard]] int& ExplicitBound(int index) noexcept;
    [[nodiscard]] bool IsColorStored() const noexcept { return !FParentColor; }
    [[nodiscard]] bool IsFontStored() const noexcept { return !FParentFont; }
    [[nodiscard]] bool IsShowHintStored() const noexcept { return !FParentShowHint; }
    [[nodiscard]] bool IsAnchorsStored() const noexcept;
    [[nodiscard]] TPoint CalcCursorPos() const;
    void SendCancelMode();

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    int FExplicitLeft = 0;
    int FExplicitTop = 0;
    int FExplicitWidth = 0;
    int FExplicitHeight = 0;
    // Which explicit bounds the stream held (bit i: the i-th of left, top,
    // width, height); the others follow the bounds the stream changed.
    std::uint8_t FExplicitStreamed = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = AnchorsTopLeft;
    TPoint FAnchorRules{};
    TPoint FOriginalParentSize{};
    bool FAnchorMove = false;
    bool FAlignWithMargins = false;
    TMargins* FMargins = nullptr;
    TSizeConstraints* FConstraints = nullptr;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    TScalingFlags FScalingFlags;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont* FFont = nullptr;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    String FHint;
    String FText;
    TCursor FCursor = crDefault;
    // Wheel movement not yet turned into whole notches (high-resolution wheels).
    int FWheelAccumulator = 0;
    rtl::TComponent* FCustomHint = nullptr;
};

// The shift state of a mouse message's key flags (MK_SHIFT, MK_LBUTTON, ...).
[[nodiscard]] TShiftState KeysToShiftState(win::WPARAM keys);

// The control at a screen point: the deepest non-windowed child of the
// window under it, else that window's control, else nullptr.
[[nodiscard]] TControl* FindDragTarget(const TPoint& pos, bool allowDisabled);
[[nodiscard]] TControl* OriginalFindDragTarget(const TPoint& pos, bool allowDisabled);
extern rtl::TRoutineSlot<TControl*(const TPoint&, bool)> FindDragTargetSlot;

// The control a windowed parent lets hold the mouse capture (nullptr: none,
// or the window itself holds it).
[[nodiscard]] TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

} // namespace vcl
