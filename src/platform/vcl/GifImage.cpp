/*
 * Plays a shared, read-only GIF decode through per-image state: the current frame, loops done,
 * speed, loop mode and a thread timer. LoadFromStream and Assign replace the shared frames, and
 * DrawFrame blends the current frame's strip of the composed DIB. Each timer tick calls Advance,
 * which moves on a frame, rearms the timer with that frame's duration and reports Changed.
 * StartTimer arms only with two or more frames while FAnimate is set, so setters can call it
 * freely to restart the interval.
 */
#include "platform/vcl/GifImage.h"

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GifFrames_p.h"
#include "platform/vcl/GraphicStream_p.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Message.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TGIFImage)

namespace {

// AnimationSpeed is a percent of the stored speed, and these are its clamp limits.
constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 1000;
// A delay of 0 would spin; it shows as 10 hundredths, as browsers do.
constexpr int kZeroDelayCs = 10;

} // namespace

// The timer's context is this object, so the timer must die with it.
TGIFImage::~TGIFImage() {
    StopTimer();
}

int TGIFImage::FrameCount() const noexcept {
    return FFrames ? static_cast<int>(FFrames->Frames.size()) : 0;
}

const TGIFFrameInfo& TGIFImage::Frame(int index) const {
    if (index < 0 || index >= FrameCount())
        throw EInvalidGraphicOperation(u"GIF frame index out of range (" + rtl::IntToStr(index) + u")");
    return FFrames->Frames[static_cast<std::size_t>(index)];
}

int TGIFImage::FrameDuration(int index) const {
    const int delayCs = Frame(index).DelayCs;
    // Milliseconds = hundredths x 10 x 100 / speed, truncated: 5 hundredths at 200% give 25 ms,
    // and a delay of 0 at 100% gives 100 ms.
    return (delayCs > 0 ? delayCs : kZeroDelayCs) * 10 * 100 / FAnimationSpeed;
}

int TGIFImage::LoopCount() const noexcept {
    return FFrames && FFrames->HasLoopCount ? FFrames->LoopCount : -1;
}

int TGIFImage::GetWidth() {
    return FFrames ? FFrames->Width : 0;
}

int TGIFImage::GetHeight() {
    return FFrames ? FFrames->Height : 0;
}

bool TGIFImage::GetTransparent() {
    return FFrames && FFrames->Transparent;
}

void TGIFImage::SetWidthValue(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of a GIF image");
}

void TGIFImage::SetHeightValue(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of a GIF image");
}

void TGIFImage::LoadFromStream(rtl::TStream* stream) {
    // The stream is decoded before any state changes, so a refused stream leaves the previous
    // picture and its animation untouched.
    auto frames = gif_p::DecodeGif(graphic_p::ReadRestOfStream(stream));
    StopTimer();
    FAnimate = false;
    FFrames = std::move(frames);
    FFrameIndex = 0;
    FLoopsDone = 0;
    Changed(this);
}

void TGIFImage::SaveToStream(rtl::TStream* stream) {
    // The loaded bytes are written back unchanged; a null stream or an empty picture writes
    // nothing.
    if (FFrames && stream && !FFrames->Bytes.empty())
        stream->WriteBuffer(FFrames->Bytes.data(), static_cast<std::int64_t>(FFrames->Bytes.size()));
}

void TGIFImage::Assign(rtl::TPersistent* source) {
    auto* gif = rtl::ObjectCast<TGIFImage>(source);
    // A source that is not a GIF goes to the base class, while a null source resets this picture
    // to empty with default settings.
    if (source && !gif) {
        inherited::Assign(source);
        return;
    }
    // Returning here keeps self-assignment from stopping the picture's own animation.
    if (gif == this)
        return;
    StopTimer();
    // The decode is shared, not copied; each picture runs its own timer.
    FFrames = gif ? gif->FFrames : nullptr;
    FFrameIndex = gif ? gif->FFrameIndex : 0;
    FLoopsDone = gif ? gif->FLoopsDone : 0;
    FAnimationSpeed = gif ? gif->FAnimationSpeed : 100;
    FAnimateLoop = gif ? gif->FAnimateLoop : glEnabled;
    FAnimate = gif && gif->FAnimate;
    if (FAnimate)
        StartTimer();
    Changed(this);
}

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect) {
    DrawFrame(canvas, rect, 255);
}

