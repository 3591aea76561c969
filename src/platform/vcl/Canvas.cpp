/*
 * Implements TCanvas over a Windows device context: each drawing call raises Changing, asks
 * RequiredState for the DC and for the font, pen or brush it uses, draws with GDI, then raises
 * Changed. FState records whether the handle and each of the three objects is currently selected.
 * A change notice from the font, pen or brush clears its flag and swaps a stock object into the
 * DC, so the next drawing call selects the new handle. Reading calls such as Pixels, ClipRect and
 * TextExtent only ensure state and raise no notifications.
 */
#include "platform/vcl/Canvas.h"

#include "platform/vcl/Brush.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Pen.h"
#include "platform/win/gdi/Gdi.h"

#include <climits>

namespace vcl {

RTL_IMPLEMENT_CLASS(TCanvas)

namespace {

// ObjectStates are the three selected-object flags; AllStates adds the DC itself, as Handle and
// StretchDraw require.
const TCanvasStates ObjectStates{csFontValid, csPenValid, csBrushValid};
const TCanvasStates AllStates{csHandleValid, csFontValid, csPenValid, csBrushValid};

} // namespace

// Each object reports its changes to the canvas and shares the canvas's recursive lock; FCopyMode
// starts as SRCCOPY, a plain copy for CopyRect.
TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush), FCopyMode(win::SRCCOPY) {
    FFont->OnChange = rtl::TNotifyEvent(this, &TCanvas::FontChanged);
    FFont->SetOwnerLock(&FLock);
    FPen->OnChange = rtl::TNotifyEvent(this, &TCanvas::PenChanged);
    FPen->SetOwnerLock(&FLock);
    FBrush->OnChange = rtl::TNotifyEvent(this, &TCanvas::BrushChanged);
    FBrush->SetOwnerLock(&FLock);
}

TCanvas::~TCanvas() {
    // Dropping the handle first puts stock objects back into the DC, so the font, pen and brush
    // handles are no longer selected in it when the objects are deleted.
    SetHandle(nullptr);
    delete FFont;
    delete FPen;
    delete FBrush;
}

win::HDC TCanvas::Handle() {
    // Raises Changing but not Changed, then selects everything, so the returned DC is ready for
    // direct GDI calls.
    Changing();
    RequiredState(AllStates);
    return FHandle;
}

void TCanvas::SetHandle(win::HDC value) {
    if (value == FHandle)
        return;
    if (FHandle) {
        // The old DC gives back the stock objects and its current position, which is kept in
        // FPenPos and applied to the next DC: a pen at (30, 40) on the old DC starts at (30, 40)
        // on the new one.
        DeselectHandles();
        FPenPos = PenPos();
        FHandle = nullptr;
        FState.Exclude(csHandleValid);
    }
    if (value) {
        // A new DC starts with only csHandleValid, so the objects are selected into it on first
        // use.
        FState.Include(csHandleValid);
        FHandle = value;
        win::MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
    }
}

void TCanvas::HandleStateChanged() noexcept {
    // Only the flags change: the DC keeps whatever is selected in it, and RequiredState selects
    // the canvas's objects over it next time.
    FState -= ObjectStates;
}

void TCanvas::DeselectHandles() {
    // Nothing to do without a DC or when no object is selected; the stock pen, hollow brush and
    // system font replace whichever are.
    if (!FHandle || (FState * ObjectStates).Empty())
        return;
    win::SelectObject(FHandle, win::GetStockObject(win::BLACK_PEN));
    win::SelectObject(FHandle, win::GetStockObject(win::HOLLOW_BRUSH));
    win::SelectObject(FHandle, win::GetStockObject(win::SYSTEM_FONT));
    FState -= ObjectStates;
}

void TCanvas::ReplaceFont(TFont* font) {
    TFont* old = FFont;
    // The new font takes the old one's settings, change handler and lock before it becomes FFont;
    // FontChanged then deselects the old font's handle, and only after that is the old object
    // deleted.
    font->Assign(old);
    font->OnChange = old->OnChange;
    font->SetOwnerLock(old->OwnerLock());
    FFont = font;
    FontChanged(font);
    delete old;
}

void TCanvas::SetFont(TFont* value) {
    // The canvas keeps its own objects: Assign copies the settings, and the object's change notice
    // then deselects its old handle.
    FFont->Assign(value);
}

void TCanvas::SetPen(TPen* value) {
    FPen->Assign(value);
}

