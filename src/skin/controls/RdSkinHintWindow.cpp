/*
 * Implements a popup hint that shows its text either in its own HTML label or in a foreign control
 * adopted as a child, optionally skinned by a TRdSkinHint through a TRdFormSkin shadow form.
 * ActivateHintData records the control the hint is for. ActivateHint then decides whether to
 * reshow, resolves the skin and applies its font and colours, picks the owner window, measures the
 * content and hands placement to CalcHintPlacement. The arrow is drawn onto the shadow form's
 * canvas when that form finishes painting. ShowHint is the on-demand path, driven by a cursor
 * position and a caller's rectangle instead of the application. Free notifications clear every
 * stored control or component pointer when its target is freed.
 */
#include "skin/controls/RdSkinHintWindow.h"

#include "platform/rtl/Clock.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/CustomForm.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Monitor.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormShadowBg.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdHintShowHideThread.h"
#include "skin/controls/RdHtmLabel.h"
#include "skin/controls/RdHtmLabelLink.h"
#include "skin/controls/RdHtmLabelLinks.h"
#include "skin/controls/RdSkinHint.h"
#include "skin/controls/RdSkinHintOptions.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/controls/UseSkinHint.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/imaging/DesignGraphic.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSkinHintWindow)

namespace {

// A null picture, a null graphic or an empty graphic all yield 0×0.
vcl::TPoint PictureSize(const vcl::TPicture* picture) {
    vcl::TGraphic* graphic = picture ? picture->Graphic() : nullptr;
    if (!graphic || graphic->Empty())
        return {0, 0};
    return {graphic->Width(), graphic->Height()};
}

// A picture with a zero or negative dimension counts as empty.
bool PictureEmpty(const vcl::TPicture* picture) {
    const vcl::TPoint size = PictureSize(picture);
    return size.x <= 0 || size.y <= 0;
}

// Climbs Parent links to the root; returns null for null.
vcl::TControl* TopmostParent(vcl::TControl* control) {
    while (control && control->Parent())
        control = control->Parent();
    return control;
}

} // namespace

TRdSkinHintWindow::TRdSkinHintWindow(rtl::TComponent* owner) : THintWindow(owner) {
    // A negative application pause is clamped to 0; for example -1 gives 0. A value of 0 later
    // means no hide timer is set.
    HidePause = static_cast<std::uint32_t>(std::max(vcl::Application->HintHidePause(), 0));
    // Accepting child controls lets foreign text controls be parented into the window.
    vcl::TControlInternals::ControlStyle(this).Include(vcl::csAcceptsControls);
    SetDoubleBuffered(true);
    SetColor(vcl::clWhite);
    // The label is owned by this window; MeasureContent and ResetTipFormParams use Owner()==this
    // to tell own children from foreign ones.
    FHtmLabel = new TRdHtmLabel(this);
    FHtmLabel->SetParent(this);
    FHtmLabel->SetWordWrap(true);
    FHtmLabel->SetWrapChar(true);
    FHtmLabel->SetTransparent(true);
    FFormShadow = new TRdFormSkin(this);
    // Arrows are painted after the shadow form has drawn itself, onto its canvas.
    FFormShadow->OnShadowPaintEnd = rtl::TNotifyEvent(this, &TRdSkinHintWindow::DrawArrow);
    if (auto* hint = rtl::ObjectCast<TRdSkinHint>(owner)) {
        // The shadow form must exist before this call, because SetRdSkinHint copies nothing when
        // it is null.
        SetRdSkinHint(hint);
        HidePause = static_cast<std::uint32_t>(std::max(hint->HintHidePause, 0));
    }
    // InitSkin runs after the skin's picture and frame values have been copied in.
    FFormShadow->InitSkin();
}

