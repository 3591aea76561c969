#pragma once

// TRdFormSkin: what a borderless form (or any windowed control) places on
// itself to get rounded or chamfered corners (a window region), a shadow
// window with per-pixel alpha that follows it exactly (TRdFormShadowBg), and
// no black flash when an alpha-blended form first shows (FixFlashBlack: the
// form stays transparent for 50 ms). It watches the owner by replacing the
// owner's window procedure, and a top-level parent of an embedded owner
// through that parent's hook chain (TRdFormWndList).

#include "platform/rtl/Component.h"
#include "platform/rtl/Message.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/CustomForm.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/UserTypes.h"
#include "skin/controls/RdFormSkinOptions.h"

namespace vcl {
class TCanvas;
class TPicture;
} // namespace vcl

namespace skin {

class TRdFormShadowBg;
class TRdFormWndList;
class TRdSkinClass;
class TRdTimer;

class TRdFormSkin : public rtl::TComponent {
    RTL_CLASS(TRdFormSkin, rtl::TComponent)
public:
    // Raises rtl::Exception "can not create 2rd TRdFormSkin, exists: NAME"
    // when the owner already has a skin.
    explicit TRdFormSkin(rtl::TComponent* owner);
    ~TRdFormSkin() override;

    // The skin watching control (found among its free-notification
    // clients), or nullptr.
    [[nodiscard]] static TRdFormSkin* FindFor(const rtl::TComponent* control);

    // For skins made at run time; runs once.
    void InitSkin();
    // Renders the shadow picture anew.
    void Refresh();
    // Holds the owner form transparent for 50 ms.
    void RunFixFlashBlack();
    // Sets the owner's window region from EllipseSize.
    void UpdateRegion();

    // --- published
    [[nodiscard]] vcl::TPicture* PicShadow() const noexcept { return FPicShadow; }
    void SetPicShadow(vcl::TPicture* value);
    [[nodiscard]] TRdFormSkinBkgOpt* PicShadowOption() const noexcept { return FPicShadowOption; }
    void SetPicShadowOption(TRdFormSkinBkgOpt* value);
    [[nodiscard]] TShadowFrame* ShadowFrame() const noexcept { return FShadowFrame; }
    void SetShadowFrame(TShadowFrame* value);
    [[nodiscard]] TEllipseSize* EllipseSize() const noexcept { return FEllipseSize; }
    void SetEllipseSize(TEllipseSize* value);
    [[nodiscard]] TBorderLines* BorderLines() const noexcept { return FBorderLines; }
    void SetBorderLines(TBorderLines* value);
    [[nodiscard]] bool FixFlashBlack() const noexcept { return FFixFlashBlack; }
    void SetFixFlashBlack(bool value) noexcept { FFixFlashBlack = value; }
    [[nodiscard]] bool HitTest() const noexcept { return FHitTest; }
    void SetHitTest(bool value);
    [[nodiscard]] bool MaxFullScreenMode() const noexcept { return FMaxFullScreenMode; }
    void SetMaxFullScreenMode(bool value);
    [[nodiscard]] vcl::TColor FormColor() const;
    void SetFormColor(vcl::TColor value);
    [[nodiscard]] vcl::TCustomForm* OwnerForm() const noexcept { return FOwnerForm; }
    // Detaches from the old owner and attaches to the new one.
    void SetOwnerForm(vcl::TCustomForm* value);
    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    rtl::TNotifyEvent OnShadowPaintEnd;
    // The shadow window's mouse events.
    [[nodiscard]] vcl::TMouseEvent OnMouseDown() const;
    void SetOnMouseDown(const vcl::TMouseEvent& value);
    [[nodiscard]] vcl::TMouseEvent OnMouseUp() const;
    void SetOnMouseUp(const vcl::TMouseEvent& value);
    [[nodiscard]] vcl::TMouseMoveEvent OnMouseMove() const;
    void SetOnMouseMove(const vcl::TMouseMoveEvent& value);
    [[nodiscard]] rtl::TNotifyEvent OnMouseEnter() const;
    void SetOnMouseEnter(const rtl::TNotifyEvent& value);
    [[nodiscard]] rtl::TNotifyEvent OnMouseLeave() const;
    void SetOnMouseLeave(const rtl::TNotifyEvent& value);

