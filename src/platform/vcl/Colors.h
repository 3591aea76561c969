#pragma once

// Colour conversion of the class library. ColorToRGB is a patch point: the
// skin library replaces it process-wide with one that also knows named skin
// colours, and restores the original at shutdown.

#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/GraphicsTypes.h"

namespace vcl {

// A system colour (negative value) becomes GetSysColor of its low byte;
// every other value is returned as it is, high byte included.
[[nodiscard]] TColor OriginalColorToRGB(TColor color);

// The routine ColorToRGB calls ("ColorToRGB").
extern rtl::TRoutineSlot<TColor(TColor color)> ColorToRGBSlot;

[[nodiscard]] inline TColor ColorToRGB(TColor color) {
    return ColorToRGBSlot(color);
}

// The COLORREF a GDI call takes for a colour: ColorToRGB's value, high byte
// included. GDI draws with the low 24 bits and keeps the whole value in the
// object's description, where the alpha-aware drawing reads translucency
// (and clNone) back.
[[nodiscard]] inline win::COLORREF ColorToColorRef(TColor color) {
    return static_cast<win::COLORREF>(ColorToRGB(color));
}

} // namespace vcl
