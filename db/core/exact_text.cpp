// Exact texts of numbers and date-times.

#include "db/core/exact_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "db/core/text_utils.h"

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// A decimal number as sign, significant digits (no leading or trailing
// zeros; empty for zero) and the place of the decimal point: the value is
// 0.<digits> times ten to the power of Point.
struct TDecimalNumber {
  // Stays false for zero, so "-0" and "0" parse to the same number.
  bool Negative = false;
  std::string Digits;
  // "12.5" is held as Digits "125" and Point 2, "0.00125" as the same Digits and Point -2.
  int64_t Point = 0;
};

// Exponents beyond this are read as this (no number text the layer meets
// comes near it; it keeps the arithmetic below from overflowing).
constexpr int64_t kExponentLimit = 1000000000;

// Scans sign, digits with one point and exponent from left to right, and succeeds when the scan
// ends exactly at the end of the text. `number` is reset first, so after a failure its Digits are
// empty, which CompareDecimalNumberTexts relies on.
bool ParseDecimal(std::string_view text, TDecimalNumber& number) {
  size_t i = 0;
  const size_t n = text.size();
  number = TDecimalNumber();
  if (i < n && (text[i] == '-' || text[i] == '+')) number.Negative = text[i++] == '-';
  std::string digits;
  // -1 means that no point was seen yet. A second point ends the loop, and the text then fails as
  // not fully consumed.
  int64_t point = -1;
  bool any = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigitChar(c)) {
      digits += c;
      any = true;
    } else if (c == '.' && point < 0) {
      point = static_cast<int64_t>(digits.size());
    } else {
      break;
    }
  }
  // Refuses "", "+" and ".", while "5." and ".5" pass because one digit on either side is enough.
  if (!any) return false;
  if (point < 0) point = static_cast<int64_t>(digits.size());
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
    // An exponent mark needs digits after it: "1e" and "1e+" end here, and "1ex" fails at the
    // check for unread characters.
    if (i == n) return false;
    // Once the limit is reached, further digits are consumed but no longer counted. The exponent
    // therefore stays below ten thousand million, and adding it to the point cannot overflow.
    for (; i < n && IsDigitChar(text[i]); ++i)
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) return false;
  // Leading zeros move the point; trailing zeros go.
  size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  size_t last = digits.size();
  while (last > first && digits[last - 1] == '0') --last;
  number.Digits = digits.substr(first, last - first);
  // "00123.4500e2" collects "001234500" with the point at 5; two leading zeros go and the exponent
  // adds 2, giving Digits "12345" and Point 5, which is 12345.
  number.Point = number.Digits.empty() ? 0 : point - static_cast<int64_t>(first) + exponent;
  if (number.Digits.empty()) number.Negative = false;
  return true;
}

