/*
 * Reads and updates cached rows whose values may lie in two places: the row buffer, or the shared
 * store of values the buffer cannot hold. A getter first asks Held or Readable for a stored value
 * and converts its text with the driver's own rules; without one it falls back to the base cache.
 * An update first compares the new value with the kept one and reaches the base only if they
 * differ, because setting the column hides the kept value from then on. The getters share text_,
 * textValue_ and LastWasNull, so a view or pointer they use lasts only until a later read.
 */
#include "db/drivers/sqlite/sqlite_cached_result_set.h"

#include <cmath>
#include <limits>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/dbc/sql_value_conversion.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"

namespace {

// Two values of one column type: decimals and floats by their values.
long double NumberOf(const TDbDecimal& value) { return value.Value; }
long double NumberOf(long double value) { return value; }
// If either side is a decimal, both are compared as long double, so a decimal 2.5 equals a double
// 2.5. Other pairs use their own equality.
template <typename A, typename B>
bool SameSqlValue(const A& a, const B& b) {
  if constexpr (std::is_same_v<A, TDbDecimal> || std::is_same_v<B, TDbDecimal>)
    return NumberOf(a) == NumberOf(b);
  else
    return a == b;
}

}  // namespace

TDbSQLiteCachedResultSet::TDbSQLiteCachedResultSet(
    const Ref<IDbResultSet>& resultSet, const std::string& sql,
    const Ref<IDbCachedResolver>& resolver, const std::shared_ptr<TDbSQLiteHeldValues>& held)
    : TDbCachedResultSet(resultSet, sql, resolver), held_(held) {}

// A kept value is marked by a column that is null in the buffer without having been assigned null.
// Once an update sets the column, one of the two tests on the accessor fails and the stored value
// is passed over, though it stays in the store.
const TSQLiteStoredValue* TDbSQLiteCachedResultSet::HeldSlow(int32_t columnIndex) {
  CheckAvailable();
  TDbRowBuffer* row = RowAccessor->RowBuffer();
  // The row being built for an insert has no identity yet.
  if (row == InsertedRow || columnIndex < 1 || columnIndex > RowAccessor->ColumnCount())
    return nullptr;
  if (!RowAccessor->IsNull(columnIndex) || RowAccessor->IsAssignedNull(columnIndex))
    return nullptr;
  return held_->Find(row->Index, columnIndex);
}

// The view may point into text_ or into other storage, so it must be used before text_ changes
// again. Callers test data(), not the length, to tell null from an empty text.
std::string_view TDbSQLiteCachedResultSet::HeldText(const TSQLiteStoredValue& value,
                                                    int32_t columnIndex) {
  LastWasNull = value.Kind == svNull;
  return SQLiteLayerText(value.View(), IsBinaryColumn(columnIndex), text_);
}

// Runs once, on the first call of IsTextColumn. The flags count from 0 while callers count columns
// from 1, so column 1 is found at index 0.
void TDbSQLiteCachedResultSet::FindTextColumns() {
  textColumnsFound_ = true;
  textColumns_.assign(static_cast<size_t>(ColumnsInfo->Count()), 0);
  for (size_t i = 0; i < textColumns_.size(); ++i) {
    const TDbSQLType type = ColumnsInfo->Column(static_cast<int32_t>(i))->ColumnType;
    textColumns_[i] = type == stString || type == stAsciiStream;
  }
}

// A kept value goes first, whatever the column's type. For a text column the result points to
// textValue_, which the next such read overwrites, so a caller must finish with it before reading
// another column.
const TSQLiteStoredValue* TDbSQLiteCachedResultSet::ReadableSlow(int32_t columnIndex,
                                                                 TDbSQLType type) {
  if (const TSQLiteStoredValue* value = Held(columnIndex)) return value;
  // A text column's text is read as the forward-only result reads it (the
  // buffer's conversions read a text that is no number as 0).
  CheckAvailable();
  // An index out of range gives null here, which leaves the base getter to deal with it.
  if (!IsTextColumn(columnIndex) || columnIndex > RowAccessor->ColumnCount()) return nullptr;
  CheckColumnConversion(columnIndex, type);
  // The base version is named because Held has already found nothing for this column.
  std::string text = TDbCachedResultSet::GetString(columnIndex);
  // LastWasNull belongs to the GetString call just made. The getter then passes nullValue_ to
  // HeldText, which sets LastWasNull again from its kind.
  if (LastWasNull) return &nullValue_;
  textValue_.Kind = svText;
  textValue_.Bytes = std::move(text);
  return &textValue_;
}

