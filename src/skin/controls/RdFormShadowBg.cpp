/*
 * Runs the skin's shadow window, a borderless layered form that TRdFormSkin creates, feeds and
 * places. Whenever the handle exists and the size changes, or the window is invalidated or shown,
 * DrawShadow renders a new premultiplied picture and hands it to UpdateLayeredWindow. The picture
 * holds the nine-slice shadow, the border lines and the skin's paint-end drawing. It is shown with
 * FDrawBlend, whose constant alpha the skin keeps equal to the owner form's. SetWindowPos takes
 * the owner's screen rectangle, grows it by the shadow frame's margins, decides visibility through
 * ShouldShow and orders the window next to the owner's top-level window through SyncTopmost and
 * Reorder. The message handlers keep the window click-through unless the skin's HitTest is on.
 */
#include "skin/controls/RdFormShadowBg.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Layered.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/framework/LayerAlpha.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdlib>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdFormShadowBg)

// clang-format off
RTL_PUBLISHED(TRdFormShadowBg) {
    // The property reads and writes the constant alpha stored in FDrawBlend, with 255 as its
    // default.
    Property(u"AlphaBlendValue", &TRdFormShadowBg::AlphaBlendValue, &TRdFormShadowBg::SetAlphaBlendValue).Default(255);
}
// clang-format on

namespace {

// Flags for a pure z-order change. Size and position stay, activation is kept, owned windows do
// not move along, and the moved window gets no WM_WINDOWPOSCHANGING, so WndProc's FJumpNextZOrder
// check never sees these calls.
constexpr win::UINT ReorderFlags = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE |
                                   win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;

// Climbs Parent() to the top-level control. control must not be null, and a control without a
// parent is its own root.
vcl::TWinControl* RootOf(vcl::TWinControl* control) {
    while (control->Parent())
        control = control->Parent();
    return control;
}

// The LONG style is read back as unsigned so the WS_EX_ bit tests below work on all bits.
win::DWORD ExStyleOf(win::HWND window) {
    return static_cast<win::DWORD>(win::GetWindowLongW(window, win::GWL_EXSTYLE));
}

// A picture freed on every path.
struct TFreeAtEnd {
    TPngImage* Image;
    // Image must be non-null. The destructor runs on early returns and during stack unwinding
    // alike.
    ~TFreeAtEnd() { Image->Free(); }
};

} // namespace

// The shadow is constructed already bound to its skin, and FOwner stays the way back to it for
// every option the drawing and placing code reads.
TRdFormShadowBg::TRdFormShadowBg(TRdFormSkin* owner) : TForm(owner, TCreateNew{}), FOwner(owner) {
    SetScaled(false);
    SetScreenSnap(false);
    SetPosition(vcl::poDesigned);
    SetDefaultMonitor(vcl::dmDesktop);
    SetBorderStyle(vcl::form_enums::bsNone);
    // Source-over with per-pixel alpha: the picture's own alpha shapes the shadow, and
    // SourceConstantAlpha fades it as a whole.
    FDrawBlend = {win::AC_SRC_OVER, 0, 255, win::AC_SRC_ALPHA};
    // Set last, so any SetBounds call made by the setters above skips SyncDrawSize.
    FConstructed = true;
}

// The repair timer is stopped while the handle still exists. Clearing the skin's pointer stops the
// skin from freeing this window a second time.
TRdFormShadowBg::~TRdFormShadowBg() {
    if (HandleAllocated())
        win::KillTimer(WindowHandle(), SHADOW_ZORDER_TIMER);
    if (FOwner)
        FOwner->FFormShadowBg = nullptr;
}

void TRdFormShadowBg::SetAlphaBlendValue(win::BYTE value) {
    // Works before the handle exists as well; a null window is passed then.
    SetLayerAlpha(FDrawBlend, HandleAllocated() ? WindowHandle() : nullptr, value);
}

