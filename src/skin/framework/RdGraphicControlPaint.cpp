// TRdGraphicControl: painting. Into an off-screen target the control paints
// through its draw buffer (premultiplied, stamped, reused until something
// marks it stale) and is composed with the skin's opacity, zoom, grey and
// smoothing filter; onto any other DC it paints directly.

#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/Paint.h"
#include "platform/win/user/Rect.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/WindowedPaint_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngPixelStore.h"

#include <algorithm>
#include <cstdint>

namespace skin {

namespace {

// The largest buffer side product a 32-bit DIB section can hold.
constexpr std::int64_t MaxBufferBytes = 0x7FFFFFFF;

// NULLREGION and ERROR both mean there is nothing to paint.
bool IsRealRegion(int regionType) noexcept {
    return regionType == win::SIMPLEREGION || regionType == win::COMPLEXREGION;
}

// A memory DC has a bitmap of its own: the off-screen surfaces that
// composited painting needs (draw buffers, double buffers).
bool IsMemoryDC(win::HDC dc) {
    return win::GetObjectType(dc) == win::OBJ_MEMDC;
}

// The caller owns the image and must Free it.
TPngImage* MakeBlank(int width, int height, bool needDC, bool useCache) {
    TPngImage* image = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, width, height, needDC, useCache, true);
    // Making resets the alpha mode; every buffer here is premultiplied.
    image->AlphaMode = pamPremultiplied;
    return image;
}

} // namespace

bool TRdGraphicControl::IsPaintCopy() const {
    return ControlState().Contains(vcl::csPaintCopy);
}

void TRdGraphicControl::Invalidate() {
    // A zero stamp together with an empty rect is the state PaintComposited reads as stale, so the
    // next composed paint redraws everything rather than reusing the buffer.
    FAllSkin->SetDrawBufferTk(0);
    FAllSkin->DrawBufferRect() = {};
    inherited::Invalidate();
}

void TRdGraphicControl::Update() {
    if (FGraphicParent) {
        // A graphic child has no window of its own, so the update is passed up to the topmost
        // graphic control.
        TopGraphicControl()->Update();
        return;
    }
    inherited::Update();
}

void TRdGraphicControl::Repaint() {
    if (!FGraphicParent) {
        inherited::Repaint();
        return;
    }
    const bool shown = Visible() || (ComponentState().Contains(rtl::csDesigning) &&
                                     !ControlStyle().Contains(vcl::csNoDesignVisible));
    vcl::TWinControl* window = WindowParent();
    if (!shown || !window || !window->HandleAllocated())
        return;
    TRdGraphicControl* top = TopGraphicControl();
    // When the top control is not opaque, what lies beneath it must be repainted too, so the
    // normal invalidate-and-update path is used instead of painting straight into the window DC.
    if (!top->ControlStyle().Contains(vcl::csOpaque)) {
        Invalidate();
        Update();
        return;
    }
    win::HDC dc = win::GetDC(window->WindowHandle());
    const vcl::TRect bounds = BoundsRect();
    win::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The buffer is marked stale so the direct paint redraws the control rather than composing old
    // pixels.
    FAllSkin->SetDrawBufferTk(0);
    FAllSkin->DrawBufferRect() = {};
    // Painting starts at the top graphic control, so the window paints that control and the
    // controls after it, clipped to this control's bounds.
    window->PaintControls(dc, top);
    win::ReleaseDC(window->WindowHandle(), dc);
}

win::HDC TRdGraphicControl::GetDeviceContext(win::HWND& windowHandle) {
    // For a graphic child the window parent's DC is returned with its origin moved to the control
    // and clipped to its size; windowHandle receives the window that DC belongs to. Without a
    // window parent, EInvalidOperation is thrown.
    if (!FGraphicParent)
        return inherited::GetDeviceContext(windowHandle);
    vcl::TWinControl* window = WindowParent();
    if (!window)
        throw rtl::EInvalidOperation(u"Control '" + Name() + u"' has no parent window");
    win::HDC dc = window->GetDeviceContext(windowHandle);
    const vcl::TRect bounds = BoundsRect();
    win::SetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
    win::IntersectClipRect(dc, 0, 0, Width(), Height());
    return dc;
}

