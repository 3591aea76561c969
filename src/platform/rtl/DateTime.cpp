/*
 * Converts between TDateTime and calendar parts or text. A TDateTime is a double counting days
 * from 30 December 1899, with the time of day as its fraction. Encoding counts days from 1 January
 * of year 1 under the Gregorian leap rule and subtracts kDateDelta; decoding peels off 400-, 100-
 * and 4-year cycles to undo it. FormatDateTime runs a TDateFormatter over the pattern, which
 * expands 'c', 't' and 'ddddd' into the settings' own patterns at most two levels deep.
 * TryStrToDateTime runs a TDateScanner, which reads an optional date and then an optional time,
 * following the settings' separators and the field order of the short date pattern.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

#include <cmath>
#include <ctime>

namespace rtl {

namespace {

// Days from 1 January of year 1 to 30 December 1899.
constexpr int kDateDelta = 693594;
// Gregorian cycle lengths: 400 years hold 97 leap days, a century 24 and four years one.
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;

constexpr const char16_t* kShortMonthNames[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr const char16_t* kLongMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                               u"May",       u"June",     u"July",     u"August",
                                               u"September", u"October",  u"November", u"December"};
constexpr const char16_t* kShortDayNames[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr const char16_t* kLongDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};

bool IsLeapYear(int year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) noexcept {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12. TryEncodeDate checks it before the day, and decoding stays within one
    // year, so it never passes December.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int CurrentYear() {
    // The local year, used for dates typed without a year and for windowing two-digit years.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) noexcept {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // Turns day into the 1-based day of the year.
    for (int m = 1; m < month; ++m)
        day += DaysInMonth(year, m);
    const int y = year - 1;
    // y * 365 plus the leap days of the earlier years gives the days before 1 January. For 30
    // December 1899, y = 1898 gives 692770 + 474 - 18 + 4 = 693230, and adding day 364 of 1899
    // gives 693594, so the result is 0.
    date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + day - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError(u"Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) noexcept {
    // 24:00:00.000 is accepted as the end of a day, a whole day's fraction.
    const bool midnightAtEnd = hour == 24 && min == 0 && sec == 0 && msec == 0;
    if (!midnightAtEnd &&
        (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999))
        return false;
    time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError(u"Invalid argument to time encode");
    return time;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept {
    // The time's absolute value moves the result away from zero. For a negative date the time is
    // subtracted, so -1 with 0.25 gives -1.25.
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

bool TryDecodeDateTime(TDateTime value, TDateTimeParts& parts) noexcept {
    parts = {};
    // NaN, infinities and values outside the range fail with all parts zero.
    if (!std::isfinite(value) || value <= MinDateTime - 1 || value >= MaxDateTime)
        return false;
    // The integer part is the day and the fraction's absolute value the time, so -1.25 decodes as
    // day -1 at a quarter of the day.
    double days = std::trunc(value);
    long long msecs = std::llround(std::fabs(value - days) * MSecsPerDay);
    if (msecs >= static_cast<long long>(MSecsPerDay)) {
        // Rounding reached the next midnight.
        msecs -= static_cast<long long>(MSecsPerDay);
        days += value < 0 ? -1 : 1;
    }
    // Day number counted from 1 January of year 1, zero-based.
    int t = static_cast<int>(days) + kDateDelta - 1;
    // A day count before year 1 fails.
    if (t < 0)
        return false;
    int year = 1;
    // Whole 400-year cycles come off first, then centuries, then 4-year cycles, then single years.
    year += 400 * (t / kDaysPer400Years);
    t %= kDaysPer400Years;
    int centuries = t / kDaysPer100Years;
    // The last day of a 400-year cycle gives 4 centuries. It is capped at 3 so the day stays in
    // the final century, which is one day longer.
    if (centuries == 4)
        centuries = 3;
    year += 100 * centuries;
    t -= centuries * kDaysPer100Years;
    year += 4 * (t / kDaysPer4Years);
    t %= kDaysPer4Years;
    int years = t / 365;
    // The same cap applies to the leap day ending a 4-year cycle. For t = 1460, years is 4 and
    // becomes 3, which leaves t = 365: day 366 of the leap year 4.
    if (years == 4)
        years = 3;
    year += years;
    t -= years * 365;
    int month = 1;
    // Walks the months of the found year, and t ends as the zero-based day of its month.
    while (t >= DaysInMonth(year, month))
        t -= DaysInMonth(year, month++);
    parts.Year = year;
    parts.Month = month;
    parts.Day = t + 1;
    // msecs is below one day here, so Hour stays within 0..23.
    parts.Hour = static_cast<int>(msecs / 3600000);
    parts.Min = static_cast<int>(msecs / 60000 % 60);
    parts.Sec = static_cast<int>(msecs / 1000 % 60);
    parts.MSec = static_cast<int>(msecs % 1000);
    return true;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) noexcept {
    TDateTimeParts parts;
    // On failure the parts stay zeroed, so invalid input yields 0 for every output.
    TryDecodeDateTime(date, parts);
    year = parts.Year;
    month = parts.Month;
    day = parts.Day;
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) noexcept {
    TDateTimeParts parts;
    // As in DecodeDate, an undecodable value gives all zeros.
    TryDecodeDateTime(time, parts);
    hour = parts.Hour;
    min = parts.Min;
    sec = parts.Sec;
    msec = parts.MSec;
}

namespace {

String Padded(int value, int digits) {
    String text = IntToStr(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), u'0');
    return text;
}

char16_t Upper(char16_t c) noexcept {
    // Only ASCII letters are folded, which is all the pattern letters need.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Day of the week, 0 = Sunday; 30 December 1899 was a Saturday.
int DayOfWeek(TDateTime value) noexcept {
    const long long days = static_cast<long long>(std::floor(value));
    // The double modulo keeps the result within 0..6 for days before day 0. Day 0 gives (0 + 6) %
    // 7 = 6, Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

// Decodes the value once and appends to FOut as Append walks the pattern. FAfterHour records that
// an hour field came last, so that a following m or mm prints minutes.
class TDateFormatter {
public:
    TDateFormatter(StringView format, TDateTime value, const TFormatSettings& settings)
        : FValue(value), FSettings(settings),
          // An am/pm marker anywhere in the pattern makes the hours count to 12.
          FTwelveHour(ContainsText(format, u"am/pm") || ContainsText(format, u"a/p") ||
                      ContainsText(format, u"ampm")) {
        // An undecodable value formats as zero parts.
        TryDecodeDateTime(value, FParts);
    }

    // depth counts nested expansions of 'c', 't' and 'ddddd'. At depth 2 they expand to nothing,
    // which also stops a settings pattern that refers to itself.
    void Append(StringView format, int depth) {
        std::size_t i = 0;
        while (i < format.size()) {
            const char16_t c = format[i];
            const char16_t u = Upper(c);
            // run is the number of times the same letter repeats in a row, ignoring case, and each
            // branch consumes as much of it as it uses. An A that starts no am/pm marker falls
            // through to being copied as text.
            const std::size_t run = RunLength(format, i);
            // Quoted text is copied as written, and an unclosed quote takes the rest of the
            // pattern.
            if (c == u'"' || c == u'\'') {
                const std::size_t end = format.find(c, i + 1);
                const std::size_t stop = end == StringView::npos ? format.size() : end;
                FOut.append(format.substr(i + 1, stop - i - 1));
                i = stop == format.size() ? stop : stop + 1;
            } else if (u == u'A' && AppendAmPm(format, i)) {
            } else if (u == u'Y') {
                // y or yy gives the last two digits and three or more the full year padded to
                // four, so year 2024 becomes 24 or 2024.
                FOut += run <= 2 ? Padded(FParts.Year % 100, 2) : Padded(FParts.Year, 4);
                i += run;
                FAfterHour = false;
            } else if (u == u'M') {
                AppendMonth(run);
                i += run;
            } else if (u == u'D') {
                AppendDay(run, depth);
                i += run;
            } else if (u == u'H' || u == u'N' || u == u'S' || u == u'Z') {
                AppendTimeField(u, run);
                i += run;
            } else if (u == u'T' || u == u'C') {
                if (depth < 2) {
                    if (u == u'C') {
                        Append(FSettings.ShortDateFormat, depth + 1);
                        // The time follows the date only when the value is not exactly midnight.
                        if (FParts.Hour || FParts.Min || FParts.Sec || FParts.MSec) {
                            FOut += u' ';
                            Append(FSettings.LongTimeFormat, depth + 1);
                        }
                    } else {
                        Append(FSettings.LongTimeFormat, depth + 1);
                    }
                }
                // c consumes one letter and t at most two. So 'cc' prints the date and time twice,
                // while 'tt' prints the long time once.
                i += u == u'T' ? std::min<std::size_t>(run, 2) : 1;
            } else if (c == u'/') {
                // '/' and ':' stand for the settings' separators. Neither clears FAfterHour, so
                // 'h:mm' still reads mm as minutes.
                FOut += FSettings.DateSeparator;
                ++i;
            } else if (c == u':') {
                FOut += FSettings.TimeSeparator;
                ++i;
            } else {
                FOut += c;
                ++i;
            }
        }
    }

    [[nodiscard]] String Result() { return std::move(FOut); }

private:
    static std::size_t RunLength(StringView format, std::size_t i) noexcept {
        std::size_t n = 1;
        while (i + n < format.size() && Upper(format[i + n]) == Upper(format[i]))
            ++n;
        return n;
    }

    // Tries the three spellings, ignoring case, with am/pm first. The case of the pattern's first
    // letter picks the case for am/pm and a/p; ampm is always upper case.
    bool AppendAmPm(StringView format, std::size_t& i) {
        const bool pm = FParts.Hour >= 12;
        const StringView rest = format.substr(i);
        if (StartsText(u"am/pm", rest)) {
            const bool lower = rest[0] == u'a';
            FOut += pm ? (lower ? u"pm" : u"PM") : (lower ? u"am" : u"AM");
            i += 5;
        } else if (StartsText(u"a/p", rest)) {
            FOut += pm ? (rest[0] == u'a' ? u'p' : u'P') : (rest[0] == u'a' ? u'a' : u'A');
            i += 3;
        } else if (StartsText(u"ampm", rest)) {
            FOut += pm ? u"PM" : u"AM";
            i += 4;
        } else {
            return false;
        }
        return true;
    }

    void AppendMonth(std::size_t run) {
        // An m or mm right after an hour means minutes: 'h:mm' prints 9:05 rather than the month.
        if (FAfterHour && run <= 2) {
            FOut += run == 1 ? IntToStr(FParts.Min) : Padded(FParts.Min, 2);
            FAfterHour = false;
            return;
        }
        // Month 0, from an undecodable value, prints no name for mmm or longer.
        if (run == 1)
            FOut += IntToStr(FParts.Month);
        else if (run == 2)
            FOut += Padded(FParts.Month, 2);
        else if (FParts.Month >= 1)
            FOut += run == 3 ? kShortMonthNames[FParts.Month - 1] : kLongMonthNames[FParts.Month - 1];
        FAfterHour = false;
    }

    void AppendDay(std::size_t run, int depth) {
        // d and dd give the day number, ddd and dddd the weekday names, and ddddd or more the
        // short date pattern.
        if (run == 1)
            FOut += IntToStr(FParts.Day);
        else if (run == 2)
            FOut += Padded(FParts.Day, 2);
        else if (run == 3)
            FOut += kShortDayNames[DayOfWeek(FValue)];
        else if (run == 4)
            FOut += kLongDayNames[DayOfWeek(FValue)];
        else if (depth < 2)
            Append(FSettings.ShortDateFormat, depth + 1);
        FAfterHour = false;
    }

    void AppendTimeField(char16_t field, std::size_t run) {
        int value = 0;
        switch (field) {
        case u'H':
            value = FTwelveHour ? TwelveHour() : FParts.Hour;
            break;
        case u'N':
            value = FParts.Min;
            break;
        case u'S':
            value = FParts.Sec;
            break;
        default:
            // z or zz gives unpadded milliseconds, and zzz or more gives three digits.
            FOut += run >= 3 ? Padded(FParts.MSec, 3) : IntToStr(FParts.MSec);
            FAfterHour = false;
            return;
        }
        FOut += run >= 2 ? Padded(value, 2) : IntToStr(value);
        // Only an hour arms the minute reading of a following m.
        FAfterHour = field == u'H';
    }

    [[nodiscard]] int TwelveHour() const noexcept {
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
        const int hour = FParts.Hour % 12;
        return hour == 0 ? 12 : hour;
    }

    TDateTime FValue;
    const TFormatSettings& FSettings;
    TDateTimeParts FParts{};
    bool FTwelveHour;
    String FOut;
    bool FAfterHour = false;
};

} // namespace

String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& settings) {
    // An empty pattern formats as 'c'.
    const StringView pattern = format.empty() ? StringView(u"c") : format;
    TDateFormatter formatter(pattern, value, settings);
    formatter.Append(pattern, 0);
    return formatter.Result();
}

String DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(u"c", value, settings);
}

namespace {

class TDateScanner {
public:
    // Scans with FPos from left to right, and the whole text must be consumed, apart from blanks.
    TDateScanner(StringView text, const TFormatSettings& settings) : FText(text), FSettings(settings) {}

    bool Scan(TDateTime& value) {
        SkipBlanks();
        TDateTime date = 0, time = 0;
        const std::size_t start = FPos;
        // A failed date rewinds so the same digits can be read as a time. With '/' as the date
        // separator, '10:30' fails as a date and is taken as a time.
        bool haveDate = ScanDate(date);
        if (!haveDate)
            FPos = start;
        SkipBlanks();
        bool haveTime = false;
        // Anything after the date must form a valid time, or the whole scan fails.
        if (FPos < FText.size()) {
            haveTime = ScanTime(time);
            if (!haveTime)
                return false;
        }
        SkipBlanks();
        // Trailing text fails, and so does text with neither a date nor a time, such as blanks
        // only.
        if (FPos != FText.size() || (!haveDate && !haveTime))
            return false;
        value = ComposeDateTime(date, time);
        return true;
    }

private:
    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }

    bool ScanNumber(int& value, int& digits) {
        value = 0;
        digits = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            // At most nine digits are read, so the value fits in an int. A tenth digit fails the
            // number.
            if (digits == 9)
                return false;
            value = value * 10 + (FText[FPos] - u'0');
            ++FPos;
            ++digits;
        }
        return digits > 0;
    }

    bool ScanChar(char16_t c) {
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    // The order of day, month and year as the short date pattern has them.
    enum TDateOrder { doMDY, doDMY, doYMD };
    [[nodiscard]] TDateOrder DateOrder() const {
        // The first Y, D or M in the short date pattern decides the order, so 'dd/mm/yyyy' is
        // day-month-year. A pattern with none of them counts as month-day-year.
        for (char16_t c : FSettings.ShortDateFormat)
            switch (Upper(c)) {
            case u'Y':
                return doYMD;
            case u'D':
                return doDMY;
            case u'M':
                return doMDY;
            default:
                break;
            }
        return doMDY;
    }

    bool ScanDate(TDateTime& date) {
        int n[3] = {0, 0, 0};
        int digits[3] = {0, 0, 0};
        int count;
        // A date needs at least two numbers joined by the date separator.
        if (!ScanNumber(n[0], digits[0]) || !ScanChar(FSettings.DateSeparator) ||
            !ScanNumber(n[1], digits[1]))
            return false;
        count = 2;
        const std::size_t beforeThird = FPos;
        if (ScanChar(FSettings.DateSeparator)) {
            if (!ScanNumber(n[2], digits[2]))
                FPos = beforeThird + 1; // a trailing separator ends the date
            else
                count = 3;
        }
        // Positions of year, month and day among the numbers; a missing
        // year is the current one.
        static constexpr int kOrder[3][3] = {{2, 0, 1}, {2, 1, 0}, {0, 1, 2}};
        // Rows of kOrder follow TDateOrder. For doMDY the year is the third number, the month the
        // first and the day the second.
        const TDateOrder order = DateOrder();
        int y, m, d;
        // With only two numbers the year is missing. Day-first patterns read day then month, and
        // every other order reads month then day.
        if (count == 2) {
            y = -1;
            m = order == doDMY ? 1 : 0;
            d = 1 - m;
        } else {
            y = kOrder[order][0];
            m = kOrder[order][1];
            d = kOrder[order][2];
        }
        int year = y < 0 ? CurrentYear() : n[y];
        // Years written with one or two digits are windowed, so '024' stays year 24.
        if (y >= 0 && digits[y] <= 2)
            year = WindowedYear(year);
        const int month = n[m];
        const int day = n[d];
        // TryEncodeDate rejects impossible dates, such as a 31st of February.
        return TryEncodeDate(year, month, day, date);
    }

    // A two-digit year within 50 years of the current one.
    static int WindowedYear(int year) {
        // The current century is tried first, then moved by 100 if needed so the year falls within
        // now - 50 to now + 49.
        const int now = CurrentYear();
        int result = now / 100 * 100 + year;
        if (result < now - 50)
            result += 100;
        else if (result > now + 49)
            result -= 100;
        return result;
    }

    bool ScanTime(TDateTime& time) {
        int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
        // A bare number such as '9' is an hour. Minutes need a time separator after it, and
        // seconds and milliseconds are optional.
        if (!ScanNumber(hour, digits))
            return false;
        if (ScanChar(FSettings.TimeSeparator)) {
            if (!ScanNumber(min, digits))
                return false;
            if (ScanChar(FSettings.TimeSeparator) && !ScanNumber(sec, digits))
                return false;
            if (ScanChar(FSettings.DecimalSeparator) && !ScanMilliseconds(msec))
                return false;
        }
        SkipBlanks();
        const StringView rest = FText.substr(FPos);
        // An AM or PM suffix, in any case, needs an hour of 1..12.
        if (StartsText(u"AM", rest) || StartsText(u"PM", rest)) {
            if (hour < 1 || hour > 12)
                return false;
            const bool pm = Upper(rest[0]) == u'P';
            // 12 AM becomes 0, and 12 PM stays 12.
            hour = hour % 12 + (pm ? 12 : 0);
            FPos += 2;
        }
        return TryEncodeTime(hour, min, sec, msec, time);
    }

    // Milliseconds as written ("007"); more than three digits are refused.
    bool ScanMilliseconds(int& msec) {
        int digits = 0;
        if (!ScanNumber(msec, digits) || digits > 3)
            return false;
        return true;
    }

    StringView FText;
    const TFormatSettings& FSettings;
    std::size_t FPos = 0;
};

} // namespace

bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& settings) {
    TDateScanner scanner(s, settings);
    return scanner.Scan(value);
}

TDateTime StrToDateTime(StringView s, const TFormatSettings& settings) {
    TDateTime value;
    if (!TryStrToDateTime(s, value, settings))
        throw EConvertError(Format(u"'%s' is not a valid date and time", s));
    return value;
}

} // namespace rtl
