#pragma once

// An icon or cursor (user32): a mask and an optional colour bitmap, copied
// when the icon is made. A monochrome icon has no colour bitmap and a mask
// twice as high (AND mask above, XOR mask below). A 32-bit colour bitmap
// with any non-zero alpha is drawn by its alpha; its premultiplied copy is
// kept for that. An icon made from an icon group or file keeps every image
// of it (straight-alpha 32-bit top-down DIBs) as its family, for the desktop.

#include "platform/win/gdi/GdiBitmap.h"

#include <vector>

namespace win {

class GdiIcon : public GdiObject {
public:
    GdiIcon() : GdiObject(GdiKind::gkIcon) {}

    bool isIcon = true;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
    std::shared_ptr<GdiBitmap> mask;
    std::shared_ptr<GdiBitmap> color;
    std::shared_ptr<GdiBitmap> premultiplied; // 32-bit colour with alpha only
    LONG width = 0;
    LONG height = 0;
    std::shared_ptr<const std::vector<std::shared_ptr<GdiBitmap>>> family;
    bool shared = false; // LR_SHARED: DestroyIcon leaves it
};

} // namespace win
