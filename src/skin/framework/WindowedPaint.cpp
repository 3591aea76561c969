// The windowed painting pipeline: the paint context, Prepare (backdrop and
// draw buffer), compose, and the three ways a WM_PAINT arrives.

#include "skin/framework/WindowedPaint.h"

#include "platform/pixel/RowOps.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/gdi/SurfacePixels.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/BufferedPaint.h"
#include "platform/win/user/Paint.h"
#include "platform/win/user/Rect.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/RdLayerForm.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace skin {

namespace {

using vcl::TRect;

// Prepare's answer: what the window still has to paint.
enum TPrepareResult { prErasePaint = 0, prPaint = 1, prComposeOnly = 2 };

struct TPaintContext {
    vcl::TWinControl* Control = nullptr;
    TRdSkinClass* Skin = nullptr;
    TRdLayerForm* LayeredForm = nullptr;
    int W = 0;
    int H = 0;
    win::HDC TargetDC = nullptr;
    TRect PaintRect{};
    TRect CopyRect{};
    TPngImage* WorkImage = nullptr;
    win::HDC WorkDC = nullptr;
    int SavedState = 0;
    bool Merge = false;
    bool Foreign = false;
    // The draw buffer is composed as it is (fresh, unblurred): no work image.
    bool ComposeBuffer = false;
    // The paint buffer of a system paint under composition, composed into
    // directly; OpaqueRows makes each composed row opaque on the way.
    win::HPAINTBUFFER Buffer = nullptr;
    // The target's pixels of PaintRect (the paint buffer's, or the window's
    // own when composed straight into them), rows RowWidth pixels apart.
    std::uint32_t* Bits = nullptr;
    std::ptrdiff_t RowWidth = 0;
    // The parts of PaintRect those pixels may be written in: PaintRect
    // itself in a paint buffer, the visible parts in the window.
    std::vector<TRect> TargetRects;
    bool OpaqueRows = false;
    bool Composed = false;
    // The control paints straight into TargetDC (its image has no DC).
    bool Direct = false;
    // The paint buffer was not cleared: nothing lies under the control and
    // its opaque composition writes every pixel of PaintRect.
    bool OverClear = false;
    // The control's own painting covers its client area with opaque pixels,
    // so its draw buffer need not be cleared first.
    bool FillsItself = false;