bool TDbSQLiteCachedResultSet::IsBinaryColumn(int32_t columnIndex) {
  const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
  return type == stBinaryStream || type == stBytes;
}

// The limits of T go along as the allowed range, so int8_t asks for a whole number from -128 to
// 127 and int16_t for one from -32768 to 32767. A null value gives 0 with LastWasNull set.
template <typename T>
T TDbSQLiteCachedResultSet::HeldWhole(const TSQLiteStoredValue& value, int32_t columnIndex,
                                      TDbSQLType type) {
  CheckColumnConversion(columnIndex, type);
  const std::string_view text = HeldText(value, columnIndex);
  if (!text.data()) return 0;
  return static_cast<T>(SQLiteWholeOf(text, std::numeric_limits<T>::min(),
                                      std::numeric_limits<T>::max(), columnIndex, type));
}

bool TDbSQLiteCachedResultSet::IsNull(int32_t columnIndex) {
  // The buffer has this column as null, so the base would answer true although a value exists.
  if (Held(columnIndex)) return LastWasNull = false;
  return TDbCachedResultSet::IsNull(columnIndex);
}

const char* TDbSQLiteCachedResultSet::GetPChar(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Held(columnIndex)) {
    CheckColumnConversion(columnIndex, stString);
    const std::string_view text = HeldText(*value, columnIndex);
    // A view outside text_ need not end in a zero, so it is copied to let c_str() close it. If the
    // text was built in text_ already, copying it would be needless. The pointer returned holds
    // until text_ is next written.
    if (text.data() != text_.data()) text_.assign(text);
    return text_.c_str();
  }
  return TDbCachedResultSet::GetPChar(columnIndex);
}

std::string TDbSQLiteCachedResultSet::GetString(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Held(columnIndex)) {
    CheckColumnConversion(columnIndex, stString);
    return std::string(HeldText(*value, columnIndex));
  }
  return TDbCachedResultSet::GetString(columnIndex);
}

std::u16string TDbSQLiteCachedResultSet::GetUnicodeString(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Held(columnIndex)) {
    CheckColumnConversion(columnIndex, stUnicodeString);
    // The layer's text is in code page 1250, so it is widened from there and not from UTF-8.
    return Cp1250ToUtf16(HeldText(*value, columnIndex));
  }
  return TDbCachedResultSet::GetUnicodeString(columnIndex);
}

bool TDbSQLiteCachedResultSet::GetBoolean(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stBoolean)) {
    CheckColumnConversion(columnIndex, stBoolean);
    const std::string_view text = HeldText(*value, columnIndex);
    // A null value gives false, and LastWasNull tells it from a stored false.
    return text.data() && SQLiteBooleanOf(text);
  }
  return TDbCachedResultSet::GetBoolean(columnIndex);
}

int8_t TDbSQLiteCachedResultSet::GetByte(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stByte))
    return HeldWhole<int8_t>(*value, columnIndex, stByte);
  return TDbCachedResultSet::GetByte(columnIndex);
}

int16_t TDbSQLiteCachedResultSet::GetShort(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stShort))
    return HeldWhole<int16_t>(*value, columnIndex, stShort);
  return TDbCachedResultSet::GetShort(columnIndex);
}

int32_t TDbSQLiteCachedResultSet::GetInt(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stInteger))
    return HeldWhole<int32_t>(*value, columnIndex, stInteger);
  return TDbCachedResultSet::GetInt(columnIndex);
}

int64_t TDbSQLiteCachedResultSet::GetLong(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stLong))
    return HeldWhole<int64_t>(*value, columnIndex, stLong);
  return TDbCachedResultSet::GetLong(columnIndex);
}

