/*
 * Replaces InvalidateRect so that invalidating part of a window also refreshes the translucent
 * skinned windows that show that part as their backdrop. RdInvalidateRect fills one TInvalidation
 * record and invalidates the window itself unless told not to. It then finds the area in client
 * and screen coordinates. Next it walks the skinned descendants and the skinned later siblings of
 * the window and of each ancestor, marking their caches stale and invalidating their overlap.
 * Inside a layered form the area is moved into the form's coordinates and handed to the form
 * instead. The system routine is reached through SavedInvalidateRect, which install fills and
 * remove clears.
 */
#include "skin/framework/SkinInvalidation.h"

#include "platform/rtl/ThreadId.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/UserImports.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdLayerForm.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/RdApiHook.h"

namespace skin {

namespace {

using vcl::TControl;
using vcl::TRect;
using vcl::TWinControl;

// Filled by the import hook with the routine the entry held before. It stays empty until install
// and again after remove.
TSavedApi<decltype(win::InvalidateRect)> SavedInvalidateRect;

// Grows a rectangle on every side. For example, {10,10,20,20} widened by 4 becomes {6,6,24,24}.
void Widen(TRect& r, int by) {
    r = {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// One call of the invalidation routine; nothing survives it.
struct TInvalidation {
    win::HWND Wnd = nullptr;
    bool HasRect = false;
    TRect Rect{};
    win::BOOL Erase = 0;
    // Keeps the erase value as passed, because Erase is cleared to 0 for private values while the
    // walk still needs the command.
    win::BOOL GivenErase = 0;
    TControl* Control = nullptr;
    TRdSkinClass* Skin = nullptr;
    TRdLayerForm* LayeredForm = nullptr;
    TRect ClientArea{};
    TRect ScreenArea{};
    // The area in the layered form's client coordinates. It only has meaning once LayeredMode is
    // set.
    TRect LayeredArea{};
    bool LayeredMode = false;
    bool SkipSelf = false;
    bool SkipDescendants = false;
};

// A window's bounds on the screen.
TRect ScreenBounds(TWinControl* d) {
    // Without a handle, the bounds come from the client origin and the control's size.
    if (d->HandleAllocated()) {
        win::RECT r{};
        win::GetWindowRect(d->WindowHandle(), &r);
        return r;
    }
    const vcl::TPoint origin = d->ClientOrigin();
    return vcl::Rect(origin.x, origin.y, origin.x + d->Width(), origin.y + d->Height());
}

void DescendantsStep(TInvalidation& c, TWinControl* parent);

// Only a showing skinned window that draws its parent's background is touched. Its background blur
// may reach past the overlap: more than 1 counts for a sibling, more than 0 for a descendant. Then
// both the overlap and the source area grow by blur+2. The source window is invalidated again with
// the wider rectangle unless it was skipped or the call carried a private erase value.
void DependentUpdate(TInvalidation& c, TWinControl* d, bool fromSiblings) {
    TRdSkinClass* skin = WindowedSkinOf(d);
    if (!skin || !d->Showing() || !skin->DrawParentBg())
        return;
    const TRect bounds = ScreenBounds(d);
    TRect i{};
    if (!win::IntersectRect(&i, &c.ScreenArea, &bounds))
        return;
    // The overlap is made relative to the dependent's window rectangle.
    win::OffsetRect(&i, -bounds.left, -bounds.top);
    const int blur = skin->DrawBkgBlur();
    // For example, a background blur of 3 widens by 5 on each side.
    if (blur > (fromSiblings ? 1 : 0)) {
        Widen(i, blur + 2);
        if (c.LayeredMode) {
            Widen(c.LayeredArea, blur + 2);
        } else if (c.HasRect && !IsPrivateErase(c.GivenErase) && !c.SkipSelf) {
            Widen(c.Rect, blur + 2);
            SystemInvalidateRect(c.Wnd, &c.Rect, c.Erase);
            if (c.Skin)
                c.Skin->DrawBufferRect() = RectUnion(c.Skin->DrawBufferRect(), c.Rect);
        }
    }
    // A zero stamp marks the backdrop cache stale, and the cache's dirty rectangle grows to cover
    // the overlap.
    skin->SetDrawBufferBkgTk(0);
    skin->DrawBufferRect() = RectUnion(skin->DrawBufferRect(), i);
    if (d->HandleAllocated()) {
        if (!c.LayeredMode)
            SystemInvalidateRect(d->WindowHandle(), &i, d->ControlStyle().Contains(vcl::csOpaque) ? 0 : 1);
        DescendantsStep(c, d);
    }
}

// Only direct children that are windowed and skinned are checked. Deeper levels are reached when
// DependentUpdate calls back here.
void DescendantsStep(TInvalidation& c, TWinControl* parent) {
    if (!parent->Showing())
        return;
    for (int k = 0; k < parent->ControlCount(); ++k) {
        auto* child = rtl::ObjectCast<TWinControl>(parent->Controls(k));
        if (child && IsRdSkinnedWindow(child))
            DependentUpdate(c, child, false);
    }
}

// The walk stops at the desktop, at a window of another thread, and where no class-library parent
// is found. It recurses first, so the siblings at the outermost level are handled before nearer
// ones. Siblings listed before the control are never touched.
void LaterSiblingsStep(TInvalidation& c, win::HWND wnd, TControl* control) {
    const win::HWND parentWnd = win::GetAncestor(wnd, win::GA_PARENT);
    if (!parentWnd || parentWnd == win::GetDesktopWindow() ||
        win::GetWindowThreadProcessId(parentWnd, nullptr) != rtl::GetCurrentThreadId())
        return;
    // The class-library parent is preferred. Otherwise the parent window's handle is mapped back
    // to a control.
    TWinControl* parent =
        control && control->Parent() ? control->Parent() : TWinControl::FindControl(parentWnd);
    if (!parent || !parent->Showing())
        return;
    LaterSiblingsStep(c, parentWnd, parent);
    bool after = false;
    // When control is null, after never becomes true, so no sibling is updated at that level.
    for (int k = 0; k < parent->ControlCount(); ++k) {
        TControl* sibling = parent->Controls(k);
        if (sibling == control) {
            after = true;
            continue;
        }
        auto* window = rtl::ObjectCast<TWinControl>(sibling);
        if (after && window && window->HandleAllocated() && IsRdSkinnedWindow(window))
            DependentUpdate(c, window, true);
    }
}

// Step 6: the invalidated area in Wnd's client coordinates and on the screen.
bool FindAreas(TInvalidation& c) {
    // With a rectangle, the area is clipped to the client area, and the control's size is used
    // when the client rectangle cannot be read. A rectangle wholly outside the client area ends
    // the walk. Without a rectangle, the whole window is used.
    if (c.HasRect) {
        TRect client{};
        if (!win::GetClientRect(c.Wnd, &client)) {
            if (!c.Control)
                return false;
            client = vcl::Rect(0, 0, c.Control->Width(), c.Control->Height());
        }
        if (!win::IntersectRect(&c.ClientArea, &c.Rect, &client))
            return false;
        win::POINT origin{0, 0};
        win::ClientToScreen(c.Wnd, &origin);
        c.ScreenArea = c.ClientArea;
        win::OffsetRect(&c.ScreenArea, origin.x, origin.y);
    } else {
        win::GetWindowRect(c.Wnd, &c.ScreenArea);
        win::GetClientRect(c.Wnd, &c.ClientArea);
    }
    return !RectIsEmpty(c.ScreenArea);
}

// Grows a rectangle to cover what a blurred or zoomed painting of it touches. A blur of 4 adds 6
// on each side. With scale 150, {10,10,20,20} becomes {10,10,31,31}: the left edge 15 loses to the
// smaller 10, and the right edge is (20+1)*150/100=31.
void WidenForZoom(TRect& r, const TRdSkinClass& skin) {
    if (const int blur = skin.Draw()->DrawBlur(); blur > 0)
        Widen(r, blur + 2);
    if (const int s = skin.DrawScale(); s != 100) {
        r.left = std::min<int>(r.left, r.left * s / 100);
        r.top = std::min<int>(r.top, r.top * s / 100);
        r.right = std::max<int>(r.right, (r.right + 1) * s / 100);
        r.bottom = std::max<int>(r.bottom, (r.bottom + 1) * s / 100);
    }
}

// Moves the client area into the form's client coordinates and collects the dependents' widenings
// into LayeredArea. It then invalidates that area of the form without erasing and asks the form to
// update its layer.
void LayeredStep(TInvalidation& c) {
    TRdLayerForm* form = c.LayeredForm;
    c.LayeredArea = c.ClientArea;
    if (c.Control != form) {
        const vcl::TPoint topLeft = c.Control->ClientToParent({c.ClientArea.left, c.ClientArea.top}, form);
        win::OffsetRect(&c.LayeredArea, topLeft.x - c.ClientArea.left, topLeft.y - c.ClientArea.top);
    }
    c.LayeredMode = true;
    if (auto* window = rtl::ObjectCast<TWinControl>(c.Control))
        DescendantsStep(c, window);
    // RdEraseDescendants limits the walk to descendants.
    if (c.GivenErase != RdEraseDescendants)
        LaterSiblingsStep(c, c.Wnd, c.Control);
    form->AllSkin()->DrawBufferRect() = RectUnion(form->AllSkin()->DrawBufferRect(), c.LayeredArea);
    if (form->HandleAllocated()) {
        SystemInvalidateRect(form->WindowHandle(), &c.LayeredArea, 0);
        form->RequestLayerUpdate();
    }
}

} // namespace

win::BOOL SystemInvalidateRect(win::HWND wnd, const win::RECT* rect, win::BOOL erase) {
    return SavedInvalidateRect ? SavedInvalidateRect(wnd, rect, erase)
                               : win::InvalidateRect(wnd, rect, erase);
}

win::BOOL RdInvalidateRect(win::HWND wnd, const win::RECT* rect, win::BOOL erase) {
    // Calls from any thread but the main one go straight to the system, with no skin walk.
    if (rtl::GetCurrentThreadId() != rtl::MainThreadID())
        return SystemInvalidateRect(wnd, rect, erase);
    TInvalidation c;
    c.Wnd = wnd;
    c.Erase = c.GivenErase = erase;
    c.HasRect = rect != nullptr;
    if (rect)
        c.Rect = *rect;
    c.Control = TWinControl::FindControl(wnd);
    // A window with no class-library control still gets its own invalidation and the sibling walk,
    // but no cache or descendant handling.
    if (c.Control) {
        c.Skin = WindowedSkinOf(c.Control);
        // A layered form, and any control inside one, never walks its descendants here, because
        // LayeredStep does that. A child of the form is not invalidated itself, since the form
        // paints it.
        c.SkipDescendants = IsRdLayerForm(c.Control);
        c.LayeredForm = LayeredFormOf(c.Control);
        if (c.LayeredForm) {
            c.SkipDescendants = true;
            c.SkipSelf = c.LayeredForm != c.Control;
        }
        // Private erase values never reach the system as erase flags. The two later-siblings
        // values also skip descendants.
        if (IsPrivateErase(erase)) {
            c.SkipSelf = true;
            c.Erase = 0;
            if (erase != RdEraseDescendants && erase != RdEraseDependents)
                c.SkipDescendants = true;
        }
    }
    // Only the local copy is widened, so the caller's rectangle stays as given.
    if (c.HasRect && c.Skin)
        WidenForZoom(c.Rect, *c.Skin);
    win::BOOL result = 1;
    if (!c.SkipSelf) {
        result = SystemInvalidateRect(wnd, c.HasRect ? &c.Rect : nullptr, c.Erase);
        // A failed system call returns 0 at once, and no dependent is touched.
        if (!result)
            return 0;
    }
    if (!FindAreas(c))
        return result;
    if (c.Skin) {
        // The window's own painting cache is marked stale, and its dirty rectangle grows to the
        // client area.
        c.Skin->SetDrawBufferTk(0);
        c.Skin->DrawBufferRect() = RectUnion(c.Skin->DrawBufferRect(), c.ClientArea);
    }
    if (!c.SkipDescendants && c.Control)
        if (auto* window = rtl::ObjectCast<TWinControl>(c.Control))
            DescendantsStep(c, window);
    if (c.LayeredForm)
        LayeredStep(c);
    else if (c.GivenErase != RdEraseDescendants)
        LaterSiblingsStep(c, wnd, c.Control);
    return result;
}

// Hooks the InvalidateRect import from user32.dll in all modules. The previous entry is saved for
// SystemInvalidateRect.
void InstallSkinInvalidation() {
    TApiHookList list;
    list.Add(win::imports::InvalidateRect, &RdInvalidateRect, &SavedInvalidateRect);
    list.Hook(RdApiHookAllModules, "user32.dll");
}

// Does nothing unless install saved a routine. Otherwise it writes that routine back into the same
// import entries and then clears it, so SystemInvalidateRect calls the system directly.
void RemoveSkinInvalidation() {
    if (!SavedInvalidateRect)
        return;
    TApiHookList list;
    list.Add<decltype(win::InvalidateRect)>(win::imports::InvalidateRect, SavedInvalidateRect.Typed(),
                                            nullptr);
    list.Hook(RdApiHookAllModules, "user32.dll");
    SavedInvalidateRect.Proc = nullptr;
}

} // namespace skin
