#pragma once
// How a value of a column's own type reads through the getter of another
// type, written once for every result set: the row cache converts the value
// it keeps, a driver that reads texts converts the value it reads from the
// text, and both give the same answer for the same value and getter.
//
//   ConvertSqlValue<From, To>(value, context)   the getter of To on a value of
//                                               the column type From
//
// The rules follow the Parts, with exactness where a rule would lose the
// value:
//  - integer getters: booleans read 1 or 0; numbers are cut toward zero; a
//    text reads as a decimal integer ("12" but not "12.5", which reads 0);
//    a value outside the getter's range raises EDbSQLException (never a
//    different value);
//  - float getters: rounded once to the getter's precision; a value beyond
//    the getter's range raises; a text that is no number reads 0;
//  - GetString: "True"/"False", decimal integers, the float texts of
//    exact_text.h (a float column with a fixed number of decimals, its
//    scale 1..30, as those decimals), the exact text of a BigDecimal, dates
//    "yyyy-mm-dd", times "[-]hh:mm:ss" and timestamps
//    "yyyy-mm-dd hh:mm:ss", both with as many fraction digits as the
//    column's scale (0..6);
//  - GetDate, GetTime, GetTimestamp: a time column reads as its signed
//    duration, a timestamp as its date part, its time of day or itself;
//    texts by the layer's date-time reading (TextToDateTime: the dashed
//    forms, and the digits-only forms of old servers' timestamps).
// Conversions the column type does not admit are refused before these
// rules run (CanConvertSqlType).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "db/core/exact_text.h"
#include "db/core/text_utils.h"
#include "db/dbc/sql_type_dispatch.h"
#include "platform/rtl/code_page.h"

// What a value is converted for: the 1-based column (for errors) and the
// column's scale (decimals of float and time texts).
struct TDbConversionContext {
  int32_t Column = 0;
  int32_t Scale = 0;
};

// The type the result set's getter of T returns.
namespace sql_value_conversion_detail {
template <TDbSQLType T>
auto GetterValueOf() {
  if constexpr (T == stBigDecimal)
    return static_cast<long double>(0);
  else if constexpr (T == stString)
    return std::string();
  else if constexpr (T == stTimestamp)
    return TDateTime{};
  else
    return TDbSqlValue<T>{};
}
}  // namespace sql_value_conversion_detail

template <TDbSQLType T>
using TDbGetterValue = decltype(sql_value_conversion_detail::GetterValueOf<T>());

// EDbSQLException: the column's value (as text) does not fit the getter
// of `to`.
[[noreturn]] void RaiseValueOutOfRange(const TDbConversionContext& context, std::string_view value,
                                       TDbSQLType to);
// A text as an integer of minimum..maximum: a decimal integer text (an
// optional sign and digits) reads as its value and raises beyond the range;
// any other text reads 0.
int64_t TextToInteger(std::string_view text, int64_t minimum, int64_t maximum,
                      const TDbConversionContext& context, TDbSQLType to);
// A text as a number (a plain decimal or a float text, else the layer's
// general reading with "$" dropped), 0 when it is none.
double TextToDouble(std::string_view text);
long double TextToExtended(std::string_view text);
// The text of a float column's value: its fixed decimals for a scale of
// 1..30, else its shortest text.
std::string FloatColumnText(double value, bool single, int32_t scale);
// True for "T", "Y", "TRUE", "YES" in any letter case.
bool IsTrueText(std::string_view text);

namespace sql_value_conversion_detail {

constexpr bool IsIntegerType(TDbSQLType t) {
  return t == stByte || t == stShort || t == stInteger || t == stLong;
}
constexpr bool IsFloatType(TDbSQLType t) { return t == stFloat || t == stDouble; }
constexpr bool IsTextType(TDbSQLType t) { return t == stString || t == stUnicodeString; }

template <TDbSQLType From>
std::string_view NarrowText(const TDbSqlValue<From>& value, std::string& holder) {
  if constexpr (From == stUnicodeString) {
    holder = Utf16ToCp1250(value);
    return holder;
  } else {
    return value;
  }
}

// A float value checked against the range of F.
template <typename F, typename V>
F NarrowFloat(V value, const TDbConversionContext& context, TDbSQLType to) {
  if constexpr (sizeof(F) >= sizeof(V)) {
    return static_cast<F>(value);
  } else {
    const F result = static_cast<F>(value);
    if (std::isinf(result) && std::isfinite(value))
      RaiseValueOutOfRange(context, ShortestFloatText(static_cast<double>(value)), to);
    return result;
  }
}

}  // namespace sql_value_conversion_detail