void TGIFImage::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) {
    DrawFrame(canvas, rect, opacity);
}

void TGIFImage::DrawFrame(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) {
    if (!FFrames || !canvas || opacity == 0)
        return;
    // AlphaBlend keeps the destination's alpha right where BitBlt through
    // the alpha hooks would make every drawn pixel opaque.
    win::HDC source = win::CreateCompatibleDC(nullptr);
    if (!source)
        return;
    // The frame's strip starts at row FFrameIndex x Height: frame 2 of a 50-high GIF reads rows
    // 100 to 149, stretched into rect.
    win::HGDIOBJ old = win::SelectObject(source, FFrames->Dib);
    // Per-pixel alpha from the premultiplied DIB is scaled by the constant opacity.
    const win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, opacity, win::AC_SRC_ALPHA};
    win::AlphaBlend(canvas->Handle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    source, 0, FFrameIndex * FFrames->Height, FFrames->Width, FFrames->Height, blend);
    // The old bitmap is selected back so the shared DIB is not left in this DC when it is deleted.
    win::SelectObject(source, old);
    win::DeleteDC(source);
}

void TGIFImage::SetAnimationSpeed(int percent) {
    FAnimationSpeed = std::clamp(percent, kMinSpeed, kMaxSpeed);
    // A running timer restarts at once so the new speed applies to the current frame.
    if (FTimer)
        StartTimer();
}

void TGIFImage::SetFrameIndex(int index) {
    // With 5 frames, 9 becomes 4 and -3 becomes 0; with no frames every index becomes 0.
    const int clamped = std::clamp(index, 0, std::max(FrameCount() - 1, 0));
    if (clamped == FFrameIndex)
        return;
    FFrameIndex = clamped;
    if (FTimer)
        StartTimer();
    Changed(this);
}

void TGIFImage::SetAnimate(bool value) {
    if (value == FAnimate)
        return;
    FAnimate = value;
    if (!value) {
        StopTimer();
        return;
    }
    // At the last frame with no loop left to play, the animation rewinds to frame 0, and the loop
    // count restarts from this start.
    if (FFrameIndex == FrameCount() - 1 && !MayStartAgain()) {
        // A finished animation starts again from the beginning.
        FFrameIndex = 0;
        Changed(this);
    }
    FLoopsDone = 0;
    StartTimer();
}

bool TGIFImage::MayStartAgain() const noexcept {
    switch (FAnimateLoop) {
    case glDisabled:
        return false;
    case glContinously:
        return true;
    case glEnabled:
        // With a count of 2, the ends of the first and second plays restart (FLoopsDone 0 and 1)
        // and the third end stops, so the stream plays 3 times.
        return FFrames && FFrames->HasLoopCount &&
               (FFrames->LoopCount == 0 || FLoopsDone < FFrames->LoopCount);
    }
    return false;
}

void TGIFImage::StartTimer() {
    if (FrameCount() < 2 || !FAnimate)
        return;
    // Setting the same thread timer again restarts its interval.
    FTimer = win::SetTimerWithContext(nullptr, FTimer, static_cast<win::UINT>(FrameDuration(FFrameIndex)),
                                      &TGIFImage::TimerTick, this);
}

void TGIFImage::StopTimer() {
    if (FTimer)
        win::KillTimer(nullptr, FTimer);
    // Zeroing the id lets FTimer also serve as the "running" test in SetAnimationSpeed and
    // SetFrameIndex.
    FTimer = 0;
}

void TGIFImage::TimerTick(void* self, unsigned, std::uintptr_t, std::uint32_t) {
    // self is the context pointer given to SetTimerWithContext.
    static_cast<TGIFImage*>(self)->Advance();
}

void TGIFImage::Advance() {
    int next = FFrameIndex + 1;
    if (next >= FrameCount()) {
        if (!MayStartAgain()) {
            // The last frame stays; the animation is over.
            FAnimate = false;
            StopTimer();
            return;
        }
        next = 0;
        // Counts each finished play; MayStartAgain compares it with the stream's loop count.
        ++FLoopsDone;
    }
    FFrameIndex = next;
    StartTimer();
    // OnChange is how a picture's control learns to repaint the new frame.
    Changed(this);
}

} // namespace vcl
