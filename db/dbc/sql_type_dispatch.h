#pragma once
// The dispatch over column types, written once. Every path that moves a
// value by its column type (filling a cache row from a result, binding a
// row's values to a statement, copying defaults into a row, making a tagged
// value, writing a literal) calls VisitSqlType with a generic lambda, which
// receives the tag of the type and reads and writes through the typed
// access functions below. Those name each type's getter and setter once:
//
//   GetSqlValue<T>(IDbResultSet&, column)          the result set's getter
//   GetExactSqlValue<T>(IDbResultSet&, column, text)  the same, exact (below)
//   SetSqlValue<T>(IDbPreparedStatement&, index, v) the statement's setter
//   UpdateSqlValue<T>(IDbResultSet&, column, v)    the result set's update
//   SqlValueToVariant<T>(v)                        the tagged value of v
//   SqlValueFromVariant<T>(manager, value)         a tagged value as T
//
// and TDbRowAccessor::Get<T>, Set<T> and Put<T> for row buffers.
//
// The value of each type (TDbSqlValue<T>): bool, the integers int8_t to
// int64_t, float, double; a BigDecimal as TDbDecimal (its exact decimal text
// where known, beside the nearest extended float); texts as
// std::string_view (valid until the source is read again, zero bytes
// included); std::u16string; TByteDynArray; a date as a TDateTime, a time as
// a signed TDateTime duration (it may exceed a day), a timestamp as a long
// double day count (exact to the microsecond, which a double is not late in
// the calendar); a blob reference for the three stream types. stUnknown has
// no value (TDbNoSqlValue); no path moves it.
//
// Values move between results, rows and statements exactly: the exact
// reading goes through the source's text where its binary getter would lose
// digits, and the statement's setters of BigDecimal, Time and Timestamp pass
// the exact text beside the binary value (IDbExactParameters).

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "db/core/db_variant.h"
#include "db/core/exact_text.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "db/dbc/exact_parameters.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"

template <TDbSQLType T>
struct TDbSqlTypeTag {
  static constexpr TDbSQLType Type = T;
};

struct TDbNoSqlValue {};

// The value of a BigDecimal: its exact decimal text where that is known
// ("-12.50", "18446744073709551615"; a view valid as long as its source)
// and the nearest extended float. Without a text the float is the value.
struct TDbDecimal {
  long double Value = 0;
  std::string_view Text;

  TDbDecimal() = default;
  // A float is a decimal without a text.
  TDbDecimal(long double value) : Value(value) {}  // NOLINT(google-explicit-constructor)
  TDbDecimal(long double value, std::string_view text) : Value(value), Text(text) {}
  // The exact text: the given one, else the text of the float.
  std::string ExactText() const { return Text.empty() ? DecimalTextOf(Value) : std::string(Text); }
};

namespace sql_type_dispatch_detail {
template <TDbSQLType T>
auto ValueOf() {
  if constexpr (T == stBoolean)
    return bool{};
  else if constexpr (T == stByte)
    return int8_t{};
  else if constexpr (T == stShort)
    return int16_t{};
  else if constexpr (T == stInteger)
    return int32_t{};
  else if constexpr (T == stLong)
    return int64_t{};
  else if constexpr (T == stFloat)
    return float{};
  else if constexpr (T == stDouble)
    return double{};
  else if constexpr (T == stBigDecimal)
    return TDbDecimal{};
  else if constexpr (T == stString)
    return std::string_view{};
  else if constexpr (T == stUnicodeString)
    return std::u16string{};
  else if constexpr (T == stBytes)
    return TByteDynArray{};
  else if constexpr (T == stDate || T == stTime)
    return TDateTime{};
  else if constexpr (T == stTimestamp)
    return static_cast<long double>(0);
  else if constexpr (T == stAsciiStream || T == stUnicodeStream || T == stBinaryStream)
    return Ref<IDbBlob>{};
  else
    return TDbNoSqlValue{};
}
}  // namespace sql_type_dispatch_detail

