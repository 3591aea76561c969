/*
 * Builds an animated GIF in memory from RGBA frames that are all the same size, using giflib.
 * Every frame is first flattened onto white. All frames are then quantised together into one
 * 256-entry palette, and each entry is replaced by the mean of the colours it covers. The frames
 * are written as GIF89a with a loop extension. After the first frame, each frame carries only the
 * rectangle that changed from the one before it, and since no frame is disposed, each one is drawn
 * over the last. A giflib write callback appends every byte to a vector owned by AssembleGif.
 */
#include "GifAssembly.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace artgen {

namespace {

struct TIndexedFrames {
    int Width = 0;
    int Height = 0;
    std::vector<GifColorType> Palette;
    // Frame f's indices start at f * Width * Height; ChangedRect and PutFrame both depend on this
    // layout.
    std::vector<GifByteType> Indices; // all frames, one below the other
};

// The quantiser keeps five bits per channel, so its white is (248,248,248)
// and the animation would sit in a grey square on a white page. Each entry
// becomes the mean of the colours it stands for.
void RefinePalette(TIndexedFrames& frames, const std::vector<GifByteType>& red,
                   const std::vector<GifByteType>& green, const std::vector<GifByteType>& blue) {
    struct TSum {
        std::uint64_t R = 0, G = 0, B = 0, Count = 0;
    };
    std::vector<TSum> sums(frames.Palette.size());
    for (std::size_t i = 0; i < frames.Indices.size(); ++i) {
        TSum& sum = sums[frames.Indices[i]];
        sum.R += red[i];
        sum.G += green[i];
        sum.B += blue[i];
        ++sum.Count;
    }
    for (std::size_t c = 0; c < sums.size(); ++c) {
        const TSum& sum = sums[c];
        if (sum.Count == 0)
            continue;
        auto mean = [&](std::uint64_t total) {
            // The mean is rounded to the nearest value: a total of 10 over 4 pixels gives (10 + 2)
            // / 4 = 3.
            return static_cast<GifByteType>((total + sum.Count / 2) / sum.Count);
        };
        frames.Palette[c] = {mean(sum.R), mean(sum.G), mean(sum.B)};
    }
}

// Quantises all frames as one tall picture, so they share one palette.
// Frames are drawn on white: a pixel's alpha blends it with white.
TIndexedFrames Quantise(const std::vector<TRgbaImage>& frames) {
    TIndexedFrames out;
    out.Width = frames.front().Width;
    out.Height = frames.front().Height;
    const std::size_t framePixels = static_cast<std::size_t>(out.Width) * out.Height;
    const std::size_t total = framePixels * frames.size();
    std::vector<GifByteType> red(total), green(total), blue(total);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (frames[f].Width != out.Width || frames[f].Height != out.Height)
            throw std::runtime_error("frame " + std::to_string(f) + " differs in size from the first");
        for (std::size_t i = 0; i < framePixels; ++i) {
            const std::uint8_t* p = &frames[f].Pixels[i * 4];
            // The blend is rounded. With c = 0 and a = 128 it gives (0 + 255*127 + 127) / 255 =
            // 127; a = 255 keeps c unchanged, and a = 0 gives 255.
            auto onWhite = [a = p[3]](std::uint8_t c) {
                return static_cast<GifByteType>((c * a + 255 * (255 - a) + 127) / 255);
            };
            red[f * framePixels + i] = onWhite(p[0]);
            green[f * framePixels + i] = onWhite(p[1]);
            blue[f * framePixels + i] = onWhite(p[2]);
        }
    }
    // colours is both an input and an output: it asks for up to 256 colours and receives the
    // number used. The palette is still written with 256 entries.
    int colours = 256;
    out.Palette.resize(256);
    out.Indices.resize(total);
    if (GifQuantizeBuffer(static_cast<unsigned>(out.Width), static_cast<unsigned>(out.Height * frames.size()),
                          &colours, red.data(), green.data(), blue.data(), out.Indices.data(),
                          out.Palette.data()) != GIF_OK)
        throw std::runtime_error("the frames could not be quantised");
    RefinePalette(out, red, green, blue);
    return out;
}

struct TRect {
    int Left, Top, Right, Bottom;
};

