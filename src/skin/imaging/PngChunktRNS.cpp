/*
 * A PNG tRNS chunk keeps its bytes in PaletteValues, a 256-entry array whose first fDataSize
 * entries mirror fData, with the rest held at 255. Loading copies fData into the array. The
 * setters rewrite the array and copy it back, and saving copies it once more before writing. The
 * colour type in the header chooses the meaning. Grey keys use entry 1, the low byte of the
 * big-endian 16-bit sample. RGB keys use entries 1, 3 and 5. Palettes have one alpha per entry.
 * Each chunk registers itself as the header's ChunkTRNS only when that slot is empty.
 */
#include "skin/imaging/PngChunktRNS.h"

#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngChunkPLTE.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngList.h"

#include <algorithm>
#include <cstring>

namespace skin {

RTL_IMPLEMENT_CLASS(TChunktRNS)

namespace {

// Returned when no transparent colour applies.
constexpr vcl::TColor NoTransparentColor = vcl::TColorOf(0xFF000000);

vcl::TColor ColorOf(const win::RGBQUAD& q) {
    return static_cast<vcl::TColor>(win::RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
}

} // namespace

TChunktRNS::TChunktRNS(TPngImage* Owner) : TChunk(Owner) {
    // Every entry starts opaque, so entries beyond the chunk's data read as alpha 255.
    PaletteValues.fill(255);
    if (TChunkIHDR* header = Header(); header && !header->ChunkTRNS)
        header->ChunkTRNS = this;
}

TChunktRNS::~TChunktRNS() {
    // Only cleared if it still points here, so a second tRNS chunk cannot unlink the first.
    if (TChunkIHDR* header = Header(); header && header->ChunkTRNS == this)
        header->ChunkTRNS = nullptr;
}

void TChunktRNS::Assign(TChunk* Source) {
    auto* source = rtl::ObjectCast<TChunktRNS>(Source);
    if (!source)
        return;
    TChunk::Assign(Source);
    PaletteValues = source->PaletteValues;
    fBitTransparency = source->fBitTransparency;
}

// For palettes, true only when exactly one of the first fDataSize entries is not 255: {0,255,255}
// is true, {0,128} is false. Other colour types are always true.
void TChunktRNS::UpdateBitTransparency() {
    TChunkIHDR* header = Header();
    if (header && header->ColorType() == COLOR_PALETTE)
        fBitTransparency = std::count_if(PaletteValues.begin(), PaletteValues.begin() + fDataSize,
                                         [](std::uint8_t v) { return v != 255; }) == 1;
    else
        fBitTransparency = true;
}

bool TChunktRNS::LoadFromStream(rtl::TStream* Stream, const TChunkName& ChunkName, std::uint32_t Size) {
    if (!TChunk::LoadFromStream(Stream, ChunkName, Size))
        return false;
    // Over 256 bytes the data is cut to 256, so the memcpy into the 256-entry array stays in
    // bounds.
    if (fDataSize > 256) {
        fData.resize(257);
        fData[256] = 0;
        fDataSize = 256;
    }
    PaletteValues.fill(255);
    std::memcpy(PaletteValues.data(), fData.data(), fDataSize);
    UpdateBitTransparency();
    return true;
}

vcl::TColor TChunktRNS::TransparentColor() const {
    TChunkIHDR* header = Header();
    if (!header)
        return NoTransparentColor;
    const auto& gamma = fOwner->GammaTable;
    switch (header->ColorType()) {
    case COLOR_GRAYSCALE: {
        // The key indexes the grey palette, clamped to its size: at bit depth 4 there are 16
        // entries, so key 20 reads entry 15.
        const int count = header->BitDepth() >= 8 ? 256 : 1 << header->BitDepth();
        return fDataSize >= 2
                   ? ColorOf(header->BitmapInfo.bmiColors[std::min<int>(PaletteValues[1], count - 1)])
                   : NoTransparentColor;
    }
    case COLOR_RGB:
        // The RGB key passes through the owner's GammaTable to match the displayed colours.
        return fDataSize >= 6
                   ? static_cast<vcl::TColor>(
                         win::RGB(gamma[PaletteValues[1]], gamma[PaletteValues[3]], gamma[PaletteValues[5]]))
                   : NoTransparentColor;
    case COLOR_PALETTE:
        // The first palette entry with alpha 0 is the transparent colour.
        for (std::uint32_t i = 0; i < fDataSize; ++i)
            if (PaletteValues[i] == 0)
                return ColorOf(header->BitmapInfo.bmiColors[i]);
        return NoTransparentColor;
    default:
        return NoTransparentColor;
    }
}

void TChunktRNS::SetTransparentColor(vcl::TColor Value) {
    TChunkIHDR* header = Header();
    if (!header)
        return;
    // Zeroing first leaves the high bytes of grey and RGB keys at 0.
    PaletteValues.fill(0);
    fBitTransparency = true;
    const auto color = static_cast<win::COLORREF>(Value);
    switch (header->ColorType()) {
    case COLOR_GRAYSCALE:
        ResizeData(2);
        PaletteValues[1] = win::GetRValue(color);
        break;
    case COLOR_RGB:
        ResizeData(6);
        PaletteValues[1] = win::GetRValue(color);
        PaletteValues[3] = win::GetGValue(color);
        PaletteValues[5] = win::GetBValue(color);
        break;
    case COLOR_PALETTE: {
        const auto* plte = fOwner->Chunks()->Find<TChunkPLTE>();
        // The palette size comes from PLTE when it has entries, otherwise from biClrUsed. Entries
        // whose low 24 bits equal Value get alpha 0, all others 255.
        const int count = plte && plte->Count() > 0
                              ? plte->Count()
                              : static_cast<int>(header->BitmapInfo.bmiHeader.biClrUsed);
        ResizeData(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i)
            PaletteValues[i] =
                (ColorOf(header->BitmapInfo.bmiColors[i]) & 0xFFFFFF) == (Value & 0xFFFFFF) ? 0 : 255;
        break;
    }
    default:
        return;
    }
    std::memcpy(fData.data(), PaletteValues.data(), fDataSize);
}

void TChunktRNS::SetPaletteAlpha(int Count, std::uint8_t Value) {
    // Count 300 becomes 256 and -1 becomes 0; entries past count stay opaque.
    const int count = std::clamp(Count, 0, 256);
    PaletteValues.fill(255);
    std::fill_n(PaletteValues.begin(), count, Value);
    ResizeData(static_cast<std::uint32_t>(count));
    std::memcpy(fData.data(), PaletteValues.data(), fDataSize);
    UpdateBitTransparency();
}

bool TChunktRNS::SaveToStream(rtl::TStream* Stream) {
    // PaletteValues is the working copy, so fData is refreshed before writing.
    std::memcpy(fData.data(), PaletteValues.data(), std::min<std::uint32_t>(fDataSize, 256));
    // A 2-bit grey key is written for the 4-bit samples the image data gets.
    TChunkIHDR* header = Header();
    if (header && header->ColorType() == COLOR_GRAYSCALE && header->BitDepth() == 2 && fDataSize >= 2)
        fData[1] = static_cast<std::uint8_t>((PaletteValues[1] & 3) * 5);
    return SaveData(Stream);
}

} // namespace skin
