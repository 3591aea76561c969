/*
 * Holds the skin settings for hints and routes hints to a skinned window in two ways. Controls
 * given this hint while loading are collected in FControlList, and Loaded rebinds them through
 * BindControlToSkinHint. A control that still reaches the platform's custom-hint path is rebound
 * in PaintHint, which swaps HintWindowClass to TRdSkinHintWindow and shows the hint again at the
 * cursor. ShowHint instead creates and reuses FCustomHintWnd for hints on demand. The title, link
 * and button fonts follow the default font, and FontChanged passes its changes on to them.
 */
#include "skin/controls/RdSkinHint.h"

#include "platform/rtl/Published.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdCustomLabel.h"
#include "skin/controls/RdSkinHintOptions.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/controls/UseSkinHint.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClass.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSkinHint)

// clang-format off
RTL_PUBLISHED(TRdSkinHint) {
    using C = TRdSkinHint;
    Property(u"OnBeforeActive", &C::OnBeforeActive);
    Property(u"OnActiveHint", &C::OnActiveHint);
    Property(u"OnBeforeCalcHint", &C::OnBeforeCalcHint);
    Property(u"OnCalcPosHint", &C::OnCalcPosHint);
    Property(u"OnLinkClick", &C::OnLinkClick);
    Property(u"LinkCursor", &C::LinkCursor, &C::LinkCursor).Type(vcl::CursorTypeInfo()).Default(vcl::crHandPoint);
    Property(u"Active", &C::Active, &C::Active).Default(true);
    Property(u"Font", &C::Font, &C::SetFont);
    // FontQuality is read from the default font's antialias flag, so it is saved through Font.
    Property(u"FontQuality", &C::FontQuality, &C::SetFontQuality).Stored(false);
    Property(u"FontTitle", &C::FontTitle, &C::SetFontTitle);
    Property(u"FontLink", &C::FontLink, &C::SetFontLink);
    Property(u"AlphaBlend", &C::AlphaBlend, &C::AlphaBlend).Default(true);
    Property(u"AlphaBlendValue", &C::AlphaBlendValue, &C::AlphaBlendValue).Default(255);
    Property(u"AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation).Default(true);
    Property(u"AlphaBlendAnimationInterval", &C::AlphaBlendAnimationInterval, &C::AlphaBlendAnimationInterval).Default(30);
    Property(u"AlphaBlendAnimationTimes", &C::AlphaBlendAnimationTimes, &C::AlphaBlendAnimationTimes).Default(10);
    Property(u"BackgroundOption", &C::BackgroundOption, &C::SetBackgroundOption);
    Property(u"ButtonOption", &C::ButtonOption, &C::SetButtonOption);
    Property(u"ArrowOption", &C::ArrowOption, &C::SetArrowOption);
    Property(u"Button", Index(100), &C::Picture, &C::SetPicture);
    Property(u"ButtonHot", Index(101), &C::Picture, &C::SetPicture);
    Property(u"ButtonPress", Index(102), &C::Picture, &C::SetPicture);
    Property(u"ButtonFont", &C::ButtonFont, &C::SetButtonFont);
    // Index 0 reaches the background through the default branch of Picture.
    Property(u"BackgroundImage", Index(0), &C::Picture, &C::SetPicture);
    Property(u"ArrowImageUp", Index(200), &C::Picture, &C::SetPicture);
    Property(u"ArrowImageDown", Index(201), &C::Picture, &C::SetPicture);
    Property(u"ArrowImageLeft", Index(202), &C::Picture, &C::SetPicture);
    Property(u"ArrowImageRight", Index(203), &C::Picture, &C::SetPicture);
    Property(u"MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(300);
    Property(u"MaxHeight", &C::MaxHeight, &C::SetMaxHeight).Default(600);
    Property(u"TextAlign", &C::TextAlign, &C::TextAlign).Default(vcl::taLeftJustify);
    Property(u"TextX", &C::TextX, &C::SetTextX).Default(16);
    Property(u"TextY", &C::TextY, &C::SetTextY).Default(16);
    Property(u"HintHidePause", &C::HintHidePause, &C::HintHidePause);
    // HintPause is the inherited Delay, which the constructor sets to 500.
    Property(u"HintPause", &C::HintPause, &C::SetHintPause).Default(500);
    Property(u"HintShortPause", &C::HintShortPause, &C::HintShortPause).Default(-1);
    Property(u"HintPosition", &C::HintPosition, &C::HintPosition).Default(HP_Center);
    Property(u"HintColor", &C::HintColor, &C::HintColor).Type(vcl::ColorTypeInfo()).Default(0xFFFFFF);
    Property(u"TextControl", &C::TextControl, &C::SetTextControl);
    Property(u"AllSkin", &C::AllSkin, &C::SetAllSkin);
}
// clang-format on

TRdSkinHint::TRdSkinHint(rtl::TComponent* owner) : TCustomHint(owner) {
    // The skin object is created first because every font is built with it.
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    FDefaultFont = new TRdFont(this, FAllSkin);
    FDefaultFont->Assign(vcl::Screen->HintFont());
    FFontTitle = new TRdFont(this, FAllSkin);
    FFontLink = new TRdFont(this, FAllSkin);
    FButtonFont = new TRdFont(this, FAllSkin);
    for (TRdFont* font : {FFontTitle, FFontLink, FButtonFont})
        font->SetParentFont(FDefaultFont, true);
    // The handler is attached only after all fonts exist, so the Assign above cannot run
    // FontChanged on fonts that are still null.
    FDefaultFont->OnChange = rtl::TNotifyEvent(this, &TRdSkinHint::FontChanged);
    FBackgroundOption = new TRdSkinHintBkgOption;
    FButtonOption = new TRdSkinHintButtonOption;
    FArrowOption = new TRdSkinHintArrowOption;
    for (vcl::TPicture** picture : {&FButton, &FButtonHot, &FButtonPress, &FBackgroundImage, &FArrowImageUp,
                                    &FArrowImageDown, &FArrowImageLeft, &FArrowImageRight})
        *picture = new vcl::TPicture;
    // The hint interceptions are installed only outside the designer.
    if (!ComponentState().Contains(rtl::csDesigning))
        InstallSkinHintInterceptions();
    // This is hooked after the pictures exist, because BackgroundOptionChanged reads
    // FBackgroundImage.
    FBackgroundOption->OnChange = rtl::TNotifyEvent(this, &TRdSkinHint::BackgroundOptionChanged);
    SetDelay(500);
    // This copies the application's value once; later changes to the application's value are not
    // followed.
    HintHidePause = vcl::Application->HintHidePause();
}

TRdSkinHint::~TRdSkinHint() {
    Destroying();
    if (FCustomHintWnd) {
        TRdSkinHintWindow* window = FCustomHintWnd;
        // The field is cleared before Free, so the removal notice that freeing sends back finds
        // nothing to clear.
        FCustomHintWnd = nullptr;
        window->Free();
    }
    // This is unhooked before any font is deleted, so no change to the default font reaches
    // FontChanged while the child fonts are gone.
    FDefaultFont->OnChange.Clear();
    delete FBackgroundOption;
    delete FButtonOption;
    delete FArrowOption;
    for (vcl::TPicture* picture : {FButton, FButtonHot, FButtonPress, FBackgroundImage, FArrowImageUp,
                                   FArrowImageDown, FArrowImageLeft, FArrowImageRight})
        delete picture;
    // The child fonts go before the default font they follow, and FAllSkin goes last because every
    // font was built with it.
    delete FButtonFont;
    delete FFontLink;
    delete FFontTitle;
    delete FDefaultFont;
    delete FAllSkin;
}

// --- hints on demand

void TRdSkinHint::ShowHint(const vcl::TRect& controlScreenRect, const rtl::String& hint, void* customPtr,
                           int hidePause, vcl::TControl* textControl) {
    // Any application hint is hidden first so the two never show at once.
    vcl::Application->HideHint();
    if (!FCustomHintWnd) {
        // The window is created on first use and then reused; FreeNotification lets Notification
        // clear the field if the window is freed elsewhere.
        FCustomHintWnd = rtl::New<TRdSkinHintWindow>(this);
        FCustomHintWnd->FreeNotification(this);
    }
    FCustomHintWnd->CustomPtr = customPtr;
    // Example: with -1 and a HintHidePause of 2500, the pause is 2500 and AutoHide is on; with 0,
    // AutoHide is off; with -5 passed explicitly, HidePause clamps to 0 but AutoHide stays on.
    const int pause = hidePause < 0 ? HintHidePause : hidePause;
    FCustomHintWnd->HidePause = static_cast<std::uint32_t>(std::max(pause, 0));
    FCustomHintWnd->AutoHide = pause != 0;
    FCustomHintWnd->ShowHint(controlScreenRect, hint, textControl);
}

void TRdSkinHint::ShowHint(vcl::TControl* control, const rtl::String& hint, void* customPtr, int hidePause,
                           vcl::TControl* textControl) {
    if (!control)
        return;
    vcl::TRect r{};
    // A control with a parent gets its whole bounds, converted from the parent's client
    // coordinates; a control without one gets only its client area.
    if (vcl::TWinControl* parent = control->Parent()) {
        const vcl::TPoint topLeft = parent->ClientToScreen(vcl::Point(control->Left(), control->Top()));
        r = vcl::Bounds(topLeft.x, topLeft.y, control->Width(), control->Height());
    } else {
        const vcl::TPoint origin = control->ClientOrigin();
        r = vcl::Bounds(origin.x, origin.y, control->ClientWidth(), control->ClientHeight());
    }
    ShowHint(r, hint, customPtr, hidePause, textControl);
}

void TRdSkinHint::ShowHintControl(vcl::TControl* control, vcl::TControl* textControl, void* customPtr,
                                  int hidePause) {
    // A text that differs per text control, so a new one is never taken
    // for a refresh of the last.
    const rtl::String text =
        rtl::IntToStr(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(textControl)));
    ShowHint(control, text, customPtr, hidePause, textControl);
}

void TRdSkinHint::HideHint() {
    // This differs from CancelHint only in the application call; both hide the on-demand window.
    vcl::Application->HideHint();
    if (FCustomHintWnd)
        FCustomHintWnd->HideHint();
}

void TRdSkinHint::CancelHint() {
    vcl::Application->CancelHint();
    if (FCustomHintWnd)
        FCustomHintWnd->HideHint();
}

// --- events

void TRdSkinHint::DoBeforeCalcHint(vcl::TControl* control, TRdSkinHintWindow* hintWindow, int& maxWidth,
                                   int& maxHeight, rtl::String& hintStr) {
    if (OnBeforeCalcHint)
        OnBeforeCalcHint(this, control, hintWindow, maxWidth, maxHeight, hintStr);
}

namespace {

// The rectangle a label's text takes, as the label lays it out.
vcl::TRect LabelTextRect(TRdCustomLabel* label) {
    // The label's size is the start; with DT_CALCRECT, DrawTextW returns the text's extent, and
    // word wrap breaks lines at the label's width.
    vcl::TRect r = vcl::Rect(0, 0, label->Width(), label->Height());
    win::UINT format = win::DT_EXPANDTABS | (label->WordWrap() ? win::DT_WORDBREAK : 0);
    const rtl::String text = label->Caption();
    // A memory DC with the label's font selected measures the text as the label draws it; the old
    // object is put back before the DC is deleted.
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    const win::HGDIOBJ old = win::SelectObject(dc, label->Font()->Handle());
    win::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | win::DT_CALCRECT);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Example: a label 100 wide with text 60 wide starts the text at 40 when right-justified and
    // at 20 when centered.
    int left = 0;
    if (label->Alignment() == vcl::taRightJustify)
        left = label->Width() - w;
    else if (label->Alignment() == vcl::taCenter)
        left = (label->Width() - w) / 2;
    int top = 0;
    if (label->Layout() == vcl::tlBottom)
        top = label->Height() - h;
    else if (label->Layout() == vcl::tlCenter)
        top = (label->Height() - h) / 2;
    // The result is clipped to the label. Example: a label 20 high with text 30 high, laid out at
    // the bottom, gives a top of -10, which is clipped to 0.
    return vcl::Rect(std::max(left, 0), std::max(top, 0), std::min(left + w, label->Width()),
                     std::min(top + h, label->Height()));
}

} // namespace

