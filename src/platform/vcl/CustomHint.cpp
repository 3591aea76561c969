/*
 * Implements the hint component and its window, which call into each other. TCustomHint makes its
 * TCustomHintWindow on first use, and the two watch each other through free notifications, so a
 * freed partner leaves a null pointer rather than a dangling one. ShowHint hides the application's
 * hint and sizes the window through CalcHintRect, which asks the component's SetHintSize. It then
 * activates the window, whose Paint calls back into PaintHint. A window with no component behaves
 * as a plain hint window.
 */
#include "platform/vcl/CustomHint.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Font.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TCustomHintWindow)
RTL_IMPLEMENT_CLASS(TCustomHint)

RTL_PUBLISHED(TCustomHint) {
    // The defaults given here for Delay and HideAfter match the field initialisers in the header.
    Property(u"Title", &TCustomHint::FTitle, &TCustomHint::SetTitle);
    Property(u"Description", &TCustomHint::FDescription, &TCustomHint::SetDescription);
    Property(u"Delay", &TCustomHint::FDelay, &TCustomHint::SetDelay).Default(500);
    Property(u"HideAfter", &TCustomHint::FHideAfter, &TCustomHint::SetHideAfter).Default(-1);
}

namespace {

constexpr int kMargin = 4;

// DT_CALCRECT only measures, drawing nothing; without DT_WORDBREAK the width is the longest line's
// and the height covers every line. Empty text skips the call and measures 0 by 0.
win::SIZE TextExtent(win::HDC dc, const String& text) {
    TRect r = Rect(0, 0, 0, 0);
    if (!text.empty())
        win::DrawTextW(dc, text.c_str(), -1, &r, win::DT_LEFT | win::DT_NOPREFIX | win::DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

// "Save|Saves the file" gives "Save"; text without a bar is returned whole.
String GetShortHint(const String& hint) {
    const auto bar = hint.find(u'|');
    return bar == String::npos ? hint : hint.substr(0, bar);
}

// "a|b|c" gives "b|c": only the first bar splits.
String GetLongHint(const String& hint) {
    const auto bar = hint.find(u'|');
    return bar == String::npos ? hint : hint.substr(bar + 1);
}

// --- TCustomHintWindow

void TCustomHintWindow::SetCustomHint(TCustomHint* value) {
    // Re-binding the same hint returns early, so its notification is not removed and added again.
    if (FCustomHint == value)
        return;
    // The window may outlive the hint it last showed (the application's does).
    if (FCustomHint)
        FCustomHint->RemoveFreeNotification(this);
    FCustomHint = value;
    if (value)
        value->FreeNotification(this);
}

void TCustomHintWindow::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // Clearing the pointer here keeps Paint and CalcHintRect from calling into a freed hint.
    if (operation == rtl::opRemove && component == FCustomHint)
        FCustomHint = nullptr;
}

// A non-null data pointer is taken to be the TCustomHint to use; ShowHint passes its own this. The
// returned rect is the size SetHintSize gave the window, placed at (0,0); maxWidth and hint are
// not used on this path.
TRect TCustomHintWindow::CalcHintRect(int maxWidth, const String& hint, void* data) {
    if (data)
        SetCustomHint(static_cast<TCustomHint*>(data));
    if (!FCustomHint)
        return inherited::CalcHintRect(maxWidth, hint, data);
    FCustomHint->SetHintSize(this);
    return Rect(0, 0, Width(), Height());
}

void TCustomHintWindow::ActivateHintData(const TRect& rect, const String& hint, void* data) {
    if (data)
        SetCustomHint(static_cast<TCustomHint*>(data));
    inherited::ActivateHintData(rect, hint, data);
}

void TCustomHintWindow::Paint() {
    if (FCustomHint)
        FCustomHint->PaintHint(this);
    else
        inherited::Paint();
}

// --- TCustomHint

TCustomHint::TCustomHint(rtl::TComponent* owner) : TComponent(owner) {}

TCustomHint::~TCustomHint() {
    Destroying();
    rtl::FreeAndNil(FHintWindow);
}

void TCustomHint::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == rtl::opRemove && component == FHintWindow)
        FHintWindow = nullptr;
}

TCustomHintWindow* TCustomHint::HintWindow() {
    if (!FHintWindow) {
        // The hint owns its window and binds it to itself, so the window's size and painting come
        // from this component.
        FHintWindow = rtl::New<TCustomHintWindow>(this);
        FHintWindow->SetCustomHint(this);
    }
    return FHintWindow;
}

void TCustomHint::ShowHint(TControl* control) {
    if (!control)
        return;
    FTitle = GetShortHint(control->Hint());
    FDescription = GetLongHint(control->Hint());
    // The control's client origin moved down by its height, in screen coordinates: a control at
    // screen (100,200) and 21 high gives (100,221).
    const TPoint below = control->ClientToScreen(Point(0, control->Height()));
    ShowHint(below);
}

void TCustomHint::ShowHint(const TPoint& screenPos) {
    Application->HideHint();
    TCustomHintWindow* window = HintWindow();
    // Because the rect starts at (0,0), its right and bottom are the width and height; a 120 by 40
    // result opens a 120 by 36 window at screenPos.
    const TRect size = window->CalcHintRect(HintMaxWidth(), FTitle, this);
    window->ActivateHintData(Bounds(screenPos.x, screenPos.y, size.right, size.bottom - 4), FTitle, this);
    FShowingHint = true;
}

void TCustomHint::HideHint() {
    // A window that never got a handle has nothing to hide, but ShowingHint is cleared either way.
    if (FHintWindow && FHintWindow->HandleAllocated())
        win::ShowWindow(FHintWindow->WindowHandle(), win::SW_HIDE);
    FShowingHint = false;
}

void TCustomHint::SetHintSize(TCustomHintWindow* window) {
    const win::HDC dc = window->Canvas()->Handle();
    const win::SIZE title = TextExtent(dc, FTitle);
    const win::SIZE description = TextExtent(dc, FDescription);
    // The gap between the texts is only added when both are non-empty. For a title of 60x16 and a
    // description of 100x32, the window becomes 108 wide and 16+4+32+8=60 high. Left and Top are
    // kept.
    const int gap = !FTitle.empty() && !FDescription.empty() ? kMargin : 0;
    window->SetBounds(window->Left(), window->Top(), std::max(title.cx, description.cx) + 2 * kMargin,
                      title.cy + gap + description.cy + 2 * kMargin);
}

void TCustomHint::PaintHint(TCustomHintWindow* window) {
    TCanvas* canvas = window->Canvas();
    canvas->Brush()->SetColor(window->Color());
    canvas->FillRect(window->ClientRect());
    const win::HDC dc = canvas->Handle();
    win::SetBkMode(dc, win::TRANSPARENT);
    TRect r = window->ClientRect();
    r.left += kMargin;
    r.top += kMargin;
    if (!FTitle.empty()) {
        win::DrawTextW(dc, FTitle.c_str(), -1, &r, win::DT_LEFT | win::DT_NOPREFIX);
        // The title's height plus one margin moves the description down by the same gap
        // SetHintSize allowed for it.
        r.top += TextExtent(dc, FTitle).cy + kMargin;
    }
    win::DrawTextW(dc, FDescription.c_str(), -1, &r, win::DT_LEFT | win::DT_NOPREFIX);
}

} // namespace vcl