void TRdFormShadowBg::CreateParams(vcl::TCreateParams& params) {
    inherited::CreateParams(params);
    // An owned pop-up stays above its owner and minimises with it.
    if (vcl::TWinControl* owner = FOwner ? FOwner->OwnerControl() : nullptr;
        owner && owner->HandleAllocated())
        params.WndParent = owner->WindowHandle();
    // Layered for per-pixel alpha, transparent so mouse input goes to the windows below, and
    // no-activate so showing or clicking never takes focus. Dropping APPWINDOW keeps it off the
    // taskbar.
    params.ExStyle |= win::WS_EX_LAYERED | win::WS_EX_TRANSPARENT | win::WS_EX_NOACTIVATE;
    params.ExStyle &= ~win::WS_EX_APPWINDOW;
    // With HitTest on, the shadow takes the mouse, so the click-through bit comes off again.
    if (FOwner && FOwner->HitTest())
        params.ExStyle &= ~win::WS_EX_TRANSPARENT;
}

void TRdFormShadowBg::CreateWnd() {
    // The form's own layered attributes would take WS_EX_LAYERED away again
    // (the shadow's form alpha is off); they are skipped while designing.
    rtl::TComponentState& state = vcl::TControlInternals::ComponentState(this);
    // The old state is saved, so a form that really is in design mode keeps the flag once the
    // guard runs.
    const bool designing = state.Contains(rtl::csDesigning);
    state.Include(rtl::csDesigning);
    // The guard puts the flag back even when the inherited CreateWnd throws.
    struct TRestore {
        rtl::TComponentState& State;
        bool Designing;
        ~TRestore() {
            if (!Designing)
                State.Exclude(rtl::csDesigning);
        }
    } restore{state, designing};
    inherited::CreateWnd();
    // The drawing size starts from the new window's size, so SyncDrawSize only redraws after a
    // real change.
    FDrawW = Width();
    FDrawH = Height();
    // Forces the layered, no-activate and hit-test bits on the live handle as well.
    ApplyExStyle();
}

void TRdFormShadowBg::ApplyExStyle() {
    if (!HandleAllocated())
        return;
    // Starts from the current style so unrelated bits survive. LAYERED and NOACTIVATE are always
    // set, and only TRANSPARENT follows HitTest.
    win::DWORD exStyle = ExStyleOf(WindowHandle()) | win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE;
    if (FOwner && FOwner->HitTest())
        exStyle &= ~win::WS_EX_TRANSPARENT;
    else
        exStyle |= win::WS_EX_TRANSPARENT;
    win::SetWindowLongW(WindowHandle(), win::GWL_EXSTYLE, static_cast<win::LONG>(exStyle));
}

void TRdFormShadowBg::ReleaseHandle() {
    // The next handle runs CreateParams again and takes the current owner's window as its parent.
    DestroyHandle();
}

void TRdFormShadowBg::DoShow() {
    // FShowingNow stays true for the whole show. ShowIf and WMShowWindow read it so this show is
    // neither cut short nor started again.
    FShowingNow = true;
    struct TShown {
        bool& Flag;
        ~TShown() { Flag = false; }
    } shown{FShowingNow};
    inherited::DoShow();
    // The picture is rendered before the window appears, so the window never shows old contents.
    DrawShadow();
    vcl::TWinControl* owner = FOwner ? FOwner->OwnerControl() : nullptr;
    if (owner && owner->HandleAllocated())
        win::SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_NOCOPYBITS);
    // SW_SHOWNOACTIVATE shows the window without taking focus from the owner.
    win::ShowWindow(WindowHandle(), win::SW_SHOWNOACTIVATE);
}

void TRdFormShadowBg::Resize() {
    inherited::Resize();
    // Redraws only when the size really changed.
    SyncDrawSize();
}

void TRdFormShadowBg::SetBounds(int left, int top, int width, int height) {
    inherited::SetBounds(left, top, width, height);
    // Only runs after construction and while screen snapping is off; Resize still syncs in either
    // case.
    if (FConstructed && !ScreenSnap())
        SyncDrawSize();
}

void TRdFormShadowBg::Invalidate() {
    // A window fed through UpdateLayeredWindow repaints nothing by itself, so the picture has to
    // be pushed again.
    inherited::Invalidate();
    DrawShadow();
}

void TRdFormShadowBg::SyncDrawSize() {
    // Example: a shadow grown from 300x200 to 320x200 differs in width, so both sizes are stored
    // and the picture is rendered again. Equal sizes return without drawing.
    if (!HandleAllocated() || (Width() == FDrawW && Height() == FDrawH))
        return;
    FDrawW = Width();
    FDrawH = Height();
    DrawShadow();
}

// --- rendering

