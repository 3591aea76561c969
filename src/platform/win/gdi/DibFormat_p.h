#pragma once

// Reading a caller's BITMAPINFO: the DIB formats we accept (BI_RGB at 1, 4,
// 8, 16, 24 and 32 bits; BI_BITFIELDS with the 5-5-5 or 5-6-5 masks at 16
// bits and the 8-8-8 masks at 32), its colour table, and a pixel view over
// the caller's bits. Bit-field masks follow a BITMAPINFOHEADER and sit at
// the same offset inside the larger headers (BITMAPV4HEADER, V5). Sizes
// are checked before anything touches memory, so a header cannot make us
// allocate or read without bound.

#include "platform/win/gdi/DeviceContext.h"

#include <optional>
#include <vector>

namespace win::gdi_p {

struct TDibFormat {
    LONG Width = 0;
    LONG Height = 0; // rows, positive
    bool TopDown = false;
    int BitsPerPixel = 0;
    LONGLONG Stride = 0;
    LONGLONG ImageBytes = 0;
    std::vector<RGBQUAD> Colors;
    TRgb16Layout Rgb16 = TRgb16Layout::rl555;
};

// The three bit-field masks of a header with BI_BITFIELDS.
DWORD* BitfieldMasks(BITMAPINFO* info);
const DWORD* BitfieldMasks(const BITMAPINFO* info);

// Writes the masks of a 16-bit layout, or the 8-8-8 masks for 32 bits.
void WriteBitfieldMasks(BITMAPINFO* info, int bitsPerPixel, TRgb16Layout layout);

// The layout that bit-field masks describe; nullopt for masks we do not
// support.
[[nodiscard]] std::optional<TRgb16Layout> LayoutOfMasks(const DWORD* masks, int bitsPerPixel);

// nullopt when the header describes nothing we can read or write; `dc`
// supplies the palette for DIB_PAL_COLORS.
[[nodiscard]] std::optional<TDibFormat> ReadDibFormat(const BITMAPINFO* info, UINT usage,
                                                      const TDeviceContext* dc);

// A view over `rows` rows of caller memory laid out as `format` says.
TDibView ViewOverBits(const TDibFormat& format, const void* bits, LONG rows);

// The colour table GetDIBits reports for a depth the bitmap does not have.
std::vector<RGBQUAD> DefaultColorTable(int bitsPerPixel);

} // namespace win::gdi_p
