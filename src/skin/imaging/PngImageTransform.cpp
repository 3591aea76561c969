// Transforms that change an image's storage or every pixel: conversion to
// 32 bits, turning, grey, and adding or removing transparency.

#include "platform/pixel/PixelMath.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunktRNS.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageStore_p.h"
#include "skin/imaging/PngList.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace skin {

namespace {

using TRows = std::vector<std::uint8_t>;

// The rows of a buffer of the header's layout, unpadded copies.
TRows CopyRows(const std::uint8_t* bits, int bytesPerRow, int height) {
    // A null buffer gives an empty vector, which callers test before narrowing rows from it.
    if (!bits)
        return {};
    // The size is computed in size_t, so that, for example, 100 bytes per row times 3 rows gives
    // 300 bytes without int overflow. Any padding within the stride is copied too.
    return TRows(bits, bits + std::size_t(bytesPerRow) * height);
}

// 3-byte pixels out of 4-byte ones, or the same bytes when both are alike.
void NarrowRows(std::uint8_t* dst, int dstRow, const TRows& src, int srcRow, int width, int height,
                int srcBits) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src.data() + std::size_t(y) * srcRow;
        std::uint8_t* d = dst + std::size_t(y) * dstRow;
        // Non-32-bit sources (24-bit colour or grey) already have the target's colour bytes,
        // because their alpha lives in a separate plane. So the shorter of the two strides is
        // copied as it is.
        if (srcBits != 32) {
            std::memcpy(d, s, std::size_t(std::min(srcRow, dstRow)));
            continue;
        }
        // From a 32-bit source, the first three bytes of each 4-byte pixel are kept and byte 3 is
        // dropped. For example, pixel 2 reads bytes 8..10 and writes bytes 6..8.
        for (int x = 0; x < width; ++x)
            std::memcpy(d + std::size_t(x) * 3, s + std::size_t(x) * 4, 3);
    }
}

// Where turned pixel (x, y) of a w x h image (new size) comes from in the old one.
std::size_t TurnedFrom(TPngTurnAngle angle, int x, int y, int oldW, int oldH) {
    // Pixels are mapped in reverse: for each new position, this finds its source. For pta90, new
    // (0,0) reads old (0, oldH-1), the bottom-left corner, which is a clockwise quarter turn. For
    // pta270, new (0,0) reads old (oldW-1, 0). Any other angle copies the pixel straight.
    int ox = x;
    int oy = y;
    switch (angle) {
    case pta90:
        ox = y, oy = oldH - 1 - x;
        break;
    case pta180:
        ox = oldW - 1 - x, oy = oldH - 1 - y;
        break;
    case pta270:
        ox = oldW - 1 - y, oy = x;
        break;
    case ptaHorzFlip:
        ox = oldW - 1 - x;
        break;
    case ptaVertFlip:
        oy = oldH - 1 - y;
        break;
    }
    // This is a row-major index into a tightly packed old image, as Pixels32 builds it.
    return std::size_t(oy) * oldW + ox;
}

// Every new pixel is written as one 32-bit word from the old copy, so the buffer must hold 4-byte
// pixels in rows of bytesPerRow.
void TurnBuffer(std::uint8_t* bits, int bytesPerRow, const std::vector<std::uint32_t>& old,
                TPngTurnAngle angle, int oldW, int oldH, int newW, int newH) {
    for (int y = 0; y < newH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * bytesPerRow);
        for (int x = 0; x < newW; ++x)
            row[x] = old[TurnedFrom(angle, x, y, oldW, oldH)];
    }
}

// The rows are copied without their stride padding, so pixel (x, y) sits at y * w + x, as
// TurnedFrom expects.
std::vector<std::uint32_t> Pixels32(const std::uint8_t* bits, int bytesPerRow, int w, int h) {
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[std::size_t(y) * w], bits + std::size_t(y) * bytesPerRow, std::size_t(w) * 4);
    return pixels;
}

// The grey value of every pixel's three colour bytes (of bytes per pixel).
void GreyRows(std::uint8_t* bits, int bytesPerRow, int bytes, int w, int h) {
    // bytes is the pixel step, 3 or 4. Stored pixels are BGR, so p[2] is passed as red. Any fourth
    // byte (alpha) is left untouched.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = bits + std::size_t(y) * bytesPerRow;
        for (int x = 0; x < w; ++x, p += bytes)
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(pixel::GreyOfRgb(p[2], p[1], p[0]));
    }
}

} // namespace

