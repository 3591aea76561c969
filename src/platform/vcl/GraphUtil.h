#pragma once

// The class library's graphic utilities that the skin library relies on:
// the two-colour gradient fill of a canvas.

#include "platform/vcl/GraphicsTypes.h"

namespace vcl {

class TCanvas;

enum TGradientDirection { gdHorizontal, gdVertical };

// Fills rect from startColor to endColor (left to right, or top to bottom)
// with GradientFill. The vertices carry alpha 0, as the class library
// builds them: on a 32-bit DIB every pixel ends with alpha 0, as any GDI
// drawing leaves it.
void GradientFillCanvas(TCanvas* canvas, TColor startColor, TColor endColor, const TRect& rect,
                        TGradientDirection direction);

} // namespace vcl