void TRdFormShadowBg::DrawShadow() {
    // A zero or negative size renders nothing. FDrawW and FDrawH start at 1.
    if (!HandleAllocated() || FDrawW <= 0 || FDrawH <= 0)
        return;
    // A 32-bit RGBA picture of exactly the drawing size. Premultiplied alpha is what
    // UpdateLayeredWindow with AC_SRC_ALPHA expects.
    TPngImage* picture = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, FDrawW, FDrawH, true, false, true);
    picture->AlphaMode = pamPremultiplied;
    // Frees the picture on every exit, including an exception thrown by the paint-end event.
    const TFreeAtEnd freeAtEnd{picture};
    const win::HDC dc = picture->Canvas()->Handle();
    // A clear to transparent: through the alpha hooks BLACKNESS is opaque black.
    win::direct::BitBlt(dc, 0, 0, FDrawW, FDrawH, nullptr, 0, 0, win::BLACKNESS);
    // Without a skin the picture stays cleared, and the window gets a fully transparent frame.
    if (FOwner) {
        const TRdFormSkinBkgOpt* option = FOwner->PicShadowOption();
        // The drawing area is the picture inset by the option's paddings. For example, paddings of
        // 10 on every side in a 320x220 picture give the rectangle 10,10 to 310,210.
        const vcl::TRect area = vcl::Rect(option->PadLeft(), option->PadTop(), FDrawW - option->PadRight(),
                                          FDrawH - option->PadBottom());
        if (vcl::TGraphic* graphic = FOwner->PicShadow()->Graphic(); graphic && !graphic->Empty())
            DrawDesignGraphic(picture->Canvas(), graphic, area, option, dc);
        DrawBorderLines(dc);
        // The user's paint-end event draws last, on top of the shadow and the border lines.
        PaintEnd(*picture);
    }
    UpdateLayered(dc);
}

void TRdFormShadowBg::DrawBorderLines(win::HDC dc) {
    const TBorderLines* lines = FOwner->BorderLines();
    // No lines are drawn when they are switched off or have no color.
    if (!lines->Check() || lines->Color() == vcl::clNone)
        return;
    const TShadowFrame* frame = FOwner->ShadowFrame();
    const TEllipseSize* ellipse = FOwner->EllipseSize();
    const bool round = ellipse->Check();
    // a is the pen width with negative widths moved one step toward zero: -3 becomes -2, and 4
    // stays 4.
    const int a = lines->Width() < 0 ? lines->Width() + 1 : lines->Width();
    // The rectangle starts at the owner's edge inside the shadow picture and is grown by a on
    // every side.
    vcl::TRect r = vcl::Rect(frame->Left() - a, frame->Top() - a, FDrawW - frame->Right() + a,
                             FDrawH - frame->Bottom() + a);
    // The pen lies on the owner's edge.
    if (a > 1 || a < -1) {
        // For a=4, left and top move in by 2 and right and bottom by 1 (the integer halves of 4
        // and 3), which centres GDI's wide pen on the line. Widths from -1 to 1 are left as they
        // are.
        r.left += a / 2;
        r.top += a / 2;
        r.right -= (a - 1) / 2;
        r.bottom -= (a - 1) / 2;
    }
    // A side that is off, with its corners, falls outside the picture.
    const int dx = a + (round ? ellipse->Width() / 2 : 0);
    const int dy = a + (round ? ellipse->Height() / 2 : 0);
    if (!lines->Left())
        r.left -= dx;
    if (!lines->Right())
        r.right += dx;
    if (!lines->Top())
        r.top -= dy;
    if (!lines->Bottom())
        r.bottom += dy;
    // The pen takes the absolute width. The color is masked to its low three bytes before it
    // reaches GDI.
    const win::HPEN pen =
        win::CreatePen(win::PS_SOLID, std::abs(lines->Width()),
                       static_cast<win::COLORREF>(vcl::ColorToRGB(lines->Color()) & 0xFFFFFF));
    const win::HGDIOBJ oldPen = win::SelectObject(dc, pen);
    // A null brush leaves the inside unfilled, so only the outline is drawn.
    const win::HGDIOBJ oldBrush = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
    if (round)
        win::RoundRect(dc, r.left, r.top, r.right, r.bottom, ellipse->Width(), ellipse->Height());
    else
        win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back before the pen is deleted, because GDI cannot delete a pen that is
    // still selected into a DC.
    win::SelectObject(dc, oldBrush);
    win::SelectObject(dc, oldPen);
    win::DeleteObject(pen);
}