bool TPngImage::ConvertTo32Bit() {
    // A failure returns false, which makes TurnDirection and the other callers stop.
    if (!EnsurePixels())
        return false;
    const int bits = FHeader->BitCount();
    // The image is already 32-bit, so nothing changes and Changed is not raised.
    if (bits == 32)
        return true;
    const int w = Width();
    const int h = Height();
    // With no pixels to carry over, only the storage is rebuilt as 8-bit RGBA.
    if (w == 0 || h == 0 || !FHeader->ImageData) {
        RebuildStore(this, COLOR_RGBALPHA, 8, true);
        return true;
    }
    // Straight 24-bit pixels with their own alpha stay straight; every other
    // storage is drawn onto transparent black, which premultiplies it (and
    // leaves key-coloured pixels at 0).
    const bool ownAlpha = bits == 24 && FHeader->ImageAlpha;
    // The pixels are read as BGRA words while the old storage still exists. They are written back
    // after RebuildStore.
    std::vector<std::uint32_t> pixels = BgraPixelsOf(this, vcl::Rect(0, 0, w, h));
    if (!ownAlpha)
        for (std::uint32_t& p : pixels)
            p = pixel::DrawPixelBgra32(0, p, 255, pixel::TSourceAlpha::saStraight);
    // The Extra plane, holding low bytes of 16-bit samples, is kept only from 24-bit storage. Its
    // old stride is saved because rows are written back into a store built with its own
    // FBytesPerRow.
    const bool keepExtra = bits == 24 && FHeader->ExtraImageData;
    const TRows extra = keepExtra ? CopyRows(FHeader->ExtraImageData, FBytesPerRow, h) : TRows{};
    const int extraRow = FBytesPerRow;
    // The bit depth is kept when the Extra plane is carried over, so that the rebuilt store has
    // one to receive it.
    RebuildStore(this, COLOR_RGBALPHA, keepExtra ? FHeader->BitDepth() : 8, true);
    for (int y = 0; y < h; ++y)
        std::memcpy(FHeader->ImageData + std::size_t(y) * FBytesPerRow, &pixels[std::size_t(y) * w],
                    std::size_t(w) * 4);
    // Old 3-byte Extra pixels are widened into 4-byte slots. For example, x = 5 reads offset 15
    // and writes bytes 20..22. The fourth byte stays as the rebuild left it.
    if (keepExtra && FHeader->ExtraImageData)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(FHeader->ExtraImageData + std::size_t(y) * FBytesPerRow + std::size_t(x) * 4,
                            &extra[std::size_t(y) * extraRow + std::size_t(x) * 3], 3);
    // Only pixels that were drawn are premultiplied; with own alpha, AlphaMode stays as it was.
    if (!ownAlpha)
        AlphaMode = pamPremultiplied;
    Changed(this);
    return true;
}

void TPngImage::TurnDirection(TPngTurnAngle Angle) {
    // The turn moves 32-bit words, so it needs a 32-bit store. An empty image is left as it is.
    if (!ConvertTo32Bit() || Empty())
        return;
    UniquePng();
    const int w = Width();
    const int h = Height();
    // Snapshots are taken because the turn writes into the same image, so reading in place would
    // pick up pixels already moved.
    const std::vector<std::uint32_t> old = Pixels32(FHeader->ImageData, FBytesPerRow, w, h);
    const std::vector<std::uint32_t> oldExtra = FHeader->ExtraImageData
                                                    ? Pixels32(FHeader->ExtraImageData, FBytesPerRow, w, h)
                                                    : std::vector<std::uint32_t>{};
    // Quarter turns swap width and height. A half turn and the flips keep the size.
    const bool swap = Angle == pta90 || Angle == pta270;
    if (swap)
        Resize(h, w, 255, false, 0, 0);
    const int newW = Width();
    const int newH = Height();
    TurnBuffer(FHeader->ImageData, FBytesPerRow, old, Angle, w, h, newW, newH);
    if (FHeader->ExtraImageData && !oldExtra.empty())
        TurnBuffer(FHeader->ExtraImageData, FBytesPerRow, oldExtra, Angle, w, h, newW, newH);
    // The separate alpha plane is w bytes per row, so after a quarter turn it is refilled from the
    // turned pixels.
    UpdateAlphaScanline();
    Changed(this);
}

void TPngImage::GrayscaleRGB() {
    if (!EnsurePixels() || Empty())
        return;
    // Below 24 bits, and for a key colour that grey would lose, the
    // transparency moves into 32-bit alpha first.
    const int bits = FHeader->BitCount();
    const bool keyed = bits == 24 && !FHeader->ImageAlpha && TransparencyMode() == ptmBit;
    // Anything below 24 bits is converted to 32 bits. For example, 8-bit grey or palette data ends
    // as 32-bit, so bytes below is 3 or 4.
    if ((bits < 24 || keyed) && !ConvertTo32Bit())
        return;
    UniquePng();
    if (!FHeader->ImageData)
        return;
    const int bytes = FHeader->BitCount() / 8;
    GreyRows(FHeader->ImageData, FBytesPerRow, bytes, Width(), Height());
    // The Extra plane has the same layout, and its bytes go through the same grey computation.
    if (FHeader->ExtraImageData)
        GreyRows(FHeader->ExtraImageData, FBytesPerRow, bytes, Width(), Height());
    Changed(this);
}

void TPngImage::UpdateAlphaScanline() {
    // This runs only when both copies of alpha exist: byte 3 of each 32-bit pixel, and the plane.
    if (!EnsurePixels() || FHeader->BitCount() != 32 || !FHeader->ImageAlpha || !FHeader->ImageData)
        return;
    const int w = Width();
    for (int y = 0; y < Height(); ++y) {
        const std::uint8_t* row = FHeader->ImageData + std::size_t(y) * FBytesPerRow;
        // The plane is tightly packed at w bytes per row, unlike the image's FBytesPerRow.
        std::uint8_t* plane = FHeader->ImageAlpha + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            plane[x] = row[std::size_t(x) * 4 + 3];
    }
}

