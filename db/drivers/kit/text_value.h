#pragma once
// The one reading of a server's value text as a value of a column type,
// shared by every driver whose client hands values over as texts. What the
// engines disagree on is a small policy each driver names; everything else
// is read alike, exactly where the type can hold the value.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "db/core/text_utils.h"
#include "db/dbc/dbc_types.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/dbc/sql_value_conversion.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"

// What an integer text beyond the range of the type asked for gives.
enum TDbIntegerOverflow {
  // EDbSQLException naming the context's column.
  ioRaise,
  // The 32-bit reading's low bits for a byte or short, 0 for an integer or
  // long beyond its range.
  ioTruncate
};

// Where the engines' texts differ.
struct TDbTextValuePolicy {
  TDbIntegerOverflow Overflow = ioRaise;
  // Booleans: "T", "Y", "TRUE", "YES" in any letter case are true, and so is
  // a number other than zero written in any decimal form ("0.5"); without
  // this only whole numbers other than zero count ("0.5" is false).
  bool DecimalBooleans = true;
  // Dates: the zero date ("0000-00-00", a zero month or day) and any dashed
  // date the exact reader refuses stand for no value (the value is null);
  // without this such texts are read by the layer's fixed positions.
  bool ZeroDateIsNull = true;
};

// The engines' policies.
extern const TDbTextValuePolicy kMySqlTextPolicy;
extern const TDbTextValuePolicy kPostgreSqlTextPolicy;

// The day count of a date-time text: the dashed form exactly (microseconds
// kept), the compact digits of old servers otherwise. `isNull` becomes true
// for a text that stands for no date under the policy; the endless dates
// ("infinity", "-infinity") and dates before Christ ("… BC") raise.
long double ReadMomentText(std::string_view text, const TDbTextValuePolicy& policy, bool& isNull);
// The day count of the common form "yyyy-mm-dd hh:mm:ss" of a valid
// moment (a whole second), as ReadMomentText gives it; false for every
// other text, which ReadMomentText then reads.
bool ReadWholeSecondMomentText(std::string_view text, long double& days);
// A time of day or signed duration ("[-]h+:mm:ss[.ffffff]") exactly; other
// texts as the time part of a date-time.
TDateTime ReadTimeValueText(std::string_view text, const TDbTextValuePolicy& policy);
// A boolean text under the policy.
bool ReadBooleanText(std::string_view text, const TDbTextValuePolicy& policy);
// A number text: plain decimals and float texts (with exponent, "NaN",
// "Infinity") exactly, else the layer's general reading with "$" dropped;
// 0 when it is none.
double ReadDoubleText(std::string_view text);
float ReadSingleText(std::string_view text);
// A whole number text of the type's range (an optional sign), 0 when it is
// none; beyond the range raises or reads 0 as the policy says. The general
// reading, which ReadIntegerText leaves the uncommon texts to.
int64_t ReadIntegerTextGenerally(std::string_view text, int64_t minimum, int64_t maximum,
                                 const TDbTextValuePolicy& policy,
                                 const TDbConversionContext& context, TDbSQLType type);
// The common whole number text, an optional minus and 1 to 18 digits (which
// cannot overflow), read inline: true with `value` when the text is one and
// its value lies in minimum..maximum (what the general reading gives it
// under either policy); false for any other text.
inline bool TryReadPlainIntegerText(std::string_view text, int64_t minimum, int64_t maximum,
                                    int64_t& value) {
  const char* digit = text.data();
  const char* const last = digit + text.size();
  const bool negative = digit != last && *digit == '-';
  if (negative) ++digit;
  if (digit >= last || last - digit > 18) return false;
  uint64_t digits = 0;
  AccumulateDigits(digit, last, digits);
  value = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
  return digit == last && value >= minimum && value <= maximum;
}
// A whole number text of the type's range: the common text inline, the
// others by the general reading.
inline int64_t ReadIntegerText(std::string_view text, int64_t minimum, int64_t maximum,
                               const TDbTextValuePolicy& policy,
                               const TDbConversionContext& context, TDbSQLType type) {
  int64_t value;
  if (TryReadPlainIntegerText(text, minimum, maximum, value)) return value;
  return ReadIntegerTextGenerally(text, minimum, maximum, policy, context, type);
}

// The value of type T a server text stands for: a driver's one conversion,
// shared by its typed getters and its direct row fill. `isNull` becomes
// true for the texts that stand for no value. Blobs are cut from `arena`
// (a cache's; none: a block of their own each).
template <TDbSQLType T>
TDbSqlValue<T> ReadTextValue(std::string_view text, const TDbTextValuePolicy& policy, bool& isNull,
                             TDbBlobArena* arena, const TDbConversionContext& context) {
  if constexpr (T == stBoolean)
    return ReadBooleanText(text, policy);
  else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong) {
    using V = TDbSqlValue<T>;
    return static_cast<V>(ReadIntegerText(text, std::numeric_limits<V>::min(),
                                          std::numeric_limits<V>::max(), policy, context, T));
  } else if constexpr (T == stFloat)
    return ReadSingleText(text);
  else if constexpr (T == stDouble)
    return ReadDoubleText(text);
  else if constexpr (T == stBigDecimal) {
    // A decimal keeps its exact text beside the nearest value.
    long double value = 0;
    if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value))
      return TDbDecimal(value, text);
    // A numeric that is no number is held as the float that is none.
    if (text == "NaN") return TDbDecimal(std::numeric_limits<long double>::quiet_NaN(), text);
    if (text == "Infinity") return TDbDecimal(std::numeric_limits<long double>::infinity(), text);
    if (text == "-Infinity") return TDbDecimal(-std::numeric_limits<long double>::infinity(), text);
    return TDbDecimal(TextToExtended(text));
  } else if constexpr (T == stString)
    return text;
  else if constexpr (T == stUnicodeString)
    return Cp1250ToUtf16(text);
  else if constexpr (T == stBytes)
    return StringToBytes(text);
  else if constexpr (T == stDate)
    return std::trunc(static_cast<TDateTime>(ReadMomentText(text, policy, isNull)));
  else if constexpr (T == stTime)
    return ReadTimeValueText(text, policy);
  else if constexpr (T == stTimestamp)
    return ReadMomentText(text, policy, isNull);
  else if constexpr (IsStreamSqlType(T))
    return TDbPackedBlob::Create(text.data(), RangeChecked<int32_t>(text.size()), arena);
  else
    return TDbNoSqlValue{};
}
