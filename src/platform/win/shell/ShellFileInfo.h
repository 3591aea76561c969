#pragma once

// SHGetFileInfoW for the one thing the skin library asks of it: the system
// icon of a file or a folder, small (16 pixels) or large (32 pixels). The
// desktop's icon themes are not consulted: every folder gets the folder icon
// and every other path the document icon, drawn here, so that the pictures
// are the same on every machine. Without SHGFI_USEFILEATTRIBUTES the path
// must exist; with it, the attributes say which kind is meant.

#include "platform/win/WinTypes.h"

namespace win {

constexpr UINT SHGFI_LARGEICON = 0x0;
constexpr UINT SHGFI_SMALLICON = 0x1;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x10;
constexpr UINT SHGFI_ICON = 0x100;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[260];
    WCHAR szTypeName[80];
};

// Nonzero on success; with SHGFI_ICON, info->hIcon is a new icon that the
// caller destroys with DestroyIcon. Flags other than the four above are
// ignored.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);

} // namespace win