void TRdGraphicControl::DrawTo(win::HDC dstDC, int dstX, int dstY) {
    // Other object types, including an invalid handle, are ignored.
    const win::DWORD type = win::GetObjectType(dstDC);
    if (type != win::OBJ_DC && type != win::OBJ_MEMDC)
        return;
    vcl::TControlState& state = vcl::TControlInternals::ControlState(this);
    // The flag is cleared afterwards only if it was not already set, so a DrawTo nested inside a
    // paint copy leaves it in place.
    const bool wasCopy = state.Contains(vcl::csPaintCopy);
    state.Include(vcl::csPaintCopy);
    const int saved = win::SaveDC(dstDC);
    // The control's (0,0) lands at (dstX,dstY); for example, with 10 and 20 the control is drawn
    // starting at pixel (10,20).
    win::OffsetViewportOrgEx(dstDC, dstX, dstY, nullptr);
    win::RECT clip{};
    // Nothing is sent when clipping to the control leaves an empty area.
    if (win::IntersectClipRect(dstDC, 0, 0, Width(), Height()) != win::NULLREGION &&
        win::GetClipBox(dstDC, &clip) != win::NULLREGION)
        Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dstDC), 0);
    win::RestoreDC(dstDC, saved);
    if (!wasCopy)
        state.Exclude(vcl::csPaintCopy);
}

void TRdGraphicControl::PaintControls(win::HDC dc, TRdGraphicControl* start) {
    // Without children the DC's state would only be saved and put back.
    if (FControls.empty())
        return;
    // start limits painting to that child and the ones after it, which are the ones above it; a
    // start that is not a child falls back to painting every child.
    auto first = start ? std::find(FControls.begin(), FControls.end(), start) : FControls.begin();
    if (first == FControls.end())
        first = FControls.begin();
    const int outer = win::SaveDC(dc);
    // Children are positioned in scrolled content coordinates, so the origin is shifted back by
    // the scroll offset.
    win::OffsetViewportOrgEx(dc, -FScrollX, -FScrollY, nullptr);
    const bool paintCopy = IsPaintCopy();
    // A copy guards the loop against children being added or removed during painting.
    const std::vector<TRdGraphicControl*> children(first, FControls.end());
    for (TRdGraphicControl* child : children) {
        const bool shown = child->Visible() || (child->ComponentState().Contains(rtl::csDesigning) &&
                                                !child->ControlStyle().Contains(vcl::csNoDesignVisible));
        const vcl::TRect bounds{child->Left(), child->Top(), child->Left() + child->Width(),
                                child->Top() + child->Height()};
        // Hidden children and those outside the DC's clip are skipped without a paint.
        if (!shown || !win::RectVisible(dc, &bounds))
            continue;
        vcl::TControlState& childState = vcl::TControlInternals::ControlState(child);
        if (paintCopy)
            childState.Include(vcl::csPaintCopy);
        const int saved = win::SaveDC(dc);
        win::OffsetViewportOrgEx(dc, child->Left(), child->Top(), nullptr);
        win::IntersectClipRect(dc, 0, 0, child->Width(), child->Height());
        win::RECT clip{};
        // When the child asks for background blur, the pixels already painted under its clip box
        // are blurred in place before the child paints over them.
        if (child->FAllSkin->DrawBkgBlur() > 0 && IsRealRegion(win::GetClipBox(dc, &clip))) {
            // What has been painted under the child so far, blurred: copied
            // with the system's BitBlt, as the alpha hooks would make it opaque.
            const int w = clip.right - clip.left;
            const int h = clip.bottom - clip.top;
            TPngImage* under = MakeBlank(w, h, true, true);
            win::HDC underDC = under->Canvas()->Handle();
            win::direct::BitBlt(underDC, 0, 0, w, h, dc, clip.left, clip.top, win::SRCCOPY);
            under->GaussBlur(child->FAllSkin->DrawBkgBlur(), w, h, 0, 0);
            win::direct::BitBlt(dc, clip.left, clip.top, w, h, underDC, 0, 0, win::SRCCOPY);
            under->Free();
        }
        child->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
        win::RestoreDC(dc, saved);
        // The flag is cleared after every child, whether or not this paint set it.
        childState.Exclude(vcl::csPaintCopy);
    }
    win::RestoreDC(dc, outer);
}

