#pragma once

// Direct access to what a window DC shows, for painters that write every
// pixel of a rectangle and would otherwise paint it into a buffer and copy
// that over (the windows' surfaces here are off-screen memory already).

#include "platform/win/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

// Where a surface DC with 32-bit pixels shows `rect` (logical coordinates):
// the pixel of its top left, with rows `stride` bytes apart, and in
// `visible` the parts of `rect` that drawing reaches (the clip's
// rectangles, logical, never overlapping); only those may be written.
// nullptr when part of `rect` lies outside the surface, or for any other DC.
[[nodiscard]] std::uint32_t* SurfaceDCPixels(HDC dc, const RECT& rect, std::ptrdiff_t& stride,
                                             std::vector<RECT>& visible);

} // namespace win
