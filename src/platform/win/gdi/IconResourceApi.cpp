// Icon resources and icon files. Entries are PNG files (decoded with libpng,
// as the system decodes them with its own PNG codec) or 32-bit DIBs with an
// AND mask; other depths are refused.

#include "platform/rtl/Resources.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/IconResource.h"
#include "platform/win/gdi/Icon_p.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserConstants.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <png.h>
#include <tuple>

namespace win {

namespace {

using namespace gdi_p;

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
// Icon entries larger than this are refused before decoding.
constexpr LONG kMaxIconSide = 1024;
// At most this many entries of a group or file are decoded for the family.
constexpr std::size_t kMaxFamily = 32;

constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

unsigned U16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

std::uint32_t U32(const BYTE* p) {
    return U16(p) | (std::uint32_t{U16(p + 2)} << 16);
}

std::int32_t S32(const BYTE* p) {
    return static_cast<std::int32_t>(U32(p));
}

// A directory entry's width or height byte: 0 means 256.
int EntrySide(BYTE b) {
    return b == 0 ? 256 : b;
}

std::shared_ptr<TGdiBitmap> NewDib(LONG width, LONG height, int bits) {
    static const RGBQUAD kMono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    DWORD error = 0;
    return TGdiBitmap::Create(TBitmapKind::bkDibSection, width, height, bits, true,
                              bits == 1 ? kMono : nullptr, bits == 1 ? 2 : 0, error);
}

// A PNG entry as a straight-alpha BGRA top-down DIB.
std::shared_ptr<TGdiBitmap> DecodePng(std::span<const BYTE> data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    auto dib = NewDib(static_cast<LONG>(image.width), static_cast<LONG>(image.height), 32);
    if (!dib) {
        png_image_free(&image);
        return nullptr;
    }
    const TDibView& v = dib->View();
    // libpng's row stride counts components (bytes here).
    if (!png_image_finish_read(&image, nullptr, v.Bits, static_cast<png_int_32>(v.Stride), nullptr))
        return nullptr;
    return dib;
}

// A 32-bit DIB entry: header, colours bottom-up, then the AND mask (1 bit a
// pixel, rows padded to 4 bytes). Without alpha in the colours the mask
// gives it.
std::shared_ptr<TGdiBitmap> DecodeDib(std::span<const BYTE> data) {
    if (data.size() < 40 || U32(data.data()) < 40)
        return nullptr;
    const std::int32_t width = S32(&data[4]);
    const std::int32_t height = S32(&data[8]) / 2;
    const unsigned bits = U16(&data[14]);
    const std::uint32_t compression = U32(&data[16]);
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide || bits != 32 ||
        compression != 0)
        return nullptr;
    const std::size_t colourRow = static_cast<std::size_t>(width) * 4;
    const std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t header = U32(data.data());
    if (data.size() < header + (colourRow + maskRow) * height)
        return nullptr;
    auto dib = NewDib(width, height, 32);
    if (!dib)
        return nullptr;
    const TDibView& v = dib->View();
    const BYTE* colours = &data[header];
    const BYTE* mask = colours + colourRow * height;
    bool anyAlpha = false;
    for (LONG y = 0; y < height; ++y) {
        std::memcpy(v.Row32(height - 1 - y), colours + colourRow * y, colourRow);
        for (LONG x = 0; x < width && !anyAlpha; ++x)
            anyAlpha = (v.Row32(height - 1 - y)[x] >> 24) != 0;
    }
    if (!anyAlpha) {
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                const bool transparent = (mask[maskRow * y + x / 8] >> (7 - x % 8)) & 1;
                DWORD& p = v.Row32(height - 1 - y)[x];
                p = transparent ? 0 : (p | 0xFF000000u);
            }
    }
    return dib;
}

std::shared_ptr<TGdiBitmap> DecodeEntry(std::span<const BYTE> data) {
    if (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0)
        return DecodePng(data);
    return DecodeDib(data);
}

// Box-filtered in premultiplied space, so transparent pixels do not bleed
// their colour into the edges.
std::shared_ptr<TGdiBitmap> Scaled(const TGdiBitmap& source, LONG width, LONG height) {
    const TDibView& s = source.View();
    if (s.Width == width && s.Height == height)
        return source.Copy();
    auto out = NewDib(width, height, 32);
    if (!out)
        return nullptr;
    const TDibView& d = out->View();
    for (LONG y = 0; y < height; ++y) {
        const LONG y0 = y * s.Height / height;
        const LONG y1 = std::max(y0 + 1, (y + 1) * s.Height / height);
        for (LONG x = 0; x < width; ++x) {
            const LONG x0 = x * s.Width / width;
            const LONG x1 = std::max(x0 + 1, (x + 1) * s.Width / width);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (LONG sy = y0; sy < y1; ++sy)
                for (LONG sx = x0; sx < x1; ++sx) {
                    const DWORD p = s.Row32(sy)[sx];
                    const DWORD a = p >> 24;
                    sum[0] += (p & 0xFF) * a;
                    sum[1] += ((p >> 8) & 0xFF) * a;
                    sum[2] += ((p >> 16) & 0xFF) * a;
                    sum[3] += a;
                }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            const DWORD a = static_cast<DWORD>((sum[3] + n / 2) / n);
            auto channel = [&](int i) {
                return sum[3] ? static_cast<DWORD>((sum[i] + sum[3] / 2) / sum[3]) : 0;
            };
            d.Row32(y)[x] = channel(0) | (channel(1) << 8) | (channel(2) << 16) | (a << 24);
        }
    }
    return out;
}