void TRdGraphicControl::WMPaint(rtl::TMessage& message) {
    const vcl::TWMPaint paint(message);
    win::HDC dc = paint.DC();
    if (!dc || ComponentState().Contains(rtl::csDestroying))
        return;
    // A control that is not opaque asks the skin to draw the parent's background under it.
    FAllSkin->SetDrawParentBg(!ControlStyle().Contains(vcl::csOpaque));
    win::RECT clip{};
    if (!IsRealRegion(win::GetClipBox(dc, &clip)))
        return;
    const TRdSkinClassDraw& draw = *FAllSkin->Draw();
    const bool memory = IsMemoryDC(dc);
    // Composing is needed only when the skin uses a draw buffer, opacity below 255, a zoom other
    // than 100, grey or blur.
    const bool effects = FAllSkin->DrawBuffer() || FAllSkin->DrawAlpha() < 255 ||
                         FAllSkin->DrawScale() != 100 || draw.DrawGray() || draw.DrawBlur() > 0;
    // The largest buffer a 32-bit DIB section can hold bounds the cache; a
    // control past it is painted directly, as onto a window.
    const std::int64_t grownW = std::int64_t{Width()} + std::max<std::int64_t>(Width() / 3, 200);
    const std::int64_t grownH = std::int64_t{Height()} + std::max<std::int64_t>(Height() / 3, 200);
    const bool fits = grownW * grownH * 4 <= MaxBufferBytes;
    // Only a memory DC takes the composed path; a window DC, an empty control or one too large for
    // the buffer is painted directly.
    if (memory && effects && fits && Width() > 0 && Height() > 0)
        PaintComposited(dc, clip);
    else
        PaintDirect(dc);
}

void TRdGraphicControl::PaintDirect(win::HDC dc) {
    const bool memory = IsMemoryDC(dc);
    vcl::PaintWithCanvas(*FCanvas, dc, [&] {
        Paint();
        // Children and OnPaintFinally run only on a memory DC; on a window DC only the control's
        // own Paint runs here.
        if (memory) {
            PaintControls(dc, nullptr);
            if (OnPaintFinally)
                OnPaintFinally(this);
        }
    });
}

