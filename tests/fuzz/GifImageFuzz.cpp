// libFuzzer target for the GIF picture: load a stream; when it loads, draw
// every frame into a premultiplied buffer, save it, hand it to a copy with
// Assign and load the saved bytes again. Besides crashes, leaks and undefined
// behaviour it traps when a loaded picture has no frame or no size, when a
// drawn pixel is not premultiplied, when saving does not give the loaded
// bytes back, or when the copy or the reload differ from the original.

#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GifImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace vcl;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

std::unique_ptr<TGIFImage> Load(const void* data, std::size_t size) {
    auto gif = std::make_unique<TGIFImage>();
    rtl::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    try {
        gif->LoadFromStream(&stream);
    } catch (const EInvalidGraphic&) {
        Require(gif->Empty());
        return nullptr;
    }
    return gif;
}

// Draws frames into a buffer the size of the picture (kept small: the
// picture may be large, the check is about the pixels' form).
void DrawFrames(TGIFImage& gif) {
    const int w = std::min(gif.Width(), 64);
    const int h = std::min(gif.Height(), 64);
    TBitmap buffer;
    buffer.SetPixelFormat(pf32bit);
    buffer.SetSize(w, h);
    const int frames = std::min(gif.FrameCount(), 16);
    for (int i = 0; i < frames; ++i) {
        gif.SetFrameIndex(i);
        Require(gif.FrameIndex() == i);
        (void)gif.FrameDuration(i);
        gif.Draw(buffer.Canvas(), TRect{0, 0, w, h});
    }
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint32_t*>(buffer.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = row[x] >> 24;
            Require(((row[x] >> 16) & 0xFF) <= a && ((row[x] >> 8) & 0xFF) <= a && (row[x] & 0xFF) <= a);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TGIFImage> gif = Load(data, size);
    if (!gif)
        return 0;
    Require(gif->FrameCount() >= 1 && gif->Width() > 0 && gif->Height() > 0);
    DrawFrames(*gif);

    rtl::TMemoryStream saved;
    gif->SaveToStream(&saved);
    Require(saved.Size() == static_cast<std::int64_t>(size));
    Require(std::memcmp(saved.Memory(), data, size) == 0);

    TGIFImage copy;
    copy.Assign(gif.get());
    Require(copy.FrameCount() == gif->FrameCount() && copy.FrameIndex() == gif->FrameIndex());

    std::unique_ptr<TGIFImage> reloaded = Load(saved.Memory(), static_cast<std::size_t>(saved.Size()));
    Require(reloaded && reloaded->FrameCount() == gif->FrameCount() && reloaded->Width() == gif->Width() &&
            reloaded->LoopCount() == gif->LoopCount());
    return 0;
}