    TPaintContext() = default;
    TPaintContext(const TPaintContext&) = delete;
    TPaintContext& operator=(const TPaintContext&) = delete;
    // Every way out restores the work DC and returns the work image.
    ~TPaintContext() {
        RestoreWork();
        if (WorkImage)
            WorkImage->Free();
    }
    void RestoreWork() {
        if (SavedState != 0 && WorkDC)
            win::RestoreDC(WorkDC, SavedState);
        SavedState = 0;
    }
    [[nodiscard]] TRect Whole() const { return vcl::Rect(0, 0, W, H); }
    [[nodiscard]] bool TargetIsLayer() const {
        return LayeredForm && LayeredForm->DrawingDC() && LayeredForm->DrawingDC() == TargetDC;
    }
};

// A paint buffer that was left uncleared for a composition that does not
// come (or not as foreseen) is cleared after all.
// The target's pixel at (x, y), client coordinates inside PaintRect.
std::uint32_t* TargetPixel(const TPaintContext& c, int x, int y) {
    return c.Bits + (y - c.PaintRect.top) * c.RowWidth + (x - c.PaintRect.left);
}

// Calls fn(row, width) for each row of the target's pixels that may be written.
template <typename Fn>
void ForEachTargetRow(const TPaintContext& c, Fn fn) {
    for (const TRect& r : c.TargetRects)
        for (int y = r.top; y < r.bottom; ++y)
            fn(TargetPixel(c, r.left, y), static_cast<std::size_t>(r.right - r.left));
}

void ClearTarget(TPaintContext& c) {
    if (!c.OverClear)
        return;
    c.OverClear = false;
    ForEachTargetRow(c, [](std::uint32_t* row, std::size_t n) { std::fill_n(row, n, 0u); });
}

void MakeTargetOpaque(const TPaintContext& c) {
    if (c.Bits)
        ForEachTargetRow(c, [](std::uint32_t* row, std::size_t n) { pixel::SetAlphaRun(row, n, 255); });
    else if (c.Buffer)
        win::BufferedPaintSetAlpha(c.Buffer, &c.PaintRect, 255);
}

// PaintRect extended by the dirty rectangle, PaintRect alone when that is empty.
TRect PaintAndDirty(const TPaintContext& c) {
    const TRect r = RectUnion(c.PaintRect, c.Skin->DrawBufferRect());
    return RectIsEmpty(r) ? c.PaintRect : r;
}

void Grow(TPngImage* buffer, int w, int h, bool& grown) {
    if (buffer->Width() >= w && buffer->Height() >= h)
        return;
    const int grownW = std::max(buffer->Width(), w + std::max(w / 3, 200));
    const int grownH = std::max(buffer->Height(), h + std::max(h / 3, 200));
    buffer->MakeBlank(COLOR_RGBALPHA, 8, grownW, grownH, false, true);
    // Making resets the alpha mode; every buffer here is premultiplied.
    buffer->AlphaMode = pamPremultiplied;
    grown = true;
}

// The image's DC, or nullptr when it cannot have one (too large for a
// bitmap, or no GDI objects left): its canvas then refuses to draw.
win::HDC ImageDC(const TPngImage& image) {
    try {
        return image.Canvas()->Handle();
    } catch (const rtl::EInvalidOperation&) {
        return nullptr;
    }
}

// The backdrop image of one paint and the control's work image: scratch
// images with a DC, premultiplied.
TPngImage* Scratch(int w, int h) {
    TPngImage* image =
        TPngImage::CreateBlank(COLOR_RGBALPHA, 8, std::max(w, 1), std::max(h, 1), true, true, true);
    image->AlphaMode = pamPremultiplied;
    return image;
}

void CaptureBackdrop(TPaintContext& c, TPngImage* b, TPngImage*& source) {
    TRdSkinClass& skin = *c.Skin;
    const int blur = skin.DrawBkgBlur();
    CopyImagePixels(*b, *skin.DrawBufferBkg(), (c.Foreign || blur > 0) ? c.Whole() : c.CopyRect);
    const bool layeredBackdrop = c.LayeredForm && c.LayeredForm->AllSkin()->DrawParentBg();
    if (!layeredBackdrop)
        b->AlphaMode = pamIgnore;
    {
        const win::HDC bdc = b->Canvas()->Handle();
        TSavedDC saved(bdc);
        win::IntersectClipRect(bdc, c.CopyRect.left, c.CopyRect.top, c.CopyRect.right, c.CopyRect.bottom);
        if (c.TargetIsLayer()) {
            // What has been drawn into the layer so far lies under the control.
            win::RECT box{};
            if (win::GetClipBox(c.TargetDC, &box) != win::NULLREGION) {
                TRect part{};
                win::IntersectRect(&part, &box, &c.CopyRect);
                if (!RectIsEmpty(part))
                    win::direct::BitBlt(bdc, part.left, part.top, part.right - part.left,
                                        part.bottom - part.top, c.TargetDC, part.left, part.top,
                                        win::SRCCOPY);
            }
        } else {
            const TBackdropOrigin origin = BackdropOrigin(c.Control, skin.DrawParentBg_Deep);
            RdPaintBackdrop(origin.Control, bdc, origin.OffsetX, origin.OffsetY);
        }
    }
    if (b->AlphaMode == pamIgnore)
        SetOpaque(*b, c.CopyRect);
    b->AlphaMode = pamPremultiplied;
    source = (c.Foreign && c.TargetIsLayer()) ? nullptr : skin.DrawBufferBkg();
    skin.SetDrawBufferBkgTk(PaintStamp());
    CopyImagePixels(*skin.DrawBufferBkg(), *b, c.CopyRect);
    if (blur > 0) {
        if (!skin.DrawBufferBkgBlur()) {
            auto* blurred = new TPngImage;
            blurred->MakeBlank(COLOR_RGBALPHA, 8, 0, 0, false, true);
            blurred->AlphaMode = pamPremultiplied;
            skin.SetDrawBufferBkgBlur(blurred);
        }
        bool grown = false;
        Grow(skin.DrawBufferBkgBlur(), c.W, c.H, grown);
        const int scale = skin.DrawScale();
        const int bw = scale < 100 ? c.W * scale / 100 : c.W;
        const int bh = scale < 100 ? c.H * scale / 100 : c.H;
        b->GaussBlur(blur, std::max(bw, 1), std::max(bh, 1), 0, 0);
        CopyImagePixels(*skin.DrawBufferBkgBlur(), *b, c.Whole());
        source = skin.DrawBufferBkgBlur();
    }
}

void PrepareBackdrop(TPaintContext& c) {
    TRdSkinClass& skin = *c.Skin;
    if (skin.DrawParentBg_Custom) {
        // The control paints its own backdrop.
        if (skin.DrawBufferBkgTk() == 0) {
            skin.SetDrawBufferTk(0);
            skin.SetDrawBufferBkgTk(PaintStamp());
        }
        return;
    }
    const TRdSkinClassDraw& draw = *skin.Draw();
    const int blur = skin.DrawBkgBlur();
    const bool stale = skin.DrawBufferBkgTk() == 0;
    if (draw.MergeBkg() && skin.DrawAlpha() == 255 && skin.DrawScale() == 100) {
        c.Merge = true;
        if (stale)
            skin.SetDrawBufferTk(0);
    }
    const TRect backRect = (stale && RectIsEmpty(skin.DrawBufferRect())) ? c.Whole() : PaintAndDirty(c);
    bool grown = false;
    Grow(skin.DrawBufferBkg(), c.W, c.H, grown);
    c.CopyRect = grown ? c.Whole() : backRect;
    TPngImage* b = Scratch(c.W, c.H);
    TScratchImage bGuard(b);
    if (!ImageDC(*b)) {
        // No DC for the backdrop image (too large for a bitmap, or no GDI
        // objects left): the backdrop is painted straight under the
        // control, uncached and unblurred. Inside a layer it lies there already.
        if (!c.TargetIsLayer()) {
            const TBackdropOrigin origin = BackdropOrigin(c.Control, skin.DrawParentBg_Deep);
            RdPaintBackdrop(origin.Control, c.TargetDC, origin.OffsetX, origin.OffsetY);
        }
        return;
    }
    TPngImage* source = nullptr;
    if (stale || grown || (blur >= 1 && !skin.DrawBufferBkgBlur())) {
        CaptureBackdrop(c, b, source);
    } else if (!c.Merge) {
        if (blur < 1)
            source = (c.Foreign && c.TargetIsLayer()) ? nullptr : skin.DrawBufferBkg();
        else
            source = skin.DrawBufferBkgBlur();
        if (source)
            CopyImagePixels(*b, *source, c.Foreign ? c.Whole() : c.CopyRect);
    }
    if (c.Merge) {
        const TRect clear = c.Foreign ? c.Whole() : c.PaintRect;
        win::direct::BitBlt(c.TargetDC, clear.left, clear.top, clear.right - clear.left,
                            clear.bottom - clear.top, nullptr, 0, 0, win::BLACKNESS);
    } else if (blur > 0) {
        win::direct::BitBlt(c.TargetDC, 0, 0, c.W, c.H, b->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    } else if (source) {
        const TRect& p = c.PaintRect;
        win::direct::BitBlt(c.TargetDC, p.left, p.top, p.right - p.left, p.bottom - p.top,
                            b->Canvas()->Handle(), p.left, p.top, win::SRCCOPY);
    }
}

TPrepareResult PrepareDrawBuffer(TPaintContext& c, TPrepareResult r) {
    TRdSkinClass& skin = *c.Skin;
    const int scale = skin.DrawScale();
    const int drawBlur = skin.Draw()->DrawBlur();
    const bool stale = skin.DrawBufferTk() == 0;
    if (scale == 100)
        c.CopyRect = (stale && RectIsEmpty(skin.DrawBufferRect())) ? c.Whole() : PaintAndDirty(c);
    else
        c.CopyRect = c.Whole();
    bool grown = false;
    Grow(skin.DrawBuffer(), c.W, c.H, grown);
    if (grown) {
        c.CopyRect = c.Whole();
        skin.SetDrawBufferTk(0);
    }
    skin.DrawBufferRect() = {};
    if (!stale && !grown) {
        // A fresh, unblurred buffer is composed straight from itself.
        if (drawBlur == 0) {
            c.ComposeBuffer = true;
            return prComposeOnly;
        }
        c.WorkImage = Scratch(c.W, c.H);
        c.WorkDC = ImageDC(*c.WorkImage);
        CopyImagePixels(*c.WorkImage, *skin.DrawBuffer(), c.Whole());
        return prComposeOnly;
    }
    skin.SetDrawBufferTk(PaintStamp());
    TPngImage* target = skin.DrawBuffer();
    if (drawBlur == 0) {
        // Without a blur of its own the control paints straight into its
        // draw buffer, which is then composed as it is: the work image
        // would only be copied in and out.
        c.ComposeBuffer = true;
    } else {
        target = c.WorkImage = Scratch(c.W, c.H);
        if (!grown)
            CopyImagePixels(*c.WorkImage, *skin.DrawBuffer(), c.Whole());
    }
    c.WorkDC = ImageDC(*target);
    if (!c.WorkDC) {
        // No DC for the control's image: it paints straight into the target,
        // without effects, and nothing is composed.
        c.WorkDC = c.TargetDC;
        c.ComposeBuffer = false;
        c.Direct = true;
        ClearTarget(c);
        skin.SetDrawBufferTk(0);
        return r;
    }
    c.SavedState = win::SaveDC(c.WorkDC);
    bool fresh = false;
    if (scale == 100) {
        win::IntersectClipRect(c.WorkDC, c.CopyRect.left, c.CopyRect.top, c.CopyRect.right,
                               c.CopyRect.bottom);
        if (c.Merge) {
            TPngImage* backdrop = (skin.DrawBkgBlur() > 0 && skin.DrawBufferBkgBlur())
                                      ? skin.DrawBufferBkgBlur()
                                      : skin.DrawBufferBkg();
            CopyImagePixels(*target, *backdrop, c.CopyRect);
            fresh = true;
        }
    } else {
        const TRect& p = c.PaintRect;
        win::IntersectClipRect(c.WorkDC, p.left * 100 / scale, p.top * 100 / scale,
                               (p.right + 1) * 100 / scale, (p.bottom + 1) * 100 / scale);
    }
    // A control whose painting covers the area with opaque pixels leaves
    // nothing of the clear to see.
    if (!fresh && !(c.FillsItself && r == prErasePaint && scale == 100)) {
        // A clear to transparent: through the alpha hooks BLACKNESS is opaque black.
        const TRect& k = c.CopyRect;
        win::direct::BitBlt(c.WorkDC, k.left, k.top, k.right - k.left, k.bottom - k.top, nullptr, 0, 0,
                            win::BLACKNESS);
    }
    return r;
}

TPrepareResult Prepare(TPaintContext& c, bool wantBackdrop) {
    auto r = (c.Skin->DrawParentBg() && c.Control->Parent()) ? prPaint : prErasePaint;
    c.Merge = false;
    if (r == prPaint && wantBackdrop)
        PrepareBackdrop(c);
    return PrepareDrawBuffer(c, r);
}

// Composes an unscaled, coloured image straight into a paint buffer's
// pixels with the picture-drawing rule DrawRect uses, each row made opaque
// while it is in the cache when the window asks for that; false when the
// buffer's pixels cannot be had.
bool ComposeIntoBuffer(TPaintContext& c, TPngImage& image) {
    if (!c.Bits)
        return false;
    std::vector<TRect> areas;
    for (const TRect& r : c.TargetRects) {
        TRect area{};
        if (!win::IntersectRect(&area, &c.CopyRect, &r))
            area = {};
        area.right = std::min<int>(area.right, image.Width());
        area.bottom = std::min<int>(area.bottom, image.Height());
        // Onto the uncleared target only when every pixel of it is written.
        if (!win::EqualRect(&area, &r))
            ClearTarget(c);
        if (!RectIsEmpty(area))
            areas.push_back(area);
    }
    const bool overClear = c.OverClear;
    const auto& kernels = pixel::RowKernels();
    const auto alpha = static_cast<std::uint32_t>(c.Skin->DrawAlpha());
    for (const TRect& area : areas) {
        const auto n = static_cast<std::size_t>(area.right - area.left);
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* dst = TargetPixel(c, area.left, y);
            const auto* src = static_cast<const std::uint32_t*>(image.Scanline(y)) + area.left;
            if (overClear) {
                pixel::DrawPrgb32OntoClearOpaqueRun(dst, src, n);
                continue;
            }
            kernels.DrawBgra32(dst, src, n, alpha, pixel::TSourceAlpha::saPremultiplied);
            if (c.OpaqueRows)
                pixel::SetAlphaRun(dst, n, 255);
        }
    }
    c.OverClear = false;
    return true;
}

void Compose(TPaintContext& c) {
    TRdSkinClass& skin = *c.Skin;
    const TRdSkinClassDraw& draw = *skin.Draw();
    TPngImage* image = c.ComposeBuffer ? skin.DrawBuffer() : c.WorkImage;
    if (!image) {
        ClearTarget(c);
        return;
    }
    if (draw.DrawBlur() > 0 && !c.ComposeBuffer)
        image->GaussBlur(draw.DrawBlur(), c.W, c.H, 0, 0);
    const int scale = skin.DrawScale();
    if (scale == 100 && !draw.DrawGray() && image->AlphaMode == pamPremultiplied &&
        ComposeIntoBuffer(c, *image)) {
        c.Composed = true;
        return;
    }
    ClearTarget(c);
    const TRect& k = c.CopyRect;
    const int w = k.right - k.left;
    const int h = k.bottom - k.top;
    if (w <= 0 || h <= 0)
        return;
    const int dw = scale == 100 ? w : w * scale / 100;
    const int dh = scale == 100 ? h : h * scale / 100;
    image->DrawRect(c.TargetDC, k.left, k.top, dw, dh, k.left, k.top, w, h,
                    static_cast<std::uint8_t>(skin.DrawAlpha()), draw.DrawGray(), draw.SmoothFilter(),
                    nullptr);
}

// After the control painted into the work image: keep it in the draw
// buffer and compose (the whole control when painting into another surface).
void Finish(TPaintContext& c, TPrepareResult r) {
    c.RestoreWork();
    if (c.Direct)
        return;
    if (!c.ComposeBuffer) {
        if (!c.WorkImage)
            return;
        if (r != prComposeOnly)
            CopyImagePixels(*c.Skin->DrawBuffer(), *c.WorkImage, c.CopyRect);
    }
    if (c.Foreign)
        c.CopyRect = c.Whole();
    Compose(c);
}

void SendPrintClient(TPaintContext& c, TPrepareResult r) {
    const auto dc = reinterpret_cast<win::WPARAM>(c.WorkDC);
    if (r == prErasePaint)
        c.Control->Perform(win::WM_ERASEBKGND, dc, static_cast<win::LPARAM>(dc));
    if (r != prComposeOnly)
        c.Control->Perform(win::WM_PRINTCLIENT, dc, win::PRF_CLIENT);
}

void RunPaintHandler(vcl::TWinControl* control, win::HDC dc) {
    rtl::TMessage paint{win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0, 0};
    vcl::TControlInternals::PaintHandler(control, paint);
}

bool CompositionEnabled() {
    win::BOOL enabled = 0;
    return win::DwmIsCompositionEnabled(&enabled) >= 0 && enabled;
}

void InitContext(TPaintContext& c, vcl::TWinControl* control, TRdSkinClass* skin) {
    c.Control = control;
    c.Skin = skin;
    c.LayeredForm = LayeredFormOf(control);
    const vcl::TPoint size = UnzoomedSize(control, skin);
    c.W = size.x;
    c.H = size.y;
}

void PaintForeign(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin) {
    const auto dc = reinterpret_cast<win::HDC>(message.WParam);
    if (!skin->DrawBuffer()) {
        RunPaintHandler(control, dc);
        return;
    }
    TPaintContext c;
    InitContext(c, control, skin);
    c.TargetDC = dc;
    c.Foreign = true;
    win::RECT box{};
    if (win::GetClipBox(dc, &box) == win::NULLREGION)
        return;
    bool wantBackdrop = skin->DrawParentBg() && skin->DrawBkgBlur() > 0;
    const TRdSkinClassDraw& draw = *skin->Draw();
    if (skin->DrawParentBg() && draw.MergeBkg() && skin->DrawAlpha() == 255 && skin->DrawScale() == 100) {
        wantBackdrop = true;
        if (skin->DrawBufferBkgTk() == 0)
            skin->SetDrawBufferTk(0);
    }
    if (skin->DrawParentBg_Custom && skin->DrawBufferBkgTk() == 0) {
        skin->SetDrawBufferTk(0);
        skin->SetDrawBufferBkgTk(PaintStamp());
    }
    c.PaintRect = c.Whole();
    if (!RectIsEmpty(skin->DrawBufferRect())) {
        TRect r{};
        win::IntersectRect(&r, &c.PaintRect, &skin->DrawBufferRect());
        c.PaintRect = r;
    }
    const TPrepareResult r = Prepare(c, wantBackdrop);
    if (r != prComposeOnly && c.WorkDC)
        RunPaintHandler(control, c.WorkDC);
    Finish(c, r);
}

// Whether nothing is put under the control and its image is composed
// opaque as it is, so that composing writes every pixel of the paint buffer
// and clearing it first would be wasted.
bool ComposesOverNothing(const TPaintContext& c, bool opaque) {
    const TRdSkinClass& skin = *c.Skin;
    return opaque && !(skin.DrawParentBg() && c.Control->Parent()) && skin.DrawAlpha() == 255 &&
           skin.DrawScale() == 100 && !skin.Draw()->DrawGray();
}

// Prepare, the control's painting and compose into the target set up by
// the caller; every pixel of PaintRect comes out opaque unless the control
// is a form.
void PaintInto(TPaintContext& c, bool opaque) {
    TPrepareResult r = prErasePaint;
    try {
        r = Prepare(c, true);
        if (c.WorkDC)
            SendPrintClient(c, r);
    } catch (...) {
        // The target is shown when the paint ends: never what it held before.
        ClearTarget(c);
        throw;
    }
    // The rows composed straight into the target come out opaque already
    // when they cover the whole paint rectangle.
    c.OpaqueRows = opaque && c.CopyRect.left <= c.PaintRect.left && c.CopyRect.right >= c.PaintRect.right &&
                   c.CopyRect.top <= c.PaintRect.top && c.CopyRect.bottom >= c.PaintRect.bottom;
    Finish(c, r);
    if (opaque && !(c.Composed && c.OpaqueRows))
        MakeTargetOpaque(c);
}

// An opaque control composed as it is writes every pixel of the paint
// rectangle; when the window shows all of it unclipped, the control is
// composed straight into the window's pixels and the buffered paint (a
// buffer, then a copy of it) is spared. The same pixels either way.
bool PaintIntoWindow(TPaintContext& c, win::HDC paintDC) {
    std::ptrdiff_t stride = 0;
    std::vector<win::RECT> visible;
    std::uint32_t* pixels = win::SurfaceDCPixels(paintDC, c.PaintRect, stride, visible);
    if (!pixels || stride % 4 != 0)
        return false;
    c.TargetDC = paintDC;
    c.Bits = pixels;
    c.RowWidth = stride / 4;
    c.TargetRects.assign(visible.begin(), visible.end());
    PaintInto(c, true);
    return true;
}

void PaintComposited(TPaintContext& c, win::HDC paintDC) {
    const bool opaque = !rtl::ObjectCast<vcl::TCustomForm>(c.Control);
    c.OverClear = ComposesOverNothing(c, opaque);
    if (c.OverClear && PaintIntoWindow(c, paintDC))
        return;
    win::BP_PAINTPARAMS params{sizeof(win::BP_PAINTPARAMS), c.OverClear ? 0u : win::BPPF_ERASE, nullptr,
                               nullptr};
    win::HDC bufferDC = nullptr;
    const win::HPAINTBUFFER buffer =
        win::BeginBufferedPaint(paintDC, &c.PaintRect, win::BPBF_TOPDOWNDIB, &params, &bufferDC);
    if (!buffer)
        return;
    TEndBufferedPaint endBuffer(buffer);
    c.TargetDC = bufferDC;
    c.Buffer = buffer;
    win::RGBQUAD* bits = nullptr;
    int rowWidth = 0;
    if (win::GetBufferedPaintBits(buffer, &bits, &rowWidth) >= 0 && bits) {
        c.Bits = reinterpret_cast<std::uint32_t*>(bits);
        c.RowWidth = rowWidth;
        c.TargetRects.assign(1, c.PaintRect);
    } else if (c.OverClear) {
        // Without its pixels the buffer cannot be composed into as foreseen.
        c.OverClear = false;
        win::BufferedPaintClear(buffer, &c.PaintRect);
    }
    PaintInto(c, opaque);
}

void PaintUncomposited(TPaintContext& c, win::HDC paintDC) {
    const TRect& p = c.PaintRect;
    TMemoryTarget target(paintDC, p);
    c.TargetDC = target.DC();
    const TPrepareResult r = Prepare(c, true);
    if (c.WorkDC) {
        const auto dc = reinterpret_cast<win::WPARAM>(c.WorkDC);
        if (r == prErasePaint)
            c.Control->Perform(win::WM_ERASEBKGND, dc, static_cast<win::LPARAM>(dc));
        if (r != prComposeOnly)
            RunPaintHandler(c.Control, c.WorkDC);
    }
    Finish(c, r);
    win::direct::BitBlt(paintDC, p.left, p.top, p.right - p.left, p.bottom - p.top, target.DC(), p.left,
                        p.top, win::SRCCOPY);
}

// The system's paint: through a buffered paint under composition, else
// through a memory bitmap of the paint rectangle.
void PaintSystem(vcl::TWinControl* control, TRdSkinClass* skin, TPaintCoverage coverage) {
    const win::HWND wnd = control->WindowHandle();
    win::PAINTSTRUCT ps{};
    const win::HDC paintDC = win::BeginPaint(wnd, &ps);
    TEndPaint endPaint(wnd, ps);
    TPaintContext c;
    InitContext(c, control, skin);
    c.FillsItself = coverage == pcOpaque;
    c.PaintRect = ps.rcPaint;
    // Nothing of the window can be seen (children cover it): nothing to do.
    win::RECT box{};
    TRect visible{};
    if (RectIsEmpty(c.PaintRect) || win::GetClipBox(paintDC, &box) == win::NULLREGION ||
        !win::IntersectRect(&visible, &box, &c.PaintRect))
        return;
    // Only what can be seen is composed (the dirty area is still repainted
    // into the draw buffer whole): a window reaching far beyond its parent
    // is painted through a buffer of its visible part.
    c.PaintRect = visible;
    if (CompositionEnabled())
        PaintComposited(c, paintDC);
    else
        PaintUncomposited(c, paintDC);
}

} // namespace

vcl::TPoint UnzoomedSize(const vcl::TWinControl* control, const TRdSkinClass* skin) {
    if (skin && skin->DrawScale() != 100 && (skin->DrawScaleOrgWidth() > 0 || skin->DrawScaleOrgHeight() > 0))
        return {skin->DrawScaleOrgWidth(), skin->DrawScaleOrgHeight()};
    return {control->Width(), control->Height()};
}

void RdWindowedPaint(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                     TPaintCoverage coverage) {
    if (message.WParam != 0)
        PaintForeign(control, message, skin);
    else
        PaintSystem(control, skin, coverage);
    message.Result = 0;
}

} // namespace skin