void TRdGraphicControl::PaintComposited(win::HDC dc, const vcl::TRect& clip) {
    TRdSkinClass& skin = *FAllSkin;
    const TRdSkinClassDraw& draw = *skin.Draw();
    const int scale = skin.DrawScale();
    skin.CreateDrawBuffer();
    const vcl::TRect whole = vcl::Rect(0, 0, Width(), Height());
    vcl::TRect area = whole;
    // At 100% zoom, once the buffer is not in the fully stale state, the repainted area is the
    // clip joined with the recorded dirty rect; at any other zoom it stays the whole control.
    if (scale == 100 && !(skin.DrawBufferTk() == 0 && win::IsRectEmpty(&skin.DrawBufferRect()))) {
        win::UnionRect(&area, &clip, &skin.DrawBufferRect());
        if (win::IsRectEmpty(&area))
            area = clip;
    }
    bool skipClear = false;
    TPngImage* buffer = skin.DrawBuffer();
    // A buffer smaller than the control is regrown with margin. Example: width 90 grows to 290, as
    // a third of 90 is below the 200 minimum. The new blank needs no clear, and the zero stamp
    // forces a full repaint.
    if (buffer->Width() < Width() || buffer->Height() < Height()) {
        const int grownW = std::max(Width() + std::max(Width() / 3, 200), buffer->Width());
        const int grownH = std::max(Height() + std::max(Height() / 3, 200), buffer->Height());
        buffer->MakeBlank(COLOR_RGBALPHA, 8, grownW, grownH, false, true);
        buffer->AlphaMode = pamPremultiplied;
        skin.SetDrawBufferTk(0);
        area = whole;
        skipClear = true;
    }
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    // The destination size is scaled by the zoom. Example: area width 200 at scale 150 is drawn
    // 300 wide.
    const int dstW = scale == 100 ? w : vcl::MulDiv(w, scale, 100);
    const int dstH = scale == 100 ? h : vcl::MulDiv(h, scale, 100);
    const auto alpha = static_cast<std::uint8_t>(skin.DrawAlpha());
    // A stamped buffer with nothing to paint over it is composed as it is:
    // the working image would only copy it.
    if (skin.DrawBufferTk() != 0 && FControls.empty() && !OnPaintFinally && draw.DrawBlur() == 0) {
        skin.DrawBufferRect() = {};
        buffer->DrawRect(dc, area.left, area.top, dstW, dstH, area.left, area.top, w, h, alpha,
                         draw.DrawGray(), draw.SmoothFilter(), nullptr);
        return;
    }
    TPngImage* work = MakeBlank(Width(), Height(), true, true);
    // With blur the whole control is copied, because blurring reads pixels beyond the repainted
    // area.
    CopyImagePixels(*work, *buffer, draw.DrawBlur() != 0 ? whole : area);
    win::HDC workDC = work->Canvas()->Handle();
    // Whether the buffer was already valid is read before stamping; only an unstamped buffer is
    // painted into.
    const bool cached = skin.DrawBufferTk() != 0;
    if (!cached)
        skin.SetDrawBufferTk(PaintStamp());
    skin.DrawBufferRect() = {};
    const int saved = win::SaveDC(workDC);
    if (scale == 100) {
        win::IntersectClipRect(workDC, area.left, area.top, area.right, area.bottom);
    } else {
        // At other zooms the clip is in destination pixels and is divided back into control
        // pixels, plus one to cover rounding. Example: right 151 at scale 150 gives 100 + 1 = 101.
        win::IntersectClipRect(workDC, vcl::MulDiv(clip.left, 100, scale), vcl::MulDiv(clip.top, 100, scale),
                               vcl::MulDiv(clip.right, 100, scale) + 1,
                               vcl::MulDiv(clip.bottom, 100, scale) + 1);
    }
    // A clear to transparent: through the alpha hooks BLACKNESS is opaque black.
    if (!cached && !skipClear)
        win::direct::BitBlt(workDC, area.left, area.top, area.right - area.left, area.bottom - area.top,
                            nullptr, 0, 0, win::BLACKNESS);
    vcl::PaintWithCanvas(*FCanvas, workDC, [&] {
        if (!cached) {
            // Only the control's own Paint output is stored in the buffer, before the children
            // paint, so the buffer holds the control alone and the children are drawn fresh every
            // time.
            Paint();
            CopyImagePixels(*buffer, *work, area);
        }
        PaintControls(workDC, nullptr);
        if (OnPaintFinally)
            OnPaintFinally(this);
    });
    win::RestoreDC(workDC, saved);
    // The control's own blur softens what it and its children drew, as the
    // windowed controls' composing does; the draw buffer keeps it sharp.
    if (draw.DrawBlur() > 0)
        work->GaussBlur(draw.DrawBlur(), Width(), Height(), 0, 0);
    // The repaired area is composed onto the DC with the skin's opacity, grey and smoothing
    // filter, scaled to the destination size.
    work->DrawRect(dc, area.left, area.top, dstW, dstH, area.left, area.top, w, h, alpha, draw.DrawGray(),
                   draw.SmoothFilter(), nullptr);
    work->Free();
}

} // namespace skin
