/*
 * Converts doubles to text by taking 18 significant decimal digits from to_chars, rounding those
 * digits half away from zero, and laying them out as scientific, fixed or general notation.
 * FloatToStrF clamps precision and digits and picks the layout; General and FixedOrNumber choose
 * between fixed and scientific from the decimal exponent. Parsing with a non-dot separator
 * rewrites it to '.' and hands off to the invariant parser.
 */
#include "platform/rtl/FloatFormat.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace rtl {

namespace {

// A value's decimal digits without leading zeros: value = 0.d1d2d3… × 10^Exponent.
struct TDecimal {
    std::string Digits;
    int Exponent = 0;
    bool Negative = false;
};

// The 18 significant digits the class library works from; rounding to fewer
// digits then goes half away from zero, as the class library's does.
TDecimal Decimal18(double value) {
    char buf[64];
    // Seventeen digits after the point give 18 significant digits; 0.1 yields
    // "1.00000000000000006e-01", so Digits is "100000000000000006" and Exponent is 0.
    auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    std::string text(buf, result.ptr);
    std::size_t e = text.find('e');
    TDecimal decimal;
    decimal.Negative = std::signbit(value);
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            decimal.Digits.push_back(text[i]);
    // The +1 turns d.ddd×10^e into the 0.ddd×10^(e+1) form TDecimal uses.
    decimal.Exponent = std::stoi(text.substr(e + 1)) + 1;
    // Zero, including -0, becomes empty Digits with Exponent 0; Negative may remain set, but Sign
    // ignores it for a zero value.
    if (decimal.Digits.find_first_not_of('0') == std::string::npos) {
        decimal.Digits.clear();
        decimal.Exponent = 0;
    }
    return decimal;
}

// Keeps the first `keep` digits, rounding half away from zero.
TDecimal RoundAt(TDecimal decimal, int keep) {
    if (keep >= static_cast<int>(decimal.Digits.size()))
        return decimal;
    // A negative keep means the value rounds away entirely, for example 0.0004 fixed to 2 decimals
    // (Exponent -3, keep -1), giving zero.
    if (keep < 0 || decimal.Digits.empty()) {
        decimal.Digits.clear();
        return decimal;
    }
    // Only the first dropped digit decides, and a 5 goes up; since the digits are a magnitude,
    // that is half away from zero.
    bool up = decimal.Digits[static_cast<std::size_t>(keep)] >= '5';
    decimal.Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Nines carry leftwards: digits "996" kept to 2 become "00" and then, with no digit left
        // to bump, "10" with Exponent one higher.
        while (i >= 0 && decimal.Digits[static_cast<std::size_t>(i)] == '9')
            decimal.Digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++decimal.Digits[static_cast<std::size_t>(i)];
        } else {
            // All nines: one digit more in front, the zeros behind it dropped.
            decimal.Digits.insert(decimal.Digits.begin(), '1');
            // With keep 0, for example 0.006 to 2 decimals (Exponent -2), the result is the single
            // digit "1" with Exponent -1, which is 0.01.
            decimal.Digits.resize(static_cast<std::size_t>(std::max(keep, 1)));
            ++decimal.Exponent;
        }
    }
    return decimal;
}

// Rounded to `precision` significant digits.
TDecimal SignificantDigits(double value, int precision) {
    return RoundAt(Decimal18(value), precision);
}

bool IsZero(const TDecimal& decimal) {
    return decimal.Digits.find_first_not_of('0') == std::string::npos;
}

void TrimTrailingZeros(TDecimal& decimal) {
    while (decimal.Digits.size() > 1 && decimal.Digits.back() == '0')
        decimal.Digits.pop_back();
}

char DigitAt(const TDecimal& decimal, int index) {
    return index >= 0 && index < static_cast<int>(decimal.Digits.size()) ? decimal.Digits[index] : '0';
}

String Sign(const TDecimal& decimal) {
    return decimal.Negative && !IsZero(decimal) ? u"-" : u"";
}

// "d.dddE+xx"; exponent sign always written unless `plainPositive`.
String Scientific(const TDecimal& decimal, int exponentDigits, bool plainPositive, char16_t separator) {
    String out = Sign(decimal);
    out.push_back(static_cast<char16_t>(DigitAt(decimal, 0)));
    if (decimal.Digits.size() > 1) {
        out.push_back(separator);
        out += AsciiToString(decimal.Digits.substr(1));
    }
    // The printed exponent is one less than Exponent because one digit stands before the
    // separator; zero prints exponent 0.
    int exponent = IsZero(decimal) ? 0 : decimal.Exponent - 1;
    out.push_back(u'E');
    if (exponent < 0)
        out.push_back(u'-');
    else if (!plainPositive)
        out.push_back(u'+');
    std::string digits = std::to_string(std::abs(exponent));
    // The exponent is left-padded with zeros to exponentDigits; 0 adds no padding.
    if (static_cast<int>(digits.size()) < exponentDigits)
        digits.insert(0, exponentDigits - digits.size(), '0');
    return out + AsciiToString(digits);
}