float TDbSQLiteCachedResultSet::GetFloat(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stFloat)) {
    CheckColumnConversion(columnIndex, stFloat);
    const std::string_view text = HeldText(*value, columnIndex);
    if (!text.data()) return 0;
    // The text is read at double precision first and narrowed afterwards, with the column index
    // passed along for the conversion.
    return sql_value_conversion_detail::NarrowFloat<float>(
        SQLiteDoubleOf(text, columnIndex, stFloat), TDbConversionContext{columnIndex, 0}, stFloat);
  }
  return TDbCachedResultSet::GetFloat(columnIndex);
}

double TDbSQLiteCachedResultSet::GetDouble(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stDouble)) {
    CheckColumnConversion(columnIndex, stDouble);
    const std::string_view text = HeldText(*value, columnIndex);
    return text.data() ? SQLiteDoubleOf(text, columnIndex, stDouble) : 0.0;
  }
  return TDbCachedResultSet::GetDouble(columnIndex);
}

long double TDbSQLiteCachedResultSet::GetBigDecimal(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stBigDecimal)) {
    CheckColumnConversion(columnIndex, stBigDecimal);
    const std::string_view text = HeldText(*value, columnIndex);
    return text.data() ? SQLiteDecimalOf(text, columnIndex) : 0;
  }
  return TDbCachedResultSet::GetBigDecimal(columnIndex);
}

TByteDynArray TDbSQLiteCachedResultSet::GetBytes(int32_t columnIndex) {
  // This asks Held and not Readable: a text column's ordinary text needs no number or date
  // parsing, and the base can give its bytes.
  if (const TSQLiteStoredValue* value = Held(columnIndex)) {
    CheckColumnConversion(columnIndex, stBytes);
    return StringToBytes(
        SQLiteBytesOf(value->Kind, HeldText(*value, columnIndex), IsBinaryColumn(columnIndex)));
  }
  return TDbCachedResultSet::GetBytes(columnIndex);
}

TDateTime TDbSQLiteCachedResultSet::GetDate(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stDate)) {
    CheckColumnConversion(columnIndex, stDate);
    TDateTime day = 0;
    // A text that is no date reads as null, as on the forward-only result.
    if (!SQLiteMomentReads(HeldText(*value, columnIndex), false, day)) LastWasNull = true;
    // The whole part is the day, so a moment of 45000.75 gives 45000.
    return std::trunc(day);
  }
  return TDbCachedResultSet::GetDate(columnIndex);
}

TDateTime TDbSQLiteCachedResultSet::GetTime(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stTime)) {
    CheckColumnConversion(columnIndex, stTime);
    const TDateTime moment = SQLiteMomentOf(HeldText(*value, columnIndex), true);
    // The fraction is the time of day, so 45000.75 gives 0.75, which is 18:00.
    return moment - std::trunc(moment);
  }
  return TDbCachedResultSet::GetTime(columnIndex);
}

TDateTime TDbSQLiteCachedResultSet::GetTimestamp(int32_t columnIndex) {
  if (const TSQLiteStoredValue* value = Readable(columnIndex, stTimestamp)) {
    CheckColumnConversion(columnIndex, stTimestamp);
    TDateTime moment = 0;
    // HeldText runs first, as an argument, and sets LastWasNull from the stored kind; a text that
    // does not read as a moment then turns it to true. The other order would lose that.
    if (!SQLiteMomentReads(HeldText(*value, columnIndex), false, moment)) LastWasNull = true;
    return moment;
  }
  return TDbCachedResultSet::GetTimestamp(columnIndex);
}

std::unique_ptr<TStream> TDbSQLiteCachedResultSet::GetBinaryStream(int32_t columnIndex) {
  if (CanConvertSqlType(GetMetadata()->GetColumnType(columnIndex), stBinaryStream))
    return TDbCachedResultSet::GetBinaryStream(columnIndex);
  // GetBytes must run before LastWasNull is read, since it sets the flag that tells a null column
  // from one with no bytes.
  const TByteDynArray bytes = GetBytes(columnIndex);
  return SQLiteBytesStream(bytes, LastWasNull);
}

