/*
 * Answers SHGetFileInfoW with a folder or document kind and, when asked, a freshly drawn icon. The
 * kind comes from the caller's attributes or from stat. IconPixels paints flat rectangles on a
 * 16-unit grid. MakeShellIcon turns those pixels into a colour DIB and a monochrome mask, builds
 * the icon from them, and then deletes both bitmaps.
 */
#include "platform/win/shell/ShellFileInfo.h"

#include "platform/rtl/String.h"
#include "platform/win/gdi/GdiExports.h"

#include <cstdint>
#include <sys/stat.h>
#include <vector>

namespace win {

namespace {

enum TShellKind { skFile, skFolder };

// Each colour has full alpha, so no drawn pixel is 0; the mask treats 0 as transparent.
constexpr std::uint32_t OUTLINE = 0xFF6B6B6B;
constexpr std::uint32_t PAGE = 0xFFFFFFFF;
constexpr std::uint32_t FOLD = 0xFFD8D8D8;
constexpr std::uint32_t FOLDER = 0xFFE8B84A;
constexpr std::uint32_t FOLDER_TAB = 0xFFD39B2A;

// The icon's pixels, 0xAARRGGBB, opaque or fully transparent; drawn on a
// 16-pixel grid scaled by whole pixels.
std::vector<std::uint32_t> IconPixels(TShellKind kind, int size) {
    std::vector<std::uint32_t> pixels(std::size_t(size) * size, 0);
    // s is the scale: 1 for 16 pixels, 2 for 32. Rectangles are half-open, so fill(1, 2, 7, 4) at
    // size 32 covers x 2..13 and y 4..7.
    const int s = size / 16;
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0 * s; y < y1 * s; ++y)
            for (int x = x0 * s; x < x1 * s; ++x)
                pixels[std::size_t(y) * size + x] = colour;
    };
    if (kind == skFolder) {
        fill(1, 2, 7, 4, FOLDER_TAB);
        // The outline is filled first and the inside painted over it, leaving a one-unit border.
        fill(1, 4, 15, 14, OUTLINE);
        fill(2, 5, 14, 13, FOLDER);
    } else {
        fill(3, 1, 13, 15, OUTLINE);
        fill(4, 2, 12, 14, PAGE);
        fill(9, 2, 12, 5, FOLD);
    }
    return pixels;
}

HICON MakeShellIcon(TShellKind kind, int size) {
    const std::vector<std::uint32_t> pixels = IconPixels(kind, size);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    // A negative height makes the DIB top-down, so the first row of pixels is the top row.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP colour = direct::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The mask: one bit per pixel, rows padded to 16 bits, set where the
    // icon is transparent.
    const int stride = (size + 15) / 16 * 2;
    // Each row is padded to whole 16-bit words: size 16 gives a stride of 2 bytes, size 32 gives
    // 4.
    std::vector<std::uint8_t> maskBits(std::size_t(stride) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (pixels[std::size_t(y) * size + x] == 0)
                maskBits[std::size_t(y) * stride + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    const HBITMAP mask = direct::CreateBitmap(size, size, 1, 1, maskBits.data());
    HICON icon = nullptr;
    // Pixels are copied only when both bitmaps and their bits exist; otherwise no icon is made,
    // and whichever bitmaps were made are still deleted below.
    if (colour && mask && bits) {
        std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
        ICONINFO iconInfo{1, 0, 0, mask, colour};
        icon = direct::CreateIconIndirect(&iconInfo);
    }
    if (colour)
        direct::DeleteObject(colour);
    if (mask)
        direct::DeleteObject(mask);
    return icon;
}

} // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    // A size below the structure's size is refused, so the structure is never written past what
    // the caller declared.
    if (!path || !info || size < sizeof(SHFILEINFOW))
        return 0;
    TShellKind kind = skFile;
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        // With SHGFI_USEFILEATTRIBUTES the path is not touched and need not exist.
        kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? skFolder : skFile;
    } else {
        struct stat status {};
        if (::stat(rtl::StringToUtf8(path).c_str(), &status) != 0)
            return 0;
        kind = S_ISDIR(status.st_mode) ? skFolder : skFile;
    }
    *info = SHFILEINFOW{};
    // The structure is cleared first, so every field not set here is zero.
    info->dwAttributes = kind == skFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (flags & SHGFI_ICON) {
        // SHGFI_SMALLICON gives 16 pixels; otherwise the icon is 32.
        info->hIcon = MakeShellIcon(kind, flags & SHGFI_SMALLICON ? 16 : 32);
        // If a requested icon cannot be made, the whole call fails, leaving info cleared.
        if (!info->hIcon)
            return 0;
    }
    return 1;
}

} // namespace win
