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

class TGdiIcon : public TGdiObject {
public:
    TGdiIcon() : TGdiObject(TGdiKind::gkIcon) {}

    bool isIcon = true;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
    std::shared_ptr<TGdiBitmap> mask;
    std::shared_ptr<TGdiBitmap> color;
    std::shared_ptr<TGdiBitmap> premultiplied; // 32-bit colour with alpha only
    LONG width = 0;
    LONG height = 0;
    std::shared_ptr<const std::vector<std::shared_ptr<TGdiBitmap>>> family;
    bool shared = false; // LR_SHARED: DestroyIcon leaves it
};

} // namespace win