template <TDbSQLType T>
using TDbSqlValue = decltype(sql_type_dispatch_detail::ValueOf<T>());

constexpr bool IsStreamSqlType(TDbSQLType type) {
  return type == stAsciiStream || type == stUnicodeStream || type == stBinaryStream;
}

// Calls `visit` with TDbSqlTypeTag<type>{}; a type outside the enumeration
// is visited as stUnknown. Every branch must give the same result type.
template <class F>
decltype(auto) VisitSqlType(TDbSQLType type, F&& visit) {
  switch (type) {
    case stBoolean:
      return visit(TDbSqlTypeTag<stBoolean>{});
    case stByte:
      return visit(TDbSqlTypeTag<stByte>{});
    case stShort:
      return visit(TDbSqlTypeTag<stShort>{});
    case stInteger:
      return visit(TDbSqlTypeTag<stInteger>{});
    case stLong:
      return visit(TDbSqlTypeTag<stLong>{});
    case stFloat:
      return visit(TDbSqlTypeTag<stFloat>{});
    case stDouble:
      return visit(TDbSqlTypeTag<stDouble>{});
    case stBigDecimal:
      return visit(TDbSqlTypeTag<stBigDecimal>{});
    case stString:
      return visit(TDbSqlTypeTag<stString>{});
    case stUnicodeString:
      return visit(TDbSqlTypeTag<stUnicodeString>{});
    case stBytes:
      return visit(TDbSqlTypeTag<stBytes>{});
    case stDate:
      return visit(TDbSqlTypeTag<stDate>{});
    case stTime:
      return visit(TDbSqlTypeTag<stTime>{});
    case stTimestamp:
      return visit(TDbSqlTypeTag<stTimestamp>{});
    case stAsciiStream:
      return visit(TDbSqlTypeTag<stAsciiStream>{});
    case stUnicodeStream:
      return visit(TDbSqlTypeTag<stUnicodeStream>{});
    case stBinaryStream:
      return visit(TDbSqlTypeTag<stBinaryStream>{});
    default:
      return visit(TDbSqlTypeTag<stUnknown>{});
  }
}

// The result set's getter of T (texts through GetPChar, cut at a zero
// byte, as a C string; the three stream types through GetBlob). WasNull
// tells a null value afterwards.
template <TDbSQLType T>
TDbSqlValue<T> GetSqlValue(IDbResultSet& source, int32_t column) {
  if constexpr (T == stBoolean)
    return source.GetBoolean(column);
  else if constexpr (T == stByte)
    return source.GetByte(column);
  else if constexpr (T == stShort)
    return source.GetShort(column);
  else if constexpr (T == stInteger)
    return source.GetInt(column);
  else if constexpr (T == stLong)
    return source.GetLong(column);
  else if constexpr (T == stFloat)
    return source.GetFloat(column);
  else if constexpr (T == stDouble)
    return source.GetDouble(column);
  else if constexpr (T == stBigDecimal)
    return source.GetBigDecimal(column);
  else if constexpr (T == stString) {
    const char* text = source.GetPChar(column);
    return text ? std::string_view(text) : std::string_view();
  } else if constexpr (T == stUnicodeString)
    return source.GetUnicodeString(column);
  else if constexpr (T == stBytes)
    return source.GetBytes(column);
  else if constexpr (T == stDate)
    return source.GetDate(column);
  else if constexpr (T == stTime)
    return source.GetTime(column);
  else if constexpr (T == stTimestamp)
    return source.GetTimestamp(column);
  else if constexpr (IsStreamSqlType(T))
    return source.GetBlob(column);
  else
    return TDbNoSqlValue{};
}

// The same, with a text whole (zero bytes included) kept in Text.
template <TDbSQLType T>
TDbSqlValue<T> GetSqlValue(IDbResultSet& source, int32_t column, std::string& text) {
  if constexpr (T == stString) {
    text = source.GetString(column);
    return std::string_view(text);
  } else {
    return GetSqlValue<T>(source, column);
  }
}