void TCanvas::SetBrush(TBrush* value) {
    FBrush->Assign(value);
}

void TCanvas::FontChanged(rtl::TObject*) {
    // The flag implies a DC, since RequiredState sets object flags only once a handle exists; the
    // system font goes in so the font's handle is no longer selected when it is replaced.
    if (FState.Contains(csFontValid)) {
        FState.Exclude(csFontValid);
        win::SelectObject(FHandle, win::GetStockObject(win::SYSTEM_FONT));
    }
}

void TCanvas::PenChanged(rtl::TObject*) {
    if (FState.Contains(csPenValid)) {
        FState.Exclude(csPenValid);
        win::SelectObject(FHandle, win::GetStockObject(win::BLACK_PEN));
    }
}

void TCanvas::BrushChanged(rtl::TObject*) {
    if (FState.Contains(csBrushValid)) {
        FState.Exclude(csBrushValid);
        win::SelectObject(FHandle, win::GetStockObject(win::HOLLOW_BRUSH));
    }
}

void TCanvas::SelectFont() {
    win::SelectObject(FHandle, FFont->Handle());
    // The text colour comes from the font's Color, not from the font handle.
    win::SetTextColor(FHandle, ColorToColorRef(FFont->Color()));
}

void TCanvas::SelectPen() {
    win::SelectObject(FHandle, FPen->Handle());
    // The pen mode becomes the DC's raster operation through TPen::Rop2Of.
    win::SetROP2(FHandle, TPen::Rop2Of(FPen->Mode()));
}

void TCanvas::SelectBrush() {
    win::HBRUSH brush = FBrush->Handle();
    // UnrealizeObject resets the brush origin before selection, so patterns and hatches line up
    // with the DC.
    win::UnrealizeObject(brush);
    win::SelectObject(FHandle, brush);
    const win::COLORREF color = ColorToColorRef(FBrush->Color());
    if (FBrush->Style() == bsSolid) {
        win::SetBkColor(FHandle, color);
        win::SetBkMode(FHandle, win::OPAQUE);
    } else {
        // Hatch gaps stay transparent; the background colour is the inverse.
        win::SetBkColor(FHandle, ~color & 0xFFFFFF);
        win::SetBkMode(FHandle, win::TRANSPARENT);
    }
}

void TCanvas::RequiredState(TCanvasStates required) {
    // needed holds the requested states not yet in FState: with FState {handle, pen} and a request
    // for {handle, pen, brush}, only SelectBrush runs.
    const TCanvasStates needed = required - FState;
    if (needed.Empty())
        return;
    if (needed.Contains(csHandleValid)) {
        // The DC comes first because every selection needs it; CreateHandle may leave FHandle
        // null, which raises instead of drawing.
        CreateHandle();
        if (!FHandle)
            throw rtl::EInvalidOperation(u"Canvas does not allow drawing");
    }
    if (needed.Contains(csFontValid))
        SelectFont();
    if (needed.Contains(csPenValid))
        SelectPen();
    if (needed.Contains(csBrushValid))
        SelectBrush();
    // Flags are added only after every selection succeeded, so a throw leaves them unset and the
    // next call tries again.
    FState += needed;
}

void TCanvas::Lock() {
    // FLock is recursive, so a thread holding it can lock again; FLockCount counts the holds and
    // is atomic so LockCount reads it without the lock.
    FLock.lock();
    ++FLockCount;
}

void TCanvas::Unlock() {
    // The count changes only while the lock is still held.
    --FLockCount;
    FLock.unlock();
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock())
        return false;
    ++FLockCount;
    return true;
}

void TCanvas::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange(this);
}

void TCanvas::MoveTo(int x, int y) {
    // Moving the pen draws nothing, so it selects no objects and raises no notifications.
    RequiredState({csHandleValid});
    win::MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    win::LineTo(FHandle, x, y);
    Changed();
}

