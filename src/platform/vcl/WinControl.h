#pragma once

// TWinControl: a control with a window of its own, created when first needed
// (HandleNeeded), that holds child controls: non-windowed ones first (painted
// by this window), then windowed ones (each painting itself). It aligns its
// children, routes mouse messages to its non-windowed children, and paints
// them after itself, through a cached bitmap when double buffered.

#include "platform/vcl/Control.h"
#include "platform/win/user/UserTypes.h"

#include <exception>
#include <vector>

namespace vcl {

class TPadding;

// What CreateParams fills in before the window is made.
struct TCreateParams {
    String Caption;
    win::DWORD Style = 0;
    win::DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    win::HWND WndParent = nullptr;
    win::WNDCLASSW WindowClass{};
    String WinClassName;
};

// Receives what a window procedure raised (the application shows it); the
// window entry swallows it either way, so nothing crosses the window manager.
using TControlExceptionHandler = void (*)(rtl::TObject* sender, std::exception_ptr error);
void SetControlExceptionHandler(TControlExceptionHandler handler) noexcept;

class TWinControl : public TControl {
    RTL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(rtl::TComponent* owner);
    ~TWinControl() override;

    // --- window
    // Creates the window (and the parents' windows) when there is none.
    [[nodiscard]] win::HWND Handle();
    [[nodiscard]] bool HandleAllocated() const noexcept { return FHandle != nullptr; }
    void HandleNeeded();
    [[nodiscard]] win::HWND WindowHandle() const noexcept { return FHandle; }
    // The window of another program's parent that this control lives in.
    [[nodiscard]] win::HWND ParentWindow() const noexcept { return FParentWindow; }
    void SetParentWindow(win::HWND value);
    [[nodiscard]] bool Showing() const noexcept { return FShowing; }
    [[nodiscard]] TRect ClientRect() const override;
    void SetBounds(int left, int top, int width, int height) override;

    // --- children
    [[nodiscard]] int ControlCount() const noexcept {
        return static_cast<int>(FControls.size() + FWinControls.size());
    }
    // Non-windowed children first, then windowed ones, each in z-order (bottom first).
    [[nodiscard]] TControl* Controls(int index) const;
    [[nodiscard]] bool ContainsControl(const TControl* control) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The non-windowed child at a client point, topmost first (windowed
    // children too when allowWinControls).
    [[nodiscard]] TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false,
                                         bool allLevels = false) const;
    // Sends the message to every child until one answers non-zero.
    void Broadcast(rtl::TMessage& message);

    // --- alignment
    void DisableAlign();
    void EnableAlign();
    [[nodiscard]] bool AlignDisabled() const noexcept { return FAlignLevel != 0; }
    void Realign();
    [[nodiscard]] TPadding* Padding() const noexcept { return FPadding; }

    // --- painting
    [[nodiscard]] bool DoubleBuffered() const noexcept { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) noexcept { FDoubleBuffered = value; }
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Paints the control and its children onto dc at (x, y).
    void PaintTo(win::HDC dc, int x, int y);
    void PaintControls(win::HDC dc, TControl* first);

    void SetEnabled(bool value) override;
    // DesignSize (when anchored children need it) and, on forms, the
    // TextHeight of their files (read and ignored).
    void DefineProperties(rtl::TFiler* filer) override;
    // The child controls that root owns, in the order of Controls.
    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override;
    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;
    void DefaultHandler(rtl::TMessage& message) override;

    [[nodiscard]] win::HDC GetDeviceContext(win::HWND& windowHandle) override;

    // The control of a window this process made, or nullptr.
    [[nodiscard]] static TWinControl* FindControl(win::HWND handle);

    // Keys reach the focused window's control; a handler that sets the key
    // to 0 consumes it.
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    static void OriginalWMWindowPosChanging(TWinControl* self, rtl::TMessage& message);
    static void OriginalWMSetCursor(TWinControl* self, rtl::TMessage& message);
    static void OriginalWndProc(TWinControl* self, rtl::TMessage& message);