void TRdFormShadowBg::PaintEnd(TPngImage& picture) {
    // Without a handler, nothing is drawn.
    if (!FOwner->OnShadowPaintEnd)
        return;
    const win::HDC dc = picture.Canvas()->Handle();
    // The DC state is saved, so anything the handler selects or clips is undone afterwards.
    const int saved = win::SaveDC(dc);
    // The guard also clears the skin's FCanvas, so the canvas is exposed only while the event
    // runs, even if the handler throws.
    struct TRestore {
        TRdFormSkin* Skin;
        win::HDC DC;
        int Saved;
        ~TRestore() {
            Skin->FCanvas = nullptr;
            win::RestoreDC(DC, Saved);
        }
    } restore{FOwner, dc, saved};
    FOwner->FCanvas = picture.Canvas();
    // Keeps the handler's drawing inside the picture.
    win::IntersectClipRect(dc, 0, 0, FDrawW, FDrawH);
    FOwner->OnShadowPaintEnd(FOwner);
}

void TRdFormShadowBg::UpdateLayered(win::HDC source) {
    // An invisible shadow is never flashed: it gets the picture at alpha 0.
    win::BLENDFUNCTION blend = FDrawBlend;
    if (!FOwner || !FOwner->ShadowFrame()->Enabled() || !Visible())
        blend.SourceConstantAlpha = 0;
    win::SIZE size{FDrawW, FDrawH};
    win::POINT origin{0, 0};
    // A null destination keeps the window where SetWindowPos put it. The size must match the
    // picture, which is why FDrawW and FDrawH follow Width and Height.
    win::UpdateLayeredWindow(WindowHandle(), nullptr, nullptr, &size, source, &origin, 0, &blend,
                             win::ULW_ALPHA);
}

// --- placing

vcl::TPoint TRdFormShadowBg::GetOwnerScreenPos() const {
    // Returns the screen position of the owner's top-left corner. A top-level owner's Left and Top
    // are already screen values.
    vcl::TWinControl* owner = FOwner->OwnerControl();
    vcl::TWinControl* parent = owner->Parent();
    if (!parent)
        return vcl::Point(owner->Left(), owner->Top());
    // A parent with a handle converts directly, unless the skin follows the root form; in that
    // case the parents' Left and Top offsets are added up.
    if (parent->HandleAllocated() && !FOwner->FollowedRootForm())
        return parent->ClientToScreen(vcl::Point(owner->Left(), owner->Top()));
    // Example: an owner at 5,5 in a panel at 10,20 on a form at 100,100 gives 115,125. Only the
    // controls' Left and Top values count.
    vcl::TPoint p = vcl::Point(owner->Left(), owner->Top());
    for (vcl::TWinControl* c = parent; c; c = c->Parent()) {
        p.x += c->Left();
        p.y += c->Top();
    }
    return p;
}

bool TRdFormShadowBg::ShouldShow(bool forceShow, bool forceHide, bool withRootChecks) const {
    vcl::TWinControl* owner = FOwner->OwnerControl();
    vcl::TCustomForm* form = FOwner->OwnerForm();
    vcl::TWinControl* root = RootOf(owner);
    // Checked in order: the hard reasons to hide (an empty owner, a forced hide, an owner that is
    // not showing), then the root checks if requested, then a non-normal form state or a frame
    // failing Check(false). Only after all of these does forceShow win.
    if (owner->Width() <= 0 || owner->Height() <= 0 || forceHide || !owner->Showing())
        return false;
    if (withRootChecks && (FOwner->WasMinimized || (root != owner && !root->Showing())))
        return false;
    if ((form && form->WindowState() != vcl::wsNormal) || !FOwner->ShadowFrame()->Check(false))
        return false;
    if (forceShow)
        return true;
    const bool formShowing = form && form->FormState().Contains(vcl::fsShowing);
    const bool rootIconic = root->HandleAllocated() && win::IsIconic(root->WindowHandle());
    // Otherwise the owner's window must already be visible, its root must not be iconic, and its
    // form must not carry fsShowing.
    return !formShowing && owner->HandleAllocated() && win::IsWindowVisible(owner->WindowHandle()) &&
           !rootIconic;
}

