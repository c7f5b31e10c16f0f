/*
 * Converts date and time values between a day count with a fraction, calendar fields, timestamps
 * and text. Decoding rounds the whole value to milliseconds in DateTimeToTimeStamp and then splits
 * the day number, while encoding checks the ranges first and uses the reverse formula. Formatting
 * walks a pattern over the decoded fields, and parsing moves a reader through the text from left
 * to right. The Try functions report bad input by returning false, and their throwing counterparts
 * raise EConvertError. For negative values the fraction still counts as a positive time of day, a
 * rule that composing, decoding and timestamps all share.
 */
#include "platform/rtl/datetime.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days from 1 Jan 0001 (day 1) to the given valid date.
int DayNumber(int year, int month, int day) {
  const bool leap = IsLeapYear(year);
  for (int m = 0; m < month - 1; ++m) day += kMonthDays[leap][m];
  // The full years before this one give 365 days each plus their leap days. For 1 March 2000, day
  // is 1 + 31 + 29 = 61 and 1999 years give 729635 + 499 - 19 + 4 = 730119, so the result is
  // 730180.
  const int y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400 + day;
}

// Splits a day number (>= 1) into year, month and day.
void SplitDayNumber(int dayNumber, int& year, int& month, int& day) {
  // Lengths in days of 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097. A century is one day
  // short of 25 four-year cycles, and 400 years get that day back.
  constexpr int D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  int t = dayNumber - 1;
  int y = 1;
  y += (t / D400) * 400;
  t %= D400;
  int i = t / D100;
  int d = t % D100;
  // The extra leap day makes the quotient 4 instead of 3, so it is put back into the last century.
  // For 31 December 2000, t is 146096 after the 400-year step, which gives i = 4 and d = 0,
  // corrected to 3 and 36524. The four-year step below needs the same correction and ends with d =
  // 365, the 366th day of 2000.
  if (i == 4) {  // the last day of a 400-year cycle
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d %= D4;
  y += i * 4;
  i = d / D1;
  d %= D1;
  if (i == 4) {  // the last day of a 4-year cycle
    --i;
    d += D1;
  }
  y += i;
  const bool leap = IsLeapYear(y);
  int m = 0;
  while (d >= kMonthDays[leap][m]) d -= kMonthDays[leap][m++];
  year = y;
  month = m + 1;
  day = d + 1;
}

// Total milliseconds of a value, rounded to the nearest (halves to even).
bool TotalMSecs(TDateTime value, int64_t& msecs) {
  const double total = std::nearbyint(value * MSecsPerDay);
  // Below this limit (under 2^53) a double holds each whole number exactly, and the day count
  // derived from it fits 32 bits. NaN and infinities are refused before the cast, which would be
  // undefined for them.
  if (!std::isfinite(total) || std::fabs(total) > 9.0e15) return false;
  msecs = static_cast<int64_t>(total);
  return true;
}

std::string Padded(int value, int width) {
  std::string s = std::to_string(value);
  // A value wider than the field is kept whole, not cut.
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
  // The subtraction is unsigned, so `at` must not exceed the size of s.
  if (s.size() - at < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k) {
    if (Upper(s[at + k]) != Upper(prefix[k])) return false;
  }
  return true;
}

// Decodes the value once and then appends text for a pattern. It keeps a reference to the
// settings, so they must outlive the formatter.
class DateTimeFormatter {
 public:
  DateTimeFormatter(TDateTime value, const TFormatSettings& settings)
      : value_(value), settings_(settings) {
    DecodeDateTime(value, year_, month_, day_, hour_, min_, sec_, msec_);
  }

  // Calls itself for tokens that stand for a pattern from the settings. Such tokens expand only at
  // depths 0 and 1, which ends the recursion even when a settings pattern contains "c" or refers
  // to itself. The 12-hour flag and the previous token belong to one call, so a nested pattern
  // follows its own am/pm marker.
  void Append(std::string_view format, std::string& out, int depth) {
    // A 12-hour clock is used when the format holds an am/pm marker.
    bool twelveHour = false;
    for (size_t k = 0; k < format.size(); ++k) {
      if (StartsWithNoCase(format, k, "am/pm") || StartsWithNoCase(format, k, "a/p") ||
          StartsWithNoCase(format, k, "ampm")) {
        twelveHour = true;
      }
    }
    char previous = 0;  // the previous token letter, for "m" after "h"
    size_t i = 0;
    while (i < format.size()) {
      const char c = format[i];
      const char token = Upper(c);
      size_t run = 1;
      while (i + run < format.size() && Upper(format[i + run]) == token) ++run;
      switch (token) {
        case '"':
        case '\'': {
          // An unclosed quote takes the rest of the pattern as literal text; i then ends up past
          // the end, which stops the loop.
          const size_t end = format.find(c, i + 1);
          const size_t stop = end == std::string_view::npos ? format.size() : end;
          out.append(format.substr(i + 1, stop - i - 1));
          i = stop + 1;
          continue;
        }
        case 'C':
          if (depth < 2) {
            Append(settings_.ShortDateFormat, out, depth + 1);
            // A value at exact midnight shows only its date.
            if (hour_ || min_ || sec_ || msec_) {
              out += ' ';
              Append(settings_.LongTimeFormat, out, depth + 1);
            }
          }
          i += 1;
          previous = token;
          continue;
        case 'D': {
          // Letters beyond the cap start a new token, since i advances by the capped run: seven
          // d's give the long date and then the day number.
          run = std::min<size_t>(run, 6);
          // DayOfWeek counts from 1, the name arrays from 0.
          const int dow = DayOfWeek(value_) - 1;
          if (run == 1) out += std::to_string(day_);
          if (run == 2) out += Padded(day_, 2);
          if (run == 3) out += settings_.ShortDayNames[dow];
          if (run == 4) out += settings_.LongDayNames[dow];
          if (run == 5 && depth < 2) Append(settings_.ShortDateFormat, out, depth + 1);
          if (run == 6 && depth < 2) Append(settings_.LongDateFormat, out, depth + 1);
          break;
        }
        case 'M':
          run = std::min<size_t>(run, 4);
          // The colon leaves `previous` alone, so in "hh:mm" the m's mean minutes, while in
          // "dd.mm" they mean the month. Three or more m's are a month name even after an hour.
          if (previous == 'H' && run <= 2) {
            out += run == 1 ? std::to_string(min_) : Padded(min_, 2);
          } else if (run <= 2) {
            out += run == 1 ? std::to_string(month_) : Padded(month_, 2);
          } else if (month_ > 0) {  // 0 for a value outside the calendar
            out += run == 3 ? settings_.ShortMonthNames[month_ - 1]
                            : settings_.LongMonthNames[month_ - 1];
          }
          break;
        case 'Y':
          // The run isn't capped here: one or two letters give 07 for 2007, and any longer run
          // gives 2007 once.
          out += run <= 2 ? Padded(year_ % 100, 2) : Padded(year_, 4);
          break;
        case 'H': {
          run = std::min<size_t>(run, 2);
          int h = hour_;
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
          if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
          out += run == 1 ? std::to_string(h) : Padded(h, 2);
          break;
        }
        case 'N':
          run = std::min<size_t>(run, 2);
          out += run == 1 ? std::to_string(min_) : Padded(min_, 2);
          break;
        case 'S':
          run = std::min<size_t>(run, 2);
          out += run == 1 ? std::to_string(sec_) : Padded(sec_, 2);
          break;
        case 'Z':
          run = std::min<size_t>(run, 3);
          // Only the three-letter form pads: 7 ms gives "7" for z and zz but "007" for zzz.
          out += run < 3 ? std::to_string(msec_) : Padded(msec_, 3);
          break;
        case 'T':
          run = std::min<size_t>(run, 2);
          if (depth < 2) {
            Append(run == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, out, depth + 1);
          }
          break;
        case 'A':
          // The run of equal letters is no use here, as the markers mix letters. Each marker sets
          // its own length, and an A that starts none is copied alone, so a marker right after it
          // is still found.
          run = 1;
          if (StartsWithNoCase(format, i, "am/pm")) {
            out += AmPm(format.substr(i, 2), hour_ >= 12 ? "pm" : "am");
            run = 5;
          } else if (StartsWithNoCase(format, i, "a/p")) {
            out += AmPm(format.substr(i, 1), hour_ >= 12 ? "p" : "a");
            run = 3;
          } else if (StartsWithNoCase(format, i, "ampm")) {
            out += hour_ >= 12 ? settings_.TimePMString : settings_.TimeAMString;
            run = 4;
          } else {
            out += c;
          }
          break;
        case '/':
          out += settings_.DateSeparator;
          i += 1;
          continue;  // separators and literals do not change the previous token
        case ':':
          out += settings_.TimeSeparator;
          i += 1;
          continue;
        default:
          out += c;
          i += 1;
          continue;
      }
      previous = token;
      i += run;
    }
  }

 private:
  // The marker in the case the format writes it ("AM/PM" gives "AM").
  static std::string AmPm(std::string_view written, std::string_view marker) {
    std::string out(marker);
    if (written[0] >= 'A' && written[0] <= 'Z') {
      for (char& ch : out) ch = Upper(ch);
    }
    return out;
  }

  TDateTime value_;
  const TFormatSettings& settings_;
  int year_, month_, day_, hour_, min_, sec_, msec_;
};

// Reads date and time texts from left to right (see StrToDateTime).
class TDateTimeReader {
 public:
  enum TDatePart { dpNone, dpRead, dpInvalid };

  TDateTimeReader(std::string_view text, const TFormatSettings& settings)
      : s_(Trim(text)), settings_(settings) {}

  bool AtEnd() const { return p_ == s_.size(); }

  void SkipBlanks() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }

  // A date at the current place: dpNone (nothing consumed) when the text
  // does not start with a number and a date separator, dpInvalid when it
  // does but no valid date follows.
  TDatePart ReadDate(TDateTime& date) {
    // Remembered so that a text such as "12:30" can be read again from its first digit as a time.
    const size_t start = p_;
    int a = 0, b = 0, c = 0;
    if (!Number(a) || p_ >= s_.size() || !IsDateSeparator(s_[p_])) {
      p_ = start;
      return dpNone;
    }
    const char sep = s_[p_++];
    SkipBlanks();
    // Both separators must be the same character, so "1.2-2000" is invalid. Blanks are accepted
    // after a separator but not before it.
    if (!Number(b) || p_ >= s_.size() || s_[p_] != sep) return dpInvalid;
    ++p_;
    SkipBlanks();
    if (!Number(c)) return dpInvalid;
    int y, m, d;
    // A first number above 31 can't be a day or month, so "2024-03-05" is read as year, month, day
    // whatever the settings say. "05-03-2024" follows the order of the short date format.
    if (sep == '-' && a > 31) {
      y = a, m = b, d = c;  // ISO
    } else {
      const std::string order = ShortDateOrder();
      const int parts[3] = {a, b, c};
      // The place of a letter in the order picks the number: with "ymd" the year is a, with "dmy"
      // it is c.
      auto part = [&](char letter) { return parts[order.find(letter) % 3]; };
      y = part('y'), m = part('m'), d = part('d');
      // Two-digit years below the window fall in the 2000s and the others in the 1900s. With a
      // window of 50, 49 becomes 2049 and 50 becomes 1950.
      if (y < 100) y += y < settings_.TwoDigitYearCenturyWindow ? 2000 : 1900;
    }
    return TryEncodeDate(y, m, d, date) ? dpRead : dpInvalid;
  }

  // A time "h:n[:s[.z]]" at the current place.
  bool ReadTime(TDateTime& time) {
    int h, n, sec = 0, ms = 0;
    if (!Number(h) || p_ >= s_.size() || !IsTimeSeparator(s_[p_])) return false;
    ++p_;
    if (!Number(n)) return false;
    if (p_ < s_.size() && IsTimeSeparator(s_[p_])) {
      ++p_;
      if (!Number(sec)) return false;
      if (p_ < s_.size() && (s_[p_] == '.' || s_[p_] == ',')) {
        ++p_;
        const size_t start = p_;
        if (!Number(ms)) return false;
        // The digits are a decimal fraction of a second, so short ones are scaled up: ".5" is 500
        // ms and ".05" is 50 ms. More than three digits are refused.
        for (size_t digits = p_ - start; digits < 3; ++digits) ms *= 10;
        if (p_ - start > 3) return false;
      }
    }
    return TryEncodeTime(h, n, sec, ms, time);
  }

 private:
  // Up to nine decimal digits.
  bool Number(int& v) {
    const size_t start = p_;
    v = 0;
    // Nine digits stay below 10^9, so v can't overflow an int.
    while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9' && p_ - start < 9)
      v = v * 10 + (s_[p_++] - '0');
    return p_ > start;
  }

  bool IsDateSeparator(char c) const {
    return c == settings_.DateSeparator || c == '-' || c == '.' || c == '/';
  }

  bool IsTimeSeparator(char c) const { return c == ':' || c == settings_.TimeSeparator; }

  // The order of d, m and y in the short date format.
  std::string ShortDateOrder() const {
    std::string order;
    for (char ch : settings_.ShortDateFormat) {
      // Setting this bit turns an ASCII capital into lower case. Only the first occurrence of each
      // letter counts, so "dd.mm.yyyy" gives "dmy"; a format lacking one of the three falls back
      // to that order too.
      const char l = static_cast<char>(ch | 0x20);
      if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    return order.size() == 3 ? order : "dmy";
  }

  std::string s_;
  size_t p_ = 0;
  const TFormatSettings& settings_;
};

// The value `tryConvert` reads from `s`, or EConvertError `message` (with
// the text for its "%s").
TDateTime ConvertOrRaise(bool (*tryConvert)(std::string_view, TDateTime&, const TFormatSettings&),
                         std::string_view s, const TFormatSettings& settings, const char* message) {
  // Left unset here, because the converters assign it only when they succeed.
  TDateTime value;
  if (!tryConvert(s, value, settings)) throw EConvertError(Format(message, s));
  return value;
}

}  // namespace

