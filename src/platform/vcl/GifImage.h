#pragma once

// The class library's GIF picture: every frame of a GIF stream composed as
// the stream's disposal methods say, drawn with AlphaBlend (so the alpha of
// premultiplied draw buffers stays right), and animated by a timer of the
// GUI thread. Each frame advance reports a change (OnChange), which is how a
// picture's control learns to repaint. Copies made with Assign share the
// decoded frames; saving writes the bytes that were loaded.

#include "platform/vcl/Graphic.h"

#include <cstdint>
#include <memory>

namespace vcl {

namespace gif_p {
class TGifFrames;
}

// How the animation repeats: not at all, as the stream's loop count says
// (once without one), or without end. The spelling is the class library's.
enum TGIFAnimationLoop { glDisabled, glEnabled, glContinously };

enum TGIFDisposal : std::uint8_t {
    gdUnspecified = 0, // treated as gdLeave
    gdLeave = 1,       // the next frame draws over this one
    gdBackground = 2,  // the frame's rectangle becomes transparent afterwards
    gdPrevious = 3     // what was there before the frame comes back afterwards
};

struct TGIFFrameInfo {
    TRect Bounds;    // inside the logical screen, clipped to it
    int DelayCs = 0; // as stored, in hundredths of a second
    TGIFDisposal Disposal = gdUnspecified;
    int TransparentIndex = -1; // -1: none
};

class TGIFImage : public TGraphic {
    RTL_CLASS(TGIFImage, TGraphic)
public:
    TGIFImage() = default;
    ~TGIFImage() override;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // From another GIF: shares its frames and takes its speed, loop mode,
    // current frame and, when it runs, a running animation of its own.
    void Assign(rtl::TPersistent* source) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) override;

    // Reads the rest of the stream; raises EInvalidGraphic for a stream that
    // is no GIF, is damaged before its first whole frame, or is too large.
    void LoadFromStream(rtl::TStream* stream) override;
    // Writes the bytes that were loaded; nothing when empty.
    void SaveToStream(rtl::TStream* stream) override;

    [[nodiscard]] bool Animate() const noexcept { return FAnimate; }
    // Starting needs two frames or more; a finished animation starts again
    // from its first frame.
    void SetAnimate(bool value);
    [[nodiscard]] TGIFAnimationLoop AnimateLoop() const noexcept { return FAnimateLoop; }
    void SetAnimateLoop(TGIFAnimationLoop value) noexcept { FAnimateLoop = value; }
    // Percent of the stored speed, 1 to 1000 (values outside are clamped).
    [[nodiscard]] int AnimationSpeed() const noexcept { return FAnimationSpeed; }
    void SetAnimationSpeed(int percent);

    [[nodiscard]] int FrameCount() const noexcept;
    [[nodiscard]] int FrameIndex() const noexcept { return FFrameIndex; }
    // Shows another frame (clamped) and reports the change.
    void SetFrameIndex(int index);
    // Raises EInvalidGraphicOperation for an index out of range.
    [[nodiscard]] const TGIFFrameInfo& Frame(int index) const;
    // How long the frame shows at the current speed, in milliseconds: a
    // delay of 0 counts as 10 hundredths.
    [[nodiscard]] int FrameDuration(int index) const;
    // The stream's loop count (0: without end); -1 when it has none.
    [[nodiscard]] int LoopCount() const noexcept;

protected:
    [[nodiscard]] bool GetEmpty() override { return !FFrames; }
    [[nodiscard]] int GetWidth() override;
    [[nodiscard]] int GetHeight() override;
    // A GIF's size is its stream's.
    void SetWidthValue(int) override;
    void SetHeightValue(int) override;
    [[nodiscard]] bool GetTransparent() override;

private:
    static void TimerTick(void* self, unsigned msg, std::uintptr_t id, std::uint32_t time);
    void StartTimer();
    void StopTimer();
    void Advance();
    [[nodiscard]] bool MayStartAgain() const noexcept;
    void DrawFrame(TCanvas* canvas, const TRect& rect, std::uint8_t opacity);

    std::shared_ptr<const gif_p::TGifFrames> FFrames;
    int FFrameIndex = 0;
    int FLoopsDone = 0;
    bool FAnimate = false;
    TGIFAnimationLoop FAnimateLoop = glEnabled;
    int FAnimationSpeed = 100;
    std::uintptr_t FTimer = 0;
};

} // namespace vcl