void TRdSkinHint::DoCalcPosHint(vcl::TControl* control, TRdSkinHintWindow* hintWindow, int& posType,
                                int& controlX, int& controlY, int& controlWidth, int& controlHeight,
                                rtl::String& hintStr) {
    // A non-zero FixFormPos replaces the caller's posType before the handler sees it.
    if (hintWindow && hintWindow->FixFormPos != 0)
        posType = hintWindow->FixFormPos;
    // The anchor shrinks from the whole label to its text. Example: a label at x 10 and 100 wide,
    // with right-justified text 60 wide, gives controlX 50 and controlWidth 60.
    if (auto* label = rtl::ObjectCast<TRdCustomLabel>(control)) {
        const vcl::TRect text = LabelTextRect(label);
        controlX += text.left;
        controlY += text.top;
        controlWidth += (text.right - text.left) - label->Width();
        controlHeight += (text.bottom - text.top) - label->Height();
    }
    if (OnCalcPosHint)
        OnCalcPosHint(this, control ? static_cast<rtl::TComponent*>(control) : hintWindow, hintWindow,
                      posType, controlX, controlY, controlWidth, controlHeight, hintStr);
}

// The class library's own custom-hint window painted for this hint: the
// control it was for is bound through its companion and its hint shown
// again in a skinned window.
void TRdSkinHint::PaintHint(vcl::TCustomHintWindow* window) {
    // This is the control the application is showing a hint for; without one, the platform paints
    // the hint as usual.
    vcl::TControl* control = vcl::TApplicationInternals::HintControl(vcl::Application);
    if (!control) {
        inherited::PaintHint(window);
        return;
    }
    // The CustomHint is cleared so this control's hint no longer takes the custom-hint path; the
    // binding takes over.
    if (control->CustomHint() == this)
        control->SetCustomHint(nullptr);
    BindControlToSkinHint(control, this);
    // The class is swapped only around ActivateHint and restored on both the normal and the
    // throwing exit.
    const rtl::TClass saved = vcl::HintWindowClass;
    vcl::HintWindowClass = TRdSkinHintWindow::StaticClass();
    try {
        win::POINT p{};
        win::GetCursorPos(&p);
        vcl::Application->ActivateHint(p);
    } catch (...) {
        vcl::HintWindowClass = saved;
        throw;
    }
    vcl::HintWindowClass = saved;
}