// By this rule 2000 is a leap year and 1900 is not.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  // Month 0 is what decoding gives for a value outside the calendar, so DaysInMonth returns 0 for
  // such a value.
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year)][month - 1];
}

int DaysInMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return DaysInAMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month)) {
    return false;
  }
  // DateDelta is the day number of value 0, so subtracting it turns a count from year 1 into a
  // TDateTime.
  value = DayNumber(year, month, day) - DateDelta;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return value;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999) {
    return false;
  }
  // The floating-point factors keep this from being an integer division: 6:00 gives 0.25, not 0.
  value = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime value;
  if (!TryEncodeTime(hour, min, sec, msec, value)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return value;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  const double day = std::trunc(date);
  const double fraction = std::fabs(time - std::trunc(time));
  // Before day 0 the time is subtracted, because the fraction's size is the time of day: day -2 at
  // 6:00 is -2.25, which decodes back to the same day and time.
  return day < 0 ? day - fraction : day + fraction;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  // Values outside the years 1 to 9999 leave all the fields at zero, and callers can recognise
  // them by month 0.
  year = month = day = hour = min = sec = msec = 0;
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  if (stamp.Date < 1 || stamp.Date > DayNumber(9999, 12, 31)) return;
  SplitDayNumber(stamp.Date, year, month, day);
  hour = stamp.Time / 3600000;
  min = stamp.Time / 60000 % 60;
  sec = stamp.Time / 1000 % 60;
  msec = stamp.Time % 1000;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int h, n, s, z;
  DecodeDateTime(value, year, month, day, h, n, s, z);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int y, m, d;
  DecodeDateTime(value, y, m, d, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
  const int date = DateTimeToTimeStamp(value).Date;
  // The second remainder step keeps the result in 1 to 7 for negative dates as well. 1 is Sunday:
  // 1 January 2000 is day 730120, which leaves 6 and gives 7, Saturday.
  return ((date % 7) + 7) % 7 + 1;
}

// Truncates without rounding to milliseconds. A positive value less than half a millisecond before
// midnight keeps its day here, while DecodeDate already gives the next one.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  // Date and time come from one clock reading, so they can't fall on different sides of midnight.
  // localtime_r may report second 60 for a leap second, which EncodeTime would reject, hence the
  // limit of 59.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                    static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return DateOf(Now()); }

// Date and Time each read the clock anew; code that needs a matching pair should split one Now
// value.
TDateTime Time() { return TimeOf(Now()); }

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings);
}

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
  std::string out;
  // An empty pattern means "c", the short date with the time unless it is midnight.
  DateTimeFormatter(value, settings).Append(format.empty() ? "c" : format, out, 0);
  return out;
}