void TPngImage::CreateAlpha(std::uint8_t newAlpha) {
    if (!EnsurePixels())
        return;
    std::uint8_t ct = FHeader->ColorType();
    if (ct == COLOR_PALETTE) {
        auto* trns = fChunkList->Find<TChunktRNS>();
        if (!trns)
            trns = fChunkList->Add<TChunktRNS>();
        // Palette images get one alpha per possible index, so depth 4 gives 16 entries. Pixels
        // themselves are not touched.
        trns->SetPaletteAlpha(1 << FHeader->BitDepth(), newAlpha);
        Changed(this);
        return;
    }
    // Grey below 8 bits has no alpha form of its own.
    if (ct == COLOR_GRAYSCALE && FHeader->BitDepth() < 8) {
        if (!ConvertTo32Bit())
            return;
        AlphaMode = pamDefined;
        ct = COLOR_RGBALPHA;
    }
    UniquePng();
    // The area is computed in size_t, so large images do not overflow int.
    const auto area = std::size_t(Width()) * std::size_t(Height());
    if (ct == COLOR_GRAYSCALE || ct == COLOR_RGB) {
        // The key colour in tRNS is replaced by a real alpha channel, so the chunk goes.
        if (auto* trns = fChunkList->Find<TChunktRNS>())
            fChunkList->RemoveChunk(trns);
        FHeader->IHDRData.ColorType = ct == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA;
        if (area > 0 && !FHeader->ImageAlpha)
            FHeader->ImageAlpha = PngAllocPixels(std::int64_t(area), FHeader->Width(), FHeader->Height());
        AlphaMode = pamDefined;
    } else if (ct != COLOR_GRAYSCALEALPHA && ct != COLOR_RGBALPHA) {
        return;
    }
    if (FHeader->ImageAlpha)
        std::memset(FHeader->ImageAlpha, newAlpha, area);
    // 32-bit stores also keep alpha in byte 3, so both copies are set to agree.
    if (FHeader->BitCount() == 32 && FHeader->ImageData)
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                FHeader->ImageData[std::size_t(y) * FBytesPerRow + std::size_t(x) * 4 + 3] = newAlpha;
    Changed(this);
}

void TPngImage::RemoveTransparency() {
    if (!EnsurePixels())
        return;
    const std::uint8_t ct = FHeader->ColorType();
    // These types can only be transparent through tRNS. Changed is raised only when a chunk was
    // actually removed.
    if (ct == COLOR_GRAYSCALE || ct == COLOR_RGB || ct == COLOR_PALETTE) {
        if (auto* trns = fChunkList->Find<TChunktRNS>()) {
            fChunkList->RemoveChunk(trns);
            Changed(this);
        }
        return;
    }
    if (ct != COLOR_GRAYSCALEALPHA && ct != COLOR_RGBALPHA)
        return;
    // Colours stay as stored; only the alpha goes.
    const int h = Height();
    const int w = Width();
    const int oldBits = FHeader->BitCount();
    const int oldRow = FBytesPerRow;
    // The rows are copied before RebuildStore, since they are narrowed into the store it builds,
    // which has its own stride.
    const TRows pixels = CopyRows(FHeader->ImageData, oldRow, h);
    const TRows extra = CopyRows(FHeader->ExtraImageData, oldRow, h);
    RebuildStore(this, ct == COLOR_RGBALPHA ? COLOR_RGB : COLOR_GRAYSCALE, FHeader->BitDepth(), false);
    // 32-bit rows drop byte 3. Other rows keep their colour bytes, and their alpha plane is simply
    // not carried over.
    if (FHeader->ImageData && !pixels.empty())
        NarrowRows(FHeader->ImageData, FBytesPerRow, pixels, oldRow, w, h, oldBits);
    if (FHeader->ExtraImageData && !extra.empty())
        NarrowRows(FHeader->ExtraImageData, FBytesPerRow, extra, oldRow, w, h, oldBits);
    AlphaMode = pamDefined;
    Changed(this);
}

void TPngImage::CreateTransparency() {
    if (!EnsurePixels())
        return;
    const std::uint8_t ct = FHeader->ColorType();
    // Alpha types first lose their channel and become RGB or grey, so that a tRNS key can then
    // apply.
    if (ct == COLOR_GRAYSCALEALPHA || ct == COLOR_RGBALPHA)
        RemoveTransparency();
    else if (ct != COLOR_GRAYSCALE && ct != COLOR_RGB && ct != COLOR_PALETTE)
        return;
    auto* trns = fChunkList->Find<TChunktRNS>();
    if (!trns)
        trns = fChunkList->Add<TChunktRNS>();
    // An existing tRNS is reused, and its key colour is set to black.
    trns->SetTransparentColor(vcl::clBlack);
    Changed(this);
}

} // namespace skin
