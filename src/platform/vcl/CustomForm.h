#pragma once

// TCustomForm: a top-level window made of controls, streamed in from the
// form resource named after its class. It places itself when shown
// (Position, DefaultMonitor), calls OnShow before its window appears, can be
// layered (AlphaBlend, TransparentColor: applied through the
// "TCustomForm.SetLayeredAttribs" patch point), runs modally with
// ShowModal, and closes through CloseQuery and OnClose. F1 asks OnHelp.

#include "platform/vcl/ScrollingWinControl.h"

namespace vcl {

class TMonitor;

namespace form_enums {
// Their own namespace: bsNone and bsSingle also name the panels' border styles.
RTL_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
} // namespace form_enums
using form_enums::TFormBorderStyle;

RTL_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
RTL_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
RTL_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
RTL_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)
RTL_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = rtl::TSet<TBorderIcon>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = rtl::TSet<TFormStateFlag>;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;

using TCloseEvent = rtl::TMethodEvent<void(rtl::TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = rtl::TMethodEvent<void(rtl::TObject* sender, bool& canClose)>;
using THelpEvent = rtl::TMethodEvent<bool(win::WORD command, win::LONG_PTR data, bool& callHelp)>;

// The glass frame the form files carry: margins and the sheet switch.
class TGlassFrame : public rtl::TPersistent {
    RTL_CLASS(TGlassFrame, rtl::TPersistent)
public:
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value) { Set(FEnabled, value); }
    [[nodiscard]] int Left() const noexcept { return FLeft; }
    void SetLeft(int value) { Set(FLeft, value); }
    [[nodiscard]] int Top() const noexcept { return FTop; }
    void SetTop(int value) { Set(FTop, value); }
    [[nodiscard]] int Right() const noexcept { return FRight; }
    void SetRight(int value) { Set(FRight, value); }
    [[nodiscard]] int Bottom() const noexcept { return FBottom; }
    void SetBottom(int value) { Set(FBottom, value); }
    [[nodiscard]] bool SheetOfGlass() const noexcept { return FSheetOfGlass; }
    void SetSheetOfGlass(bool value) { Set(FSheetOfGlass, value); }
    void Assign(rtl::TPersistent* source) override;
    rtl::TNotifyEvent OnChange;

private:
    template <typename T>
    void Set(T& field, T value) {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange(this);
    }
    bool FEnabled = false;
    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
    bool FSheetOfGlass = false;
};

class TCustomForm : public TScrollingWinControl {
    RTL_CLASS(TCustomForm, TScrollingWinControl)
public:
    // Streams the form resource named after the class (and its ancestors')
    // in AfterConstruction, then runs OnCreate.
    explicit TCustomForm(rtl::TComponent* owner);
    // An empty form: no resource is read.
    struct TCreateNew {};
    TCustomForm(rtl::TComponent* owner, TCreateNew);
    ~TCustomForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // --- showing
    void Show();
    void Hide() { SetVisible(false); }
    // Raises EInvalidOperation "Cannot make a visible window modal" for a
    // visible, disabled or already modal form; returns the modal result.
    int ShowModal();
    void Close();
    [[nodiscard]] virtual bool CloseQuery();
    // Frees the form once the messages already posted to it are handled.
    void Release();
    [[nodiscard]] TModalResult ModalResult() const noexcept { return FModalResult; }
    void SetModalResult(TModalResult value) noexcept { FModalResult = value; }
    [[nodiscard]] TFormState FormState() const noexcept { return FFormState; }
    [[nodiscard]] bool Active() const noexcept { return FActive; }

