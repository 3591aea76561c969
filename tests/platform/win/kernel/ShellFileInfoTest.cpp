// SHGetFileInfoW's file and folder icons: the kind of a path that exists,
// the kind the attributes name for one that does not, the two sizes, and
// the calls it refuses.

#include "platform/win/shell/ShellFileInfo.h"

#include "platform/rtl/String.h"
#include "platform/win/gdi/GdiExports.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace win;
using testsupport::TTempDir;

namespace {

// The width of an icon's colour bitmap; 0 without an icon.
int IconWidth(HICON icon) {
    // GetIconInfo hands back a colour and a mask bitmap; both are deleted once the width is read,
    // so each call leaves no GDI objects behind.
    ICONINFO info{};
    if (!direct::GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    // bitmap starts zeroed, so if GetObjectW fills nothing the width read stays 0.
    direct::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    direct::DeleteObject(info.hbmColor);
    direct::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// With 0 attributes and no SHGFI_USEFILEATTRIBUTES, the kind comes from the path on disk; each row
// pairs a path and flags with the attributes and icon width expected.
TEST(ShellFileInfoTest, ExistingPathsGiveTheIconOfTheirKindInBothSizes) {
    TTempDir dir;
    const std::string file = dir.Path() + "/notes.txt";
    // The file must exist before the rows run, because its kind is read from disk.
    testsupport::WriteTextFile(file, "x");
    struct TRow {
        std::string Path;
        UINT Flags;
        DWORD Kind;
        int Size;
    };
    // SHGFI_LARGEICON is zero, so the last row's bare SHGFI_ICON asks for the same 32-pixel size
    // as the second row.
    const TRow rows[] = {
        {dir.Path(), SHGFI_ICON | SHGFI_SMALLICON, FILE_ATTRIBUTE_DIRECTORY, 16},
        {dir.Path(), SHGFI_ICON | SHGFI_LARGEICON, FILE_ATTRIBUTE_DIRECTORY, 32},
        {file, SHGFI_ICON | SHGFI_SMALLICON, FILE_ATTRIBUTE_NORMAL, 16},
        {file, SHGFI_ICON, FILE_ATTRIBUTE_NORMAL, 32},
    };
    for (const TRow& row : rows) {
        SHFILEINFOW info{};
        const rtl::String path = rtl::Utf8ToString(row.Path);
        ASSERT_NE(SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, row.Flags), 0u) << row.Path;
        EXPECT_EQ(info.dwAttributes, row.Kind) << row.Path;
        EXPECT_EQ(IconWidth(info.hIcon), row.Size) << row.Path;
        // The caller owns each returned icon, so each one is destroyed here.
        EXPECT_TRUE(direct::DestroyIcon(info.hIcon));
    }
}

TEST(ShellFileInfoTest, AMissingPathNeedsAttributesAndBadCallsFail) {
    SHFILEINFOW info{};
    const rtl::String missing = u"/no/such/folder/file.txt";
    // Without SHGFI_USEFILEATTRIBUTES a path that does not exist fails with 0.
    EXPECT_EQ(SHGetFileInfoW(missing.c_str(), 0, &info, sizeof info, SHGFI_ICON), 0u);
    ASSERT_NE(SHGetFileInfoW(missing.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                             SHGFI_ICON | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(info.dwAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(direct::DestroyIcon(info.hIcon));
    // Without SHGFI_ICON nothing is made.
    ASSERT_NE(SHGetFileInfoW(missing.c_str(), 0, &info, sizeof info, SHGFI_USEFILEATTRIBUTES), 0u);
    // info still held the destroyed handle from the earlier call, so null here shows the call
    // resets hIcon.
    EXPECT_EQ(info.hIcon, nullptr);
    // A null path, a null result pointer and a size one byte short each fail with 0.
    EXPECT_EQ(SHGetFileInfoW(nullptr, 0, &info, sizeof info, SHGFI_ICON), 0u);
    EXPECT_EQ(SHGetFileInfoW(missing.c_str(), 0, nullptr, sizeof info, SHGFI_ICON), 0u);
    EXPECT_EQ(SHGetFileInfoW(missing.c_str(), 0, &info, sizeof info - 1, SHGFI_ICON), 0u);
}

} // namespace