HICON IconFromImage(const TGdiBitmap& image, int cx, int cy, BOOL isIcon,
                    std::shared_ptr<const std::vector<std::shared_ptr<TGdiBitmap>>> family) {
    const LONG w = cx > 0 ? cx : image.View().Width;
    const LONG h = cy > 0 ? cy : image.View().Height;
    auto colour = Scaled(image, w, h);
    auto mask = NewDib(w, h, 1);
    if (!colour || !mask)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, HICON{});
    auto icon = MakeIcon(isIcon != 0, 0, 0, mask.get(), colour.get());
    if (!icon)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    icon->family = std::move(family);
    return Register<HICON>(std::move(icon));
}

struct TCandidate {
    int Width;
    int Height;
    int BitCount;
};

// The index of the best candidate for cx x cy (see LookupIconIdFromDirectoryEx).
std::size_t BestFit(const std::vector<TCandidate>& entries, int cx, int cy) {
    auto rank = [&](const TCandidate& e) {
        const bool exact = e.Width == cx && e.Height == cy;
        const bool larger = e.Width >= cx && e.Height >= cy;
        // exact first; then larger ones, smallest first; then smaller ones, largest first
        const int group = exact ? 0 : larger ? 1 : 2;
        const int size = group == 2 ? -(e.Width * e.Height) : e.Width * e.Height;
        return std::make_tuple(group, size, -e.BitCount);
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (rank(entries[i]) < rank(entries[best]))
            best = i;
    return best;
}

void DefaultSize(int& cx, int& cy) {
    if (cx == 0)
        cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0)
        cy = GetSystemMetrics(SM_CYICON);
}

std::shared_ptr<const std::vector<std::shared_ptr<TGdiBitmap>>>
Family(const std::vector<std::span<const BYTE>>& entries) {
    auto family = std::make_shared<std::vector<std::shared_ptr<TGdiBitmap>>>();
    for (std::size_t i = 0; i < entries.size() && i < kMaxFamily; ++i)
        if (auto image = DecodeEntry(entries[i]))
            family->push_back(std::move(image));
    std::sort(family->begin(), family->end(),
              [](const auto& a, const auto& b) { return a->View().Width > b->View().Width; });
    return family;
}

// The group directory's entries: 6-byte header, 14-byte entries whose last
// two bytes are the icon resource's id.
std::vector<TCandidate> GroupEntries(const BYTE* directory, std::size_t size, std::vector<int>* ids) {
    std::vector<TCandidate> out;
    if (size < 6 || U16(directory) != 0 || U16(directory + 2) != 1)
        return out;
    const unsigned count = U16(directory + 4);
    if (size < 6 + std::size_t{count} * 14)
        return out;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE* e = directory + 6 + i * 14;
        out.push_back({EntrySide(e[0]), EntrySide(e[1]), static_cast<int>(U16(e + 6))});
        if (ids)
            ids->push_back(static_cast<int>(U16(e + 12)));
    }
    return out;
}

struct TSharedKey {
    rtl::HINST Module;
    rtl::String Name;
    int Cx;
    int Cy;
    bool operator<(const TSharedKey& o) const {
        return std::tie(Module, Name, Cx, Cy) < std::tie(o.Module, o.Name, o.Cx, o.Cy);
    }
};

std::mutex gSharedLock;
std::map<TSharedKey, HICON>& SharedIcons() {
    static std::map<TSharedKey, HICON> icons;
    return icons;
}

HICON LoadGroupIcon(rtl::HINST module, rtl::TResourceId name, int cx, int cy) {
    const rtl::TResourceInfo* group = rtl::FindResource(module, name, rtl::RT_GROUP_ICON);
    if (!group)
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HICON{});
    std::vector<int> ids;
    const std::vector<TCandidate> entries = GroupEntries(group->Data, group->Size, &ids);
    if (entries.empty())
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    std::vector<std::span<const BYTE>> data;
    for (int id : ids) {
        const rtl::TResourceInfo* entry = rtl::FindResource(module, rtl::TResourceId(id), rtl::RT_ICON);
        data.push_back(entry ? std::span<const BYTE>(entry->Data, entry->Size) : std::span<const BYTE>());
    }
    const std::size_t best = BestFit(entries, cx, cy);
    if (data[best].empty())
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HICON{});
    auto image = DecodeEntry(data[best]);
    if (!image)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    return IconFromImage(*image, cx, cy, 1, Family(data));
}

} // namespace

