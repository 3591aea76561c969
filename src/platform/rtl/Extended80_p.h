#pragma once

// The 10-byte x87 extended format that binary forms store floating-point
// values in: a 64-bit significand with an explicit integer bit, then 15 bits
// of exponent (bias 16383) and the sign, little-endian. Converted by hand,
// because `long double` is not this format on every machine.

#include <array>
#include <cstdint>

namespace rtl::detail {

using TExtended80 = std::array<std::uint8_t, 10>;

// Exact: every double is representable.
[[nodiscard]] TExtended80 DoubleToExtended80(double value) noexcept;
// Rounded to nearest, ties to even; too large gives infinity, too small
// zero; NaNs stay NaN.
[[nodiscard]] double Extended80ToDouble(const TExtended80& bytes) noexcept;

} // namespace rtl::detail
