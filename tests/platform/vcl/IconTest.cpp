// Icons: icon-group resources loaded at the system's size with every size
// kept for the desktop, icon files read by TIcon, and a window's icon handed
// to the desktop in all its sizes.

#include "platform/vcl/Icon.h"

#include "platform/rtl/BytesStream.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/IconResource.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <cstring>
#include <deque>
#include <png.h>

#include <gtest/gtest.h>

namespace vcl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG of one colour (0xAARRGGBB, straight alpha).
Bytes SolidPng(int side, std::uint32_t argb) {
    // One RGBA quadruple per pixel, side * side of them, split from 0xAARRGGBB so kColour256
    // (0x80FFFFFF) gives the bytes FF FF FF 80.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(argb >> 16);
        rgba[i + 1] = static_cast<std::uint8_t>(argb >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(argb);
        rgba[i + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    // The simplified libpng API refuses an image whose version field is not PNG_IMAGE_VERSION.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size it needs; the second call writes into a buffer
    // of that size, and the resize trims to what was written.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr));
    png.resize(size);
    return png;
}

// Little-endian, as icon headers are.
void Put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, so the four bytes come out little-endian.
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One image of an icon: Side is its width and height in pixels, Data its PNG or DIB bytes.
struct TEntry {
    int Side;
    Bytes Data;
};

// An icon file (offsets) or an icon-group directory (resource ids from 1).
Bytes Directory(const std::vector<TEntry>& entries, bool group) {
    Bytes out;
    // Header: reserved 0, type 1 for icons, then the entry count.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(entries.size()));
    // Image data in a file starts after the 6-byte header and 16 bytes per entry; with four
    // entries the first image sits at 70.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Width and height bytes; side & 0xFF turns 256 into 0, which icon directories read as
        // 256.
        out.push_back(static_cast<std::uint8_t>(entries[i].Side & 0xFF));
        out.push_back(static_cast<std::uint8_t>(entries[i].Side & 0xFF));
        // No palette colours and a zero reserved byte.
        out.push_back(0);
        out.push_back(0);
        // One plane, 32 bits per pixel.
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(entries[i].Data.size()));
        // A group entry ends in a 16-bit resource id (14 bytes in all), a file entry in a 32-bit
        // offset (16 bytes), which advances by each image's size.
        if (group) {
            Put16(out, static_cast<unsigned>(i + 1));
        } else {
            Put32(out, offset);
            offset += static_cast<std::uint32_t>(entries[i].Data.size());
        }
    }
    // Images follow the directory in entry order, matching the offsets just written.
    if (!group)
        for (const TEntry& e : entries)
            out.insert(out.end(), e.Data.begin(), e.Data.end());
    return out;
}

// Three opaque colours and a half-transparent white, so a premultiplied copy of the 256 entry
// would differ from its straight value.
constexpr std::uint32_t kColour16 = 0xFFFF0000;
constexpr std::uint32_t kColour32 = 0xFF00FF00;
constexpr std::uint32_t kColour48 = 0xFF0000FF;
constexpr std::uint32_t kColour256 = 0x80FFFFFF;

// Entries out of size order, as icon files often have them.
std::vector<TEntry> FourSizes() {
    // Ids follow this order: 1 is 48, 2 is 16, 3 is 256, 4 is 32.
    return {{48, SolidPng(48, kColour48)},
            {16, SolidPng(16, kColour16)},
            {256, SolidPng(256, kColour256)},
            {32, SolidPng(32, kColour32)}};
}

int IconSide(win::HICON icon) {
    // The probe is given a CopyIcon of the handle, so the handle the probe holds is not the
    // caller's.
    TIcon probe;
    probe.SetHandle(win::CopyIcon(icon));
    return probe.Width();
}

