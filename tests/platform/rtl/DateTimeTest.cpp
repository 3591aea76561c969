/*
 * Tests the date-time layer. Dates map to serial day numbers with day 0 on 30 December 1899, and
 * the fraction holds the time of day. The tests cover refusal of invalid parts and non-finite
 * values, pattern formatting, and string parsing under two settings records. UsSettings and
 * GermanSettings both start from the invariant settings and change only separators and the short
 * date and long time formats, so any difference between their expected results comes from those
 * fields alone.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

TFormatSettings UsSettings() {
    TFormatSettings s = InvariantFormatSettings();
    s.ShortDateFormat = u"mm/dd/yyyy";
    s.LongTimeFormat = u"hh:nn:ss";
    return s;
}

TFormatSettings GermanSettings() {
    TFormatSettings s = InvariantFormatSettings();
    s.DateSeparator = u'.';
    s.DecimalSeparator = u',';
    s.ShortDateFormat = u"dd.mm.yyyy";
    s.LongTimeFormat = u"hh:nn:ss";
    return s;
}

} // namespace

TEST(DateTime, DatesEncodeToTheirDayNumbersAndBack) {
    // Counting from serial 0 on 1899-12-30: 31 December is 1, 1 January 1900 is 2, 1 February is
    // 33 and 28 February is 60. So 1 March 1900 is 61 and 1900 has no 29 February, while 1600,
    // divisible by 400, has one.
    const struct {
        int year, month, day;
        double serial;
    } rows[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},     {1900, 1, 1, 2},     {1900, 3, 1, 61},
        {2000, 2, 29, 36585},   {2023, 12, 31, 45291}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
        {1600, 2, 29, -109512}, {1899, 12, 29, -1},    {2024, 3, 1, 45352},
    };
    for (const auto& row : rows) {
        // EXPECT_EQ on doubles is exact, so whole days must encode to exact integers.
        EXPECT_EQ(EncodeDate(row.year, row.month, row.day), row.serial) << row.year << "-" << row.month;
        int y, m, d;
        DecodeDate(row.serial, y, m, d);
        // Packing the date as one yyyymmdd number, for example 20000229, reports a wrong year,
        // month or day in a single message.
        EXPECT_EQ(y * 10000 + m * 100 + d, row.year * 10000 + row.month * 100 + row.day) << row.serial;
    }
}

TEST(DateTime, InvalidPartsAreRefused) {
    // 2023 is not a leap year, 1900 is a century year not divisible by 400, years 0 and 10000 fall
    // outside 1 to 9999, month 13 does not exist and April has 30 days.
    const int rows[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},
                           {10000, 1, 1}, {2023, 13, 1}, {2023, 4, 31}};
    for (const auto& row : rows)
        EXPECT_THROW((void)EncodeDate(row[0], row[1], row[2]), EConvertError) << row[0] << row[1] << row[2];
    // Minute 60 and millisecond 1000 are each one past the top of their range.
    EXPECT_THROW((void)EncodeTime(23, 60, 0, 0), EConvertError);
    EXPECT_THROW((void)EncodeTime(0, 0, 0, 1000), EConvertError);
    TDateTimeParts parts;
    // TryDecodeDateTime reports failure by returning false, not by throwing: this holds for NaN,
    // infinity, MaxDateTime itself and a value 1.5 days below MinDateTime.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       MaxDateTime, MinDateTime - 1.5})
        EXPECT_FALSE(TryDecodeDateTime(bad, parts)) << bad;
}

TEST(DateTime, TimeFractionIsPositiveAlsoBeforeTheEpoch) {
    // -1.25: 29 December 1899, 06:00.
    const TDateTime value = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
    // The date part -1 combined with 6 hours (0.25 of a day) gives -1.25, not -0.75. Decoding
    // therefore takes the day from the integer part -1 and the time from the magnitude 0.25 of the
    // fraction, not from floor(-1.25) = -2 plus 0.75.
    EXPECT_DOUBLE_EQ(value, -1.25);
    TDateTimeParts parts;
    ASSERT_TRUE(TryDecodeDateTime(value, parts));
    EXPECT_EQ(parts.Day, 29);
    EXPECT_EQ(parts.Hour, 6);
    // Rounding up to the next midnight carries into the date.
    ASSERT_TRUE(TryDecodeDateTime(45291.0 + 0.9999999999, parts));
    EXPECT_EQ(parts.Year, 2024);
    EXPECT_EQ(parts.Hour, 0);
}

TEST(DateTime, FormatPatterns) {
    const TDateTime value = ComposeDateTime(EncodeDate(2023, 12, 31), EncodeTime(14, 5, 9, 7));
    const TDateTime morning = ComposeDateTime(EncodeDate(2024, 3, 4), EncodeTime(0, 7, 0, 0));
    // A "/" in a pattern prints the settings' DateSeparator, so the German column shows
    // 12.31.2023. The patterns "c" and "ddddd" use ShortDateFormat, which gives 31.12.2023
    // instead. "zzz" pads milliseconds to three digits (007), while "z" and the single-letter
    // fields do not pad.
    const struct {
        const char16_t* format;
        TDateTime value;
        const char16_t* us;
        const char16_t* german;
    } rows[] = {
        {u"mm/dd/yyyy hh:nn:ss:zzz", value, u"12/31/2023 14:05:09:007", u"12.31.2023 14:05:09:007"},
        {u"d/m/yy h:n:s z", morning, u"4/3/24 0:7:0 0", u"4.3.24 0:7:0 0"},
        {u"hh:mm", value, u"14:05", u"14:05"}, // m right after an hour is minutes
        {u"ddd dddd mmm mmmm", value, u"Sun Sunday Dec December", u"Sun Sunday Dec December"},
        {u"h am/pm", value, u"2 pm", u"2 pm"},
        {u"hh AMPM", morning, u"12 AM", u"12 AM"},
        {u"'yyyy' \"m\"yyyy", value, u"yyyy m2023", u"yyyy m2023"},
        {u"c", value, u"12/31/2023 14:05:09", u"31.12.2023 14:05:09"},
        {u"c", EncodeDate(2023, 12, 31), u"12/31/2023", u"31.12.2023"},
        {u"ddddd t", value, u"12/31/2023 14:05:09", u"31.12.2023 14:05:09"},
    };
    for (const auto& row : rows) {
        // The failing pattern is printed with the row, so a broken case can be identified.
        EXPECT_EQ(FormatDateTime(row.format, row.value, UsSettings()), row.us) << StringToUtf8(row.format);
        EXPECT_EQ(FormatDateTime(row.format, row.value, GermanSettings()), row.german)
            << StringToUtf8(row.format);
    }
}

TEST(DateTime, StrToDateTimeFollowsTheSettings) {
    TFormatSettings reading = UsSettings();
    // With ':' as the decimal separator, the reader takes the fourth colon field "007" as
    // milliseconds. The digits after the separator count milliseconds, so the German ",5" below is
    // 5 ms, not half a second.
    reading.DecimalSeparator = u':';
    // A null settings pointer selects the German settings. Surrounding spaces are skipped, a time
    // alone gives a serial below 1, "12:00 am" is midnight, and the two-digit year 03 becomes
    // 2003.
    const struct {
        const char16_t* text;
        const TFormatSettings* settings;
        TDateTime expected;
    } rows[] = {
        {u"12/31/2023 14:05:09:007", &reading, ComposeDateTime(45291, EncodeTime(14, 5, 9, 7))},
        {u"31.12.2023 14:05:09,5", nullptr, ComposeDateTime(45291, EncodeTime(14, 5, 9, 5))},
        {u"  12/31/2023  ", &reading, 45291},
        {u"2:30 PM", &reading, EncodeTime(14, 30, 0, 0)},
        {u"12/30/1899 12:00 am", &reading, 0},
        {u"1/2/03", &reading, EncodeDate(2003, 1, 2)},
    };
    const TFormatSettings german = GermanSettings();
    for (const auto& row : rows) {
        // Starting from -99 makes a parse that reports success without storing a value show up as
        // a mismatch.
        TDateTime value = -99;
        ASSERT_TRUE(TryStrToDateTime(row.text, value, row.settings ? *row.settings : german))
            << StringToUtf8(row.text);
        // A tolerance of 1e-9 of a day, about 86 microseconds, absorbs rounding in the time
        // fraction.
        EXPECT_NEAR(value, row.expected, 1e-9) << StringToUtf8(row.text);
    }
    // The rejected inputs are: empty text, month 13, hour 25, trailing text, hyphens instead of
    // the date separator, hour 13 with PM, and a four-digit millisecond field.
    for (const char16_t* bad : {u"", u"12/31", u"13/01/2023", u"12/31/2023 25:00", u"12/31/2023 x",
                                u"12-31-2023", u"12/31/2023 13:00 PM", u"12/31/2023 1:2:3:4567"}) {
        TDateTime value;
        // "12/31" is a valid date of the current year: only check the rest.
        if (std::u16string_view(bad) == u"12/31") {
            EXPECT_TRUE(TryStrToDateTime(bad, value, reading));
            continue;
        }
        EXPECT_FALSE(TryStrToDateTime(bad, value, reading)) << StringToUtf8(bad);
    }
    try {
        (void)StrToDateTime(u"soon", reading);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'soon' is not a valid date and time");
    }
}