// Orders absolute values without converting them, so the length of the digits does not matter. It
// needs the normal form made by ParseDecimal: with a nonzero first digit, the larger Point is the
// larger number.
int CompareMagnitudes(const TDecimalNumber& a, const TDecimalNumber& b) {
  if (a.Digits.empty() || b.Digits.empty())
    return a.Digits.empty() == b.Digits.empty() ? 0 : (a.Digits.empty() ? -1 : 1);
  if (a.Point != b.Point) return a.Point < b.Point ? -1 : 1;
  // With equal points the digits line up from the left, so text order is value order: "5" is above
  // "45" as 0.5 is above 0.45, and a prefix such as "12" is below "123" because the longer one
  // ends in a nonzero digit.
  const int order = a.Digits.compare(b.Digits);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Writes sign, digits and the decimal exponent of the first digit by the
// float-text rule of the header.
std::string LayOut(bool negative, std::string_view digits, int exponent) {
  std::string result;
  if (digits.empty() || digits == "0") return "0";
  if (negative) result += '-';
  const int count = static_cast<int>(digits.size());
  if (exponent >= -15 && exponent <= 14) {
    if (exponent >= 0) {
      // All digits lie before the point and zeros fill the rest: "15" with exponent 3 becomes
      // "1500".
      if (count <= exponent + 1) {
        result.append(digits);
        result.append(static_cast<size_t>(exponent + 1 - count), '0');
      } else {
        // The point falls inside the digits: "12345" with exponent 2 becomes "123.45".
        result.append(digits.substr(0, static_cast<size_t>(exponent + 1)));
        result += '.';
        result.append(digits.substr(static_cast<size_t>(exponent + 1)));
      }
    } else {
      result += "0.";
      // The first digit stands at place -exponent after the point, so one zero fewer precedes it:
      // "15" with exponent -3 becomes "0.0015".
      result.append(static_cast<size_t>(-exponent - 1), '0');
      result.append(digits);
    }
    return result;
  }
  // One digit goes before the point, and the point is left out when no digit follows. A positive
  // exponent gets no plus: "123" with exponent 20 becomes "1.23e20".
  result += digits[0];
  if (count > 1) {
    result += '.';
    result.append(digits.substr(1));
  }
  result += 'e';
  result += std::to_string(exponent);
  return result;
}

// The shortest scientific text of a value laid out by the rule.
template <typename F>
std::string ShortestText(F value) {
  // As the servers that have them write them (and read them back).
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";  // a negative zero keeps its sign
  char buffer[64];
  // Without a precision, to_chars gives the fewest digits that read back to the same value of type
  // F. The scientific form is asked for so that digits and exponent can be taken apart the same
  // way for every size of value.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "0";
  // d[.ddd]e(+|-)xx
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exponentText = text.substr(e + 1);
  // from_chars accepts a minus but no plus, so the plus has to go first.
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return LayOut(negative, digits, exponent);
}

// Checks the text with ParseDecimal before from_chars converts it, because from_chars would also
// take words such as "inf" and "nan". The parsed number is then needed only for its sign and size;
// the value comes from the original text in a single rounding.
template <typename F>
bool ReadFloat(std::string_view text, F& value) {
  TDecimalNumber number;
  if (!ParseDecimal(text, number)) return false;
  // Zero is settled here whatever its exponent. Past this point there is a nonzero digit, so Point
  // tells a tiny number from a huge one.
  if (number.Digits.empty()) {
    value = 0;
    return true;
  }
  // The text without its leading "+" (which the reader refuses).
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  F result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // from_chars reports the same error for too small and too large and leaves `result` unchanged,
  // so Point decides: "1e-400" has Point -399 and becomes zero, "1e400" has Point 401 and becomes
  // infinity with a false result.
  if (error == std::errc::result_out_of_range) {
    // Too small to tell from zero reads as zero of its sign; too large is
    // beyond range.
    if (number.Point <= 0) {
      value = number.Negative ? -F(0) : F(0);
      return true;
    }
    value =
        number.Negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return false;
  }
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = result;
  return true;
}

constexpr long double kMicrosPerDay = 86400000000.0L;

// Reads exactly `count` digits, with no sign or blank allowed, and fails when the text is too
// short. When a character is no digit, `value` keeps the digits before it, so callers must not use
// it after a failure. The callers ask for six digits at most, which an int holds.
bool ReadDigits(std::string_view text, size_t position, size_t count, int& value) {
  if (position + count > text.size()) return false;
  value = 0;
  for (size_t i = position; i < position + count; ++i) {
    if (!IsDigitChar(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Reads ".f" of up to six digits at `position` to the end of the text.
bool ReadFraction(std::string_view text, size_t position, int& micros) {
  micros = 0;
  // No fraction at all is a whole second.
  if (position == text.size()) return true;
  if (text[position] != '.') return false;
  const size_t count = text.size() - position - 1;
  // A lone point is refused, and a seventh digit makes the text fail instead of being rounded
  // away.
  if (count == 0 || count > 6) return false;
  int value = 0;
  if (!ReadDigits(text, position + 1, count, value)) return false;
  // Scales to millionths: ".5" reads as 5 and is multiplied by ten five times, giving 500000.
  for (size_t i = count; i < 6; ++i) value *= 10;
  micros = value;
  return true;
}

}  // namespace

// Takes the distance from the whole day toward zero, so -1.25 gives 0.25 of a day, or 21600000000.
// A fraction just below one can round up to a full 86400000000, which the caller has to carry into
// the date, as TimestampText does.
int64_t DayFractionMicros(long double days) {
  const long double fraction = std::fabs(days - std::trunc(days));
  const int64_t micros = static_cast<int64_t>(std::llround(fraction * kMicrosPerDay));
  // A day count held in a double far from day 0 is spaced wider than a
  // microsecond (1.3 us in 2100, 10 us in year 1): a value within two
  // spacings of a whole millisecond is that millisecond, its microseconds
  // being the double's rounding. (A finer count read from a server is no
  // double, and the doubles that hold one exactly lie 125 us or more off a
  // whole millisecond.)
  const double held = static_cast<double>(days);
  if (static_cast<long double>(held) != days) return micros;
  // The gap to the next larger double, in microseconds. Below 65536 days it is about 0.63 or less
  // and the microseconds are kept as they are; from there on it is about 1.26 and doubles with
  // each power of two.
  const long double spacing =
      static_cast<long double>(std::nextafter(std::fabs(held), HUGE_VAL) - std::fabs(held)) *
      kMicrosPerDay;
  if (spacing < 1) return micros;
  const int64_t millis = static_cast<int64_t>(std::llround(fraction * (kMicrosPerDay / 1000))) * 1000;
  // At a spacing of 1.26 the tolerance is about 2.5: 123002 becomes 123000, while 123003 is kept.
  return static_cast<long double>(std::llabs(millis - micros)) <= 2 * spacing ? millis : micros;
}

namespace {

// Cuts a count of microseconds to `decimals` digits of a second (as the
// server cuts fractions it has no room for).
int64_t CutMicros(int64_t micros, int decimals) {
  // -1 (as many digits as needed) and six or more digits leave nothing to cut.
  if (decimals < 0 || decimals >= 6) return micros;
  // For two decimals the unit grows to 10000, and 999999 becomes 990000: cut, never rounded up, so
  // no carry into the seconds arises here.
  int64_t unit = 1;
  for (int i = decimals; i < 6; ++i) unit *= 10;
  return micros / unit * unit;
}

// ".ffffff" cut to `decimals` digits (trailing zeros dropped for -1).
std::string FractionText(int64_t micros, int decimals) {
  if (decimals == 0) return std::string();
  char buffer[8];
  // The padding keeps the leading zeros that give the digits their place: 1500 becomes "001500",
  // which is ".0015" for -1 and ".001" for three decimals. `micros` must be below one million to
  // fit the buffer.
  std::snprintf(buffer, sizeof buffer, "%06d", static_cast<int>(micros));
  std::string digits(buffer);
  if (decimals < 0) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  } else if (decimals < 6) {
    digits.resize(static_cast<size_t>(decimals));
  }
  return digits.empty() ? std::string() : "." + digits;
}

// Hours are not wrapped at 24, so a duration of a day and a half gives "36:00:00"; two digits are
// a minimum width. `micros` must not be negative, as the sign is written by TimeText.
std::string ClockText(int64_t micros, int decimals) {
  const int64_t seconds = micros / 1000000;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer + FractionText(micros % 1000000, decimals);
}

}  // namespace

// --- Decimal numbers --------------------------------------------------------------

bool IsDecimalNumberText(std::string_view text) {
  TDecimalNumber number;
  return ParseDecimal(text, number);
}

int CompareDecimalNumberTexts(std::string_view a, std::string_view b) {
  TDecimalNumber x, y;
  // The results are not checked: a text that is no number leaves Digits empty and is ordered as
  // zero.
  ParseDecimal(a, x);
  ParseDecimal(b, y);
  const int signX = x.Digits.empty() ? 0 : (x.Negative ? -1 : 1);
  const int signY = y.Digits.empty() ? 0 : (y.Negative ? -1 : 1);
  if (signX != signY) return signX < signY ? -1 : 1;
  const int magnitude = CompareMagnitudes(x, y);
  // Below zero the larger magnitude is the smaller number, so the order turns round: -3 comes
  // before -2.
  return signX < 0 ? -magnitude : magnitude;
}

// Builds the integer from the first Point digits, which cuts the fraction without any
// floating-point step: "12.99" is "1299" with Point 2 and gives 12. `value` is written only for
// ifFits.
TDbIntegerFit DecimalTextToInteger(std::string_view text, int64_t minimum, int64_t maximum,
                                   int64_t& value) {
  TDecimalNumber number;
  if (!ParseDecimal(text, number)) return ifNoNumber;
  uint64_t magnitude = 0;
  // The largest unsigned 64-bit integer has 20 digits, so a longer integer part cannot fit. This
  // also bounds the loop below when the exponent is huge.
  if (number.Point > 20) return ifOutOfRange;
  for (int64_t i = 0; i < number.Point; ++i) {
    // Places beyond the stored digits are the trailing zeros that ParseDecimal removed: "1200" is
    // "12" with Point 4.
    const int digit = i < static_cast<int64_t>(number.Digits.size())
                          ? number.Digits[static_cast<size_t>(i)] - '0'
                          : 0;
    // Tests before multiplying, since unsigned arithmetic would wrap silently.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / 10)
      return ifOutOfRange;
    magnitude = magnitude * 10 + static_cast<uint64_t>(digit);
  }
  int64_t result;
  if (number.Negative && magnitude != 0) {
    // The negative side reaches one further than the positive: a magnitude of 2^63 is the lowest
    // int64_t.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1)
      return ifOutOfRange;
    // Negated while unsigned, because 2^63 has no positive int64_t to negate.
    result = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return ifOutOfRange;
    result = static_cast<int64_t>(magnitude);
  }
  if (result < minimum || result > maximum) return ifOutOfRange;
  value = result;
  return ifFits;
}

bool DecimalTextToFloat(std::string_view text, long double& value) {
  return ReadFloat(text, value);
}
bool DecimalTextToFloat(std::string_view text, double& value) { return ReadFloat(text, value); }
bool DecimalTextToFloat(std::string_view text, float& value) { return ReadFloat(text, value); }

std::string ShortestFloatText(double value) { return ShortestText(value); }
// Kept apart from the double version because the shortest digits depend on the type: 0.1f gives
// "0.1", but widened to double it would give "0.10000000149011612".
std::string ShortestFloatText(float value) { return ShortestText(value); }

std::string DecimalTextOf(long double value) {
  constexpr long double kTwoTo64 = 18446744073709551616.0L;
  // The bound keeps the cast to uint64_t defined. Integral values take this way to avoid the
  // exponent form: 1e15 becomes "1000000000000000".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kTwoTo64) {
    const uint64_t magnitude = static_cast<uint64_t>(std::fabs(value));
    if (magnitude == 0) return "0";
    return (value < 0 ? "-" : "") + std::to_string(magnitude);
  }
  return ShortestText(value);
}

std::string FixedFloatText(double value, int decimals) {
  if (!std::isfinite(value)) return ShortestText(value);
  // A negative zero also equals 0, so this assignment replaces it with the positive one.
  if (value == 0) value = 0;  // no "-0.00"
  // The largest double has 309 digits before the point; with sign, point and 30 decimals that
  // makes 341 characters.
  char buffer[512];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return ShortestText(value);
  std::string text(buffer, static_cast<size_t>(end - buffer));
  // A negative value that rounds to zero is written without its sign.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// --- Date-times ----------------------------------------------------------------

bool ReadDateTimeText(std::string_view text, TDbMomentParts& parts) {
  parts = TDbMomentParts();
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !ReadDigits(text, 0, 4, parts.Year) ||
      !ReadDigits(text, 5, 2, parts.Month) || !ReadDigits(text, 8, 2, parts.Day))
    return false;
  if (text.size() == 10) return true;
  if (text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
      !ReadDigits(text, 11, 2, parts.Hours) || !ReadDigits(text, 14, 2, parts.Minutes) ||
      !ReadDigits(text, 17, 2, parts.Seconds))
    return false;
  return ReadFraction(text, 19, parts.Micros);
}

bool ReadTimeText(std::string_view text, TDbMomentParts& parts) {
  parts = TDbMomentParts();
  size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    parts.Negative = true;
    ++i;
  }
  const size_t colon = text.find(':', i);
  // One to four digits of hours are accepted, so durations beyond a day read.
  if (colon == std::string_view::npos || colon == i || colon - i > 4 ||
      !ReadDigits(text, i, colon - i, parts.Hours))
    return false;
  // Minutes and seconds are limited here because DurationPartsToDays takes the parts without
  // checking them.
  if (colon + 6 > text.size() || text[colon + 3] != ':' ||
      !ReadDigits(text, colon + 1, 2, parts.Minutes) ||
      !ReadDigits(text, colon + 4, 2, parts.Seconds) || parts.Minutes > 59 || parts.Seconds > 59)
    return false;
  return ReadFraction(text, colon + 6, parts.Micros);
}

TDateTime CompactDateTimeTextToDays(std::string_view text) {
  // `count` characters from `position` as a number; 0 when they are none.
  const auto number = [&](size_t position, size_t count) {
    int value = 0;
    // Returns 0 and not `value`, which may hold the digits read before the failure.
    if (!ReadDigits(text, position, count, value)) return 0;
    return value;
  };
  const size_t length = text.size();
  int year, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  size_t monthPos;
  if (length == 14 || length == 8) {
    year = number(0, 4);
    monthPos = 4;
  } else {
    year = number(0, 2);
    monthPos = 2;
  }
  if (length > 2) month = number(monthPos, 2);
  if (length > 4) day = number(monthPos + 2, 2);
  // A text of eight characters passes this test too, but its hour would start at position 8, past
  // the end, and so reads as 0.
  if (length > 6) hour = number(monthPos + 4, 2);
  if (length > 8) minute = number(monthPos + 6, 2);
  if (length > 10) second = number(monthPos + 8, 2);
  TDateTime datePart = 0;
  if (year != 0 && month != 0 && day != 0) {
    TDateTime value;
    if (TryEncodeDate(year, month, day, value)) datePart = value;
  }
  TDateTime timePart;
  if (TryEncodeTime(hour, minute, second, 0, timePart)) return datePart + timePart;
  return datePart;
}

TDateTime TextToDateTime(std::string_view text) {
  // An empty text does not count as digits and goes to AnsiSqlTextToDateTime.
  const bool digitsOnly =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  return digitsOnly ? CompactDateTimeTextToDays(text) : AnsiSqlTextToDateTime(text);
}

bool MomentPartsToDays(const TDbMomentParts& parts, long double& days) {
  TDateTime date;
  if (!TryEncodeDate(parts.Year, parts.Month, parts.Day, date)) return false;
  if (parts.Hours > 23 || parts.Minutes > 59 || parts.Seconds > 59) return false;
  // Widened to 64 bits before multiplying, as a day's microseconds exceed an int.
  const int64_t micros =
      ((static_cast<int64_t>(parts.Hours) * 60 + parts.Minutes) * 60 + parts.Seconds) * 1000000 +
      parts.Micros;
  const long double time = static_cast<long double>(micros) / kMicrosPerDay;
  // Before day 0 the time of day counts away from zero: 1899-12-29 06:00 is day -1 with a quarter,
  // written as -1.25. Adding the time would give -0.75, another moment.
  days = date >= 0 ? date + time : date - time;
  return true;
}

// Uses the time fields and the sign and ignores the date fields; 36:00:00 gives 1.5. The division
// is done in long double and rounded to double at the end.
TDateTime DurationPartsToDays(const TDbMomentParts& parts) {
  const int64_t micros =
      ((static_cast<int64_t>(parts.Hours) * 60 + parts.Minutes) * 60 + parts.Seconds) * 1000000 +
      parts.Micros;
  const TDateTime days = static_cast<double>(static_cast<long double>(micros) / kMicrosPerDay);
  return parts.Negative ? -days : days;
}

std::string TimestampText(long double days, int decimals) {
  if (!std::isfinite(days)) return std::string();
  long double date = std::trunc(days);
  int64_t micros = CutMicros(DayFractionMicros(days), decimals);
  const int64_t microsPerDay = static_cast<int64_t>(kMicrosPerDay);
  // A time that rounded up to 24:00:00 becomes midnight of the next day. Adding 1 is right before
  // day 0 as well, since the whole-day part still grows with the calendar.
  if (micros >= microsPerDay) {
    micros -= microsPerDay;
    date += 1;
  }
  int year, month, day;
  DecodeDate(static_cast<double>(date), year, month, day);
  if (year < 1 || year > 9999) return std::string();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d ", year, month, day);
  return buffer + ClockText(micros, decimals);
}

std::string DateText(TDateTime days) {
  int year, month, day;
  // Cutting toward zero keeps the day on both sides of day 0: -1.25 is still day -1.
  DecodeDate(std::trunc(days), year, month, day);
  if (year < 1 || year > 9999) return std::string();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

std::string TimeText(TDateTime days, int decimals) {
  if (!std::isfinite(days)) return std::string();
  // Takes the whole length and not just the fraction of a day, so 1.5 becomes 36 hours.
  int64_t micros = static_cast<int64_t>(std::llround(std::fabs(days) * kMicrosPerDay));
  micros = CutMicros(micros, decimals);
  // The sign is decided after cutting: -0.4 seconds without decimals is "00:00:00", not
  // "-00:00:00".
  return (days < 0 && micros != 0 ? "-" : "") + ClockText(micros, decimals);
}