    // --- window
    [[nodiscard]] TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] TBorderIcons BorderIcons() const noexcept { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value) noexcept { FBorderIcons = value; }
    [[nodiscard]] TPosition Position() const noexcept { return FPosition; }
    void SetPosition(TPosition value) noexcept { FPosition = value; }
    [[nodiscard]] TDefaultMonitor DefaultMonitor() const noexcept { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor value) noexcept { FDefaultMonitor = value; }
    [[nodiscard]] TFormStyle FormStyle() const noexcept { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    [[nodiscard]] TWindowState WindowState() const noexcept { return FWindowState; }
    void SetWindowState(TWindowState value);
    [[nodiscard]] TMonitor* Monitor();
    [[nodiscard]] TRect ClientRect() const override;

    // --- layered window
    [[nodiscard]] bool AlphaBlend() const noexcept { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    [[nodiscard]] win::BYTE AlphaBlendValue() const noexcept { return FAlphaBlendValue; }
    void SetAlphaBlendValue(win::BYTE value);
    [[nodiscard]] bool TransparentColor() const noexcept { return FTransparentColor; }
    void SetTransparentColor(bool value);
    [[nodiscard]] TColor TransparentColorValue() const noexcept { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor value);
    // Applies the layered style and attributes to the window (not while designing).
    void SetLayeredAttribs();

    // --- stored as the form files carry them
    [[nodiscard]] bool Scaled() const noexcept { return FScaled; }
    void SetScaled(bool value) noexcept { FScaled = value; }
    // Always 96: the forms are laid out for it and never scaled.
    [[nodiscard]] int PixelsPerInch() const noexcept { return 96; }
    [[nodiscard]] TGlassFrame* GlassFrame() const noexcept { return FGlassFrame; }
    void SetGlassFrame(TGlassFrame* value);
    [[nodiscard]] bool ScreenSnap() const noexcept { return FScreenSnap; }
    void SetScreenSnap(bool value) noexcept { FScreenSnap = value; }
    [[nodiscard]] int SnapBuffer() const noexcept { return FSnapBuffer; }
    void SetSnapBuffer(int value) noexcept { FSnapBuffer = value; }
    [[nodiscard]] bool KeyPreview() const noexcept { return FKeyPreview; }
    void SetKeyPreview(bool value) noexcept { FKeyPreview = value; }
    // Marks the controls outside rect (form client coordinates) as painted on glass.
    void UpdateGlassFrameControls(const TRect& rect);

    // --- events
    rtl::TNotifyEvent OnCreate;
    rtl::TNotifyEvent OnDestroy;
    rtl::TNotifyEvent OnShow;
    rtl::TNotifyEvent OnHide;
    rtl::TNotifyEvent OnActivate;
    rtl::TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    THelpEvent OnHelp;

    static void OriginalSetLayeredAttribs(TCustomForm* self);
    static void OriginalUpdateGlassFrameControls(TCustomForm* self, const TRect& rect);
    static rtl::TRoutineSlot<void(TCustomForm*)> SetLayeredAttribsSlot;
    static rtl::TRoutineSlot<void(TCustomForm*, const TRect&)> UpdateGlassFrameControlsSlot;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    [[nodiscard]] bool IsTopLevelForm() const override { return true; }
    void Dispatch(rtl::TMessage& message) override;
    void Loaded() override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();

private:
    void Init();
    void FireSafely(const rtl::TNotifyEvent& event);
    void CMShowingChanged(rtl::TMessage& message);
    void WMActivate(rtl::TMessage& message);
    void WMSize(rtl::TMessage& message);
    void WMClose(rtl::TMessage& message);
    void WMKeyDown(rtl::TMessage& message);
    void WMHelp(rtl::TMessage& message);
    void CMRelease(rtl::TMessage& message);
    void CloseModal();
    void PlaceOnShow();
    void SetWindowToMonitor();
    void GlassFrameChanged(rtl::TObject* sender);
    [[nodiscard]] win::DWORD FrameStyle() const;
    [[nodiscard]] win::DWORD FrameExStyle() const;
    [[nodiscard]] int GetClientWidthProp() const { return ClientWidth(); }
    [[nodiscard]] int GetClientHeightProp() const { return ClientHeight(); }
    void SetClientWidthProp(int value) { SetClientWidth(value); }
    void SetClientHeightProp(int value) { SetClientHeight(value); }
    [[nodiscard]] TSizeConstraints* GetConstraintsProp() const noexcept { return Constraints(); }
    void SetConstraintsProp(TSizeConstraints* value);
    void SetPixelsPerInch(int) noexcept {}
    [[nodiscard]] int TextHeight() const noexcept { return FTextHeight; }
    void SetTextHeight(int value) noexcept { FTextHeight = value; }
    [[nodiscard]] bool OldCreateOrder() const noexcept { return FOldCreateOrder; }
    void SetOldCreateOrder(bool value) noexcept { FOldCreateOrder = value; }

    bool FCreatedNew = false;
    TFormState FFormState;
    TModalResult FModalResult = mrNone;
    bool FActive = false;
    TFormBorderStyle FBorderStyle = form_enums::bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDefaultPosOnly;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    bool FAlphaBlend = false;
    win::BYTE FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = 0;
    bool FScaled = true;
    TGlassFrame* FGlassFrame = nullptr;
    bool FScreenSnap = false;
    int FSnapBuffer = 10;
    bool FKeyPreview = false;
    int FTextHeight = 0;
    bool FOldCreateOrder = false;
};

// The form a control sits on (the topmost parent when it is a form), or nullptr.
[[nodiscard]] TCustomForm* GetParentForm(const TControl* control);

} // namespace vcl