int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL, int cx, int cy, UINT) {
    if (!directory)
        return 0;
    DefaultSize(cx, cy);
    std::vector<int> ids;
    // The caller vouches for the directory's size, as with the system's call.
    const BYTE* header = directory;
    const std::size_t size = 6 + std::size_t{U16(header + 4)} * 14;
    const std::vector<TCandidate> entries = GroupEntries(directory, size, &ids);
    return entries.empty() ? 0 : ids[BestFit(entries, cx, cy)];
}

HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT) {
    if (!bits || size == 0)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    auto image = DecodeEntry({bits, size});
    if (!image)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    return IconFromImage(*image, cx, cy, icon, nullptr);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_ICON || !name)
        return Fail(ERROR_INVALID_PARAMETER, HANDLE{});
    if ((flags & LR_DEFAULTSIZE) || (cx == 0 && cy == 0)) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    const auto module = static_cast<rtl::HINST>(reinterpret_cast<std::uintptr_t>(instance));
    const rtl::TResourceId id(name);
    if (!(flags & LR_SHARED))
        return reinterpret_cast<HANDLE>(LoadGroupIcon(module, id, cx, cy));
    std::lock_guard lock(gSharedLock);
    // Resource names compare without regard to case.
    const TSharedKey key{module, rtl::UpperCase(id.ToString()), cx, cy};
    if (auto it = SharedIcons().find(key); it != SharedIcons().end()) {
        if (TGdiHandleTable::Instance().LookupAs<TGdiIcon>(it->second, TGdiKind::gkIcon))
            return reinterpret_cast<HANDLE>(it->second);
        SharedIcons().erase(it);
    }
    const HICON icon = LoadGroupIcon(module, id, cx, cy);
    if (!icon)
        return nullptr;
    TGdiHandleTable::Instance().LookupAs<TGdiIcon>(icon, TGdiKind::gkIcon)->shared = true;
    SharedIcons()[key] = icon;
    return reinterpret_cast<HANDLE>(icon);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return reinterpret_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

namespace gdi_p {

std::vector<TIconFileEntry> ReadIconFile(std::span<const BYTE> file) {
    std::vector<TIconFileEntry> out;
    if (file.size() < 6 || U16(file.data()) != 0 || U16(&file[2]) != 1)
        return out;
    const unsigned count = U16(&file[4]);
    if (count == 0 || file.size() < 6 + std::size_t{count} * 16)
        return out;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE* e = &file[6 + i * 16];
        const std::uint32_t length = U32(e + 8);
        const std::uint32_t offset = U32(e + 12);
        if (offset > file.size() || length > file.size() - offset || length == 0)
            return {};
        out.push_back(
            {EntrySide(e[0]), EntrySide(e[1]), static_cast<int>(U16(e + 6)), file.subspan(offset, length)});
    }
    return out;
}

HICON CreateIconFromFile(std::span<const BYTE> file, int cx, int cy) {
    const std::vector<TIconFileEntry> entries = ReadIconFile(file);
    if (entries.empty())
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    DefaultSize(cx, cy);
    std::vector<TCandidate> candidates;
    std::vector<std::span<const BYTE>> data;
    for (const TIconFileEntry& e : entries) {
        candidates.push_back({e.Width, e.Height, e.BitCount});
        data.push_back(e.Data);
    }
    auto image = DecodeEntry(data[BestFit(candidates, cx, cy)]);
    if (!image)
        return Fail(ERROR_INVALID_PARAMETER, HICON{});
    return IconFromImage(*image, cx, cy, 1, Family(data));
}

std::vector<display::TIconImage> IconImages(HICON handle) {
    std::vector<display::TIconImage> out;
    auto icon = TGdiHandleTable::Instance().LookupAs<TGdiIcon>(handle, TGdiKind::gkIcon);
    if (!icon)
        return out;
    std::vector<std::shared_ptr<TGdiBitmap>> images;
    if (icon->family && !icon->family->empty())
        images = *icon->family;
    else if (icon->color && icon->color->View().BitsPerPixel == 32)
        images.push_back(icon->color);
    for (const auto& image : images) {
        const TDibView& v = image->View();
        display::TIconImage copy{v.Width, v.Height, {}};
        copy.Pixels.reserve(static_cast<std::size_t>(v.Width) * v.Height);
        for (LONG y = 0; y < v.Height; ++y)
            copy.Pixels.insert(copy.Pixels.end(), v.Row32(y), v.Row32(y) + v.Width);
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace gdi_p

} // namespace win