std::string DateToStr(TDateTime value) {
  return FormatDateTime(FormatSettings.ShortDateFormat, value);
}

std::string TimeToStr(TDateTime value) {
  return FormatDateTime(FormatSettings.LongTimeFormat, value);
}

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // The whole value in ms, so that a time that rounds up to midnight moves
  // the date; for negative values the day counts toward zero and the time
  // is the absolute fraction.
  int64_t total;
  // A value that is not finite or is too large gives date 0, which DecodeDateTime treats as
  // outside the calendar and TimeStampToDateTime refuses.
  if (!TotalMSecs(value, total)) return TTimeStamp{0, 0};
  TTimeStamp stamp;
  // Integer division drops the fraction toward zero. For -1.25 the total is -108000000, which
  // gives day -1 and a remainder of 21600000 ms, or 6:00.
  stamp.Date = static_cast<int32_t>(DateDelta + total / MSecsPerDay);
  stamp.Time = static_cast<int32_t>((total < 0 ? -total : total) % MSecsPerDay);
  return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date < 1) {
    throw EConvertError(Format("'%d.%d' is not a valid timestamp", stamp.Date, stamp.Time));
  }
  const double day = static_cast<double>(stamp.Date) - DateDelta;
  const double fraction = static_cast<double>(stamp.Time) / MSecsPerDay;
  // Mirrors ComposeDateTime, so dates before day 0 survive a round trip.
  return day < 0 ? day - fraction : day + fraction;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  // Here the time counts forward from its date even before TDateTime's day 0, so the result grows
  // steadily with time.
  return static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time;
}

