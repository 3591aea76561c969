// GIF streams through giflib's record-level interface: records are read one
// by one, so every size is checked before anything is allocated for it, and
// frames are composed as they arrive.

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/GifFrames_p.h"
#include "platform/win/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace vcl::gif_p {

// The DIB is made only at the end of DecodeGif, so a decode that throws before then leaves Dib
// null and nothing is deleted.
TGifFrames::~TGifFrames() {
    if (Dib)
        win::DeleteObject(Dib);
}

namespace {

// Every refusal raises the same exception type, EInvalidGraphic, with the reason after a common
// prefix.
[[noreturn]] void Refuse(const String& reason) {
    throw EInvalidGraphic(u"Invalid GIF image: " + reason);
}

// A read cursor over the caller's byte vector, handed to giflib as the file's user data;
// ReadFromBytes clamps each read, so Position never passes the vector's size.
struct TReader {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t Position = 0;
};

// giflib's input callback copies at most length bytes from the cursor and returns how many it
// copied; a negative length counts as 0. Example: with 10 bytes left and 16 asked, 10 are copied,
// Position reaches the end, and the next call returns 0.
int ReadFromBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<TReader*>(gif->UserData);
    const std::size_t left = reader->Bytes->size() - reader->Position;
    const std::size_t n = std::min(left, static_cast<std::size_t>(std::max(length, 0)));
    if (n > 0)
        std::memcpy(buffer, reader->Bytes->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

// The deleter closes the giflib handle on every path, including when Refuse throws out of
// TComposer::Run; the close error code is not wanted.
struct TGifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

// The graphic-control extension that applies to the next frame.
struct TPendingControl {
    // These are the defaults for a frame with no graphic-control extension before it; ReadFrame
    // resets FControl after each frame, so one extension governs one frame only.
    int DelayCs = 0;
    TGIFDisposal Disposal = gdUnspecified;
    int TransparentIndex = -1;
};

// Run reads records in stream order; each frame is drawn onto FCanvas, appended to FComposed, then
// disposed, while FControl carries the last graphic-control extension forward to the next frame
// and FOut collects size, frames, loop count and transparency.
class TComposer {
public:
    TComposer(TGifFrames& out, const TGifLimits& limits) : FOut(out), FLimits(limits) {}

    void Run(GifFileType* gif);
    [[nodiscard]] std::vector<std::uint32_t> TakeComposed() { return std::move(FComposed); }

private:
    void ReadExtension(GifFileType* gif);
    void ReadFrame(GifFileType* gif);
    void SizeCanvas(const GifImageDesc& desc, const GifFileType* gif);
    [[nodiscard]] std::vector<GifByteType> ReadRaster(GifFileType* gif, int width, int height,
                                                      bool interlaced);
    void DrawFrame(const TGIFFrameInfo& frame, const GifImageDesc& desc,
                   const std::vector<GifByteType>& raster, const ColorMapObject& map);
    void Dispose(const TGIFFrameInfo& frame, const std::vector<std::uint32_t>& before);
    void CheckSide(int side, const char16_t* what) const;

    // Both references must outlive the composer, as they do inside DecodeGif.
    TGifFrames& FOut;
    const TGifLimits& FLimits;
    TPendingControl FControl;
    // The logical screen, Width x Height pixels of 0xAARRGGBB, all zero (transparent) at first; it
    // is allocated once the first frame has fixed the size.
    std::vector<std::uint32_t> FCanvas;
    // It grows by one whole canvas per frame, a total ReadFrame bounds by MaxPixels before
    // drawing.
    std::vector<std::uint32_t> FComposed; // every frame, one below the other
};

// Refuses a side outside 0..MaxSide; with the default 16384, a 20000-pixel side is refused, while
// 0 passes here and is dealt with by the callers.
void TComposer::CheckSide(int side, const char16_t* what) const {
    if (side < 0 || side > FLimits.MaxSide)
        Refuse(String(what) + u" is larger than " + rtl::IntToStr(FLimits.MaxSide) + u" pixels");
}

void TComposer::Run(GifFileType* gif) {
    CheckSide(gif->SWidth, u"the screen");
    CheckSide(gif->SHeight, u"the screen");
    for (;;) {
        GifRecordType record;
        // Only a read failure after one or more complete frames is taken as the end; any other
        // error, or running out before the first frame, refuses the stream.
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            // Streams often end after their last frame without the trailer.
            if (!FOut.Frames.empty() && gif->Error == D_GIF_ERR_READ_FAILED)
                break;
            Refuse(u"damaged record");
        }
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE)
            ReadExtension(gif);
        else if (record == IMAGE_DESC_RECORD_TYPE)
            ReadFrame(gif);
        else
            Refuse(u"unknown record");
    }
    // A trailer that comes before any image descriptor leaves nothing to show.
    if (FOut.Frames.empty())
        Refuse(u"no image");
}

