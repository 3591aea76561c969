#pragma once

// The decoded frames of a GIF picture, shared (read-only) by every TGIFImage
// that was loaded from or assigned the same stream: the stream's bytes, the
// frames' timing and disposal, and all frames composed, one below the other,
// in one premultiplied 32-bit top-down DIB that AlphaBlend draws from.

#include "platform/vcl/GifImage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vcl::gif_p {

// What a stream may ask for, checked before anything is allocated for it.
struct TGifLimits {
    int MaxSide = 16384;                       // logical screen and frame sides
    std::int64_t MaxPixels = 64 * 1024 * 1024; // one frame's raster; all composed frames together
    int MaxFrames = 10000;
};

class TGifFrames {
public:
    TGifFrames() = default;
    ~TGifFrames();
    TGifFrames(const TGifFrames&) = delete;
    TGifFrames& operator=(const TGifFrames&) = delete;

    int Width = 0;
    int Height = 0;
    // NETSCAPE2.0 loop count (0: without end); absent: play once.
    bool HasLoopCount = false;
    int LoopCount = 0;
    bool Transparent = false; // some composed pixel is transparent
    std::vector<TGIFFrameInfo> Frames;
    std::vector<std::uint8_t> Bytes; // the stream as loaded
    win::HBITMAP Dib = nullptr;      // Width x (Height x frames)
};

// Decodes a whole GIF stream; raises EInvalidGraphic when it is not a GIF,
// is damaged before its first complete frame, or asks for more than limits.
[[nodiscard]] std::shared_ptr<const TGifFrames> DecodeGif(std::vector<std::uint8_t> bytes,
                                                          const TGifLimits& limits = {});

} // namespace vcl::gif_p