TRdSkinHintWindow::~TRdSkinHintWindow() {
    // The worker goes first: its pending synchronised step is skipped (the
    // thread is terminated), its queued hide is dropped, and nothing it
    // could still reach has been freed yet.
    if (FShowHideThread) {
        FShowHideThread->Free();
        FShowHideThread = nullptr;
    }
    // This detaches foreign children and drops the next-control notification.
    ResetTipFormParams();
    RemoveAutoHideWindow(this);
    if (FFormShadow) {
        FFormShadow->Free();
        FFormShadow = nullptr;
    }
    if (HandleAllocated()) {
        win::KillTimer(WindowHandle(), HidePauseTimer);
        win::KillTimer(WindowHandle(), MouseLeaveTimer);
    }
    if (vcl::Application->HintWindow() == this)
        vcl::TApplicationInternals::ForgetHintWindow(vcl::Application);
    // Both setters and the removal below drop the free notifications this window registered.
    SetRdSkinHint(nullptr);
    SetNextHintControl(nullptr);
    // This is removed separately because SetNextHintControl keeps the notification when the next
    // control is also the current one.
    if (FCurrHintControl)
        FCurrHintControl->RemoveFreeNotification(this);
}

// --- skin and controls

void TRdSkinHintWindow::SetRdSkinHint(TRdSkinHint* value) {
    // Re-assigning the same skin is a no-op, so nothing is reloaded.
    if (FRdSkinHint == value)
        return;
    if (FRdSkinHint)
        FRdSkinHint->RemoveFreeNotification(this);
    FRdSkinHint = value;
    // With no skin, the frame is disabled, so Place passes no shadow frame.
    if (!value) {
        if (FFormShadow)
            FFormShadow->ShadowFrame()->SetEnabled(false);
        return;
    }
    value->FreeNotification(this);
    if (!FFormShadow)
        return;
    Font()->Assign(value->Font());
    Canvas()->Font()->Assign(value->Font());
    FFormShadow->SetPicShadow(value->BackgroundImage());
    FFormShadow->PicShadowOption()->Assign(value->BackgroundOption());
    // The picture option is held at sdmFrame; Paint switches it only for the duration of its own
    // draw.
    FFormShadow->PicShadowOption()->SetStretchMode(sdmFrame);
    TShadowFrame* frame = FFormShadow->ShadowFrame();
    const TRdSkinHintBkgOption* bkg = value->BackgroundOption();
    // Assign takes a non-const pointer, hence the cast. The frame first takes the background
    // option's design rectangle.
    frame->Assign(const_cast<TRdSkinHintBkgOption*>(bkg));
    // A side set to -1 keeps the value Assign gave it; for example, ShadowFrameLeft=4 overrides
    // only the left side.
    if (bkg->ShadowFrameLeft != -1)
        frame->SetLeft(bkg->ShadowFrameLeft);
    if (bkg->ShadowFrameTop != -1)
        frame->SetTop(bkg->ShadowFrameTop);
    if (bkg->ShadowFrameRight != -1)
        frame->SetRight(bkg->ShadowFrameRight);
    if (bkg->ShadowFrameBottom != -1)
        frame->SetBottom(bkg->ShadowFrameBottom);
    FFormShadow->EllipseSize()->SetEllipse(bkg->EllipseMode);
    FFormShadow->EllipseSize()->SetSize(bkg->EllipseWidth, bkg->EllipseHeight);
    // The frame is enabled only for an active skin whose background has a positive size.
    frame->SetEnabled(value->Active && !PictureEmpty(value->BackgroundImage()));
}

void TRdSkinHintWindow::SetNextHintControl(vcl::TControl* value) {
    if (FNextHintControl == value)
        return;
    // The notification is kept while the outgoing control is also the current control, which still
    // relies on it.
    if (FNextHintControl && FNextHintControl != FCurrHintControl)
        FNextHintControl->RemoveFreeNotification(this);
    FNextHintControl = value;
    if (value)
        value->FreeNotification(this);
}

void TRdSkinHintWindow::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    // Each pointer is checked on its own, since one component can fill several roles at once, such
    // as next and current control.
    if (component == FRdSkinHint)
        FRdSkinHint = nullptr;
    if (component == FNextHintControl)
        FNextHintControl = nullptr;
    if (component == FCurrHintControl)
        FCurrHintControl = nullptr;
    if (component == FTempTextControl)
        FTempTextControl = nullptr;
    if (component == FHtmLabel)
        FHtmLabel = nullptr;
    if (component == FFormShadow)
        FFormShadow = nullptr;
}

void TRdSkinHintWindow::ResolveSkinFor(vcl::TControl* control) {
    // An explicit skin always wins; a companion TUseSkinHint on the control is consulted only when
    // no skin is set.
    if (FRdSkinHint || !control)
        return;
    if (const TUseSkinHint* companion = TUseSkinHint::Find(control); companion && companion->UseSkinHint())
        SetRdSkinHint(companion->UseSkinHint());
}