// The icon drawn at its size over transparent black: its top-left pixel,
// premultiplied.
std::uint32_t DrawnPixel(win::HICON icon) {
    // A 32-bit bitmap the icon's own size; DrawIconEx with zero width and height draws at the
    // icon's size, and ScanLine(0) is the top row.
    const int side = IconSide(icon);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(side, side);
    win::DrawIconEx(bitmap.Canvas()->Handle(), 0, 0, icon, 0, 0, 0, nullptr, win::DI_NORMAL);
    return *static_cast<const std::uint32_t*>(bitmap.ScanLine(0));
}

// Registers an icon group "APP" with its entries under a module of its own;
// the data lives as long as the process, as resources do.
constexpr rtl::HINST kModule = 0x00700000;
win::HINSTANCE Module() {
    // kModule only keys the registered resources; nothing is loaded from it.
    return reinterpret_cast<win::HINSTANCE>(kModule);
}

void RegisterGroup(const char16_t* name, const std::vector<TEntry>& entries, int firstId) {
    // A deque keeps its elements in place when it grows at the back, so the pointers handed to
    // RegisterResource stay valid across later registrations.
    static std::deque<Bytes> keep;
    keep.push_back(Directory(entries, true));
    // Group entries name resources 1..n; move them to firstId..
    Bytes& dir = keep.back();
    // Entry i starts at 6 + 14 * i and its id is bytes 12 and 13; with firstId 20 the second entry
    // is given id 21.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const unsigned id = static_cast<unsigned>(firstId + i);
        dir[6 + 14 * i + 12] = static_cast<std::uint8_t>(id);
        dir[6 + 14 * i + 13] = static_cast<std::uint8_t>(id >> 8);
    }
    // The group goes under its name, each image under its numeric id.
    rtl::RegisterResource(kModule, name, rtl::RT_GROUP_ICON, dir.data(), dir.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keep.push_back(entries[i].Data);
        rtl::RegisterResource(kModule, rtl::TResourceId(firstId + static_cast<int>(i)), rtl::RT_ICON,
                              keep.back().data(), keep.back().size());
    }
}

