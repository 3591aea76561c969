#pragma once

// Icons from icon resources and icon-file data (user32): an icon group (a
// directory of entries of different sizes) is looked up, the entry that
// fits the size asked for is chosen, and its PNG or 32-bit DIB data becomes
// an icon. An icon made from a group remembers all of the group's images,
// so that the desktop can be given every size (IconImages).

#include "platform/display/DisplayTypes.h"
#include "platform/win/gdi/GdiTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace win {

constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// The id of the entry of an icon group (as stored in a resource) that best
// fits cx x cy (0: the system's icon size); 0 when the directory is
// damaged. The best entry is the exact size, else the smallest larger one,
// else the largest; between equal sizes the deeper colour.
int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL icon, int cx, int cy, UINT flags);

// An icon from one entry's data (a PNG file or a 32-bit DIB with its AND
// mask), scaled to cx x cy when they are not 0; nullptr (with
// ERROR_INVALID_PARAMETER) for data that is neither or is damaged.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx, int cy,
                               UINT flags);

// IMAGE_ICON only: the icon group `name` of the module (nullptr: the
// program) at cx x cy, or the system's icon size with LR_DEFAULTSIZE (or
// when cx and cy are 0). LR_SHARED hands out one icon per module, name and
// size, which DestroyIcon leaves alone.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// The icon group at the system's icon size, shared.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

namespace gdi_p {

// An icon file's entry: its size and where its data lies in the file.
struct TIconFileEntry {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    std::span<const BYTE> Data;
};

// The entries of an icon file (ICONDIR with offsets); empty when the
// directory is damaged or an entry lies outside the data.
[[nodiscard]] std::vector<TIconFileEntry> ReadIconFile(std::span<const BYTE> file);

// An icon from an icon file: the entry that fits cx x cy, with every
// entry's image as its family; nullptr when the file is damaged.
[[nodiscard]] HICON CreateIconFromFile(std::span<const BYTE> file, int cx, int cy);

// Every size the icon was made with (its family), largest first, as the
// desktop takes them: straight alpha, 0xAARRGGBB. An icon without a family
// gives its own image.
[[nodiscard]] std::vector<display::TIconImage> IconImages(HICON icon);

} // namespace gdi_p

} // namespace win
