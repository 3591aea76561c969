#pragma once

// The class library's date and time value and its conversions. A TDateTime
// counts days since 30 December 1899 in its integral part; the fraction is
// the time of day, taken as a positive fraction also for negative values
// (-1.25 is 29 December 1899, 06:00). Text conversions take their
// separators and patterns as an argument, never from process-wide state.

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"

#include <cstdint>

namespace rtl {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
// The first day of year 1 and the day after 31 December 9999.
inline constexpr TDateTime MinDateTime = -693593.0;
inline constexpr TDateTime MaxDateTime = 2958466.0;

// Year 1..9999, month 1..12, a day of that month; false otherwise.
[[nodiscard]] bool TryEncodeDate(int year, int month, int day, TDateTime& date) noexcept;
// Raises EConvertError "Invalid argument to date encode".
[[nodiscard]] TDateTime EncodeDate(int year, int month, int day);
// Hours 0..23 (24:00:00.000 too), minutes and seconds 0..59, ms 0..999.
[[nodiscard]] bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) noexcept;
// Raises EConvertError "Invalid argument to time encode".
[[nodiscard]] TDateTime EncodeTime(int hour, int min, int sec, int msec);
// A date and a time of day as one value, with the sign rule above.
[[nodiscard]] TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept;

struct TDateTimeParts {
    int Year, Month, Day, Hour, Min, Sec, MSec;
};
// Values outside MinDateTime..MaxDateTime, and non-finite ones, decode to
// all zeros and false.
bool TryDecodeDateTime(TDateTime value, TDateTimeParts& parts) noexcept;
void DecodeDate(TDateTime date, int& year, int& month, int& day) noexcept;
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) noexcept;

// The class library's patterns, letters in either case: d dd ddd dddd
// ddddd (short date) dddddd (long date, the short one here); m mm mmm mmmm
// (minutes right after an hour); yy yyyy; h hh; n nn; s ss; z zzz; t tt
// (the long time); c (short date, then the time when not midnight); am/pm
// a/p ampm; "/" and ":" the settings' separators; text in quotes verbatim.
[[nodiscard]] String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& settings);
// Short date and long time as the "c" pattern.
[[nodiscard]] String DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// A date in the order of the short date pattern (two or three numbers
// joined by the date separator; a missing year is the current one, a
// two-digit year falls within 50 years of now), then optionally a time:
// hours, minutes, seconds joined by the time separator, milliseconds after
// the decimal separator, and "AM"/"PM". Either part may stand alone.
[[nodiscard]] bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& settings);
// Raises EConvertError "'%s' is not a valid date and time".
[[nodiscard]] TDateTime StrToDateTime(StringView s, const TFormatSettings& settings);

} // namespace rtl
