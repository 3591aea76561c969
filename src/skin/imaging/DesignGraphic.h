#pragma once

// Nine-slice drawing: a picture drawn into a rectangle by its TDesignRect,
// the four corners unscaled, the edges and the centre stretched or tiled
// (sdmFill), the centre left out (sdmFrame) or only the corners drawn
// (sdmCorner). PNG images draw every piece with DrawRect (tiles in one
// pass with DrawTiled); 32-bit class-library bitmaps through a
// premultiplied PNG view of their pixels, which leaves the caller's bitmap
// as it is; other bitmaps with TransparentBlt or StretchBlt.

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/win/gdi/GdiTypes.h"

namespace skin {

class TDesignRect;

// Draws onto DC or, without one, onto Canvas's handle; with empty margins
// (and not sdmFill) the graphic is stretch-drawn on Canvas (or on a
// temporary canvas over DC). A null DesignRect counts as empty.
void DrawDesignGraphic(vcl::TCanvas* Canvas, vcl::TGraphic* Graphic, const vcl::TRect& Rect,
                       const TDesignRect* DesignRect, win::HDC DC);
// The same at Blend's constant opacity (nothing at 0).
void DrawGraphicAlpha(const win::BLENDFUNCTION& Blend, vcl::TCanvas* Canvas, vcl::TGraphic* Graphic,
                      const vcl::TRect& Rect, const TDesignRect* DesignRect, win::HDC DC);

} // namespace skin