void TRdSkinHintWindow::ResetTipFormParams() {
    // Foreign children are collected first, because SetParent(nullptr) removes a child from
    // Controls and would shift the indexes under the loop.
    std::vector<vcl::TControl*> foreign;
    for (int i = 0; i < ControlCount(); ++i)
        if (vcl::TControl* child = Controls(i); child->Owner() != this)
            foreign.push_back(child);
    for (vcl::TControl* child : foreign) {
        child->SetVisible(false);
        child->SetParent(nullptr);
    }
    FixFormPos = 0;
    ArrowHorz = FRdSkinHint && FRdSkinHint->ArrowOption()->ArrowHorzMode;
    AllowOutScreen = false;
    ArrowOffX = 0;
    ArrowOffY = 0;
    SetNextHintControl(nullptr);
    // Text and title are kept while the window is visible, so ActivateHint can compare the new
    // text against the shown one.
    if (!HandleAllocated() || !win::IsWindowVisible(WindowHandle())) {
        FHint.clear();
        FTitle.clear();
    }
}

bool TRdSkinHintWindow::AcceptsClicks() const {
    if (!FHtmLabel || !FHtmLabel->Visible() || FHtmLabel->LinkItems()->Count() == 0)
        return false;
    // Only the first link item is checked; MeasureContent always leaves exactly one link when
    // skinned.
    return static_cast<bool>(FHtmLabel->LinkItems()->Items(0)->OnClick);
}

void TRdSkinHintWindow::UpdateClickThrough() {
    if (!HandleAllocated())
        return;
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongW(WindowHandle(), win::GWL_EXSTYLE));
    // Clicks pass through only while the label is shown and its link has no handler. A visible
    // foreign control always takes clicks.
    const bool through = FHtmLabel && FHtmLabel->Visible() && !AcceptsClicks();
    const win::DWORD wanted =
        through ? (exStyle | win::WS_EX_TRANSPARENT) : (exStyle & ~win::WS_EX_TRANSPARENT);
    // The style is written only when it actually changes.
    if (wanted != exStyle)
        win::SetWindowLongW(WindowHandle(), win::GWL_EXSTYLE, static_cast<win::LONG>(wanted));
}

// --- activation

void TRdSkinHintWindow::ActivateHintData(const vcl::TRect& rect, const rtl::String& hint, void* data) {
    // Without an explicit control, the hint is tied to the application's current hint control.
    if (!FNextHintControl)
        SetNextHintControl(vcl::TApplicationInternals::HintControl(vcl::Application));
    inherited::ActivateHintData(rect, hint, data);
}

