/*
 * Implements the helpers that the windowed painting pipelines share: a nonzero paint stamp,
 * clipped pixel copies and alpha fills on 32-bit images, the ancestor that a backdrop is captured
 * from, and scope guards. Each guard takes a DC state, a control state flag, a scratch image, a
 * paint or a memory bitmap in its constructor and gives it back in its destructor. A pipeline that
 * returns early or throws still leaves the DC, the control and the paint as it found them.
 */
#include "platform/vcl/ControlInternals.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/Paint.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <cstring>

namespace skin {

std::uint32_t PaintStamp() {
    const std::uint32_t tick = win::GetTickCount();
    return tick != 0 ? tick : 1;
}

// The area is clipped to both images: with area.right 100, a destination 80 wide and a source 120
// wide, columns up to 80 are copied.
void CopyImagePixels(TPngImage& dst, TPngImage& src, const vcl::TRect& area) {
    const int left = std::max(0, static_cast<int>(area.left));
    const int top = std::max(0, static_cast<int>(area.top));
    const int right = std::min({static_cast<int>(area.right), dst.Width(), src.Width()});
    const int bottom = std::min({static_cast<int>(area.bottom), dst.Height(), src.Height()});
    // Both are 32-bit stores (made with NeedIf32); anything else is not copied.
    if (right <= left || bottom <= top || dst.BytesPerRow() < right * 4 || src.BytesPerRow() < right * 4)
        return;
    // Each row is copied as one block of (right - left) pixels of 4 bytes, starting at byte left ×
    // 4 of both rows.
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
    const std::size_t offset = static_cast<std::size_t>(left) * 4;
    for (int y = top; y < bottom; ++y)
        std::memcpy(static_cast<std::uint8_t*>(dst.Scanline(y)) + offset,
                    static_cast<const std::uint8_t*>(src.Scanline(y)) + offset, bytes);
}

void SetOpaque(TPngImage& image, const vcl::TRect& area) {
    const int left = std::max(0, static_cast<int>(area.left));
    const int top = std::max(0, static_cast<int>(area.top));
    const int right = std::min(static_cast<int>(area.right), image.Width());
    const int bottom = std::min(static_cast<int>(area.bottom), image.Height());
    // A row shorter than right × 4 bytes is not a 32-bit image, so the image is left untouched.
    if (right <= left || bottom <= top || image.BytesPerRow() < right * 4)
        return;
    for (int y = top; y < bottom; ++y) {
        auto* row = static_cast<std::uint32_t*>(image.Scanline(y));
        for (int x = left; x < right; ++x)
            row[x] |= 0xFF000000u;
    }
}

// deep 1 or less gives the control itself with zero offset; deep 3 climbs two steps and sums the
// Left and Top of the control and its parent, which places the control inside that grandparent.
TBackdropOrigin BackdropOrigin(vcl::TControl* control, int deep) {
    TBackdropOrigin origin{control, 0, 0};
    for (int i = 1; i < deep && origin.Control->Parent(); ++i) {
        origin.OffsetX += origin.Control->Left();
        origin.OffsetY += origin.Control->Top();
        origin.Control = origin.Control->Parent();
    }
    return origin;
}

// SaveDC returns 0 on failure, and the destructor then restores nothing.
TSavedDC::TSavedDC(win::HDC dc) : FDC(dc), FSaved(win::SaveDC(dc)) {}

TSavedDC::~TSavedDC() {
    if (FSaved != 0)
        win::RestoreDC(FDC, FSaved);
}

TStateFlag::TStateFlag(vcl::TControl* control, vcl::TControlStateFlag flag)
    : FControl(control), FFlag(flag),
      FWasSet(control && vcl::TControlInternals::ControlState(control).Contains(flag)) {
    if (FControl)
        vcl::TControlInternals::ControlState(FControl).Include(FFlag);
}

TStateFlag::~TStateFlag() {
    if (FControl && !FWasSet)
        vcl::TControlInternals::ControlState(FControl).Exclude(FFlag);
}

TScratchImage::~TScratchImage() {
    if (FImage)
        FImage->Free();
}

// FPaint is a reference, so the PAINTSTRUCT must outlive this guard.
TEndPaint::~TEndPaint() {
    win::EndPaint(FWnd, &FPaint);
}

TEndBufferedPaint::~TEndBufferedPaint() {
    // The second argument makes the buffered paint copy its buffer onto the target DC before the
    // buffer is released.
    win::EndBufferedPaint(FBuffer, 1);
}

TMemoryTarget::TMemoryTarget(win::HDC paintDC, const vcl::TRect& area) {
    // An empty paint rectangle still gets a 1 × 1 bitmap.
    FBitmap = win::CreateCompatibleBitmap(paintDC, std::max(1, static_cast<int>(area.right - area.left)),
                                          std::max(1, static_cast<int>(area.bottom - area.top)));
    FDC = win::CreateCompatibleDC(paintDC);
    FOld = win::SelectObject(FDC, FBitmap);
    // With the window origin at the area's top-left, drawing at client coordinates (area.left,
    // area.top) lands on bitmap pixel (0, 0).
    win::SetWindowOrgEx(FDC, area.left, area.top, nullptr);
}

TMemoryTarget::~TMemoryTarget() {
    // The old bitmap is selected back first because GDI does not delete a bitmap while a DC still
    // has it selected.
    win::SelectObject(FDC, FOld);
    win::DeleteDC(FDC);
    win::DeleteObject(FBitmap);
}

} // namespace skin