TEST(IconResources, LoadIconTakesTheSystemSizeAndKeepsEverySize) {
    RegisterGroup(u"APP", FourSizes(), 1);
    // Asked for as "app", found as "APP": resource names compare without case.
    const win::HICON icon = win::LoadIconW(Module(), u"app");
    ASSERT_NE(icon, nullptr);
    // Without a size LoadIconW takes 32, the system size here.
    EXPECT_EQ(IconSide(icon), 32);
    EXPECT_EQ(DrawnPixel(icon), kColour32);
    // The desktop's list runs largest first, whatever order the group has.
    const std::vector<display::TIconImage> sizes = win::gdi_p::IconImages(icon);
    ASSERT_EQ(sizes.size(), 4u);
    const int sides[] = {256, 48, 32, 16};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sizes[i].Width, sides[i]);
        EXPECT_EQ(sizes[i].Pixels.size(), static_cast<std::size_t>(sides[i] * sides[i]));
    }
    // The 256 entry keeps alpha 0x80 and full colour channels, so its value is not premultiplied.
    EXPECT_EQ(sizes[0].Pixels[0], kColour256) << "the desktop gets straight alpha";
    // Shared: the same icon again, and DestroyIcon leaves it.
    EXPECT_EQ(win::LoadIconW(Module(), u"APP"), icon);
    EXPECT_TRUE(win::DestroyIcon(icon));
    EXPECT_EQ(IconSide(icon), 32);
    // Other sizes are made from the entry that fits best.
    const auto small = static_cast<win::HICON>(win::LoadImageW(Module(), u"APP", win::IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(DrawnPixel(small), kColour16);
    const auto scaled =
        static_cast<win::HICON>(win::LoadImageW(Module(), u"APP", win::IMAGE_ICON, 40, 40, 0));
    EXPECT_EQ(IconSide(scaled), 40);
    EXPECT_EQ(DrawnPixel(scaled), kColour48) << "the smallest larger entry, scaled down";
    win::DestroyIcon(small);
    win::DestroyIcon(scaled);
}

TEST(IconResources, TheEntryThatFitsIsChosen) {
    // Exact sizes win; 20 takes 32 and 64 takes 256, the next larger; 300 takes the largest and 8
    // the smallest.
    const Bytes group = Directory(FourSizes(), true);
    const struct {
        int asked;
        int id; // 1: 48, 2: 16, 3: 256, 4: 32
    } rows[] = {{16, 2}, {32, 4}, {20, 4}, {48, 1}, {64, 3}, {300, 3}, {8, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(win::LookupIconIdFromDirectoryEx(group.data(), 1, row.asked, row.asked, 0), row.id)
            << row.asked;
}

TEST(IconResources, MissingOrDamagedIconsFailCleanly) {
    // A group whose entry was never registered, a group whose entry is no
    // image, a directory that is no icon group.
    static Bytes orphan = Directory({{32, SolidPng(32, kColour32)}}, true);
    // Id 999 is 0x03E7, stored low byte first in the entry's id field.
    orphan[6 + 12] = 0xE7; // names icon resource 999, which does not exist
    orphan[6 + 13] = 0x03;
    rtl::RegisterResource(kModule, u"ORPHAN", rtl::RT_GROUP_ICON, orphan.data(), orphan.size());
    // The entry's bytes start like a PNG but hold no image.
    RegisterGroup(u"BROKEN", {{32, Bytes{0x89, 'P', 'N', 'G', 1, 2, 3}}}, 910);
    static const Bytes badGroup = {1, 0, 1, 0, 1, 0};
    rtl::RegisterResource(kModule, u"BADGROUP", rtl::RT_GROUP_ICON, badGroup.data(), badGroup.size());
    RegisterGroup(u"GOOD", {{32, SolidPng(32, kColour32)}}, 920);
    for (const char16_t* name : {u"NOSUCHICON", u"ORPHAN", u"BROKEN", u"BADGROUP"})
        EXPECT_EQ(win::LoadIconW(Module(), name), nullptr) << rtl::StringToUtf8(name);
    // Type 0 asks for a bitmap, which an icon group does not give; the same name as IMAGE_ICON
    // loads.
    EXPECT_EQ(win::LoadImageW(Module(), u"GOOD", 0 /* a bitmap */, 0, 0, 0), nullptr);
    EXPECT_NE(win::LoadImageW(Module(), u"GOOD", win::IMAGE_ICON, 0, 0, 0), nullptr);
    // No resource bytes at all give no icon.
    EXPECT_EQ(win::CreateIconFromResourceEx(nullptr, 0, 1, 0x30000, 0, 0, 0), nullptr);
}

TEST(IconFile, TIconReadsTheSizeAskedForAndSavesTheFile) {
    const Bytes file = Directory(FourSizes(), false);
    TIcon icon;
    rtl::TBytesStream in(file);
    // With no size set, the 32 entry is the one shown, yet all four sizes are kept.
    icon.LoadFromStream(&in);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(DrawnPixel(icon.Handle()), kColour32);
    EXPECT_EQ(win::gdi_p::IconImages(icon.Handle()).size(), 4u);
    // SetSize switches to the 16 entry from those kept.
    icon.SetSize(16, 16);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(DrawnPixel(icon.Handle()), kColour16);
    rtl::TBytesStream out;
    // Saving writes the loaded file back byte for byte: every entry in its first order, whichever
    // size is shown.
    icon.SaveToStream(&out);
    ASSERT_EQ(out.Size(), static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(std::memcmp(out.Bytes().data(), file.data(), file.size()), 0);

    TIcon copy;
    // The copy takes the size shown, 16, not the default.
    copy.Assign(&icon);
    EXPECT_EQ(copy.Width(), 16);
}

TEST(IconFile, A32BitEntryTakesItsMaskWhenItHasNoAlpha) {
    // 2 x 2, bottom-up BGRA without alpha, then the AND mask: the top-left
    // pixel is transparent.
    Bytes dib;
    // BITMAPINFOHEADER: size 40, width 2, height 4 (the colour rows and the mask rows), one plane,
    // 32 bits, then six zero fields.
    Put32(dib, 40);
    Put32(dib, 2);
    Put32(dib, 4);
    Put16(dib, 1);
    Put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    // Four pixels with alpha 0 everywhere, so the mask decides transparency.
    for (int i = 0; i < 4; ++i)
        Put32(dib, 0x00123456);
    // Mask rows are padded to four bytes and run bottom-up; bit 0x80 of a row's first byte is its
    // leftmost pixel.
    Put32(dib, 0x00000000); // bottom row: both opaque
    Put32(dib, 0x00000080); // top row: the first pixel transparent
    const Bytes file = Directory({{2, dib}}, false);
    TIcon icon;
    icon.SetSize(2, 2);
    rtl::TBytesStream in(file);
    icon.LoadFromStream(&in);
    // The masked pixel draws as transparent black.
    EXPECT_EQ(DrawnPixel(icon.Handle()), 0u);
    const std::vector<display::TIconImage> images = win::gdi_p::IconImages(icon.Handle());
    ASSERT_EQ(images.size(), 1u);
    // Top row first: the masked pixel is 0, the rest come out opaque.
    EXPECT_EQ(images[0].Pixels, (std::vector<std::uint32_t>{0, 0xFF123456, 0xFF123456, 0xFF123456}));
}

TEST(IconFile, DamagedFilesAreRefused) {
    Bytes outside = Directory(FourSizes(), false);
    // The first entry's offset gets 0xFFFF in its low half, far past the file's end.
    outside[6 + 12] = 0xFF; // the first entry's offset points past the end
    outside[6 + 13] = 0xFF;
    // Forty bytes of 7: neither a PNG signature nor a 32-bit DIB header.
    Bytes notPng = Directory({{16, Bytes(40, 7)}}, false);
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {{"empty", {}},
                {"cursor file", {0, 0, 2, 0, 0, 0}},
                {"no entries", {0, 0, 1, 0, 0, 0}},
                {"directory cut", Bytes(outside.begin(), outside.begin() + 30)},
                {"entry outside", outside},
                {"entry neither PNG nor 32-bit", notPng}};
    for (const auto& row : rows) {
        TIcon icon;
        rtl::TBytesStream in(row.bytes);
        // Each case throws EInvalidGraphic and leaves the icon empty.
        EXPECT_THROW(icon.LoadFromStream(&in), EInvalidGraphic) << row.name;
        EXPECT_TRUE(icon.Empty()) << row.name;
    }
}

TEST(IconDesktop, AWindowsIconReachesTheDesktopInEverySize) {
    // A fresh window manager, so the new window is the first surface in the stacking order.
    win::ResetWindowManager();
    RegisterGroup(u"DESKTOPAPP", FourSizes(), 20);
    win::WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win::DefWindowProcW;
    wc.lpszClassName = u"IconTestWindow";
    ASSERT_NE(win::RegisterClassExW(&wc), 0);
    win::HWND w = win::CreateWindowExW(0, u"IconTestWindow", u"icon", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                       50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    display::THeadlessDisplay& desktop = win::HeadlessDisplay();
    const display::TSurfaceId surface = desktop.StackingOrder().at(0);
    // No icon reaches the desktop until WM_SETICON.
    EXPECT_TRUE(desktop.SurfaceInfo(surface)->Icons.empty());
    win::SendMessageW(w, win::WM_SETICON, 1 /* ICON_BIG */,
                      reinterpret_cast<win::LPARAM>(win::LoadIconW(Module(), u"DESKTOPAPP")));
    const std::vector<display::TIconImage> icons = desktop.SurfaceInfo(surface)->Icons;
    // Every size of the group arrives, largest first.
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_EQ(icons[0].Width, 256);
    EXPECT_EQ(icons[3].Width, 16);
    win::DestroyWindow(w);
}

} // namespace
} // namespace vcl