void TRdSkinHint::SetHintSize(vcl::TCustomHintWindow* window) {
    // The position is kept but the platform's window gets zero size, so none of it shows.
    window->SetBounds(window->Left(), window->Top(), 0, 0);
}

// --- binding while loading

void TRdSkinHint::AddLoadingControl(vcl::TControl* control) {
    // A duplicate is ignored, so each control is listed once.
    if (std::find(FControlList.begin(), FControlList.end(), control) != FControlList.end())
        return;
    FControlList.push_back(control);
    control->FreeNotification(this);
}

void TRdSkinHint::RemoveLoadingControl(vcl::TControl* control) {
    // This removes every occurrence; Notification calls it for each freed control.
    std::erase(FControlList, control);
}

void TRdSkinHint::Loaded() {
    // Skin values are loaded before the inherited Loaded runs.
    FAllSkin->LoadSkinValue(false);
    inherited::Loaded();
    if (ComponentState().Contains(rtl::csDesigning))
        return;
    // The loop walks back to front, so erasing entry i shifts no entry not yet visited.
    for (auto i = FControlList.size(); i-- > 0;) {
        vcl::TControl* control = FControlList[i];
        // A control that still uses this hint and binds has its CustomHint field cleared directly
        // and its free notice dropped, but it stays in the list; any other control is removed.
        if (control->CustomHint() == this && BindControlToSkinHint(control, this)) {
            vcl::TControlInternals::CustomHintField(control) = nullptr;
            RemoveFreeNotification(control);
            continue;
        }
        FControlList.erase(FControlList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TRdSkinHint::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    // A companion being freed that points at this hint is unbound first.
    if (auto* companion = rtl::ObjectCast<TUseSkinHint>(component);
        companion && companion->UseSkinHint() == this)
        companion->SetUseSkinHint(nullptr);
    if (component == FCustomHintWnd)
        FCustomHintWnd = nullptr;
    if (component == FTextControl)
        FTextControl = nullptr;
    // Any control being freed leaves FControlList.
    if (auto* control = rtl::ObjectCast<vcl::TControl>(component))
        RemoveLoadingControl(control);
}

void TRdSkinHint::Dispatch(rtl::TMessage& message) {
    // For CM_RDFONTCHANGE, all four fonts update from the parameters at LParam; every message then
    // goes to the inherited Dispatch.
    if (message.Msg == CM_RDFONTCHANGE)
        for (TRdFont* font : {FDefaultFont, FButtonFont, FFontTitle, FFontLink})
            font->UpdateFromParams(*reinterpret_cast<TCNFontChangeParams*>(message.LParam));
    inherited::Dispatch(message);
}

// --- properties

void TRdSkinHint::FontChanged(rtl::TObject*) {
    for (TRdFont* font : {FFontTitle, FFontLink, FButtonFont})
        font->DoParentFontChange(FDefaultFont);
}

void TRdSkinHint::SetFont(TRdFont* value) {
    FDefaultFont->Assign(value);
}

void TRdSkinHint::SetFontTitle(TRdFont* value) {
    FFontTitle->Assign(value);
}

void TRdSkinHint::SetFontLink(TRdFont* value) {
    FFontLink->Assign(value);
}

void TRdSkinHint::SetButtonFont(TRdFont* value) {
    FButtonFont->Assign(value);
}

TFontDrawQuality TRdSkinHint::FontQuality() const {
    // Only two answers exist. Example: after setting fdqNonAntialiased, reading gives
    // fdqClearType, because any value other than fdqAntialiased turns antialiasing off.
    return FDefaultFont->Antialiased() ? fdqAntialiased : fdqClearType;
}

void TRdSkinHint::SetFontQuality(TFontDrawQuality value) {
    FDefaultFont->SetAntialiased(value == fdqAntialiased);
}

void TRdSkinHint::SetBackgroundOption(TRdSkinHintBkgOption* value) {
    FBackgroundOption->Assign(value);
}

void TRdSkinHint::SetButtonOption(TRdSkinHintButtonOption* value) {
    FButtonOption->Assign(value);
}

void TRdSkinHint::SetArrowOption(TRdSkinHintArrowOption* value) {
    FArrowOption->Assign(value);
}

vcl::TPicture* TRdSkinHint::Picture(int index) const {
    switch (index) {
    case 100:
        return FButton;
    case 101:
        return FButtonHot;
    case 102:
        return FButtonPress;
    case 200:
        return FArrowImageUp;
    case 201:
        return FArrowImageDown;
    case 202:
        return FArrowImageLeft;
    case 203:
        return FArrowImageRight;
    default:
        return FBackgroundImage;
    }
}

void TRdSkinHint::SetPicture(int index, vcl::TPicture* value) {
    // An unknown index writes the background, as Picture maps it.
    Picture(index)->Assign(value);
}

// Values that do not fit are ignored without a word.
void TRdSkinHint::SetMaxWidth(int value) {
    // Example: on a screen 1920 wide, with background margins of 10 and 10 and TextX 16, a value
    // of 300 is taken but 25 is dropped because it is below 32.
    if (value <= vcl::Screen->Width() && value >= FBackgroundOption->Left() + FBackgroundOption->Right() &&
        value >= 2 * FTextX)
        FMaxWidth = value;
}

void TRdSkinHint::SetMaxHeight(int value) {
    if (value <= vcl::Screen->Height() && value >= FBackgroundOption->Top() + FBackgroundOption->Bottom() &&
        value >= 2 * FTextY)
        FMaxHeight = value;
}

void TRdSkinHint::SetTextX(int value) {
    // The padding must fit twice into MaxWidth. Example: with MaxWidth 300, a TextX of 200 is
    // dropped because 400 exceeds 300.
    if (FMaxWidth >= 2 * value)
        FTextX = value;
}

void TRdSkinHint::SetTextY(int value) {
    if (FMaxHeight >= 2 * value)
        FTextY = value;
}

void TRdSkinHint::SetHintPause(int value) {
    // SetDelay is called only when the value changes.
    if (value != Delay())
        SetDelay(value);
}

void TRdSkinHint::SetTextControl(vcl::TControl* value) {
    // The free notice moves from the old control to the new one, so Notification can clear
    // FTextControl when that control is freed.
    if (FTextControl == value)
        return;
    if (FTextControl)
        FTextControl->RemoveFreeNotification(this);
    FTextControl = value;
    if (value)
        value->FreeNotification(this);
}

void TRdSkinHint::SetAllSkin(TRdSkinClass* value) {
    // A null skin is ignored, and an equal skin is not assigned again.
    if (value && !FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

// A background option made non-empty takes a third of the picture's size
// as its margins.
void TRdSkinHint::BackgroundOptionChanged(rtl::TObject*) {
    if (!FBackgroundOption->ChangeEmpty())
        return;
    vcl::TGraphic* graphic = FBackgroundImage->Graphic();
    if (!graphic || graphic->Empty())
        return;
    // Example: a background picture 90 by 60 gives margins of 30 and 20.
    FBackgroundOption->SetValue(graphic->Width() / 3, graphic->Height() / 3, graphic->Width() / 3,
                                graphic->Height() / 3);
}

} // namespace skin
