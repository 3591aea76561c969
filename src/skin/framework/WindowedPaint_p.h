#pragma once

// What the painting pipelines share: paint stamps, pixel copies between
// premultiplied 32-bit images, and guards that put DC state, control state,
// scratch images and paints back on every way out.

#include "platform/vcl/Control.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/gdi/GdiTypes.h"
#include "platform/win/user/BufferedPaint.h"
#include "platform/win/user/UserTypes.h"

#include <cstdint>

namespace skin {

class TPngImage;

[[nodiscard]] inline bool RectIsEmpty(const vcl::TRect& r) noexcept {
    return r.right <= r.left || r.bottom <= r.top;
}

// a with b added; an empty one contributes nothing.
[[nodiscard]] inline vcl::TRect RectUnion(const vcl::TRect& a, const vcl::TRect& b) noexcept {
    if (RectIsEmpty(a))
        return b;
    if (RectIsEmpty(b))
        return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// A paint-cache stamp: the tick count, never 0 (which means stale).
[[nodiscard]] std::uint32_t PaintStamp();

// Copies the rectangle (clipped to both images) of 32-bit pixels as they are.
void CopyImagePixels(TPngImage& dst, TPngImage& src, const vcl::TRect& area);
// Alpha 255 over the rectangle (clipped to the image): GDI drew it without alpha.
void SetOpaque(TPngImage& image, const vcl::TRect& area);

// Where the backdrop of a control is captured from: DrawParentBg_Deep - 1
// steps up the tree, never past the topmost control.
struct TBackdropOrigin {
    vcl::TControl* Control;
    int OffsetX;
    int OffsetY;
};
[[nodiscard]] TBackdropOrigin BackdropOrigin(vcl::TControl* control, int deep);

class TSavedDC {
public:
    explicit TSavedDC(win::HDC dc);
    ~TSavedDC();
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    win::HDC FDC;
    int FSaved;
};

// Includes a control state flag and takes it out again when it was not set.
class TStateFlag {
public:
    TStateFlag(vcl::TControl* control, vcl::TControlStateFlag flag);
    ~TStateFlag();
    TStateFlag(const TStateFlag&) = delete;
    TStateFlag& operator=(const TStateFlag&) = delete;

private:
    vcl::TControl* FControl;
    vcl::TControlStateFlag FFlag;
    bool FWasSet;
};

class TScratchImage {
public:
    explicit TScratchImage(TPngImage* image) : FImage(image) {}
    ~TScratchImage();
    TScratchImage(const TScratchImage&) = delete;
    TScratchImage& operator=(const TScratchImage&) = delete;

private:
    TPngImage* FImage;
};

class TEndPaint {
public:
    TEndPaint(win::HWND wnd, const win::PAINTSTRUCT& paint) : FWnd(wnd), FPaint(paint) {}
    ~TEndPaint();
    TEndPaint(const TEndPaint&) = delete;
    TEndPaint& operator=(const TEndPaint&) = delete;

private:
    win::HWND FWnd;
    const win::PAINTSTRUCT& FPaint;
};

class TEndBufferedPaint {
public:
    explicit TEndBufferedPaint(win::HPAINTBUFFER buffer) : FBuffer(buffer) {}
    ~TEndBufferedPaint();
    TEndBufferedPaint(const TEndBufferedPaint&) = delete;
    TEndBufferedPaint& operator=(const TEndBufferedPaint&) = delete;

private:
    win::HPAINTBUFFER FBuffer;
};

// A bitmap compatible with a paint DC, of the paint rectangle's size, in a
// memory DC that works in the window's client coordinates.
class TMemoryTarget {
public:
    TMemoryTarget(win::HDC paintDC, const vcl::TRect& area);
    ~TMemoryTarget();
    TMemoryTarget(const TMemoryTarget&) = delete;
    TMemoryTarget& operator=(const TMemoryTarget&) = delete;
    [[nodiscard]] win::HDC DC() const noexcept { return FDC; }

private:
    win::HDC FDC = nullptr;
    win::HBITMAP FBitmap = nullptr;
    win::HGDIOBJ FOld = nullptr;
};

} // namespace skin
