// Changing an image's size without scaling, which also gives an image its
// own copy of shared pixels.

#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageDataList.h"
#include "skin/imaging/PngImageStore_p.h"

#include <algorithm>
#include <cstring>

namespace skin {

// The colour type and bit depth stay the same; the store is laid out again at CX by CY, and the
// overlapping old pixels are copied across at the given offset.
void TPngImage::Resize(int CX, int CY, std::uint8_t newAlpha, bool forceMemImage, int offX, int offY) {
    if (CX < 0 || CY < 0)
        RaiseError<EPNGInvalidNewSize>(u"The new size provided for image resizing is invalid.");
    TChunkIHDR* header = FHeader;
    if (!header)
        return;
    header->CheckExpand();
    // A zero in either dimension empties both, so 0 by 5 becomes 0 by 0.
    if (CX == 0 || CY == 0)
        CX = CY = 0;
    (void)TPngImageDataList::Instance().TryUnLink(header);
    // The old store is held until ReleaseStore below, so its pixels can still be read during the
    // copy; its bit count is used unless it records none.
    TChunkIHDR::TStore old = header->DetachStore();
    const int bitCount = old.BitCount ? old.BitCount : header->BitCount();
    header->IHDRData.Width = static_cast<std::uint32_t>(CX);
    header->IHDRData.Height = static_cast<std::uint32_t>(CY);
    header->BitmapInfo.bmiHeader.biWidth = CX;
    header->BitmapInfo.bmiHeader.biHeight = -CY;
    header->BitmapInfo.bmiHeader.biBitCount = static_cast<win::WORD>(bitCount);
    FBytesPerRow = static_cast<std::int32_t>(PngBytesPerRow(bitCount, static_cast<std::uint32_t>(CX)));
    if (CX > 0) {
        header->AttachBuffers();
        // An image whose old store had a DC gets a new DC unless forceMemImage is set or AttachDC
        // fails; every other case attaches plain memory.
        if (!(old.ImageDC && !forceMemImage && header->AttachDC(nullptr)))
            header->AttachMemory();
    }
    // Alpha-plane bytes that the copy does not overwrite keep newAlpha; the plane holds CX bytes
    // per row, with no padding.
    if (header->ImageAlpha)
        std::memset(header->ImageAlpha, newAlpha, std::size_t(CX) * std::size_t(CY));
    // New (x, y) shows old (x + offX, y + offY) where that exists.
    const int x0 = std::max(0, -offX);
    // For old width 10, CX 8 and offX 3, x0 is 0 and x1 is 7, so new columns 0 to 6 show old
    // columns 3 to 9.
    const int x1 = std::min(CX, static_cast<int>(old.Width) - offX);
    if (header->ImageData && old.ImageData && x1 > x0) {
        for (int y = std::max(0, -offY); y < CY && y + offY < static_cast<int>(old.Height); ++y) {
            const std::size_t sy = std::size_t(y + offY);
            CopyPackedPixels(header->ImageData + std::size_t(y) * FBytesPerRow, x0,
                             old.ImageData + sy * std::size_t(old.BytesPerRow), x0 + offX, x1 - x0, bitCount);
            if (header->ImageAlpha && old.ImageAlpha)
                std::memcpy(header->ImageAlpha + std::size_t(y) * CX + x0,
                            old.ImageAlpha + sy * old.Width + x0 + offX, std::size_t(x1 - x0));
            if (header->ExtraImageData && old.ExtraImageData)
                CopyPackedPixels(header->ExtraImageData + std::size_t(y) * FBytesPerRow, x0,
                                 old.ExtraImageData + sy * std::size_t(old.BytesPerRow), x0 + offX, x1 - x0,
                                 bitCount);
        }
    }
    header->ReleaseStore(old);
    Changed(this);
}

} // namespace skin