template <TDbSQLType From, TDbSQLType To>
TDbGetterValue<To> ConvertSqlValue(const TDbSqlValue<From>& value,
                                   const TDbConversionContext& context) {
  using namespace sql_value_conversion_detail;
  using R = TDbGetterValue<To>;
  if constexpr (From == To && To != stBigDecimal && To != stString && To != stTimestamp) {
    return value;
  } else if constexpr (To == stBoolean) {
    if constexpr (From == stBoolean)
      return value;
    else if constexpr (IsIntegerType(From) || IsFloatType(From))
      return value != 0;
    else if constexpr (From == stBigDecimal)
      return value.Text.empty() ? value.Value != 0
                                : CompareDecimalNumberTexts(value.Text, "0") != 0;
    else if constexpr (IsTextType(From)) {
      std::string holder;
      return IsTrueText(NarrowText<From>(value, holder));
    } else
      return false;
  } else if constexpr (IsIntegerType(To)) {
    constexpr int64_t kMin = std::numeric_limits<R>::min();
    constexpr int64_t kMax = std::numeric_limits<R>::max();
    if constexpr (From == stBoolean) {
      return value ? 1 : 0;
    } else if constexpr (IsIntegerType(From)) {
      if constexpr (sizeof(TDbSqlValue<From>) > sizeof(R)) {
        if (value < kMin || value > kMax) RaiseValueOutOfRange(context, std::to_string(value), To);
      }
      return static_cast<R>(value);
    } else if constexpr (IsFloatType(From)) {
      const double truncated = std::trunc(static_cast<double>(value));
      // The range is -2^(n-1) .. 2^(n-1) - 1; no number fails both tests.
      if (!(truncated >= static_cast<double>(kMin) && truncated < -static_cast<double>(kMin)))
        RaiseValueOutOfRange(context, ShortestFloatText(static_cast<double>(value)), To);
      return static_cast<R>(truncated);
    } else if constexpr (From == stBigDecimal) {
      const std::string text = value.ExactText();
      int64_t result = 0;
      if (DecimalTextToInteger(text, kMin, kMax, result) == ifOutOfRange)
        RaiseValueOutOfRange(context, text, To);
      return static_cast<R>(result);
    } else if constexpr (IsTextType(From)) {
      std::string holder;
      return static_cast<R>(
          TextToInteger(NarrowText<From>(value, holder), kMin, kMax, context, To));
    } else {
      return R{};
    }
  } else if constexpr (To == stFloat || To == stDouble || To == stBigDecimal) {
    if constexpr (From == stBoolean) {
      return value ? 1 : 0;
    } else if constexpr (IsIntegerType(From)) {
      return static_cast<R>(value);
    } else if constexpr (IsFloatType(From)) {
      return NarrowFloat<R>(value, context, To);
    } else if constexpr (From == stBigDecimal) {
      // The extended float is the text's nearest: itself for BigDecimal.
      if (value.Text.empty() || To == stBigDecimal || !std::isfinite(value.Value))
        return NarrowFloat<R>(value.Value, context, To);
      R result = 0;
      // The common plain text at once (correctly rounded, as the general
      // reading below; a zero, whose sign that reading drops, is left to it).
      if constexpr (To == stDouble)
        if (TryReadPlainDecimal(value.Text, result) && result != 0) return result;
      if (!DecimalTextToFloat(value.Text, result)) RaiseValueOutOfRange(context, value.Text, To);
      return result;
    } else if constexpr (IsTextType(From)) {
      std::string holder;
      const std::string_view text = NarrowText<From>(value, holder);
      if constexpr (To == stBigDecimal)
        return TextToExtended(text);
      else
        return NarrowFloat<R>(TextToDouble(text), context, To);
    } else {
      return R{};
    }
  } else if constexpr (To == stString) {
    if constexpr (From == stBoolean)
      return value ? "True" : "False";
    else if constexpr (IsIntegerType(From))
      return std::to_string(value);
    else if constexpr (IsFloatType(From))
      return FloatColumnText(value, From == stFloat, context.Scale);
    else if constexpr (From == stBigDecimal)
      return value.ExactText();
    else if constexpr (From == stString)
      return std::string(value);
    else if constexpr (From == stUnicodeString)
      return Utf16ToCp1250(value);
    else if constexpr (From == stBytes)
      return BytesToString(value);
    else if constexpr (From == stDate)
      return DateText(value);
    else if constexpr (From == stTime)
      return TimeText(value, context.Scale < 0 || context.Scale > 6 ? 0 : context.Scale);
    else if constexpr (From == stTimestamp)
      return TimestampText(value, context.Scale < 0 || context.Scale > 6 ? 0 : context.Scale);
    else if constexpr (IsStreamSqlType(From)) {
      if (!value || value->IsEmpty()) return std::string();
      if constexpr (From == stUnicodeStream)
        return Utf16ToCp1250(value->GetUnicodeString());
      else
        return value->GetString();
    } else
      return std::string();
  } else if constexpr (To == stUnicodeString) {
    if constexpr (From == stUnicodeStream) {
      if (!value || value->IsEmpty()) return std::u16string();
      return value->GetUnicodeString();
    } else {
      return Cp1250ToUtf16(ConvertSqlValue<From, stString>(value, context));
    }
  } else if constexpr (To == stBytes) {
    if constexpr (From == stString)
      return StringToBytes(value);
    else
      return StringToBytes(ConvertSqlValue<From, stString>(value, context));
  } else if constexpr (To == stDate || To == stTime || To == stTimestamp) {
    TDateTime moment = 0;
    if constexpr (IsTextType(From)) {
      std::string holder;
      moment = TextToDateTime(NarrowText<From>(value, holder));
    } else if constexpr (From == stTime) {
      // A duration: itself for a time or a timestamp.
      return value;
    } else if constexpr (From == stDate || From == stTimestamp) {
      moment = static_cast<TDateTime>(value);
    }
    if constexpr (To == stDate)
      return std::trunc(moment);
    else if constexpr (To == stTime)
      return std::fabs(moment - std::trunc(moment));
    else
      return moment;
  } else {
    return R{};
  }
}