void TRdFormShadowBg::ShowIf(bool show) {
    // Skipped while DoShow runs and when the visibility already matches, so no extra show or hide
    // is issued.
    if (FShowingNow || Visible() == show)
        return;
    SetVisible(show);
}

void TRdFormShadowBg::SetWindowPos(bool noSize, bool noOrder, bool noMove, bool forceShow, bool forceHide,
                                   const win::HWND* forceZOrder) {
    vcl::TWinControl* owner = FOwner ? FOwner->OwnerControl() : nullptr;
    // Does nothing without an owner control or while the skin is being designed.
    if (!owner || FOwner->ComponentState().Contains(rtl::csDesigning))
        return;
    vcl::TWinControl* root = RootOf(owner);
    const TShadowFrame* frame = FOwner->ShadowFrame();
    const vcl::TPoint p = GetOwnerScreenPos();
    // Example: an owner at 100,100 sized 400x300 with frame margins of 10 gives bounds 90,90 to
    // 510,410, a 420x320 shadow.
    const vcl::TRect bounds =
        vcl::Rect(p.x - frame->Left(), p.y - frame->Top(), p.x + owner->Width() + frame->Right(),
                  p.y + owner->Height() + frame->Bottom());
    // Until all three handles exist, only the form's bounds and visibility are set; no z-order can
    // be applied yet.
    if (!HandleAllocated() || !owner->HandleAllocated() || !root->HandleAllocated()) {
        SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        ShowIf(ShouldShow(forceShow, forceHide, true));
        return;
    }
    const bool show = ShouldShow(forceShow, forceHide, false);
    // Right after a minimise the shadow is still placed and ordered but stays hidden. An iconic
    // root is left alone.
    if ((show || FOwner->WasMinimized) && !win::IsIconic(root->WindowHandle())) {
        SyncTopmost(noOrder, forceZOrder, root->WindowHandle());
        Reorder(noSize, noMove, root != owner, forceZOrder, bounds);
    }
    ShowIf(show && !FOwner->WasMinimized);
}