TPoint TCanvas::PenPos() {
    // Without a DC the position is the one saved when the last DC was released, or (0, 0) if there
    // never was one.
    if (!FHandle)
        return FPenPos;
    TPoint point{0, 0};
    win::GetCurrentPositionEx(FHandle, &point);
    return point;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState({csHandleValid, csBrushValid, csPenValid});
    win::Rectangle(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    win::Ellipse(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    win::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::DrawPoints(std::span<const TPoint> points, win::BOOL (*draw)(win::HDC, const TPoint*, int)) {
    // GDI takes the count as int; an oversized list, like an empty one, returns before Changing,
    // so no notification is raised.
    if (points.empty() || points.size() > INT_MAX)
        return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    draw(FHandle, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    DrawPoints(
        points, [](win::HDC dc, const TPoint* p, int n) { return win::Polygon(dc, p, n); });
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    DrawPoints(
        points, [](win::HDC dc, const TPoint* p, int n) { return win::Polyline(dc, p, n); });
}

void TCanvas::FillRect(const TRect& rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // FillRect and FrameRect paint with the brush handle passed to them rather than through the
    // DC's selection.
    win::FillRect(FHandle, &rect, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    win::FrameRect(FHandle, &rect, FBrush->Handle());
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    // A null or empty graphic draws nothing and raises no notifications.
    if (!graphic || graphic->Empty())
        return;
    Changing();
    RequiredState({csHandleValid});
    // Only the DC is required; the brush and font colours go straight into the DC's background and
    // text colours without selecting either object.
    win::SetBkColor(FHandle, ColorToColorRef(FBrush->Color()));
    win::SetTextColor(FHandle, ColorToColorRef(FFont->Color()));
    // The graphic keeps its own width and height, placed at (x, y).
    graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic, std::uint8_t opacity) {
    if (!graphic || graphic->Empty())
        return;
    Changing();
    RequiredState({csHandleValid});
    win::SetBkColor(FHandle, ColorToColorRef(FBrush->Color()));
    win::SetTextColor(FHandle, ColorToColorRef(FFont->Color()));
    // Same as Draw, with the opacity from 0 to 255 passed to DrawTransparent.
    graphic->DrawTransparent(this, Bounds(x, y, graphic->Width(), graphic->Height()), opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    // Unlike Draw, an empty graphic is still passed on, after every state is selected, and it is
    // drawn into rect.
    if (!graphic)
        return;
    Changing();
    RequiredState(AllStates);
    graphic->Draw(this, rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    if (!canvas)
        return;
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // The source canvas is brought up too, so its DC exists before the copy.
    canvas->RequiredState({csHandleValid, csBrushValid});
    // Sizes come from the rectangles, so unequal ones stretch: destination (0, 0, 200, 100) from
    // source (0, 0, 100, 50) doubles both ways; FCopyMode decides how source and destination
    // pixels combine.
    win::StretchBlt(FHandle, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                    canvas->FHandle, source.left, source.top, source.right - source.left,
                    source.bottom - source.top, FCopyMode);
    Changed();
}

TColor TCanvas::Pixels(int x, int y) {
    RequiredState({csHandleValid});
    // GetPixel's COLORREF is returned as a TColor without conversion.
    return static_cast<TColor>(win::GetPixel(FHandle, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor value) {
    Changing();
    RequiredState({csHandleValid, csPenValid});
    win::SetPixel(FHandle, x, y, ColorToColorRef(value));
    Changed();
}

TRect TCanvas::ClipRect() {
    RequiredState({csHandleValid});
    // Starts as an all-zero rectangle that GetClipBox fills in.
    TRect rect{0, 0, 0, 0};
    win::GetClipBox(FHandle, &rect);
    return rect;
}

void TCanvas::Refresh() {
    DeselectHandles();
}

void TCanvas::TextOut(int x, int y, const String& text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // The brush selection set the background mode: opaque for a solid brush.
    win::TextOutW(FHandle, x, y, text.data(), static_cast<int>(text.size()));
    // The current position moves to the end of the text: text 50 pixels wide drawn at (10, 5)
    // leaves the pen at (60, 5).
    win::MoveToEx(FHandle, x + TextWidth(text), y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    win::UINT options = win::ETO_CLIPPED;
    // ETO_OPAQUE fills rect with the background colour SelectBrush set; with a clear brush the
    // area stays as it was, and ETO_CLIPPED keeps the text inside rect.
    if (FBrush->Style() != bsClear)
        options |= win::ETO_OPAQUE;
    win::ExtTextOutW(FHandle, x, y, options, &rect, text.data(), static_cast<win::UINT>(text.size()),
                     nullptr);
    Changed();
}

win::SIZE TCanvas::TextExtent(const String& text) {
    // Measuring needs only the DC and the font, and raises no notifications.
    RequiredState({csHandleValid, csFontValid});
    win::SIZE size{0, 0};
    win::GetTextExtentPoint32W(FHandle, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

} // namespace vcl
