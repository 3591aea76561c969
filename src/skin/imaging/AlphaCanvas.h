#pragma once

// Two drawing helpers for ordinary canvases and the 32-bit, alpha-carrying
// canvases of the imaging library: a gradient fill whose end colours may be
// translucent, and the in-place grey conversion of a bitmap.

#include "platform/vcl/GraphicsTypes.h"

namespace vcl {
class TBitmap;
class TCanvas;
} // namespace vcl

namespace skin {

// A colour's alpha: 0 for clNone, 255 for clDefault; otherwise the high
// byte of the resolved colour, 0 read as 255.
[[nodiscard]] std::uint8_t ColorAlpha(vcl::TColor color);

// Fills rect from startColor to endColor, left to right when horizontal,
// else top to bottom. clDefault takes the other end's colour; translucent
// ends blend over what the canvas shows; on an alpha-managed DC opaque
// gradients come out opaque.
void FillGradientAlpha(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor startColor,
                       vcl::TColor endColor, bool horizontal);

// Every pixel gets its grey value (77 R + 151 G + 28 B) shr 8; 32-bit
// pixels keep their alpha, other bitmaps become 24-bit first. Without
// force, a device-dependent bitmap other than 24 or 32 bits is left as it
// is. Always 0.
int GrayBitmap(vcl::TBitmap* bitmap, bool force);

} // namespace skin
