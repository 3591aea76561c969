#include "platform/win/user/BufferedPaint.h"

#include "platform/pixel/RowOps.h"
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/user/WindowManager_p.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace win {

namespace {

struct TPaintBuffer {
    HDC Target = nullptr;
    RECT TargetRect{};
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    std::optional<BLENDFUNCTION> Blend;
};

// Paint buffers are looked up by handle, so a finished or forged one is refused.
std::mutex gBuffersLock;
std::map<HPAINTBUFFER, std::unique_ptr<TPaintBuffer>> gBuffers;

// The bitmaps of the last finished buffers, kept for the next paints of the
// same sizes (as the theme library keeps its buffers): windows repainting at
// 60 frames a second do not allocate and fault in new bitmaps each time.
struct TSpareBitmap {
    HBITMAP Bitmap = nullptr;
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
};
constexpr std::size_t SpareCount = 4;
std::vector<TSpareBitmap> gSpares; // the most recent last

// A top-down 32-bit DIB section of the size asked, the spare one when it
// fits; zeroed when erase is asked (a new one always is).
HBITMAP TakeBitmap(HDC dcTarget, int width, int height, bool erase, std::uint32_t*& bits) {
    {
        std::lock_guard lock(gBuffersLock);
        const auto spare = std::find_if(gSpares.begin(), gSpares.end(), [&](const TSpareBitmap& b) {
            return b.Width == width && b.Height == height;
        });
        if (spare != gSpares.end()) {
            const HBITMAP bitmap = spare->Bitmap;
            bits = spare->Bits;
            gSpares.erase(spare);
            if (erase)
                std::fill_n(bits, static_cast<std::size_t>(width) * height, 0u);
            return bitmap;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    // A new DIB section's pixels are zero already.
    const HBITMAP bitmap = direct::CreateDIBSection(dcTarget, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    bits = static_cast<std::uint32_t*>(raw);
    return bitmap;
}

void KeepBitmap(const TPaintBuffer& b) {
    HBITMAP old = nullptr;
    {
        std::lock_guard lock(gBuffersLock);
        if (gSpares.size() == SpareCount) {
            old = gSpares.front().Bitmap;
            gSpares.erase(gSpares.begin());
        }
        gSpares.push_back({b.Bitmap, b.Bits, b.Width, b.Height});
    }
    if (old)
        direct::DeleteObject(old);
}

TPaintBuffer* FindBuffer(HPAINTBUFFER handle) {
    auto it = gBuffers.find(handle);
    return it == gBuffers.end() ? nullptr : it->second.get();
}

// The part of `rect` (target coordinates; nullptr: all) inside the buffer, in buffer pixels.
RECT BufferArea(const TPaintBuffer& b, const RECT* rect) {
    RECT r = rect ? *rect : b.TargetRect;
    r = {r.left - b.TargetRect.left, r.top - b.TargetRect.top, r.right - b.TargetRect.left,
         r.bottom - b.TargetRect.top};
    return {std::clamp<LONG>(r.left, 0, b.Width), std::clamp<LONG>(r.top, 0, b.Height),
            std::clamp<LONG>(r.right, 0, b.Width), std::clamp<LONG>(r.bottom, 0, b.Height)};
}

template <typename F>
HRESULT ForEachPixel(HPAINTBUFFER handle, const RECT* rect, F f) {
    std::lock_guard lock(gBuffersLock);
    TPaintBuffer* b = FindBuffer(handle);
    if (!b)
        return E_INVALIDARG;
    direct::GdiFlush();
    const RECT r = BufferArea(*b, rect);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            f(b->Bits[static_cast<std::size_t>(y) * b->Width + x]);
    return S_OK;
}

} // namespace

HRESULT BufferedPaintInit() {
    return S_OK;
}
HRESULT BufferedPaintUnInit() {
    return S_OK;
}

HPAINTBUFFER BeginBufferedPaint(HDC dcTarget, const RECT* target, BP_BUFFERFORMAT format,
                                BP_PAINTPARAMS* params, HDC* dcPaint) {
    if (dcPaint)
        *dcPaint = nullptr;
    if (!dcTarget || !target || !dcPaint || format == BPBF_TOPDOWNMONODIB)
        return nullptr;
    if (params && params->cbSize != sizeof(BP_PAINTPARAMS))
        return nullptr;
    auto b = std::make_unique<TPaintBuffer>();
    b->Target = dcTarget;
    b->TargetRect = *target;
    b->Width = target->right - target->left;
    b->Height = target->bottom - target->top;
    // Buffers larger than the largest surface GDI draws are refused.
    if (b->Width <= 0 || b->Height <= 0 || b->Width > 32767 || b->Height > 32767)
        return nullptr;
    // BPPF_ERASE clears the buffer. Parameters without it say that every
    // pixel will be painted, and a reused buffer keeps what it held, as the
    // theme library's do; without parameters it is cleared, the safe choice
    // for a caller that says nothing.
    const bool erase = !params || (params->dwFlags & BPPF_ERASE) != 0;
    b->Bitmap = TakeBitmap(dcTarget, b->Width, b->Height, erase, b->Bits);
    if (!b->Bitmap)
        return nullptr;
    b->Dc = direct::CreateCompatibleDC(dcTarget);
    if (!b->Dc) {
        direct::DeleteObject(b->Bitmap);
        return nullptr;
    }
    b->OldBitmap = direct::SelectObject(b->Dc, b->Bitmap);
    // The buffer draws in the target's coordinates.
    direct::SetWindowOrgEx(b->Dc, target->left, target->top, nullptr);
    if (params && params->pBlendFunction)
        b->Blend = *params->pBlendFunction;
    *dcPaint = b->Dc;
    std::lock_guard lock(gBuffersLock);
    const HPAINTBUFFER handle = reinterpret_cast<HPAINTBUFFER>(b.get());
    gBuffers.emplace(handle, std::move(b));
    return handle;
}

HRESULT EndBufferedPaint(HPAINTBUFFER handle, BOOL updateTarget) {
    std::unique_ptr<TPaintBuffer> b;
    {
        std::lock_guard lock(gBuffersLock);
        auto it = gBuffers.find(handle);
        if (it == gBuffers.end())
            return E_INVALIDARG;
        b = std::move(it->second);
        gBuffers.erase(it);
    }
    const RECT& r = b->TargetRect;
    if (updateTarget) {
        if (b->Blend)
            direct::AlphaBlend(b->Target, r.left, r.top, b->Width, b->Height, b->Dc, r.left, r.top, b->Width,
                               b->Height, *b->Blend);
        else
            direct::BitBlt(b->Target, r.left, r.top, b->Width, b->Height, b->Dc, r.left, r.top, SRCCOPY);
    }
    direct::SelectObject(b->Dc, b->OldBitmap);
    direct::DeleteDC(b->Dc);
    KeepBitmap(*b);
    return S_OK;
}

HRESULT BufferedPaintSetAlpha(HPAINTBUFFER buffer, const RECT* rect, BYTE alpha) {
    std::lock_guard lock(gBuffersLock);
    TPaintBuffer* b = FindBuffer(buffer);
    if (!b)
        return E_INVALIDARG;
    direct::GdiFlush();
    const RECT r = BufferArea(*b, rect);
    for (LONG y = r.top; y < r.bottom; ++y)
        pixel::SetAlphaRun(b->Bits + static_cast<std::size_t>(y) * b->Width + r.left,
                           static_cast<std::size_t>(r.right - r.left), alpha);
    return S_OK;
}

HRESULT BufferedPaintClear(HPAINTBUFFER buffer, const RECT* rect) {
    return ForEachPixel(
        buffer, rect, [](std::uint32_t& p) { p = 0; });
}

HRESULT GetBufferedPaintBits(HPAINTBUFFER buffer, RGBQUAD** bits, int* rowWidth) {
    if (!bits || !rowWidth)
        return E_POINTER;
    std::lock_guard lock(gBuffersLock);
    TPaintBuffer* b = FindBuffer(buffer);
    if (!b)
        return E_INVALIDARG;
    direct::GdiFlush();
    *bits = reinterpret_cast<RGBQUAD*>(b->Bits);
    *rowWidth = b->Width;
    return S_OK;
}

HDC GetBufferedPaintDC(HPAINTBUFFER buffer) {
    std::lock_guard lock(gBuffersLock);
    TPaintBuffer* b = FindBuffer(buffer);
    return b ? b->Dc : nullptr;
}

HRESULT GetBufferedPaintTargetRect(HPAINTBUFFER buffer, RECT* rect) {
    if (!rect)
        return E_POINTER;
    std::lock_guard lock(gBuffersLock);
    TPaintBuffer* b = FindBuffer(buffer);
    if (!b)
        return E_INVALIDARG;
    *rect = b->TargetRect;
    return S_OK;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled)
        return E_INVALIDARG;
    auto lock = Wm().Lock();
    *enabled = Wm().CompositionEnabled ? 1 : 0;
    return S_OK;
}

} // namespace win