// The value of type T, exactly as the source holds it: a text whole (zero
// bytes included), a BigDecimal, time or timestamp read from the source's
// text when that is a decimal number, a time or a date-time text (a
// binary getter would round it), the rest through GetSqlValue. `text` keeps
// what a returned view points into. WasNull tells a null value afterwards.
template <TDbSQLType T>
TDbSqlValue<T> GetExactSqlValue(IDbResultSet& source, int32_t column, std::string& text) {
  if constexpr (T == stString) {
    text = source.GetString(column);
    return std::string_view(text);
  } else if constexpr (T == stBigDecimal || T == stTime || T == stTimestamp) {
    text = source.GetString(column);
    if (source.WasNull()) return TDbSqlValue<T>{};
    if constexpr (T == stBigDecimal) {
      long double value = 0;
      if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value))
        return TDbDecimal(value, text);
    } else {
      TDbMomentParts parts;
      if constexpr (T == stTime) {
        if (ReadTimeText(text, parts)) return DurationPartsToDays(parts);
      } else {
        long double days = 0;
        if (ReadDateTimeText(text, parts) && MomentPartsToDays(parts, days)) return days;
      }
    }
    return GetSqlValue<T>(source, column);
  } else {
    return GetSqlValue<T>(source, column);
  }
}

// The prepared statement's setter of T for parameter `index`. A BigDecimal
// with its text, a time and a timestamp also give the statement their exact
// text when it takes one (IDbExactParameters).
template <TDbSQLType T>
void SetSqlValue(IDbPreparedStatement& target, int32_t index, const TDbSqlValue<T>& value) {
  if constexpr (T == stBoolean)
    target.SetBoolean(index, value);
  else if constexpr (T == stByte)
    target.SetByte(index, value);
  else if constexpr (T == stShort)
    target.SetShort(index, value);
  else if constexpr (T == stInteger)
    target.SetInt(index, value);
  else if constexpr (T == stLong)
    target.SetLong(index, value);
  else if constexpr (T == stFloat)
    target.SetFloat(index, value);
  else if constexpr (T == stDouble)
    target.SetDouble(index, value);
  else if constexpr (T == stBigDecimal) {
    target.SetBigDecimal(index, value.Value);
    if (!value.Text.empty())
      if (auto* exact = dynamic_cast<IDbExactParameters*>(&target))
        exact->SetExactText(index, std::string(value.Text));
  } else if constexpr (T == stString)
    target.SetString(index, std::string(value));
  else if constexpr (T == stUnicodeString)
    target.SetUnicodeString(index, value);
  else if constexpr (T == stBytes)
    target.SetBytes(index, value);
  else if constexpr (T == stDate)
    target.SetDate(index, value);
  else if constexpr (T == stTime || T == stTimestamp) {
    if constexpr (T == stTime)
      target.SetTime(index, value);
    else
      target.SetTimestamp(index, static_cast<TDateTime>(value));
    if (auto* exact = dynamic_cast<IDbExactParameters*>(&target))
      exact->SetExactText(index, T == stTime ? TimeText(static_cast<TDateTime>(value), -1)
                                             : TimestampText(value, -1));
  } else if constexpr (IsStreamSqlType(T))
    target.SetBlob(index, T, value);
}