void TRdSkinHintWindow::ActivateHint(const vcl::TRect& rect, const rtl::String& hint) {
    // The application's activating flag stays set until the end of this method.
    vcl::TApplicationInternals::Activating(this) = true;
    const bool visible = HandleAllocated() && win::IsWindowVisible(WindowHandle());
    const bool sameRect = rect.left == FLastHintRect.left && rect.top == FLastHintRect.top &&
                          rect.right == FLastHintRect.right && rect.bottom == FLastHintRect.bottom;
    // A visible hint is left as it is when the text matches and either no control is set and the
    // rectangle is unchanged, or the control is the same. For example, moving over the same button
    // with the same hint does not reshow it.
    if (visible && FHint == hint &&
        ((!FNextHintControl && sameRect) || (FNextHintControl && FNextHintControl == FCurrHintControl))) {
        FNeedReShow = false;
    } else {
        if (visible)
            HideNowForced();
        FNeedReShow = true;
    }
    FNeedHide = false;
    FHint = hint;
    // The outgoing current control loses its notification unless it is also the next control.
    if (FCurrHintControl != FNextHintControl) {
        if (FCurrHintControl && FCurrHintControl != FNextHintControl)
            FCurrHintControl->RemoveFreeNotification(this);
        FCurrHintControl = FNextHintControl;
    }
    // Only when no skin is set: watch the control and look for a skin on it.
    if (!FRdSkinHint) {
        vcl::TControl* control =
            FCurrHintControl ? FCurrHintControl : vcl::TApplicationInternals::HintControl(vcl::Application);
        if (control)
            control->FreeNotification(this);
        ResolveSkinFor(control);
    }
    ApplyLook();
    SetOwnerWindow();
    FLastHintRect = rect;
    // The show/hide thread is created once and freed only in the destructor.
    if (!FShowHideThread)
        FShowHideThread = rtl::New<TRdHintShowHideThread>();
    vcl::TCustomForm* form =
        FCurrHintControl ? vcl::GetParentForm(FCurrHintControl) : vcl::Screen->ActiveForm();
    FTopMost = nullptr;
    // The hint becomes topmost when its form is stay-on-top or already has WS_EX_TOPMOST.
    if (form && (form->FormStyle() == vcl::fsStayOnTop ||
                 (form->HandleAllocated() &&
                  (win::GetWindowLongW(form->WindowHandle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST))))
        FTopMost = win::HWND_TOPMOST;
    const bool skinned = FRdSkinHint && FRdSkinHint->Active;
    // An active skin's MaxWidth replaces the width that CalcHintRect stored.
    const vcl::TPoint size = MeasureContent(skinned ? FRdSkinHint->MaxWidth() : FNowMaxWidth, hint);
    // This runs after measuring, because measuring decides whether the label or a foreign control
    // is shown.
    UpdateClickThrough();
    Place(rect, size);
    vcl::TApplicationInternals::LastActive(this) = rtl::TClock::Now();
    vcl::TApplicationInternals::Activating(this) = false;
}

void TRdSkinHintWindow::ApplyLook() {
    const bool skinned = FRdSkinHint && FRdSkinHint->Active;
    // The plain look is used unless an active skin has a non-empty background picture.
    FDefaultHint = !(skinned && !PictureEmpty(FRdSkinHint->BackgroundImage()));
    vcl::TFont* font = skinned ? static_cast<vcl::TFont*>(FRdSkinHint->Font()) : vcl::Screen->HintFont();
    Font()->Assign(font);
    Canvas()->Font()->Assign(font);
    FHtmLabel->Font()->Assign(font);
    if (HandleAllocated()) {
        const auto style = static_cast<win::UINT>(win::GetClassLongPtrW(WindowHandle(), win::GCL_STYLE));
        // CS_DROPSHADOW is a class style and is toggled on the window class. CreateParams applies
        // the same rule for new handles.
        const win::UINT wanted = FDefaultHint ? (style | win::CS_DROPSHADOW) : (style & ~win::CS_DROPSHADOW);
        if (wanted != style)
            win::SetClassLongPtrW(WindowHandle(), win::GCL_STYLE, static_cast<win::LONG_PTR>(wanted));
    }
    // The skin's alpha blend is taken only for the skinned look.
    if (!FDefaultHint)
        FAlphaBlend = FRdSkinHint->AlphaBlend;
    // A skin colour of clDefault falls back to the application's hint colour.
    const bool ownColour = FRdSkinHint && FRdSkinHint->HintColor != vcl::clDefault;
    SetColor(ownColour ? FRdSkinHint->HintColor : vcl::Application->HintColor());
}

void TRdSkinHintWindow::SetOwnerWindow() {
    win::HWND owner = nullptr;
    // The owner is the top window of the hint control when that window has a handle. Otherwise it
    // is the first visible, non-minimised form among the active custom form, the active form and
    // the main form. As a last resort it is the application handle.
    if (vcl::TControl* top = TopmostParent(FCurrHintControl))
        if (auto* win = rtl::ObjectCast<vcl::TWinControl>(top); win && win->HandleAllocated())
            owner = win->WindowHandle();
    if (!owner) {
        for (vcl::TCustomForm* form :
             {vcl::Screen->ActiveCustomForm(), vcl::Screen->ActiveForm(), vcl::Application->MainForm()})
            if (form && form->HandleAllocated() && win::IsWindowVisible(form->WindowHandle()) &&
                !win::IsIconic(form->WindowHandle())) {
                owner = form->WindowHandle();
                break;
            }
    }
    if (!owner)
        owner = vcl::Application->Handle();
    if (owner == FOwnerWindow)
        return;
    FOwnerWindow = owner;
    // The owner is given at window creation through CreateParams, so a change destroys the handle
    // and the next creation picks up the new owner.
    if (HandleAllocated())
        DestroyHandle();
}

vcl::TPoint TRdSkinHintWindow::MeasureContent(int maxWidth, rtl::String text) {
    // Measuring always resets AllowOutScreen before Place reads it.
    AllowOutScreen = false;
    const bool skinned = FRdSkinHint && FRdSkinHint->Active;
    int padX = 0;
    int padY = 0;
    vcl::TAlignment align = vcl::taLeftJustify;
    if (skinned) {
        padX = FRdSkinHint->TextX();
        padY = FRdSkinHint->TextY();
        HintPosition = FRdSkinHint->HintPosition;
        FNowMaxHeight = FRdSkinHint->MaxHeight();
        ArrowHorz = FRdSkinHint->ArrowOption()->ArrowHorzMode;
        align = FRdSkinHint->TextAlign;
        TRdHtmLabelLinks* links = FHtmLabel->LinkItems();
        // The link list is rebuilt with exactly one link carrying the skin's link font, click
        // handler and cursor.
        links->Clear();
        TRdHtmLabelLink* link = links->Add();
        link->Font()->Assign(FRdSkinHint->FontLink());
        link->OnClick = FRdSkinHint->OnLinkClick;
        link->SetCursor(FRdSkinHint->LinkCursor);
    } else {
        HintPosition = HP_Auto;
        FNowMaxHeight = 0;
        ArrowHorz = false;
    }
    FNowMaxWidth = maxWidth;
    // The same padding is applied on both sides: for example, TextX=5 puts 5 on both left and
    // right.
    FHtmLabel->TextBorder()->SetValue(padX, padY, padX, padY);

    vcl::TControl* textControl = FTempTextControl;
    // A temporary text control is consumed by one measurement.
    FTempTextControl = nullptr;
    if (!textControl && skinned)
        textControl = FRdSkinHint->TextControl();
    // Foreign children other than the chosen text control are hidden.
    for (int i = 0; i < ControlCount(); ++i)
        if (vcl::TControl* child = Controls(i); child->Owner() != this && child != textControl)
            child->SetVisible(false);
    if (textControl) {
        // A control is reparented only once; later calls just bring it to the front and show it.
        if (textControl->Parent() != this) {
            textControl->SetVisible(false);
            textControl->SetParent(this);
            // A foreign control sits at its margins (or the corner), its size kept.
            const bool margins = textControl->AlignWithMargins();
            textControl->SetBounds(margins ? textControl->Margins()->Left() : 0,
                                   margins ? textControl->Margins()->Top() : 0, textControl->Width(),
                                   textControl->Height());
        }
        textControl->BringToFront();
        textControl->SetVisible(true);
    }
    // The skin's hook receives the hint control (or this window when there is none), the limits
    // and the text before the title split.
    if (skinned)
        FRdSkinHint->DoBeforeCalcHint(FCurrHintControl ? FCurrHintControl : this, this, FNowMaxWidth,
                                      FNowMaxHeight, text);
    // "Save##Writes the file" gives title "Save" and text "Writes the file"; text without "##"
    // clears the title.
    const auto split = text.find(u"##");
    if (split == rtl::String::npos) {
        FTitle.clear();
    } else {
        FTitle = text.substr(0, split);
        text = text.substr(split + 2);
    }

    vcl::TPoint size{0, 0};
    bool foreign = false;
    // The size is the largest visible foreign child, margins included: a 100×20 child with 3 on
    // every side gives 106×26.
    for (int i = 0; i < ControlCount(); ++i) {
        vcl::TControl* child = Controls(i);
        if (child->Owner() == this || !child->Visible())
            continue;
        foreign = true;
        int w = child->Width();
        int h = child->Height();
        if (child->AlignWithMargins()) {
            w += child->Margins()->Left() + child->Margins()->Right();
            h += child->Margins()->Top() + child->Margins()->Bottom();
        }
        size.x = std::max(size.x, w);
        size.y = std::max(size.y, h);
    }
    if (!foreign) {
        FHtmLabel->Constraints()->SetMaxWidth(FNowMaxWidth);
        // The caption and auto size are applied with left alignment; the configured alignment is
        // set afterwards.
        FHtmLabel->SetAlignment(vcl::taLeftJustify);
        FHtmLabel->SetCaption(text);
        FHtmLabel->SetAutoSize(true);
        FHtmLabel->SetAlignment(align);
        size = {FHtmLabel->ClientWidth(), FHtmLabel->ClientHeight()};
    }
    FHtmLabel->SetVisible(!foreign);
    return size;
}

vcl::TRect TRdSkinHintWindow::CalcHintRect(int maxWidth, const rtl::String& hint, void*) {
    const bool visible = HandleAllocated() && win::IsWindowVisible(WindowHandle());
    // Unless the same hint is already showing for the same control, the window is collapsed to 0×0
    // at its position before measuring.
    if (!visible || hint != FHint || FCurrHintControl != FNextHintControl)
        SetBounds(Left(), Top(), 0, 0);
    ResolveSkinFor(FNextHintControl ? FNextHintControl
                                    : vcl::TApplicationInternals::HintControl(vcl::Application));
    const bool skinned = FRdSkinHint && FRdSkinHint->Active;
    vcl::TFont* font = skinned ? static_cast<vcl::TFont*>(FRdSkinHint->Font()) : vcl::Screen->HintFont();
    Font()->Assign(font);
    Canvas()->Font()->Assign(font);
    FHtmLabel->Font()->Assign(font);
    // An active skin's MaxWidth overrides the caller's width.
    if (skinned)
        maxWidth = FRdSkinHint->MaxWidth();
    FNowMaxWidth = maxWidth;
    const vcl::TPoint size = MeasureContent(maxWidth, hint);
    // The rectangle starts at the origin and carries only the size.
    return vcl::Rect(0, 0, size.x, size.y);
}

// --- placement

void TRdSkinHintWindow::Place(const vcl::TRect& rect, const vcl::TPoint& size) {
    THintPlacementInput in;
    in.Width = size.x;
    in.Height = size.y;
    in.DefaultHint = FDefaultHint;
    in.DefaultPos = {rect.left, rect.top};
    in.Control = AnchorRect();
    vcl::TCustomForm* form = FCurrHintControl ? vcl::GetParentForm(FCurrHintControl) : nullptr;
    // The active form stands in only when a control exists but has no parent form.
    if (!form && FCurrHintControl)
        form = vcl::Screen->ActiveForm();
    if (form) {
        in.HasForm = true;
        in.Form.Bounds = form->BoundsRect();
        in.Form.ClientWidth = form->ClientWidth();
        in.Form.ClientHeight = form->ClientHeight();
    }
    if (vcl::TMonitor* monitor = vcl::Screen->MonitorFromPoint({in.Control.left, in.Control.top}))
        in.NearestMonitor = monitor->BoundsRect();
    in.Desktop = vcl::Screen->DesktopRect();
    in.WorkArea = vcl::Screen->WorkAreaRect();
    in.ScreenWidth = vcl::Screen->Width();
    in.ScreenHeight = vcl::Screen->Height();
    // The shadow frame is passed only while enabled, as left/top/right/bottom widths.
    if (const TShadowFrame* frame = FFormShadow ? FFormShadow->ShadowFrame() : nullptr;
        frame && frame->Enabled())
        in.ShadowFrame = vcl::Rect(frame->Left(), frame->Top(), frame->Right(), frame->Bottom());
    in.HintPosition = HintPosition;
    in.ArrowHorz = ArrowHorz;
    in.AllowOutScreen = AllowOutScreen;
    in.MaxHeight = FNowMaxHeight;
    if (FRdSkinHint) {
        const TRdSkinHintArrowOption* arrow = FRdSkinHint->ArrowOption();
        // Pictures 200 to 203 are the up, down, left and right arrows, matching DrawArrow.
        in.Arrows.Up = PictureSize(FRdSkinHint->Picture(200));
        in.Arrows.Down = PictureSize(FRdSkinHint->Picture(201));
        in.Arrows.Left = PictureSize(FRdSkinHint->Picture(202));
        in.Arrows.Right = PictureSize(FRdSkinHint->Picture(203));
        in.ShowArrow = arrow->ShowArrow;
        in.ArrowAutoUp = arrow->ArrowAutoUp();
        in.ArrowAutoDown = arrow->ArrowAutoDown();
        in.InnerShow = arrow->InnerShow;
        const TRdSkinHintBkgOption* bkg = FRdSkinHint->BackgroundOption();
        in.TipUpOffY = bkg->TipUpOffY;
        in.TipDownOffY = bkg->TipDownOffY;
        in.TipLeftOffX = bkg->TipLeftOffX;
        in.TipRightOffX = bkg->TipRightOffX;
        // The request's arrow state is copied into the window so the skin's handler can read and
        // change it, then copied back into the request.
        in.OnCalcPos = [this](THintPosRequest& r) {
            ArrowHorz = r.ArrowHorz;
            LastArrowRect = r.LastArrowRect;
            FRdSkinHint->DoCalcPosHint(FCurrHintControl, this, r.PosType, r.ControlX, r.ControlY,
                                       r.ControlWidth, r.ControlHeight, FHint);
            r.ArrowHorz = ArrowHorz;
            r.LastArrowRect = LastArrowRect;
        };
    }
    const THintPlacement p = CalcHintPlacement(in);
    FMirror = false;
    FArrowUpLeft = p.ArrowUpLeft;
    FShowArrowInner = p.ShowArrowInner;
    FCanArrow = p.CanArrow;
    FCanArrowInversion = p.CanArrowInversion;
    LastArrowRect = p.LastArrowRect;
    // The placement's position and arrow direction are kept only for the skinned look.
    if (!FDefaultHint) {
        HintPosition = p.HintPosition;
        ArrowHorz = p.ArrowHorz;
    }
    if (FRdSkinHint) {
        // The arrow size in use is written back to the skin's arrow option.
        FRdSkinHint->ArrowOption()->ArrowWidth = p.ArrowWidth;
        FRdSkinHint->ArrowOption()->ArrowHeight = p.ArrowHeight;
    }
    BoundsAndShow(p.Window);
}

// The control's rectangle on the screen, from the application's hint
// cursor rectangle, cut to its parent's client width as the class library
// shows hints only over what can be seen.
vcl::TRect TRdSkinHintWindow::AnchorRect() const {
    vcl::TRect r = vcl::TApplicationInternals::HintCursorRect(vcl::Application);
    vcl::TControl* control = FCurrHintControl;
    vcl::TWinControl* parent = control ? control->Parent() : nullptr;
    // The rectangle is returned unclipped when the control has no parent or is not the
    // application's hint control.
    if (!parent || control != vcl::TApplicationInternals::HintControl(vcl::Application))
        return r;
    const vcl::TPoint origin = parent->ClientToScreen(vcl::Point(0, 0));
    int cx = r.left - origin.x;
    int cw = r.right - r.left;
    // With a parent client width of 200, cx=150 and cw=100, the width becomes 50.
    if (parent->ClientWidth() < cx + cw)
        cw = parent->ClientWidth() - cx;
    // With cx=-20 and cw=100, the result is cx=0 and cw=80.
    if (cx < 0) {
        cw += cx;
        cx = 0;
    }
    return vcl::Bounds(cx + origin.x, r.top, cw, r.bottom - r.top);
}

// --- on demand

void TRdSkinHintWindow::ShowHint(const vcl::TRect& controlScreenRect, const rtl::String& hint,
                                 vcl::TControl* textControl) {
    // Empty text shows nothing.
    if (hint.empty())
        return;
    SetNextHintControl(nullptr);
    win::POINT anchor{};
    win::GetCursorPos(&anchor);
    // The hint sits one cursor height below the cursor.
    anchor.y += win::GetSystemMetrics(win::SM_CYCURSOR);
    FTempTextControl = textControl;
    const int maxWidth = FRdSkinHint ? FRdSkinHint->MaxWidth() : SharedHintMaxWidth;
    const vcl::TRect size = CalcHintRect(maxWidth, hint, nullptr);
    const vcl::TRect rect = vcl::Bounds(anchor.x, anchor.y, size.right - size.left, size.bottom - size.top);
    // With no current control, AnchorRect returns this rectangle unchanged, so the caller's
    // rectangle anchors placement.
    vcl::TApplicationInternals::HintCursorRect(vcl::Application) = controlScreenRect;
    // This is set again because CalcHintRect's measurement consumed it, and ActivateHint measures
    // once more.
    FTempTextControl = textControl;
    ActivateHint(rect, hint);
    if (AutoHide)
        RegisterAutoHide();
    // A pause of 0 kills any earlier hide timer, so the hint stays until it is hidden otherwise.
    if (HandleAllocated()) {
        if (HidePause != 0)
            win::SetTimer(WindowHandle(), HidePauseTimer, HidePause, nullptr);
        else
            win::KillTimer(WindowHandle(), HidePauseTimer);
    }
}

void TRdSkinHintWindow::RegisterAutoHide() {
    AddAutoHideWindow(this);
}

// --- painting

void TRdSkinHintWindow::CreateParams(vcl::TCreateParams& params) {
    inherited::CreateParams(params);
    params.Style = win::WS_POPUP | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    // Drop shadow only for the plain look, as in ApplyLook.
    params.WindowClass.style = win::CS_DBLCLKS | (FDefaultHint ? win::CS_DROPSHADOW : 0);
    // The hint never activates, is layered, hosts child controls and stays off the taskbar.
    params.ExStyle =
        (params.ExStyle | win::WS_EX_NOACTIVATE | win::WS_EX_LAYERED | win::WS_EX_CONTROLPARENT) &
        ~win::WS_EX_APPWINDOW;
    // A hint without clickable links lets every click through.
    if (FHtmLabel && FHtmLabel->Visible() && !AcceptsClicks())
        params.ExStyle |= win::WS_EX_TRANSPARENT;
    if (FOwnerWindow)
        params.WndParent = FOwnerWindow;
}

void TRdSkinHintWindow::CreateWnd() {
    inherited::CreateWnd();
    // Layered attributes are applied on every handle creation, including the re-creation after an
    // owner change.
    ApplyLayeredAttributes();
}

void TRdSkinHintWindow::Paint() {
    vcl::TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    // The whole client area is first filled with the hint colour.
    canvas->FillRect(ClientRect());
    if (FDefaultHint || !FRdSkinHint || !FFormShadow)
        return;
    const TShadowFrame* frame = FFormShadow->ShadowFrame();
    vcl::TPicture* picture = FRdSkinHint->BackgroundImage();
    TRdFormSkinBkgOpt* option = FFormShadow->PicShadowOption();
    // The background is drawn here only when the frame is enabled, the picture is non-empty and
    // its stretch mode is not sdmFrame.
    if (!frame->Enabled() || PictureEmpty(picture) ||
        FRdSkinHint->BackgroundOption()->StretchMode() == sdmFrame)
        return;
    option->SetStretchMode(FRdSkinHint->BackgroundOption()->StretchMode());
    // The area reaches outward by each frame width, less the picture pad: a left frame of 10 and
    // pad of 2 start the area at -8.
    const vcl::TRect area = vcl::Rect(-frame->Left() + option->PadLeft(), -frame->Top() + option->PadTop(),
                                      Width() + frame->Right() - option->PadRight(),
                                      Height() + frame->Bottom() - option->PadBottom());
    DrawDesignGraphic(canvas, picture->Graphic(), area, option, nullptr);
    // This restores the mode SetRdSkinHint set.
    option->SetStretchMode(sdmFrame);
}

void TRdSkinHintWindow::DrawArrow(rtl::TObject*) {
    vcl::TCanvas* canvas = FFormShadow ? FFormShadow->Canvas() : nullptr;
    // Drawing happens only for an inner arrow on a visible window.
    if (!canvas || !FRdSkinHint || !FShowArrowInner || !HandleAllocated() ||
        !win::IsWindowVisible(WindowHandle()))
        return;
    const TRdSkinHintArrowOption* option = FRdSkinHint->ArrowOption();
    int x = LastArrowRect.left + ArrowOffX;
    int y = LastArrowRect.top + ArrowOffY;
    vcl::TPicture* picture = nullptr;
    // Vertical mode draws the up picture when the arrow is up-left and allowed, or the down
    // picture when it is not up-left and inversion is allowed. Otherwise no picture is drawn.
    // Horizontal mode follows the same rule with left and right.
    if (!ArrowHorz) {
        if (FArrowUpLeft && FCanArrow) {
            picture = FRdSkinHint->Picture(200);
            y += option->ArrowOffsetUpY;
        } else if (!FArrowUpLeft && FCanArrowInversion) {
            picture = FRdSkinHint->Picture(201);
            y += option->ArrowOffsetDownY;
        }
    } else if (FArrowUpLeft && FCanArrow) {
        picture = FRdSkinHint->Picture(202);
        x += option->ArrowOffsetLeftX;
    } else if (!FArrowUpLeft && FCanArrowInversion) {
        picture = FRdSkinHint->Picture(203);
        x += option->ArrowOffsetRightX;
    }
    if (picture && picture->Graphic())
        canvas->Draw(x, y, picture->Graphic());
}

} // namespace skin