Ref<IDbBlob> TDbSQLiteCachedResultSet::GetBlob(int32_t columnIndex) {
  // A column that is not of a stream type has no blob of its own, so one is built from its bytes.
  // GetBytes looks for a kept value itself, which is why Held is asked only further down.
  if (!IsStreamSqlType(GetMetadata()->GetColumnType(columnIndex)))
    return SQLiteBytesBlob(GetBytes(columnIndex));
  if (const TSQLiteStoredValue* value = Held(columnIndex)) {
    CheckBlobColumn(columnIndex);
    const std::string bytes =
        SQLiteBytesOf(value->Kind, HeldText(*value, columnIndex), IsBinaryColumn(columnIndex));
    return Ref<IDbBlob>(
        TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  return TDbCachedResultSet::GetBlob(columnIndex);
}

void TDbSQLiteCachedResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckAvailable();
  TDbRowBuffer* row = RowAccessor->RowBuffer();
  // Copying the buffer of such a row would carry over a null where a value is kept, so the row is
  // read through the getters. The row being built for an insert is left out because it has no
  // identity to look up.
  if (row != InsertedRow && held_->HoldsRow(row->Index)) {
    accessor.FetchFrom(this);
    return;
  }
  // The full layout comparison runs only when either layout id differs from the last pair that
  // matched. Fetching many rows into one accessor therefore compares once and then copies
  // directly. A pair that does not match is not remembered and is compared again for the next row.
  if (RowAccessor->LayoutId() != copySource_ || accessor.LayoutId() != copyTarget_) {
    if (!accessor.SameLayoutAs(*RowAccessor)) {
      accessor.FetchFrom(this);
      return;
    }
    copySource_ = RowAccessor->LayoutId();
    copyTarget_ = accessor.LayoutId();
  }
  accessor.CopyRowFrom(*RowAccessor, row);
}

// True tells the caller to skip the update and so keep the value as stored. Both sides are brought
// to the column's type: the kept one through this object's getters, the new one by conversion from
// From. Every doubtful case gives false, which lets the update go on in the base.
template <TDbSQLType From>
bool TDbSQLiteCachedResultSet::SameAsHeld(int32_t columnIndex, const TDbSqlValue<From>& value) {
  if (!Held(columnIndex)) return false;
  const TDbColumnInfo* column = ColumnsInfo->Column(columnIndex - 1);
  if (!CanConvertSqlType(From, column->ColumnType)) return false;
  try {
    // The column's type is known only at run time; the visitor turns it into a compile-time tag,
    // so each branch below is compiled for one target type.
    return VisitSqlType(column->ColumnType, [&](auto tag) {
      constexpr TDbSQLType To = decltype(tag)::Type;
      if constexpr (To == stUnknown || IsStreamSqlType(To)) {
        return false;
      } else {
        // The current value may be only a view, so the text behind it has to live here until the
        // comparison is done.
        std::string holder;
        const TDbSqlValue<To> current = GetExactSqlValue<To>(*this, columnIndex, holder);
        if constexpr (To == stDate || To == stTime || To == stTimestamp) {
          // Moments to the microsecond, as the row buffers hold them; a
          // text read as the driver reads moments.
          long double incoming = 0;
          if constexpr (From == stString) {
            incoming = SQLiteMomentOf(value, To == stTime);
            // The same cuts as in GetDate and GetTime, so that like is compared with like: for a
            // text that reads as 45000.75 a date column compares 45000 and a time column 0.75.
            if (To == stDate) incoming = std::trunc(incoming);
            if (To == stTime) incoming -= std::trunc(incoming);
          } else {
            incoming =
                ConvertSqlValue<From, To>(value, TDbConversionContext{columnIndex, column->Scale});
          }
          constexpr long double kMicrosPerDay = 86400000000.0L;
          // Rounding to whole microseconds keeps tiny floating-point differences from counting as
          // a change. Noon, 0.5 of a day, becomes 43200000000 on both sides.
          return std::llround(incoming * kMicrosPerDay) ==
                 std::llround(static_cast<long double>(current) * kMicrosPerDay);
        } else {
          const auto incoming =
              ConvertSqlValue<From, To>(value, TDbConversionContext{columnIndex, column->Scale});
          return SameSqlValue(incoming, current);
        }
      }
    });
  } catch (const EDbSQLException&) {
    // A value that does not read in the column's type is no such value.
    return false;
  }
}

// The stream is read to its end even when no value is kept, so the callers must go on with
// `content` and not with `value`.
bool TDbSQLiteCachedResultSet::SameStreamAsHeld(int32_t columnIndex, TStream* value,
                                                std::string& content) {
  content.clear();
  if (value) {
    char buffer[65536];
    for (int32_t n; (n = value->Read(buffer, sizeof buffer)) > 0;) content.append(buffer, n);
  }
  const TSQLiteStoredValue* held = Held(columnIndex);
  // A null stream means setting the column to null, which is a real change even when a value is
  // kept.
  if (!held || !value) return false;
  return SQLiteBytesOf(held->Kind, HeldText(*held, columnIndex), IsBinaryColumn(columnIndex)) ==
         content;
}

// Each generated method hands its argument to SameAsHeld as it is. Decimals, strings and
// timestamps are written out below because their arguments are first turned into another type.
#define MX_SQLITE_HELD_UPDATE(Name, Arg, Type)                          \
  void TDbSQLiteCachedResultSet::Name(int32_t columnIndex, Arg value) { \
    if (!SameAsHeld<Type>(columnIndex, value))                          \
      TDbCachedResultSet::Name(columnIndex, value);                     \
  }
MX_SQLITE_HELD_UPDATE(UpdateBoolean, bool, stBoolean)
MX_SQLITE_HELD_UPDATE(UpdateByte, int8_t, stByte)
MX_SQLITE_HELD_UPDATE(UpdateShort, int16_t, stShort)
MX_SQLITE_HELD_UPDATE(UpdateInt, int32_t, stInteger)
MX_SQLITE_HELD_UPDATE(UpdateLong, int64_t, stLong)
MX_SQLITE_HELD_UPDATE(UpdateFloat, float, stFloat)
MX_SQLITE_HELD_UPDATE(UpdateDouble, double, stDouble)
MX_SQLITE_HELD_UPDATE(UpdateBytes, const TByteDynArray&, stBytes)
MX_SQLITE_HELD_UPDATE(UpdateDate, TDateTime, stDate)
MX_SQLITE_HELD_UPDATE(UpdateTime, TDateTime, stTime)
#undef MX_SQLITE_HELD_UPDATE

void TDbSQLiteCachedResultSet::UpdateBigDecimal(int32_t columnIndex, long double value) {
  if (!SameAsHeld<stBigDecimal>(columnIndex, TDbDecimal(value)))
    TDbCachedResultSet::UpdateBigDecimal(columnIndex, value);
}

void TDbSQLiteCachedResultSet::UpdateString(int32_t columnIndex, const std::string& value) {
  // The view only borrows `value`, which outlives the comparison.
  if (!SameAsHeld<stString>(columnIndex, std::string_view(value)))
    TDbCachedResultSet::UpdateString(columnIndex, value);
}

void TDbSQLiteCachedResultSet::UpdateTimestamp(int32_t columnIndex, TDateTime value) {
  if (!SameAsHeld<stTimestamp>(columnIndex, static_cast<long double>(value)))
    TDbCachedResultSet::UpdateTimestamp(columnIndex, value);
}

void TDbSQLiteCachedResultSet::UpdateAsciiStream(int32_t columnIndex, TStream* value) {
  std::string content;
  if (SameStreamAsHeld(columnIndex, value, content)) return;
  TStringStream stream(content);
  // The caller's stream is used up by now, so the base reads a new one over the content. A null
  // pointer is passed on as null, so it is not mistaken for an empty text.
  TDbCachedResultSet::UpdateAsciiStream(columnIndex, value ? &stream : nullptr);
}

void TDbSQLiteCachedResultSet::UpdateBinaryStream(int32_t columnIndex, TStream* value) {
  std::string content;
  if (SameStreamAsHeld(columnIndex, value, content)) return;
  TStringStream stream(content);
  // As for the ascii stream, null stays null and does not become an empty binary value.
  TDbCachedResultSet::UpdateBinaryStream(columnIndex, value ? &stream : nullptr);
}