// Walks each sub-block of one extension: giflib returns the first with the code, each
// DGifGetExtensionNext call the next, and a null block ends the loop. Only the first sub-block of
// a graphic-control extension is read, and the application identifier decides whether later
// sub-blocks hold NETSCAPE2.0 loop data.
void TComposer::ReadExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        Refuse(u"damaged extension");
    bool netscape = false;
    for (bool first = true; block; first = false) {
        // block[0] is the sub-block's length; its data follows.
        if (first && code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
            // A control block shorter than 4 bytes is skipped, so FControl keeps its earlier
            // values.
            GraphicsControlBlock gcb{};
            DGifExtensionToGCB(block[0], block + 1, &gcb);
            // The delay is kept in hundredths as stored; TGIFImage::FrameDuration gives a 0 its
            // display time.
            FControl.DelayCs = gcb.DelayTime;
            // Methods 4 to 7 are not defined; they leave the frame.
            FControl.Disposal = static_cast<TGIFDisposal>(
                gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? gcb.DisposalMode : 0);
            // giflib gives -1 when the transparency flag is clear, the same "none" value as
            // TGIFFrameInfo.
            FControl.TransparentIndex = gcb.TransparentColor;
        } else if (first && code == APPLICATION_EXT_FUNC_CODE) {
            // Only an 11-byte identifier that exactly matches NETSCAPE2.0 lets the following
            // sub-blocks set the loop count.
            netscape = block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
        } else if (netscape && block[0] >= 3 && block[1] == 1) {
            // Sub-block 1 holds a little-endian 16-bit count: bytes 0x05 0x00 give 5, and 0x00
            // 0x00 give 0, meaning no end; a later block of this kind overwrites an earlier one.
            FOut.HasLoopCount = true;
            FOut.LoopCount = block[2] | (block[3] << 8);
        }
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            Refuse(u"damaged extension");
    }
}

// Called for the first frame only. With a zero screen width, a frame at Left 10 and Width 100
// gives a canvas 110 wide, capped at MaxSide; later frames reaching further are clipped by
// ReadFrame.
void TComposer::SizeCanvas(const GifImageDesc& desc, const GifFileType* gif) {
    // A stream without a screen size takes the first frame's extent.
    FOut.Width = gif->SWidth > 0 ? gif->SWidth : std::min(desc.Left + desc.Width, FLimits.MaxSide);
    FOut.Height = gif->SHeight > 0 ? gif->SHeight : std::min(desc.Top + desc.Height, FLimits.MaxSide);
}

// The index raster's size was checked against MaxPixels before this call, so the allocation is
// bounded.
std::vector<GifByteType> TComposer::ReadRaster(GifFileType* gif, int width, int height, bool interlaced) {
    std::vector<GifByteType> raster(static_cast<std::size_t>(width) * height);
    // Interlaced rows arrive in four passes: every 8th from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    // For a 10-row interlaced frame the passes read rows 0,8 then 4 then 2,6 then 1,3,5,7,9, each
    // row once.
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = interlaced ? kStep[pass] : 1;
        for (int y = interlaced ? kStart[pass] : 0; y < height; y += step)
            if (DGifGetLine(gif, &raster[static_cast<std::size_t>(y) * width], width) != GIF_OK)
                Refuse(u"damaged image data");
    }
    return raster;
}

// Checks are ordered so each count or size is refused before anything is allocated for it: frame
// count, sides, frame pixels, colour table, then the composed total.
void TComposer::ReadFrame(GifFileType* gif) {
    if (static_cast<int>(FOut.Frames.size()) >= FLimits.MaxFrames)
        Refuse(u"more than " + rtl::IntToStr(FLimits.MaxFrames) + u" frames");
    if (DGifGetImageDesc(gif) != GIF_OK)
        Refuse(u"damaged image descriptor");
    const GifImageDesc& desc = gif->Image;
    CheckSide(desc.Width, u"a frame");
    CheckSide(desc.Height, u"a frame");
    if (desc.Width == 0 || desc.Height == 0)
        Refuse(u"a frame is empty");
    // The product is 64-bit; 16384 x 16384 gives 268,435,456, which is over the default limit and
    // refused.
    if (std::int64_t{desc.Width} * desc.Height > FLimits.MaxPixels)
        Refuse(u"a frame has more than " + rtl::IntToStr(FLimits.MaxPixels) + u" pixels");
    // A frame's own colour table wins over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        Refuse(u"a frame has no colour table");
    // The first frame fixes the canvas size for the whole stream.
    if (FOut.Frames.empty())
        SizeCanvas(desc, gif);
    const std::int64_t framePixels = std::int64_t{FOut.Width} * FOut.Height;
    // The total counts the frame about to be added: on a 4096 x 4096 canvas, 4 frames make
    // 67,108,864 pixels, exactly the default limit and allowed, and a fifth is refused.
    if (framePixels * static_cast<std::int64_t>(FOut.Frames.size() + 1) > FLimits.MaxPixels)
        Refuse(u"the frames have more than " + rtl::IntToStr(FLimits.MaxPixels) + u" pixels");
    if (FCanvas.empty())
        FCanvas.assign(static_cast<std::size_t>(framePixels), 0);

    const std::vector<GifByteType> raster = ReadRaster(gif, desc.Width, desc.Height, desc.Interlace);
    TGIFFrameInfo frame;
    // Bounds are clipped to the canvas: on a 100-wide screen, Left 90 and Width 20 give 90..100,
    // and Left 150 gives 100..100, an empty frame that draws nothing though its raster is still
    // read.
    frame.Bounds =
        TRect{std::min(desc.Left, FOut.Width), std::min(desc.Top, FOut.Height),
              std::min(desc.Left + desc.Width, FOut.Width), std::min(desc.Top + desc.Height, FOut.Height)};
    frame.DelayCs = FControl.DelayCs;
    frame.Disposal = FControl.Disposal;
    frame.TransparentIndex = FControl.TransparentIndex;
    // The control is cleared so it applies to this frame only.
    FControl = {};

    // The copy is taken before drawing and only for gdPrevious, so Dispose can put the canvas
    // back.
    const std::vector<std::uint32_t> before =
        frame.Disposal == gdPrevious ? FCanvas : std::vector<std::uint32_t>{};
    DrawFrame(frame, desc, raster, *map);
    // The frame is stored after drawing and before disposal; disposal changes only what the next
    // frame draws over.
    FComposed.insert(FComposed.end(), FCanvas.begin(), FCanvas.end());
    // A zero-alpha pixel is one that no frame drew or that background disposal cleared; once set,
    // the flag stays true.
    FOut.Transparent = FOut.Transparent || std::any_of(FCanvas.begin(), FCanvas.end(),
                                                       [](std::uint32_t p) { return (p >> 24) == 0; });
    FOut.Frames.push_back(frame);
    Dispose(frame, before);
}