    static rtl::TRoutineSlot<void(TWinControl*, rtl::TMessage&)> WMWindowPosChangingSlot;
    static rtl::TRoutineSlot<void(TWinControl*, rtl::TMessage&)> WMSetCursorSlot;
    static rtl::TRoutineSlot<void(TWinControl*, rtl::TMessage&)> WndProcSlot;

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    virtual void DestroyHandle();
    virtual void CreateHandle();
    [[nodiscard]] TPoint GetClientOrigin() const override;
    virtual void AlignControls(TControl* control, TRect& rect);
    virtual void AdjustClientRect(TRect& rect) const;
    virtual void UpdateControlOriginalParentSize(TControl* control, TPoint& originalParentSize) const;
    void AlignControl(TControl* control);
    virtual void PaintWindow(win::HDC dc);
    void PaintHandler(rtl::TMessage& message);
    virtual void ControlsAligned() {}
    void UpdateShowing();
    void UpdateControlState();
    void UpdateBounds();
    // Forms override it: showing starts at them, and their files' TextHeight is read.
    [[nodiscard]] virtual bool IsTopLevelForm() const { return false; }
    void DrawParentBackground(win::HDC dc);
    void SetClientSize(int width, int height) override;
    void Loaded() override;
    void ReadState(rtl::TReader* reader) override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    void ChangeScale(int m, int d) override;

    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    // KeyPress of the class library; X11's headers define that name as a macro.
    virtual void KeyPressed(char16_t& key);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);

    void WMPaint(rtl::TMessage& message);
    // WM_KEYDOWN, WM_KEYUP (and their WM_SYS forms) and WM_CHAR.
    void WMKey(rtl::TMessage& message);
    void WMEraseBkgnd(rtl::TMessage& message);
    void WMPrintClient(rtl::TMessage& message);
    void WMWindowPosChanged(rtl::TMessage& message);
    void WMWindowPosChanging(rtl::TMessage& message);
    void WMSize(rtl::TMessage& message);
    void WMSetCursor(rtl::TMessage& message);
    void WMMouseLeave(rtl::TMessage& message);
    void CMShowingChanged(rtl::TMessage& message);
    void CMVisibleChanged(rtl::TMessage& message);

private:
    friend class TControl;
    friend struct TControlInternals;

    static win::LRESULT InitWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    void MainWndProc(rtl::TMessage& message);
    void Insert(TControl* control);
    void Remove(TControl* control);
    void DoAlign(TControl* control, TAlign align, TRect& rect);
    void DoPosition(TControl* control, TAlign align, TRect& rect);
    void AnchorPosition(TControl* control);
    static void MoveAnchored(TControl* control, int left, int top, int width, int height);
    void SetChildZOrder(TControl* child, bool topMost);
    void PaddingChanged(rtl::TObject* sender);
    void NotifyControls(win::UINT msg);
    void EnsureBuffer(int width, int height);
    [[nodiscard]] bool HasAnchoredChildren() const;
    [[nodiscard]] bool AlignWork() const;
    [[nodiscard]] bool IsControlMouseMsg(rtl::TMessage& message);
    void UpdateMouseControl(rtl::TMessage& message);
    void SetMouseControl(TControl* control);
    void PaintDoubleBuffered();
    void ReleaseBuffer();

    win::HWND FHandle = nullptr;
    win::HWND FParentWindow = nullptr;
    win::WNDPROC FDefWndProc = nullptr;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    int FAlignLevel = 0;
    TPadding* FPadding = nullptr;
    // The client size the form file was designed at (anchors while reading).
    TPoint FDesignSize{};
    bool FShowing = false;
    bool FDoubleBuffered = false;
    bool FMouseInClient = false;
    TControl* FMouseControl = nullptr;
    // The double buffer: a bitmap of the client size, kept between paints.
    win::HDC FBufferDC = nullptr;
    win::HBITMAP FBufferBitmap = nullptr;
    win::HGDIOBJ FBufferOld = nullptr;
    int FBufferWidth = 0;
    int FBufferHeight = 0;
};

} // namespace vcl