// The integer digits, grouped by three when a thousand separator is given.
String IntegerPart(const TDecimal& decimal, char16_t thousands) {
    String out;
    // Values below 1 still print one integer digit, which DigitAt's index -1 makes '0'.
    int count = std::max(decimal.Exponent, 1);
    for (int i = 0; i < count; ++i) {
        // A separator goes before each group of three counted from the right: with count 7 it
        // lands before i=1 and i=4, giving "1,234,567".
        if (thousands && i > 0 && (count - i) % 3 == 0)
            out.push_back(thousands);
        // Integer positions beyond the kept digits print '0', for example 1E20 with few
        // significant digits.
        out.push_back(static_cast<char16_t>(DigitAt(decimal, decimal.Exponent >= 1 ? i : -1)));
    }
    return out;
}

String Fixed(const TDecimal& decimal, int decimals, char16_t separator, char16_t thousands) {
    String out = Sign(decimal) + IntegerPart(decimal, thousands);
    if (decimals > 0) {
        out.push_back(separator);
        for (int i = 0; i < decimals; ++i)
            out.push_back(static_cast<char16_t>(DigitAt(decimal, decimal.Exponent + i)));
    }
    return out;
}

String General(double value, int precision, int digits, char16_t separator) {
    TDecimal decimal = SignificantDigits(value, precision);
    TrimTrailingZeros(decimal);
    if (IsZero(decimal))
        return u"0";
    // Scientific when there are more integer digits than precision or the value is below 0.00001:
    // 0.00001 has Exponent -4 and stays fixed, while 0.000001 has Exponent -5 and prints "1E-6".
    if (decimal.Exponent > precision || decimal.Exponent < -4)
        return Scientific(decimal, digits, true, separator);
    // The decimals are the digits after the point: Digits "125" with Exponent 1 prints "1.25".
    int decimals = std::max(static_cast<int>(decimal.Digits.size()) - decimal.Exponent, 0);
    return Fixed(decimal, decimals, separator, 0);
}

String FixedOrNumber(double value, int precision, int digits, char16_t separator, char16_t thousands) {
    // For 1234.5678 with precision 6 and 2 decimals, the final rounding keeps min(6, 4+2) = 6
    // digits, "123457", which prints "1234.57".
    TDecimal decimal = Decimal18(value);
    TDecimal rounded = RoundAt(decimal, precision);
    // The test uses the rounded value because rounding can add an integer digit; the scientific
    // form is padded to precision digits and has no minimum exponent width.
    if (!IsZero(rounded) && rounded.Exponent > precision) {
        rounded.Digits.resize(static_cast<std::size_t>(precision), '0');
        return Scientific(rounded, 0, false, separator);
    }
    // One rounding: to the significant digits or, when those end later, to
    // the decimals.
    return Fixed(RoundAt(decimal, std::min(precision, decimal.Exponent + digits)), digits, separator,
                 thousands);
}

} // namespace

String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& settings) {
    // NaN and the infinities are handled before any digit work, since to_chars would not give
    // digits for them.
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case ffExponent: {
        TDecimal decimal = SignificantDigits(value, precision);
        // ffExponent keeps trailing zeros: 1.5 with precision 4 and 2 exponent digits prints
        // "1.500E+00".
        decimal.Digits.resize(static_cast<std::size_t>(precision), '0');
        return Scientific(decimal, std::clamp(digits, 0, 4), false, settings.DecimalSeparator);
    }
    case ffFixed:
        return FixedOrNumber(value, precision, std::clamp(digits, 0, 18), settings.DecimalSeparator, 0);
    case ffNumber:
        return FixedOrNumber(value, precision, std::clamp(digits, 0, 18), settings.DecimalSeparator,
                             settings.ThousandSeparator);
    case ffGeneral:
        break;
    }
    return General(value, precision, std::clamp(digits, 0, 4), settings.DecimalSeparator);
}

String FloatToStr(double value, const TFormatSettings& settings) {
    // Fifteen significant digits, and no minimum exponent width for scientific output.
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

bool TryStrToFloat(StringView text, double& value, const TFormatSettings& settings) {
    // A '.' separator needs no rewriting, so the text goes straight to the invariant parser.
    if (settings.DecimalSeparator == u'.')
        return TryStrToFloat(text, value);
    // Another separator: a '.' is then no part of a number.
    if (text.find(u'.') != StringView::npos)
        return false;
    String invariant(text);
    // With ',' as the separator "1,5" becomes "1.5" before parsing.
    std::replace(invariant.begin(), invariant.end(), settings.DecimalSeparator, u'.');
    return TryStrToFloat(invariant, value);
}

double StrToFloat(StringView text, const TFormatSettings& settings) {
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(u"'" + String(text) + u"' is not a valid floating point value");
    return value;
}

} // namespace rtl
