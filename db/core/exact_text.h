#pragma once
// Exact texts of numbers and date-times: what the layer keeps, compares and
// writes where a binary value would lose what the server holds (a decimal
// of any precision, an unsigned 64-bit integer, a double to its last bit,
// fractions of a second, a time beyond a day).
//
// Float texts follow one rule, the one servers of the MySQL family use for
// their own float texts: the shortest digits that read back to the same
// value, written without an exponent when the decimal exponent lies in
// -15..14 ("0.30000000000000004", "123456789012345", "0.000000000000001")
// and as digits, "e" and the exponent otherwise ("1e15", "1.5e-16").
// Date-time texts are "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.ffffff]" and
// "[-]hh:mm:ss[.ffffff]" (a time of up to 838 hours either way).
//
// Nothing here keeps state; nothing raises.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

// --- Decimal numbers --------------------------------------------------------------

// True for a decimal number: an optional sign, digits with at most one point
// and at least one digit, then optionally "e" or "E", an optional sign and
// digits. No blanks, no "$".
bool IsDecimalNumberText(std::string_view text);
// Orders two texts that pass IsDecimalNumberText by their values, exactly
// whatever their lengths: negative, zero or positive.
int CompareDecimalNumberTexts(std::string_view a, std::string_view b);
// How a decimal number reads as an integer of a given range.
enum TDbIntegerFit : uint8_t {
  ifFits,        // the integer part (cut toward zero) lies in the range
  ifOutOfRange,  // a number, but its integer part does not fit
  ifNoNumber     // not a decimal number text
};
// The integer part of a decimal number text, cut toward zero, when it lies
// in minimum..maximum.
TDbIntegerFit DecimalTextToInteger(std::string_view text, int64_t minimum, int64_t maximum,
                                   int64_t& value);
// The nearest value of the text (which must pass IsDecimalNumberText),
// rounded once; false when it is beyond the type's range (then `value` is
// that range's infinity with the text's sign).
bool DecimalTextToFloat(std::string_view text, long double& value);
bool DecimalTextToFloat(std::string_view text, double& value);
bool DecimalTextToFloat(std::string_view text, float& value);

// The shortest text that reads back to the same value, by the rule above
// ("NaN", "Infinity" and "-Infinity" for the values that are no number).
std::string ShortestFloatText(double value);
std::string ShortestFloatText(float value);
// As ShortestFloatText, but an integral value below 2^64 in magnitude is
// written with all its digits ("18446744073709551615").
std::string DecimalTextOf(long double value);
// The value rounded to `decimals` places (1..30) without an exponent, the
// way servers write a column with a fixed number of decimals ("12.50").
std::string FixedFloatText(double value, int decimals);

// --- Date-times ----------------------------------------------------------------

// A calendar date, a time of day and microseconds; or, for a time, a signed
// duration (Hours may exceed 23).
struct TDbMomentParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hours = 0;
  int Minutes = 0;
  int Seconds = 0;
  int Micros = 0;
  bool Negative = false;
};

// Reads "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" with up to six digits of a
// fraction after a point. False for any other text (zero dates read).
bool ReadDateTimeText(std::string_view text, TDbMomentParts& parts);
// Reads "[-]h+:mm:ss" with up to six digits of a fraction after a point.
bool ReadTimeText(std::string_view text, TDbMomentParts& parts);
// The day count of the parts' calendar date and time of day, exact to the
// microsecond (the TDateTime rule for days before 1899-12-30 applies);
// false for a date that does not exist (a zero date among them).
bool MomentPartsToDays(const TDbMomentParts& parts, long double& days);
// The signed length of the parts' duration in days.
TDateTime DurationPartsToDays(const TDbMomentParts& parts);

// Reads the digits-only date-time texts of old servers by their length:
// YYYYMMDDHHMMSS and YYYYMMDD (four-digit year), YYMMDDHHMMSS, YYMMDDHHMM,
// YYMMDD, YYMM and YY (two-digit year, taken as it is); an invalid date
// leaves the time alone, an invalid time the date. 0 when nothing reads.
TDateTime CompactDateTimeTextToDays(std::string_view text);
// A text as a date-time: digits only as CompactDateTimeTextToDays, any other
// text by the layer's fixed positions (AnsiSqlTextToDateTime).
TDateTime TextToDateTime(std::string_view text);

// The time of day of a day count (|fraction|) in microseconds, rounded to
// the nearest microsecond; a value held in a double spaced wider than a
// microsecond (far from 1899-12-30) and near a whole millisecond, to that
// millisecond.
int64_t DayFractionMicros(long double days);

// "yyyy-mm-dd hh:mm:ss" of a day count, rounded as DayFractionMicros, with
// `decimals` digits of the fraction (0..6, the rest cut off; -1: as many as
// the value needs, none for a whole second). Empty for a day count outside
// years 1..9999.
std::string TimestampText(long double days, int decimals);
// "yyyy-mm-dd" of a day count; empty outside years 1..9999.
std::string DateText(TDateTime days);
// "[-]hh:mm:ss" of a signed duration in days, rounded to the microsecond,
// with `decimals` digits of the fraction as TimestampText.
std::string TimeText(TDateTime days, int decimals);
