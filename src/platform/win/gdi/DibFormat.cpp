/*
 * Reads and writes the headers of device-independent bitmaps: it finds and writes the three colour
 * masks after the header, and checks a header, turning it into a TDibFormat with size,
 * orientation, stride, image size and colour table. It also makes a pixel view over caller bits
 * and builds default colour tables for the palette depths. ReadDibFormat returns nullopt for any
 * depth, size, compression, mask layout or colour usage it does not accept. ViewOverBits makes no
 * checks of its own and takes a format as ReadDibFormat produced it.
 */
#include "platform/win/gdi/DibFormat_p.h"
#include "platform/win/gdi/GdiBitmap.h"

#include <algorithm>
#include <cstring>

namespace win::gdi_p {

DWORD* BitfieldMasks(BITMAPINFO* info) {
    // The masks sit right after the fixed-size BITMAPINFOHEADER, where bmiColors begins, not at
    // biSize. This differs from the colour table that ReadDibFormat reads.
    return reinterpret_cast<DWORD*>(reinterpret_cast<std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER));
}

const DWORD* BitfieldMasks(const BITMAPINFO* info) {
    return reinterpret_cast<const DWORD*>(reinterpret_cast<const std::uint8_t*>(info) +
                                          sizeof(BITMAPINFOHEADER));
}

void WriteBitfieldMasks(BITMAPINFO* info, int bitsPerPixel, TRgb16Layout layout) {
    // Any depth other than 16 gets the 8-8-8 masks; 16 bits gets either 5-6-5 or 5-5-5.
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (bitsPerPixel == 16) {
        const bool wide = layout == TRgb16Layout::rl565;
        masks[0] = wide ? 0xF800 : 0x7C00;
        masks[1] = wide ? 0x07E0 : 0x03E0;
        masks[2] = 0x001F;
    }
    std::memcpy(BitfieldMasks(info), masks, sizeof(masks));
}

std::optional<TRgb16Layout> LayoutOfMasks(const DWORD* stored, int bitsPerPixel) {
    DWORD masks[3];
    // The masks are copied out first, so the read does not depend on the alignment of the caller's
    // buffer.
    std::memcpy(masks, stored, sizeof(masks));
    // Only the 8-8-8 set is accepted at 32 bits, and only 5-5-5 or 5-6-5 with blue in the low five
    // bits at 16. Every other depth returns nullopt, so BI_BITFIELDS is refused at 8 bits and
    // below.
    if (bitsPerPixel == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF)
        return TRgb16Layout::rl555;
    if (bitsPerPixel == 16 && masks[2] == 0x001F) {
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0)
            return TRgb16Layout::rl555;
        if (masks[0] == 0xF800 && masks[1] == 0x07E0)
            return TRgb16Layout::rl565;
    }
    return std::nullopt;
}

