#pragma once

// GIF streams for tests, written with giflib's encoder: frames with their
// own rectangles, delays, disposal and transparent index, a NETSCAPE2.0
// loop count, interlaced rows, and streams cut short.

#include <array>
#include <cstdint>
#include <vector>

namespace vcl::test {

struct TTestGifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 1;
    int Height = 1;
    std::vector<std::uint8_t> Indices; // Width x Height, rows top-down
    int DelayCs = 0;
    int Disposal = 0;
    int TransparentIndex = -1;
    bool Interlaced = false;
    std::vector<std::array<std::uint8_t, 3>> LocalPalette; // empty: the global one
};

struct TTestGif {
    int Width = 1;
    int Height = 1;
    std::vector<std::array<std::uint8_t, 3>> Palette; // empty: no global table
    std::vector<TTestGifFrame> Frames;
    int LoopCount = -1; // -1: no NETSCAPE2.0 extension
};

[[nodiscard]] std::vector<std::uint8_t> EncodeGif(const TTestGif& gif);

// A frame of one colour index.
[[nodiscard]] TTestGifFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index,
                                       int delayCs = 0, int disposal = 0);

} // namespace vcl::test
