#pragma once
// Date-times: TDateTime counts days since 1899-12-30 as a double, with the
// time of day as the fraction. For days before 1899-12-30 the whole part is
// negative and the time is still added away from zero, so 29 Dec 1899 06:00
// is -1.25. The date part of a value is its truncation toward zero; the time
// part is the absolute value of its fraction.

#include <cstdint>
#include <string>
#include <string_view>

struct TFormatSettings;

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Day number (1 Jan 0001 = day 1) of 30 Dec 1899, the TDateTime origin.
inline constexpr int DateDelta = 693594;
// TDateTime of 1 Jan 1970, the Unix epoch.
inline constexpr double UnixDateDelta = 25569.0;

// A date-time in two integers: Time = milliseconds since midnight, Date =
// days with 1 Jan 0001 as day 1.
struct TTimeStamp {
  int32_t Time;
  int32_t Date;
};

bool IsLeapYear(int year);
// Days in the month (1..12) of the year; 0 for an invalid month.
int DaysInAMonth(int year, int month);
// Days in the month of the given date.
int DaysInMonth(TDateTime value);

// Year 1..9999, month 1..12, day 1..days in the month; anything else raises
// EConvertError "Invalid argument to date encode" (the Try form returns
// false and leaves `value` untouched).
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
// Hour 0..23, minute and second 0..59, millisecond 0..999; anything else
// raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);
// Joins a date and a time of day with the rule for negative days.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Splits a value into its parts (the time rounded to the nearest ms).
// A value outside years 1..9999 gives all parts 0.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
// The date part (truncated toward zero) and the time part (|fraction|).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The local clock, with millisecond resolution.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Formats a date-time. Tokens (letters in either case):
//   d dd        day without / with leading zero; ddd dddd short / long day
//               name; ddddd short date format; dddddd long date format
//   m mm        month, or minutes right after an h or hh token;
//               mmm mmmm short / long month name
//   yy yyyy     two- / four-digit year
//   h hh        hour (12-hour clock when an am/pm token is present)
//   n nn        minute;  s ss  second;  z zzz  millisecond
//   t tt        short / long time format;  c  short date and long time
//   am/pm a/p ampm   12-hour clock markers
//   /  :        the settings' date and time separators
//   "xx" 'xx'   literal text; every other character is copied.
// An empty format means "c".
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings);
// The short date, long time and "c" forms of the global settings.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// Reads a date-time text: a date in the short date order of the settings
// (the order of d, m and y in ShortDateFormat, "dmy" when it has not all
// three) with the settings' date separator, "-", "." or "/" between the
// parts, or an ISO date "yyyy-mm-dd" (a first part above 31 with "-"); a
// two-digit year falls into the century window. The date may be followed by
// a time "h:n[:s[.z]]" (":" or the time separator; "," also starts the
// milliseconds, which take at most three digits), or the text is a time
// alone. Blanks around the text are ignored. A text that is no valid date or
// time raises EConvertError "'%s' is not a valid date and time" (the Try
// forms return false and leave `value` untouched). The forms without
// settings use the global FormatSettings.
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& value);
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
// A date alone, read as by StrToDateTime; EConvertError
// "'%s' is not a valid date".
TDateTime StrToDate(std::string_view s);
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings);
bool TryStrToDate(std::string_view s, TDateTime& value);
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings);
// A time alone, read as by StrToDateTime; EConvertError
// "'%s' is not a valid time".
TDateTime StrToTime(std::string_view s);
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& value);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);

// A value too large for a time stamp gives {0, 0}.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// A time stamp with Time outside 0..MSecsPerDay-1 or Date < 1 raises
// EConvertError "'%d.%d' is not a valid timestamp".
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
double TimeStampToMSecs(const TTimeStamp& stamp);
// Milliseconds since 1 Jan 0001 00:00 minus one day (the TimeStampToMSecs
// scale). A value that gives no valid time stamp (not finite, before day 1,
// beyond the 32-bit day range) raises EConvertError
// "'%s' is not a valid timestamp"; the Try form returns false instead.
TTimeStamp MSecsToTimeStamp(double msecs);
bool TryMSecsToTimeStamp(double msecs, TTimeStamp& stamp);