std::optional<TDibFormat> ReadDibFormat(const BITMAPINFO* info, UINT usage, const TDeviceContext* dc) {
    if (!info)
        return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Both a zero height and the most negative LONG are rejected; the latter because negating it
    // for a top-down bitmap would overflow. The cap on biSize bounds the offset at which the
    // colour table is read.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == LONG{-2147483647 - 1} || h.biPlanes != 1)
        return std::nullopt;
    TDibFormat f;
    f.Width = h.biWidth;
    f.TopDown = h.biHeight < 0;
    f.Height = f.TopDown ? -h.biHeight : h.biHeight;
    f.BitsPerPixel = h.biBitCount;
    // PixelFormatFor returns null for an unsupported depth, so the depth is settled here, before
    // stride and size are computed.
    if (!PixelFormatFor(f.BitsPerPixel) || f.Width > TGdiBitmap::MAX_SIDE || f.Height > TGdiBitmap::MAX_SIDE)
        return std::nullopt;
    if (h.biCompression == BI_BITFIELDS) {
        const auto layout = LayoutOfMasks(BitfieldMasks(info), f.BitsPerPixel);
        if (!layout)
            return std::nullopt;
        f.Rgb16 = *layout;
    } else if (h.biCompression != BI_RGB) {
        return std::nullopt;
    }
    f.Stride = DibStride(f.Width, f.BitsPerPixel);
    // Stride and height are each limited by MAX_SIDE before this product, and the product is then
    // checked against MAX_BYTES.
    f.ImageBytes = f.Stride * f.Height;
    if (f.ImageBytes > TGdiBitmap::MAX_BYTES)
        return std::nullopt;
    if (f.BitsPerPixel <= 8) {
        const DWORD maxEntries = DWORD{1} << f.BitsPerPixel;
        // A biClrUsed of 0 means a full table, and larger counts are cut to the depth's limit. For
        // example, 4 bits with biClrUsed 20 reads 16 entries.
        const DWORD entries = h.biClrUsed == 0 ? maxEntries : std::min(h.biClrUsed, maxEntries);
        // The colour table follows the header at biSize, so headers larger than BITMAPINFOHEADER
        // are stepped over.
        const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
        f.Colors.resize(entries);
        // With DIB_PAL_COLORS the table holds WORD indexes into the DC's selected palette. An
        // index past the palette, or the lack of a DC, leaves that entry as resize made it: black
        // with a zero reserved byte.
        if (usage == DIB_PAL_COLORS) {
            const auto* indexes = reinterpret_cast<const WORD*>(table);
            const std::vector<PALETTEENTRY>* palette = dc ? &dc->State().Palette->Entries() : nullptr;
            for (DWORD i = 0; i < entries; ++i) {
                if (palette && indexes[i] < palette->size()) {
                    const PALETTEENTRY& e = (*palette)[indexes[i]];
                    f.Colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            }
        } else if (usage == DIB_RGB_COLORS) {
            // With DIB_RGB_COLORS the entries are RGBQUADs already in blue, green, red order and
            // are copied as they are.
            std::memcpy(f.Colors.data(), table, entries * sizeof(RGBQUAD));
        } else {
            return std::nullopt;
        }
    } else if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) {
        return std::nullopt;
    }
    return f;
}

// For a bottom-up bitmap, Bits points at the last row in memory, which is the top image row, and
// Stride is negative, so rows still run top to bottom. With Stride 8 and 3 rows, Bits is base + 16
// and the step is -8. Colors points into format, so the view must not outlive it.
TDibView ViewOverBits(const TDibFormat& format, const void* bits, LONG rows) {
    TDibView view;
    auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));
    view.Width = format.Width;
    view.Height = rows;
    view.BitsPerPixel = format.BitsPerPixel;
    view.Ops = PixelFormatFor(format.BitsPerPixel);
    view.Rgb16 = format.Rgb16;
    view.Colors = format.Colors.empty() ? nullptr : format.Colors.data();
    view.ColorCount = static_cast<int>(format.Colors.size());
    view.Stride = format.TopDown ? format.Stride : -format.Stride;
    view.Bits = format.TopDown ? base : base + format.Stride * (rows - 1);
    return view;
}

// Builds the default colour table for a palette depth: black and white for 1 bit, sixteen colours
// for 4 bits, and 256 entries for 8 bits. Any other depth gets an empty table.
std::vector<RGBQUAD> DefaultColorTable(int bitsPerPixel) {
    std::vector<RGBQUAD> table;
    auto add = [&table](BYTE r, BYTE g, BYTE b) { table.push_back(RGBQUAD{b, g, r, 0}); };
    if (bitsPerPixel == 1) {
        add(0, 0, 0);
        add(255, 255, 255);
    } else if (bitsPerPixel == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : vga)
            add(c[0], c[1], c[2]);
    } else if (bitsPerPixel == 8) {
        // The twenty static colours around a 6 x 6 x 6 colour cube and a grey ramp.
        const auto statics = TGdiPalette::DefaultEntries();
        for (int i = 0; i < 10; ++i)
            add(statics[i].peRed, statics[i].peGreen, statics[i].peBlue);
        // The cube's steps of 51 give the levels 0, 51, 102, 153, 204 and 255 for each of red,
        // green and blue, which is 216 entries after the first 10.
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    add(static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51));
        }
        // The grey ramp fills from 226 entries to 246, which is 20 greys from 8 to 236 in steps of
        // 12. The last ten static colours then bring the table to exactly 256.
        for (int i = 0; table.size() < 246; ++i) {
            const BYTE v = static_cast<BYTE>(8 + i * 12);
            add(v, v, v);
        }
        for (int i = 10; i < 20; ++i)
            add(statics[i].peRed, statics[i].peGreen, statics[i].peBlue);
    }
    return table;
}

} // namespace win::gdi_p