// Canvas (x, y) takes raster index (x - Left, y - Top), which stays inside the raster because
// Bounds lies within the frame. Pixels come out fully opaque or are left as they were, so the
// canvas holds only opaque or all-zero values, already premultiplied for AlphaBlend.
void TComposer::DrawFrame(const TGIFFrameInfo& frame, const GifImageDesc& desc,
                          const std::vector<GifByteType>& raster, const ColorMapObject& map) {
    for (int y = frame.Bounds.top; y < frame.Bounds.bottom; ++y) {
        const GifByteType* row = &raster[static_cast<std::size_t>(y - desc.Top) * desc.Width];
        std::uint32_t* out = &FCanvas[static_cast<std::size_t>(y) * FOut.Width];
        for (int x = frame.Bounds.left; x < frame.Bounds.right; ++x) {
            const int index = row[x - desc.Left];
            // Indices past the table draw nothing, like the transparent one.
            if (index == frame.TransparentIndex || index >= map.ColorCount)
                continue;
            const GifColorType& c = map.Colors[index];
            // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
            out[x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
    }
}

// gdPrevious restores the copy, and gdBackground clears the clipped rectangle to transparent zero;
// gdUnspecified and gdLeave keep the canvas. An empty Bounds fills zero pixels.
void TComposer::Dispose(const TGIFFrameInfo& frame, const std::vector<std::uint32_t>& before) {
    if (frame.Disposal == gdPrevious) {
        FCanvas = before;
    } else if (frame.Disposal == gdBackground) {
        for (int y = frame.Bounds.top; y < frame.Bounds.bottom; ++y)
            std::fill_n(&FCanvas[static_cast<std::size_t>(y) * FOut.Width + frame.Bounds.left],
                        frame.Bounds.right - frame.Bounds.left, 0u);
    }
}

// A top-down 32-bit DIB holding the composed frames.
win::HBITMAP MakeDib(int width, int height, const std::vector<std::uint32_t>& pixels) {
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so frame i starts at row i x Height, where
    // TGIFImage::DrawFrame reads it.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    win::HBITMAP dib = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    // A failed section raises EOutOfResources rather than EInvalidGraphic.
    if (!dib || !bits)
        throw rtl::EOutOfResources(u"Out of system resources");
    // 32-bit rows need no padding, and pixels holds one entry per DIB pixel, so it copies in one
    // block.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    return dib;
}

} // namespace

// The bytes are taken by value so the decode can keep them for saving.
std::shared_ptr<const TGifFrames> DecodeGif(std::vector<std::uint8_t> bytes, const TGifLimits& limits) {
    auto frames = std::make_shared<TGifFrames>();
    TReader reader{&bytes};
    int error = 0;
    TGifFile gif(DGifOpen(&reader, ReadFromBytes, &error));
    if (!gif)
        Refuse(error == D_GIF_ERR_NOT_GIF_FILE ? u"not a GIF stream" : u"damaged header");
    TComposer composer(*frames, limits);
    composer.Run(gif.get());
    // giflib is closed before bytes is moved, because the reader still points at this local
    // vector.
    gif.reset();
    std::vector<std::uint32_t> composed = composer.TakeComposed();
    // The DIB is as tall as all frames together: 3 frames of 100 x 50 make a 100 x 150 bitmap.
    frames->Dib = MakeDib(frames->Width, frames->Height * static_cast<int>(frames->Frames.size()), composed);
    frames->Bytes = std::move(bytes);
    return frames;
}

} // namespace vcl::gif_p
