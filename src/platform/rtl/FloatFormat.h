#pragma once

// Floating-point text conversion with explicit format settings: the decimal
// separator comes with each call, so one thread's settings never change
// another's output. Digits are exact decimal roundings of the binary value.

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"

namespace rtl {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// ffGeneral: the shortest of fixed and scientific notation with at most
//   `precision` significant digits, trailing zeros removed; scientific when
//   the value is below 0.00001 or has more than `precision` integer digits,
//   its exponent written with at least `digits` digits ("1.5E-7").
// ffExponent: "-d.ddd…E+dddd" with `precision` significant digits and at
//   least `digits` (0 to 4) exponent digits.
// ffFixed: "-ddd.ddd" with `digits` (0 to 18) decimals, the value first
//   rounded to `precision` significant digits; scientific (as ffExponent)
//   when it has more than `precision` integer digits.
// ffNumber: ffFixed with thousand separators.
// Precision is clamped to 1..18. NaN and the infinities are "NAN", "INF" and "-INF".
[[nodiscard]] String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                                 const TFormatSettings& settings);

// ffGeneral with 15 digits.
[[nodiscard]] String FloatToStr(double value, const TFormatSettings& settings);

// Decimal or scientific notation with the settings' decimal separator,
// optional sign and surrounding blanks, "INF" and "NAN" in any case.
[[nodiscard]] bool TryStrToFloat(StringView text, double& value, const TFormatSettings& settings);
// Raises EConvertError "'%s' is not a valid floating point value".
[[nodiscard]] double StrToFloat(StringView text, const TFormatSettings& settings);

} // namespace rtl