// The result set's update operation of T for column `column`.
template <TDbSQLType T>
void UpdateSqlValue(IDbResultSet& target, int32_t column, const TDbSqlValue<T>& value) {
  if constexpr (T == stBoolean)
    target.UpdateBoolean(column, value);
  else if constexpr (T == stByte)
    target.UpdateByte(column, value);
  else if constexpr (T == stShort)
    target.UpdateShort(column, value);
  else if constexpr (T == stInteger)
    target.UpdateInt(column, value);
  else if constexpr (T == stLong)
    target.UpdateLong(column, value);
  else if constexpr (T == stFloat)
    target.UpdateFloat(column, value);
  else if constexpr (T == stDouble)
    target.UpdateDouble(column, value);
  else if constexpr (T == stBigDecimal) {
    // A decimal with its text goes as the text, which the target reads
    // exactly; one that is no finite number (a double's infinity a column
    // of the engine keeps) as its value, for which no decimal text stands.
    if (value.Text.empty() || !std::isfinite(value.Value))
      target.UpdateBigDecimal(column, value.Value);
    else
      target.UpdateString(column, std::string(value.Text));
  } else if constexpr (T == stString)
    target.UpdateString(column, std::string(value));
  else if constexpr (T == stUnicodeString)
    target.UpdateUnicodeString(column, value);
  else if constexpr (T == stBytes)
    target.UpdateBytes(column, value);
  else if constexpr (T == stDate)
    target.UpdateDate(column, value);
  else if constexpr (T == stTime)
    target.UpdateString(column, TimeText(value, -1));
  else if constexpr (T == stTimestamp)
    target.UpdateString(column, TimestampText(value, -1));
  else if constexpr (IsStreamSqlType(T)) {
    if (value && !value->IsEmpty()) {
      const std::unique_ptr<TStream> stream = value->GetStream();
      if constexpr (T == stAsciiStream)
        target.UpdateAsciiStream(column, stream.get());
      else if constexpr (T == stUnicodeStream)
        target.UpdateUnicodeStream(column, stream.get());
      else
        target.UpdateBinaryStream(column, stream.get());
    } else {
      target.UpdateNull(column);
    }
  }
}

// The tagged value of a value of T: Boolean; Integer for the integer types;
// Float for the floating types; String for texts, byte arrays and ASCII and
// binary streams; UnicodeString for wide texts and Unicode streams; DateTime
// for the date and time types; Null for stUnknown. A stream without a blob
// or with an empty one gives Null.
template <TDbSQLType T>
TDbVariant SqlValueToVariant(const TDbSqlValue<T>& value) {
  if constexpr (T == stBoolean)
    return DbBoolean(value);
  else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong)
    return DbInteger(value);
  else if constexpr (T == stFloat || T == stDouble)
    return DbFloat(value);
  else if constexpr (T == stBigDecimal)
    return DbFloat(value.Value);
  else if constexpr (T == stString)
    return DbString(std::string(value));
  else if constexpr (T == stUnicodeString)
    return DbUnicodeString(value);
  else if constexpr (T == stBytes)
    return DbString(BytesToString(value));
  else if constexpr (T == stDate || T == stTime || T == stTimestamp)
    return DbDateTime(static_cast<TDateTime>(value));
  else if constexpr (IsStreamSqlType(T)) {
    if (!value || value->IsEmpty()) return TDbVariant();
    if constexpr (T == stUnicodeStream)
      return DbUnicodeString(value->GetUnicodeString());
    else
      return DbString(value->GetString());
  } else
    return TDbVariant();
}

// A tagged value read as T through `manager` (texts are kept in `text`,
// which the returned view points into). A stream value is the interface
// the tagged value holds when it is a blob, else none.
template <TDbSQLType T>
TDbSqlValue<T> SqlValueFromVariant(IDbVariantManager& manager, const TDbVariant& value,
                                   std::string& text) {
  if constexpr (T == stBoolean)
    return manager.ToBoolean(value);
  else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong)
    return static_cast<TDbSqlValue<T>>(manager.ToInteger(value));
  else if constexpr (T == stFloat || T == stDouble)
    return static_cast<TDbSqlValue<T>>(manager.ToFloat(value));
  else if constexpr (T == stBigDecimal)
    return TDbDecimal(manager.ToFloat(value));
  else if constexpr (T == stString) {
    text = manager.ToString(value);
    return std::string_view(text);
  } else if constexpr (T == stUnicodeString)
    return manager.ToUnicodeString(value);
  else if constexpr (T == stBytes)
    return StringToBytes(manager.ToString(value));
  else if constexpr (T == stDate || T == stTime || T == stTimestamp)
    return static_cast<TDbSqlValue<T>>(manager.ToDateTime(value));
  else if constexpr (IsStreamSqlType(T))
    return RefCast<IDbBlob>(DefaultVariantManager()->ToInterface(value));
  else
    return TDbNoSqlValue{};
}