bool TryMSecsToTimeStamp(double msecs, TTimeStamp& stamp) {
  if (!std::isfinite(msecs)) return false;
  const double days = std::floor(msecs / MSecsPerDay);
  // Tested while still a double, so the cast to 32 bits below can't overflow.
  if (days < 1 || days > std::numeric_limits<int32_t>::max()) return false;
  const double time = std::nearbyint(msecs - days * MSecsPerDay);
  // Rounding can reach a full day: a remainder of 86399999.6 becomes 86400000 and is refused, not
  // carried into the next date.
  if (time < 0 || time >= MSecsPerDay) return false;
  stamp.Date = static_cast<int32_t>(days);
  stamp.Time = static_cast<int32_t>(time);
  return true;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  TTimeStamp stamp;
  if (!TryMSecsToTimeStamp(msecs, stamp)) {
    throw EConvertError(Format("'%s' is not a valid timestamp", FloatToStr(msecs)));
  }
  return stamp;
}

// Accepts a date, a time, or a date followed by a time. The value is written only on success, and
// empty text fails.
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeReader reader(s, settings);
  TDateTime date = 0, time = 0;
  const auto datePart = reader.ReadDate(date);
  // Text that began like a date isn't tried again as a time.
  if (datePart == TDateTimeReader::dpInvalid) return false;
  const bool hasDate = datePart == TDateTimeReader::dpRead;
  if (hasDate) reader.SkipBlanks();
  bool hasTime = false;
  if (!reader.AtEnd()) {
    if (!reader.ReadTime(time) || !reader.AtEnd()) return false;
    hasTime = true;
  }
  if (!hasDate && !hasTime) return false;
  // A time alone gives just the fraction, on day 0.
  value = hasDate ? ComposeDateTime(date, time) : time;
  return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value) {
  return TryStrToDateTime(s, value, FormatSettings);
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings) {
  // The parameter type of ConvertOrRaise selects the overload that takes settings.
  return ConvertOrRaise(TryStrToDateTime, s, settings, "'%s' is not a valid date and time");
}

TDateTime StrToDateTime(std::string_view s) { return StrToDateTime(s, FormatSettings); }

bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeReader reader(s, settings);
  TDateTime date;
  // Both dpNone and dpInvalid count as failure here, as a date is required.
  if (reader.ReadDate(date) != TDateTimeReader::dpRead) return false;
  reader.SkipBlanks();
  if (!reader.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToDate(std::string_view s, TDateTime& value) {
  return TryStrToDate(s, value, FormatSettings);
}

TDateTime StrToDate(std::string_view s, const TFormatSettings& settings) {
  return ConvertOrRaise(TryStrToDate, s, settings, "'%s' is not a valid date");
}

TDateTime StrToDate(std::string_view s) { return StrToDate(s, FormatSettings); }

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeReader reader(s, settings);
  TDateTime time;
  // The whole text must be used up, so anything after the time makes it fail.
  if (!reader.ReadTime(time) || !reader.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value) {
  return TryStrToTime(s, value, FormatSettings);
}

TDateTime StrToTime(std::string_view s, const TFormatSettings& settings) {
  return ConvertOrRaise(TryStrToTime, s, settings, "'%s' is not a valid time");
}

TDateTime StrToTime(std::string_view s) { return StrToTime(s, FormatSettings); }
