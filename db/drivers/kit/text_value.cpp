// Reading the servers' value texts.

#include "db/drivers/kit/text_value.h"

#include <charconv>

#include "db/core/exact_text.h"
#include "db/core/text_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/timestamp_text.h"
#include "platform/rtl/format.h"

namespace {

constexpr char SDateOutOfRange[] = "Value %s is out of range for a date-time";

// The two digits at `at` as a number, or -1 when either is no digit.
inline int TwoDigits(const char* at) {
  const unsigned high = static_cast<unsigned char>(at[0]) - unsigned{'0'};
  const unsigned low = static_cast<unsigned char>(at[1]) - unsigned{'0'};
  return high <= 9 && low <= 9 ? static_cast<int>(high * 10 + low) : -1;
}

// The parts of the common "yyyy-mm-dd hh:mm:ss" read at fixed places (the
// general reading gives the same parts for it); false for any other text.
bool ReadPlainMomentText(std::string_view text, TDbMomentParts& parts) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  const char* p = text.data();
  const int century = TwoDigits(p), year = TwoDigits(p + 2), month = TwoDigits(p + 5),
            day = TwoDigits(p + 8), hours = TwoDigits(p + 11), minutes = TwoDigits(p + 14),
            seconds = TwoDigits(p + 17);
  if ((century | year | month | day | hours | minutes | seconds) < 0) return false;
  parts = TDbMomentParts();
  parts.Year = century * 100 + year;
  parts.Month = month;
  parts.Day = day;
  parts.Hours = hours;
  parts.Minutes = minutes;
  parts.Seconds = seconds;
  return true;
}

}  // namespace

const TDbTextValuePolicy kMySqlTextPolicy{ioRaise, true, true};
const TDbTextValuePolicy kPostgreSqlTextPolicy{ioTruncate, false, false};

bool ReadWholeSecondMomentText(std::string_view text, long double& days) {
  TDbMomentParts parts;
  return ReadPlainMomentText(text, parts) && MomentPartsToDays(parts, days);
}

long double ReadMomentText(std::string_view text, const TDbTextValuePolicy& policy, bool& isNull) {
  long double days = 0;
  // The common form first (no endless date, no era can look like it).
  if (ReadWholeSecondMomentText(text, days)) {
    isNull = false;
    return days;
  }
  // The endless dates and the years before Christ have no day count here:
  // any number given for them would be another date.
  if (text == "infinity" || text == "-infinity" || text.ends_with(" BC"))
    throw EDbSQLException(Format(SDateOutOfRange, std::string(text)));
  if (HasDashedDate(text)) {
    TDbMomentParts parts;
    if (ReadDateTimeText(text, parts) && MomentPartsToDays(parts, days)) {
      isNull = false;
      return days;
    }
    if (policy.ZeroDateIsNull) {
      isNull = true;
      return 0;
    }
    isNull = false;
    return AnsiSqlTextToDateTime(text);
  }
  days = DecodeCompactTimestampText(text);
  isNull = policy.ZeroDateIsNull && days == 0;
  return days;
}

int64_t ReadIntegerTextGenerally(std::string_view text, int64_t minimum, int64_t maximum,
                                 const TDbTextValuePolicy& policy,
                                 const TDbConversionContext& context, TDbSQLType type) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = end == text.data() + text.size();
  if (policy.Overflow == ioTruncate && whole && error == std::errc() && minimum >= INT16_MIN &&
      value >= INT32_MIN && value <= INT32_MAX)
    return minimum == INT8_MIN ? static_cast<int8_t>(value) : static_cast<int16_t>(value);
  const bool beyond = (error == std::errc::result_out_of_range && whole) ||
                      (error == std::errc() && whole && (value < minimum || value > maximum));
  if (beyond) {
    if (policy.Overflow == ioRaise) RaiseValueOutOfRange(context, text, type);
    return 0;
  }
  if (error != std::errc() || !whole) return 0;
  return value;
}

TDateTime ReadTimeValueText(std::string_view text, const TDbTextValuePolicy& policy) {
  TDbMomentParts parts;
  if (ReadTimeText(text, parts)) return DurationPartsToDays(parts);
  if (!policy.ZeroDateIsNull && HasColonTime(text) && !HasDashedDate(text))
    return TimeOf(AnsiSqlTextToDateTime(text));
  bool isNull = false;
  return TimeOf(static_cast<TDateTime>(ReadMomentText(text, policy, isNull)));
}

bool ReadBooleanText(std::string_view text, const TDbTextValuePolicy& policy) {
  if (IsTrueText(text)) return true;
  if (policy.DecimalBooleans)
    return IsDecimalNumberText(text) && CompareDecimalNumberTexts(text, "0") != 0;
  return TextToBoolean(text);
}

double ReadDoubleText(std::string_view text) {
  double value = 0;
  // The plain reading and the reader both give the nearest double of a
  // number text. The plain one is the quicker for short texts; a longer
  // text (a double's shortest text has up to 17 digits, more than the plain
  // reading takes) goes to the reader first.
  const bool longText = text.size() > 16;
  if (!longText && TryReadPlainDecimal(text, value)) return value;
  // A text the reader takes whole reads as the decimal reading would read
  // it (that reading ends in the same call); only a zero, whose sign the
  // plain or the decimal reading decides, and the texts the reader refuses
  // go on.
  double read = 0;
  bool readWhole = false;
  if (!text.empty() && text[0] != '$' && text[0] != '+') {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    readWhole = error == std::errc() && end == text.data() + text.size();
    if (readWhole && read != 0) return read;
  }
  if (longText && TryReadPlainDecimal(text, value)) return value;
  if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value)) return value;
  if (readWhole) return read;
  return static_cast<double>(SqlTextToFloatDef(text, 0));
}

float ReadSingleText(std::string_view text) {
  // Read once as a float (through a double it could round twice).
  float value = 0;
  if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value)) return value;
  return static_cast<float>(ReadDoubleText(text));
}