    // --- what the shadow window reads
    [[nodiscard]] vcl::TWinControl* OwnerControl() const noexcept { return FOwnerControl; }
    [[nodiscard]] TRdFormShadowBg* FormShadowBg() const noexcept { return FFormShadowBg; }
    // The picture's canvas while OnShadowPaintEnd runs, else nullptr.
    [[nodiscard]] vcl::TCanvas* Canvas() const noexcept { return FCanvas; }
    [[nodiscard]] vcl::TWinControl* FollowedRootForm() const noexcept { return RootForm; }
    [[nodiscard]] bool RestoringFromTaskbar() const noexcept { return WasMinimized; }

protected:
    void Loaded() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    virtual void OwnerResized();
    // A paint handler for the owner, in the shape of the owner form's
    // OnPaint, for a derived skin that draws on its owner; this skin draws
    // everything in the shadow window and installs it nowhere.
    virtual void OwnerPaint(rtl::TObject* sender);

private:
    friend class TRdFormShadowBg;

    void Attach(rtl::TComponent* owner);
    void HookOwner(bool attach);
    void ApplySkin();
    void HookRootForm(bool attach);
    void ShadowFrameChanged(rtl::TObject* sender = nullptr);
    void EllipseSizeChanged(rtl::TObject* sender);
    void RefreshChanged(rtl::TObject* sender);
    void ShadowPictureChanged(rtl::TObject* sender);
    void OwnerShowHook(rtl::TObject* sender);
    void HoldTransparent();
    void FlashTimerTick(rtl::TObject* sender);
    void OwnerWndProc(rtl::TMessage& message);
    void RootFormWndProc(rtl::TMessage& message);
    // What both window procedures do around the previous one.
    void BeforeOwnerMessage(rtl::TMessage& message);
    void AfterRootMessage(rtl::TMessage& message, bool owner);
    void AfterOwnerMessage(rtl::TMessage& message);
    void SetMaxInfo(rtl::TMessage& message);
    void LimitZoomedSize(rtl::TMessage& message);
    void OwnerPosChanged(const win::WINDOWPOS& pos, bool owner);
    // SetWindowPos of the shadow window, when there is one.
    void PlaceShadow(bool noSize, bool noOrder, bool noMove, bool forceShow = false, bool forceHide = false,
                     const win::HWND* forceZOrder = nullptr);
    [[nodiscard]] bool ShadowVisible() const;
    [[nodiscard]] bool Loading() const;

    vcl::TWndMethod FOldWndProc;
    vcl::TCustomForm* FOwnerForm = nullptr;
    vcl::TWinControl* FOwnerControl = nullptr;
    TRdTimer* FFlashTimer = nullptr;
    win::BYTE FOwnerFormAlphaBak = 255;
    rtl::TNotifyEvent FOwnerOnShow;
    bool FShowHookInstalled = false;
    TRdFormShadowBg* FFormShadowBg = nullptr;
    vcl::TCanvas* FCanvas = nullptr;
    vcl::TWinControl* RootForm = nullptr;
    TRdFormWndList* RootFormHook = nullptr;
    bool WasMinimized = false;
    bool WasMinimized2 = false;
    bool InitSkinCalled = false;
    int FormLastWidth = 0;
    int FormLastHeight = 0;

    vcl::TPicture* FPicShadow = nullptr;
    TRdFormSkinBkgOpt* FPicShadowOption = nullptr;
    TShadowFrame* FShadowFrame = nullptr;
    TEllipseSize* FEllipseSize = nullptr;
    TBorderLines* FBorderLines = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    bool FFixFlashBlack = false;
    bool FHitTest = false;
    bool FMaxFullScreenMode = false;
};

// Puts the class library's layered-attributes routine back (the unit's
// shut-down); the next skin made installs the hook again.
void FinalizeFormSkinUnit();

} // namespace skin
