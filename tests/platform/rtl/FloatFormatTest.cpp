/*
 * Checks that FloatToStrF, FloatToStr, TryStrToFloat and StrToFloat give fixed expected strings
 * and values, with the format settings passed into each call. The first test runs a table of
 * value, format, precision and digits through the invariant settings. The second swaps the
 * separators to show that formatting and parsing both follow the settings given as the argument.
 */
#include "platform/rtl/FloatFormat.h"

#include "platform/rtl/Exception.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// Each row rounds the value to Precision significant digits before laying out the decimals. For
// example, 75.5906 at 16 digits is 75.59059999999999, which is padded to 18 decimals as
// 75.590599999999990000. At 15 digits the noise rounds away. The 1e20 row expects exponent form
// even under ffFixed.
TEST(FloatFormatTest, FormatsAsTheClassLibrary) {
    // The rows expect '.' as the decimal separator and ',' between thousands from these settings.
    const TFormatSettings invariant = InvariantFormatSettings();
    struct {
        double Value;
        TFloatFormat Format;
        // Precision is the number of significant digits kept after rounding, so 9.999 at 3 digits
        // becomes 10.0.
        int Precision;
        // Digits is the number of decimals for ffFixed and ffNumber. For ffExponent it is the
        // minimum number of exponent digits: 0.000123 with 3 gives E-004, and 0.0 with 0 gives
        // E+0.
        int Digits;
        const char16_t* Expected;
    } const rows[] = {
        // The form text's notation: 16 significant digits, 18 decimals.
        {1.5, ffFixed, 16, 18, u"1.500000000000000000"},
        {0.1, ffFixed, 16, 18, u"0.100000000000000000"},
        // The double nearest 75.5906 shows its binary noise at 16 digits.
        {75.5906, ffFixed, 16, 18, u"75.590599999999990000"},
        {75.5906, ffFixed, 15, 18, u"75.590600000000000000"},
        {-2.0 / 3, ffFixed, 16, 18, u"-0.666666666666666600"},
        {0.0, ffFixed, 16, 18, u"0.000000000000000000"},
        {-0.0, ffFixed, 16, 2, u"0.00"},
        {1e-20, ffFixed, 16, 18, u"0.000000000000000000"},
        {1e20, ffFixed, 16, 18, u"1.000000000000000E+20"},
        // Ties round away from zero.
        {2.5, ffFixed, 15, 0, u"3"},
        {-0.125, ffFixed, 15, 2, u"-0.13"},
        {0.6, ffFixed, 15, 0, u"1"},
        {9.999, ffFixed, 3, 1, u"10.0"},
        {1234567.891, ffNumber, 15, 2, u"1,234,567.89"},
        {-999.5, ffNumber, 15, 0, u"-1,000"},
        {12345.678, ffExponent, 4, 2, u"1.235E+04"},
        {0.0, ffExponent, 3, 0, u"0.00E+0"},
        {0.000123, ffExponent, 2, 3, u"1.2E-004"},
        {1.5, ffGeneral, 15, 0, u"1.5"},
        {100.0, ffGeneral, 15, 0, u"100"},
        {0.00001, ffGeneral, 15, 0, u"0.00001"},
        {0.000001, ffGeneral, 15, 0, u"1E-6"},
        {1e15, ffGeneral, 15, 0, u"1E15"},
        {123456789012345.0, ffGeneral, 15, 0, u"123456789012345"},
        {1.0 / 3, ffGeneral, 15, 0, u"0.333333333333333"},
        {std::nan(""), ffFixed, 15, 2, u"NAN"},
        {-INFINITY, ffGeneral, 15, 2, u"-INF"},
    };
    // The value and format are streamed on failure so a failing row can be identified in the
    // output.
    for (const auto& row : rows)
        EXPECT_EQ(FloatToStrF(row.Value, row.Format, row.Precision, row.Digits, invariant), row.Expected)
            << row.Value << " format " << row.Format;
}

TEST(FloatFormatTest, SeparatorsComeWithEachCall) {
    TFormatSettings german;
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    // Both separators swap: '.' groups the thousands and ',' marks the decimals, with two decimals
    // padded.
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2, german), u"1.234,50");
    EXPECT_EQ(FloatToStr(0.25, german), u"0,25");
    EXPECT_EQ(FloatToStr(0.25, InvariantFormatSettings()), u"0.25");

    double value = 0;
    // The surrounding spaces are accepted, and ',' is read as the decimal point.
    EXPECT_TRUE(TryStrToFloat(u" 2,5 ", value, german));
    EXPECT_EQ(value, 2.5);
    // With ',' as the decimal separator, a '.' makes the whole text invalid rather than being
    // skipped as a grouping mark.
    EXPECT_FALSE(TryStrToFloat(u"2.5", value, german));
    EXPECT_EQ(StrToFloat(u"-1.5e3", InvariantFormatSettings()), -1500.0);
    // StrToFloat reports the bad text by throwing EConvertError, where TryStrToFloat returns
    // false.
    EXPECT_THROW((void)StrToFloat(u"1,5", InvariantFormatSettings()), EConvertError);
}

} // namespace