// Makes the shadow's topmost state match the root's. When both are topmost and the root itself is
// the requested target, the target is dropped, so Reorder leaves the order alone.
void TRdFormShadowBg::SyncTopmost(bool& noOrder, const win::HWND*& forceZOrder, win::HWND root) {
    const bool rootTopmost = (ExStyleOf(root) & win::WS_EX_TOPMOST) != 0;
    const bool shadowTopmost = (ExStyleOf(WindowHandle()) & win::WS_EX_TOPMOST) != 0;
    constexpr win::UINT flags =
        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER;
    if (rootTopmost && !shadowTopmost) {
        win::SetWindowPos(WindowHandle(), win::HWND_TOPMOST, 0, 0, 0, 0, flags);
    } else if (rootTopmost && forceZOrder && *forceZOrder == root) {
        forceZOrder = nullptr;
        noOrder = true;
    } else if (!rootTopmost && shadowTopmost) {
        win::SetWindowPos(WindowHandle(), win::HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    }
}

void TRdFormShadowBg::Reorder(bool noSize, bool noMove, bool embedded, const win::HWND* forceZOrder,
                              const vcl::TRect& bounds) {
    vcl::TWinControl* owner = FOwner->OwnerControl();
    const win::HWND root = RootOf(owner)->WindowHandle();
    // An embedded owner never re-orders the shadow; without a target the
    // desktop's own order holds (an owned window stays above its owner).
    bool ordered = !embedded && forceZOrder;
    win::HWND insertAfter = ordered ? *forceZOrder : nullptr;
    bool ownerBelow = false;
    // Inserting after the root itself would put the shadow below it. Instead, the shadow goes
    // right below the window above the root, and the owner is then moved below the shadow.
    if (ordered && insertAfter == root) {
        const win::HWND above = win::GetWindow(root, win::GW_HWNDPREV);
        // The shadow already sits directly above the root, so no reordering is needed.
        if (above == WindowHandle()) {
            ordered = false;
        } else {
            // With no window above the root, the shadow goes to the top.
            insertAfter = above ? above : win::HWND_TOP;
            ownerBelow = true;
        }
    }
    win::UINT flags = win::SWP_NOACTIVATE | win::SWP_NOSENDCHANGING;
    if (noSize)
        flags |= win::SWP_NOSIZE;
    if (noMove)
        flags |= win::SWP_NOMOVE;
    // Ordered: NOOWNERZORDER keeps owned windows from moving along. Unordered: the z-order is left
    // as it is.
    flags |= ordered ? win::SWP_NOOWNERZORDER : win::SWP_NOZORDER;
    win::SetWindowPos(WindowHandle(), insertAfter, bounds.left, bounds.top, bounds.right - bounds.left,
                      bounds.bottom - bounds.top, flags);
    if (ownerBelow)
        win::SetWindowPos(owner->WindowHandle(), WindowHandle(), 0, 0, 0, 0, ReorderFlags);
}

void TRdFormShadowBg::ResetZOrder() {
    vcl::TWinControl* owner = FOwner ? FOwner->OwnerControl() : nullptr;
    if (!owner || !HandleAllocated() || !RootOf(owner)->HandleAllocated())
        return;
    const win::HWND root = RootOf(owner)->WindowHandle();
    // Two calls, because SetWindowPos puts a window below its target: first the shadow below the
    // root, then the root below the shadow, which leaves the shadow directly above the root.
    win::SetWindowPos(WindowHandle(), root, 0, 0, 0, 0, ReorderFlags);
    win::SetWindowPos(root, WindowHandle(), 0, 0, 0, 0, ReorderFlags);
}

// --- messages

void TRdFormShadowBg::WndProc(rtl::TMessage& message) {
    // While FJumpNextZOrder is set, the next position change that carries a z-order is turned into
    // a plain move or size: the target is dropped and NOZORDER is set. The flag clears only once
    // such a change has arrived.
    if (FJumpNextZOrder && message.Msg == win::WM_WINDOWPOSCHANGING) {
        auto* pos = reinterpret_cast<win::WINDOWPOS*>(message.LParam);
        if (!(pos->flags & win::SWP_NOZORDER)) {
            pos->hwndInsertAfter = nullptr;
            pos->flags = (pos->flags | win::SWP_NOZORDER) & ~win::SWP_NOOWNERZORDER;
            FJumpNextZOrder = false;
        }
    }
    inherited::WndProc(message);
}

void TRdFormShadowBg::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_NCHITTEST:
        // HTTRANSPARENT hands the mouse to the window beneath; HTCLIENT lets the shadow's own
        // mouse events fire.
        message.Result = FOwner && FOwner->HitTest() ? win::HTCLIENT : win::HTTRANSPARENT;
        break;
    case win::WM_SHOWWINDOW:
        WMShowWindow(message);
        break;
    case win::WM_TIMER:
        if (message.WParam == SHADOW_ZORDER_TIMER)
            WMZOrderTimer();
        // The timer message still reaches the inherited handler after the repair step.
        inherited::Dispatch(message);
        break;
    default:
        inherited::Dispatch(message);
    }
}

void TRdFormShadowBg::WMShowWindow(rtl::TMessage& message) {
    // With the main form on the taskbar the owner's hiding and restoring
    // must not make the class library change the shadow's visibility.
    if (!vcl::Application->MainFormOnTaskBar())
        inherited::Dispatch(message);
    else if (Visible() || FShowingNow)
        DefaultHandler(message);
}

void TRdFormShadowBg::WMZOrderTimer() {
    // Counts ticks and kills the timer at the fifth, which still carries out its repair.
    if (++FTimerSetBg >= 5)
        win::KillTimer(WindowHandle(), SHADOW_ZORDER_TIMER);
    vcl::TWinControl* owner = FOwner ? FOwner->OwnerControl() : nullptr;
    // Only a top-level owner: a shadow is never ordered among child windows.
    if (!owner || !owner->HandleAllocated() || owner->Parent())
        return;
    // GW_HWNDPREV gives the window directly above the owner. If that is not the shadow, the shadow
    // is put right below it, which is just above the owner, or at the top when nothing is above.
    const win::HWND above = win::GetWindow(owner->WindowHandle(), win::GW_HWNDPREV);
    if (above != WindowHandle())
        win::SetWindowPos(WindowHandle(), above ? above : win::HWND_TOP, 0, 0, 0, 0, ReorderFlags);
}

} // namespace skin
