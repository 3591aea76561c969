#pragma once

// The in-place blur of TPngImage::GaussBlur over one 8-bit plane: an alpha
// mask blurred alone costs a quarter of a 32-bit image whose colour
// channels are all zero, and gives the same alpha.

#include <cstddef>
#include <cstdint>

namespace skin {

// Radius passes over the w x h plane at Bits (rows Stride bytes apart),
// at most TPngImage::MaxBlurRadius of them.
void GaussBlurPlane(std::uint8_t* Bits, std::ptrdiff_t Stride, int W, int H, int Radius);

} // namespace skin
