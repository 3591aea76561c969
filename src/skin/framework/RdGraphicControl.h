#pragma once

// TRdGraphicControl: the base of every windowless skinned control. It paints
// through a cached premultiplied draw buffer that its skin class owns and
// composes it with the skin's opacity, zoom, grey and smoothing options; it
// may be the graphic parent of other TRdGraphicControl objects, with their
// own coordinate space, scroll offset, padding, z-order, hit testing, mouse
// routing and paint order, although none of them has a window; it owns a
// skin class, a skin font, an auto-align helper and a canvas whose font is
// a skin font; and it refuses to be freed from inside its own message
// handling.
//
// A graphic child keeps the window parent of its topmost graphic ancestor
// in its parent field without joining that window's control list, so the
// window neither paints it nor routes the mouse to it: its graphic parent
// does both.

#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/WinControl.h"

#include <vector>

namespace vcl {
class TPadding;
} // namespace vcl

namespace skin {

class TRdAutoAlign;
class TRdControlCanvas;
class TRdFont;
class TRdSizeConstraints;
class TRdSkinClass;

using TOnMouseHitTest = rtl::TMethodEvent<void(rtl::TObject* sender, int x, int y, int& hitResult)>;

class TRdGraphicControl : public vcl::TGraphicControl {
    RTL_CLASS(TRdGraphicControl, vcl::TGraphicControl)
public:
    explicit TRdGraphicControl(rtl::TComponent* owner);
    ~TRdGraphicControl() override;
    // Freed from inside its own message handling, a control raises when it
    // is freed directly; freed by its owner it is detached and freed once
    // its handler returns.
    void Free() override;
    void BeforeDestruction() override;

    // --- graphic tree
    [[nodiscard]] TRdGraphicControl* GraphicParent() const noexcept { return FGraphicParent; }
    virtual void SetGraphicParent(TRdGraphicControl* value);
    [[nodiscard]] int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
    [[nodiscard]] TRdGraphicControl* GetControl(int index) const;
    // The topmost graphic ancestor (this control when it has none).
    [[nodiscard]] TRdGraphicControl* TopGraphicControl() const noexcept;
    // The window the topmost graphic ancestor lives in.
    [[nodiscard]] vcl::TWinControl* WindowParent() const noexcept;
    // The graphic parent, else the window parent.
    [[nodiscard]] vcl::TControl* Container() const noexcept;
    void SetParent(vcl::TWinControl* parent) override;
    [[nodiscard]] bool HasParent() const override { return FGraphicParent || inherited::HasParent(); }
    [[nodiscard]] rtl::TComponent* GetParentComponent() const override;
    void SetParentComponent(rtl::TComponent* value) override;
    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override;
    void SetZOrder(bool topMost) override;
    // Moves the control to index among its graphic parent's children.
    void SetZOrderPosition(int index);

    // --- coordinates (a control's client space includes its scroll offset)
    [[nodiscard]] int ScrollX() const noexcept { return FScrollX; }
    [[nodiscard]] int ScrollY() const noexcept { return FScrollY; }
    virtual void SetScrollPos(int x, int y);
    // To and from the client space of parent (nullptr: the graphic parent,
    // else the window parent), an ancestor graphic or windowed.
    [[nodiscard]] vcl::TPoint ParentToClient(const vcl::TPoint& point,
                                             const vcl::TControl* parent = nullptr) const;
    [[nodiscard]] vcl::TPoint ClientToParent(const vcl::TPoint& point,
                                             const vcl::TControl* parent = nullptr) const;
    // The same walk for any control: a graphic control adds its own scroll
    // offset, and every graphic ancestor on the way adds its own.
    [[nodiscard]] static vcl::TPoint ParentToClientOf(const vcl::TControl* control, const vcl::TPoint& point,
                                                      const vcl::TControl* parent);
    [[nodiscard]] static vcl::TPoint ClientToParentOf(const vcl::TControl* control, const vcl::TPoint& point,
                                                      const vcl::TControl* parent);
    [[nodiscard]] vcl::TPoint ClientToScreen(const vcl::TPoint& point, bool absClientPos) const;
    [[nodiscard]] vcl::TPoint ScreenToClient(const vcl::TPoint& point, bool absClientPos) const;
    using vcl::TControl::ClientToScreen;
    using vcl::TControl::ScreenToClient;

    // The graphic child at pos, topmost first; with allLevels the deepest.
    [[nodiscard]] TRdGraphicControl* ControlAtPos(const vcl::TPoint& pos, bool allowDisabled,
                                                  bool allowWinControls = false, bool allLevels = false,
                                                  bool absPos = false) const;
    // Delivers the message to each graphic child until one answers non-zero.
    void Broadcast(rtl::TMessage& message);

