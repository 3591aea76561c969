/*
 * Builds GIF byte streams for the tests with giflib's encoder, which writes into a vector through
 * a callback. EncodeGif writes the screen descriptor with the global colour table, then an
 * optional NETSCAPE2.0 loop block, then each frame through PutFrame, and closes the file. PutFrame
 * puts each frame's graphics control extension before its image descriptor and pixel rows. Every
 * failing giflib call throws std::runtime_error through Check.
 */
#include "GifTestStreams.h"

#include <gif_lib.h>
#include <stdexcept>
#include <string>

namespace vcl::test {

namespace {

// giflib's output callback: UserData is the vector given to EGifOpen, and returning length reports
// every byte as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void Check(int result, const char* what) {
    if (result != GIF_OK)
        throw std::runtime_error(std::string("test GIF encoder: ") + what);
}

// GIF colour tables hold a power of two entries, at least 2, so the size is rounded up: 3 colours
// give 4, 5 give 8, and the extra entries stay zero. An empty palette returns null, which writes
// no table.
ColorMapObject* MakeMap(const std::vector<std::array<std::uint8_t, 3>>& palette) {
    if (palette.empty())
        return nullptr;
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    return GifMakeMapObject(size, colours.data());
}

void PutFrame(GifFileType* gif, const TTestGifFrame& f) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = f.Disposal;
    gcb.DelayTime = f.DelayCs;
    gcb.TransparentColor = f.TransparentIndex;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&gcb, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "control");
    ColorMapObject* local = MakeMap(f.LocalPalette);
    const int put = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local);
    GifFreeMapObject(local);
    Check(put, "image descriptor");
    std::vector<int> rows;
    // Interlaced rows are stored in four passes (every 8th from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1). For height 8 the order is 0, 4, 2, 6, 1, 3, 5, 7, and EGifPutLine
    // takes lines in stored order.
    if (f.Interlaced) {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < f.Height; y += kStep[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < f.Height; ++y)
            rows.push_back(y);
    }
    for (int y : rows) {
        // Indices must hold Width x Height entries, or these iterators run past its end.
        std::vector<GifPixelType> line(f.Indices.begin() + y * f.Width,
                                       f.Indices.begin() + (y + 1) * f.Width);
        Check(EGifPutLine(gif, line.data(), f.Width), "line");
    }
}

} // namespace

std::vector<std::uint8_t> EncodeGif(const TTestGif& gif) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, WriteToVector, &error);
    if (!file)
        throw std::runtime_error("test GIF encoder: open");
    // Selects GIF89a, which the control and application extensions need.
    EGifSetGifVersion(file, true);
    ColorMapObject* global = MakeMap(gif.Palette);
    const int screen = EGifPutScreenDesc(file, gif.Width, gif.Height, 8, 0, global);
    GifFreeMapObject(global);
    Check(screen, "screen");
    if (gif.LoopCount >= 0) {
        // Sub-block id 1, then the count little-endian: 258 is written as 2, 1.
        const GifByteType loop[3] = {1, static_cast<GifByteType>(gif.LoopCount & 0xFF),
                                     static_cast<GifByteType>(gif.LoopCount >> 8)};
        Check(EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE), "loop");
        Check(EGifPutExtensionBlock(file, 11, "NETSCAPE2.0"), "loop");
        Check(EGifPutExtensionBlock(file, 3, loop), "loop");
        Check(EGifPutExtensionTrailer(file), "loop");
    }
    for (const TTestGifFrame& f : gif.Frames)
        PutFrame(file, f);
    // Closing writes the ';' trailer that the tests check for and cut off.
    Check(EGifCloseFile(file, &error), "close");
    return out;
}

TTestGifFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs,
                         int disposal) {
    TTestGifFrame f;
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = height;
    f.Indices.assign(static_cast<std::size_t>(width) * height, index);
    f.DelayCs = delayCs;
    f.Disposal = disposal;
    return f;
}

} // namespace vcl::test