// The rectangle in which frame `f` differs from frame `f - 1`; at least one pixel.
TRect ChangedRect(const TIndexedFrames& frames, std::size_t f) {
    const int w = frames.Width;
    const int h = frames.Height;
    if (f == 0)
        return {0, 0, w, h};
    // The frames are stacked, so the previous frame starts exactly one frame's worth of indices
    // earlier.
    const GifByteType* now = &frames.Indices[f * w * h];
    const GifByteType* before = now - static_cast<std::ptrdiff_t>(w) * h;
    // The rectangle starts inverted, so the first differing pixel sets all four edges; Right and
    // Bottom are exclusive.
    TRect r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (now[y * w + x] != before[y * w + x]) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    // If a frame is identical to the one before it, a 1x1 rectangle at the origin is used, because
    // an image needs at least one pixel. Redrawing that pixel with the same index changes nothing.
    return r.Right > r.Left ? r : TRect{0, 0, 1, 1};
}

// giflib's output callback: returning the full length tells giflib that every byte was written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void Check(int result, GifFileType* gif, const char* what) {
    if (result != GIF_OK)
        throw std::runtime_error(std::string(what) + ": " + GifErrorString(gif->Error));
}

void PutLoopExtension(GifFileType* gif, int loopCount) {
    static constexpr char kApplication[] = "NETSCAPE2.0";
    // The sub-block is 1 followed by the loop count, low byte first; a count of 0 is the
    // well-known convention for looping forever.
    const GifByteType loop[3] = {1, static_cast<GifByteType>(loopCount & 0xFF),
                                 static_cast<GifByteType>((loopCount >> 8) & 0xFF)};
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop extension");
    // 11 is the length of the application identifier without its terminating null.
    Check(EGifPutExtensionBlock(gif, 11, kApplication), gif, "loop extension");
    Check(EGifPutExtensionBlock(gif, 3, loop), gif, "loop extension");
    Check(EGifPutExtensionTrailer(gif), gif, "loop extension");
}

void PutFrame(GifFileType* gif, const TIndexedFrames& frames, std::size_t f, int delayCs) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT; // the next frame draws over this one
    // The delay is in hundredths of a second.
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&gcb, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), gif,
          "frame control");
    const TRect r = ChangedRect(frames, f);
    // Passing false and nullptr writes the frame without interlace and without a local colour map,
    // so it uses the global palette.
    Check(EGifPutImageDesc(gif, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, false, nullptr), gif,
          "frame");
    const std::size_t frameStart = f * frames.Width * frames.Height;
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::vector<GifByteType> row(&frames.Indices[frameStart + y * frames.Width + r.Left],
                                     &frames.Indices[frameStart + y * frames.Width + r.Right]);
        Check(EGifPutLine(gif, row.data(), static_cast<int>(row.size())), gif, "frame");
    }
}

} // namespace

std::vector<std::uint8_t> AssembleGif(const std::vector<TRgbaImage>& frames, const TGifOptions& options) {
    if (frames.empty())
        throw std::runtime_error("no frames");
    const TIndexedFrames indexed = Quantise(frames);
    std::vector<std::uint8_t> out;
    int error = 0;
    // out becomes gif->UserData, which WriteToVector appends to.
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif)
        throw std::runtime_error(std::string("encoder: ") + GifErrorString(error));
    auto close = [](GifFileType* g) { EGifCloseFile(g, nullptr); };
    // The guard closes and frees the encoder if anything below throws.
    std::unique_ptr<GifFileType, decltype(close)> guard(gif, close);
    // GIF89a is needed for the graphics control and application extensions.
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = GifMakeMapObject(256, indexed.Palette.data());
    if (!palette)
        throw std::runtime_error("out of memory");
    const int screen = EGifPutScreenDesc(gif, indexed.Width, indexed.Height, 8, 0, palette);
    // The map is freed right after the screen descriptor is written and before its result is
    // checked, so it is released on either outcome.
    GifFreeMapObject(palette);
    Check(screen, gif, "screen");
    PutLoopExtension(gif, options.LoopCount);
    for (std::size_t f = 0; f < frames.size(); ++f)
        PutFrame(gif, indexed, f, options.DelayCs);
    int closeError = 0;
    // The encoder is released from the guard first, so that it is closed only once; this explicit
    // close is the one whose error is reported.
    if (EGifCloseFile(guard.release(), &closeError) != GIF_OK)
        throw std::runtime_error(std::string("encoder: ") + GifErrorString(closeError));
    return out;
}

} // namespace artgen