    // --- alignment
    void DisableAlign() noexcept { ++FAlignLevel; }
    void EnableAlign();
    [[nodiscard]] bool AlignDisabled() const noexcept { return FAlignLevel != 0; }
    void Realign() { AlignControl(nullptr); }
    [[nodiscard]] vcl::TPadding* Padding() const noexcept { return FPadding; }
    void SetPadding(vcl::TPadding* value);
    [[nodiscard]] vcl::TPoint DesignSize() const noexcept { return FDesignSize; }

    // --- position properties: the far edges, and the distances from the
    // container's far edges (0 without a container).
    [[nodiscard]] int Left_Right() const { return Left() + Width(); }
    void SetLeft_Right(int value) { SetLeft(value - Width()); }
    [[nodiscard]] int Top_Bottom() const { return Top() + Height(); }
    void SetTop_Bottom(int value) { SetTop(value - Height()); }
    [[nodiscard]] int Left_Invert() const;
    void SetLeft_Invert(int value);
    [[nodiscard]] int Top_Invert() const;
    void SetTop_Invert(int value);

    // --- skin parts
    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    void SetFont(vcl::TFont* value);
    [[nodiscard]] TRdAutoAlign* AutoAlign() const noexcept { return FAutoAlign; }
    [[nodiscard]] TRdControlCanvas* Canvas() const noexcept { return FCanvas; }
    [[nodiscard]] TRdSizeConstraints* Constraints() const noexcept { return FConstraints; }
    [[nodiscard]] bool HitTest() const noexcept { return FHitTest; }
    void SetHitTest(bool value) noexcept { FHitTest = value; }
    [[nodiscard]] bool MouseInClient() const noexcept { return FMouseInClient; }
    [[nodiscard]] TRdGraphicControl* MouseControl() const noexcept { return FMouseControl; }
    [[nodiscard]] int WndProcDepth() const noexcept { return FWndProcInc; }

    // --- painting
    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    [[nodiscard]] win::HDC GetDeviceContext(win::HWND& windowHandle) override;
    // Paints the control (and its graphic children) onto dc at (x, y).
    void DrawTo(win::HDC dstDC, int dstX, int dstY);
    void SetBounds(int left, int top, int width, int height) override;

    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;

    rtl::TNotifyEvent OnPosChanged;
    rtl::TNotifyEvent OnPaintFinally;
    TOnMouseHitTest OnMouseHitTest;

protected:
    virtual void AlignControls(vcl::TControl* control, vcl::TRect& rect);
    virtual void AdjustClientRect(vcl::TRect& rect) const;
    virtual void UpdateControlOriginalParentSize(vcl::TControl* control,
                                                 vcl::TPoint& originalParentSize) const;
    virtual void SkinDrawChanged(rtl::TObject* sender);
    virtual void DoPosChanged();
    void AlignControl(vcl::TControl* control);
    void PaintControls(win::HDC dc, TRdGraphicControl* start);
    void Loaded() override;
    void ReadState(rtl::TReader* reader) override;
    void DefineProperties(rtl::TFiler* filer) override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    void ChangeScale(int m, int d) override;
    void RequestAlign() override;
    [[nodiscard]] vcl::TPoint GetClientOrigin() const override;
    void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) override;

private:
    friend struct TRdGraphicControlAccess;

    void PaddingChanged(rtl::TObject* sender);
    void AttachToWindowParent(vcl::TWinControl* window);
    void RouteMouse(rtl::TMessage& message);
    void TrackMouseChild(const vcl::TPoint& pos);
    [[nodiscard]] bool DispatchToChild(rtl::TMessage& message);
    [[nodiscard]] TRdGraphicControl* CapturedChild() const;
    void SetMouseControl(TRdGraphicControl* control);
    void WMPaint(rtl::TMessage& message);
    void PaintComposited(win::HDC dc, const vcl::TRect& clip);
    void PaintDirect(win::HDC dc);
    void CMHitTest(rtl::TMessage& message);
    void ParentPropertyChanged(rtl::TMessage& message, unsigned parentMessage);
    void CMParentChanged(rtl::TMessage& message);
    [[nodiscard]] bool IsPaintCopy() const;
    void FreeNow();

    TRdGraphicControl* FGraphicParent = nullptr;
    vcl::TPadding* FPadding = nullptr;
    int FAlignLevel = 0;
    TRdGraphicControl* FMouseControl = nullptr;
    bool FMouseInClient = false;
    bool FHitTest = true;
    vcl::TPoint FDesignSize{};
    int FScrollX = 0;
    int FScrollY = 0;
    std::vector<TRdGraphicControl*> FControls;
    int FWndProcInc = 0;
    // Freed by its owner or parent while a handler ran: freed on the way out.
    bool FFreePending = false;
    TRdFont* FFont = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    TRdAutoAlign* FAutoAlign = nullptr;
    TRdControlCanvas* FCanvas = nullptr;
    TRdSizeConstraints* FConstraints = nullptr;
    // The window parent a graphic child remembers while it has a graphic parent.
    vcl::TWinControl* FWindowParent = nullptr;
};

} // namespace skin
