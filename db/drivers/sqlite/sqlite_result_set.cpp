#include "db/drivers/sqlite/sqlite_result_set.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/wildcard.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/sqlite/sqlite_result_set_metadata.h"
#include "db/drivers/sqlite/sqlite_stored_value.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

// The 2.8 interface's texts read by the layer's text readers: an integer
// beyond the range of the getter's type raises; booleans are whole numbers
// other than zero or the yes-words.
const TDbTextValuePolicy kSQLiteTextPolicy{ioRaise, false, false};

Ref<IDbDatabaseMetadata> CatalogOfStatement(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

template <typename T>
T ReadWhole(std::string_view text, int32_t column, TDbSQLType type) {
  if (!text.data()) return 0;
  return static_cast<T>(SQLiteWholeOf(text, std::numeric_limits<T>::min(),
                                      std::numeric_limits<T>::max(), column, type));
}

bool IsAsciiText(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// Integers whose double is exact both ways: the double of such an integer
// is what reading its text gives.
constexpr int64_t kExactDoubleInteger = int64_t{1} << 53;

// The decimal of a float as a decimal column of `scale` digits holds it,
// when that is quick to tell: the float's text (the shortest that reads
// back the same double) has at most `scale` decimals, a fraction and a
// magnitude from 0.01 (so that it is written plainly, with no exponent)
// below 2^51 units of the last place (so that no other decimal of that many
// places reads back the same double, and the shortest text is this one).
// Then `text` is that text and `value` its nearest extended float (the
// integer and the power of ten are exact, the one division rounds
// correctly). False for every other float, which is read from its text.
bool ScaledFloatDecimal(double number, int32_t scale, std::string& text, long double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  static constexpr long double kExtendedPowers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L};
  if (scale < 1 || scale > 6 || !(std::fabs(number) >= 0.01)) return false;
  const double scaled = std::nearbyint(number * kPowers[scale]);
  if (!(std::fabs(scaled) < 0x1p51)) return false;
  const auto units = static_cast<int64_t>(scaled);
  if (static_cast<double>(units) / kPowers[scale] != number) return false;
  uint64_t magnitude = units < 0 ? static_cast<uint64_t>(-units) : static_cast<uint64_t>(units);
  int places = scale;
  while (places > 0 && magnitude % 10 == 0) {
    magnitude /= 10;
    --places;
  }
  // A whole float's text may take the exponent form.
  if (places == 0) return false;
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto count = static_cast<int>(end - digits);
  text.clear();
  if (units < 0) text += '-';
  if (count <= places) {
    text += "0.";
    text.append(static_cast<size_t>(places - count), '0');
    text.append(digits, static_cast<size_t>(count));
  } else {
    text.append(digits, static_cast<size_t>(count - places));
    text += '.';
    text.append(end - places, static_cast<size_t>(places));
  }
  value = static_cast<long double>(units < 0 ? -static_cast<int64_t>(magnitude)
                                             : static_cast<int64_t>(magnitude)) /
          kExtendedPowers[places];
  return true;
}

}  // namespace

TDbSQLiteResultSet::TDbSQLiteResultSet(const Ref<IDbSQLitePlainDriver>& plainDriver,
                                       const char** values, const char** names, int columnCount,
                                       TSQLiteMachine vm, const std::string& sql,
                                       const Ref<IDbStatement>& statement)
    : TDbAbstractResultSet(
          statement, sql, new TDbSQLiteResultSetMetadata(CatalogOfStatement(statement), sql, this)),
      PlainDriver(plainDriver),
      Machine(vm),
      ColumnCount(columnCount),
      ColumnNames(names),
      RowValues(nullptr),
      Typed(plainDriver->HasTypedRows()) {
  ResultSetConcurrency = raReadOnly;
  Open();
  // The first row came with the statement's step; a typed reading takes it
  // again from the machine, where it still is.
  if (Typed)
    TakeTypedRow(values && Machine ? PlainDriver->sqlite_row_values(Machine) : nullptr);
  else
    TakeRow(values);
}

TDbSQLiteResultSet::~TDbSQLiteResultSet() {
  if (Machine) {
    char* errorText = nullptr;
    PlainDriver->sqlite_finalize(Machine, &errorText);
    if (errorText) PlainDriver->sqlite_freemem(errorText);
  }
}

void TDbSQLiteResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  LastRowNo = 0;
  ColumnsInfo->Clear();
  for (int i = 0; i < ColumnCount; ++i) {
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    const char* label = ColumnNames ? ColumnNames[i] : nullptr;
    column->ColumnLabel = label ? SQLiteTextToLayer(label) : std::string();
    column->Nullable = nlNullable;
    const char* declared = ColumnNames ? ColumnNames[ColumnCount + i] : nullptr;
    int32_t precision = 0, decimals = 0;
    column->ColumnType = ConvertSQLiteTypeToSQLType(declared ? declared : "", precision, decimals);
    column->Precision = precision;
    column->Scale = decimals;
    column->ColumnDisplaySize = precision;
    // The engine keeps a value whole whatever its column declares.
    column->WidthBound = false;
  }
  BinaryColumns.assign(static_cast<size_t>(ColumnCount), 0);
  for (int i = 0; i < ColumnCount; ++i)
    BinaryColumns[static_cast<size_t>(i)] = IsBinaryColumn(i + 1);
  DropRow();
  TDbAbstractResultSet::Open();
}

void TDbSQLiteResultSet::SettledTypesChanged() { BuildMasks(); }

void TDbSQLiteResultSet::BuildMasks() {
  masks_.clear();
  masksLoaded_ = Metadata && Metadata->IsLoaded();
  if (!Closed && Typed && ColumnsInfo->Count() == ColumnCount)
    for (int i = 0; i < ColumnCount; ++i)
      masks_.push_back(ConvertibleSqlTypes(ColumnsInfo->Column(i)->ColumnType));
  readyCount_ = TypedRow ? masks_.size() : 0;
}

std::string_view TDbSQLiteResultSet::TypedText(size_t index) {
  const TSQLiteValue& value = TypedRow[index];
  if (value.Kind == svText &&
      (BinaryColumns[index] || IsPlainAscii(value.Bytes, static_cast<size_t>(value.Length))))
    return std::string_view(value.Bytes, static_cast<size_t>(value.Length));
  if (LayerTexts.size() != static_cast<size_t>(ColumnCount))
    LayerTexts.resize(static_cast<size_t>(ColumnCount));
  return SQLiteLayerText(value, BinaryColumns[index] != 0, LayerTexts[index]);
}

bool TDbSQLiteResultSet::KeptExactly(size_t index, TDbSQLType type,
                                     const TDbRowAccessor& accessor) {
  // What the buffer holds is written back by the resolver as the literal of
  // the column's type (sqlite_prepared_statement.cpp): exact where that
  // literal is the stored value itself.
  const TSQLiteValue& value = TypedRow[index];
  switch (value.Kind) {
    case svInteger: {
      const int64_t whole = value.Integer;
      switch (type) {
        case stByte:
          return whole >= INT8_MIN && whole <= INT8_MAX;
        case stShort:
          return whole >= INT16_MIN && whole <= INT16_MAX;
        case stInteger:
          return whole >= INT32_MIN && whole <= INT32_MAX;
        case stLong:
        case stBigDecimal:
          return true;
        case stDouble:
          return whole <= kExactDoubleInteger && whole >= -kExactDoubleInteger;
        default:
          return false;
      }
    }
    case svFloat: {
      // Every double's shortest text reads back as itself; a decimal holds
      // the plain ones (no exponent) as their text.
      if (type == stDouble) return true;
      if (type != stBigDecimal || !std::isfinite(value.Float)) return false;
      std::string text;
      SQLiteFloatText(value.Float, text);
      return text.find_first_of("eE") == std::string::npos;
    }
    case svText: {
      const std::string_view stored(value.Bytes, static_cast<size_t>(value.Length));
      switch (type) {
        case stString:
        case stAsciiStream:
          // The layer's text goes back as the file's: the same bytes unless
          // the text is no well-formed UTF-8 (a file of an earlier version
          // of the driver) or holds what cp1250 does not.
          return !BinaryColumns[index] && SQLiteSqlText(TypedText(index)) == stored;
        case stDate: {
          TDateTime day = 0;
          return SQLiteMomentReads(stored, false, day) &&
                 DateLiteralText(std::trunc(day)) == stored;
        }
        case stTime: {
          const TDateTime moment = SQLiteMomentOf(stored, true);
          return TimeText(moment - std::trunc(moment), -1) == stored;
        }
        case stTimestamp: {
          TDbMomentParts parts;
          long double days = 0;
          return ReadDateTimeText(stored, parts) && MomentPartsToDays(parts, days) &&
                 TimestampText(days, -1) == stored;
        }
        default:
          // A boolean column's buffer among them: it holds true or false,
          // whose text is not the stored one ('Y', 'yes').
          return false;
      }
    }
    case svBlob:
      if (type == stBinaryStream) return true;
      // A binary column of the buffer has the room of its declared width.
      return type == stBytes && static_cast<size_t>(value.Length) + 4 <=
                                    static_cast<size_t>(accessor.ColumnLengths()[index]);
    default:
      return true;
  }
}

template <typename V>
bool TDbSQLiteResultSet::StraightWhole(size_t index, V& value) {
  const TSQLiteValue& typed = TypedRow[index];
  if (typed.Kind == svInteger) {
    if (typed.Integer < std::numeric_limits<V>::min() ||
        typed.Integer > std::numeric_limits<V>::max())
      return false;
    value = static_cast<V>(typed.Integer);
    LastWasNull = false;
    return true;
  }
  if (typed.Kind != svNull) return false;
  value = 0;
  LastWasNull = true;
  return true;
}

void TDbSQLiteResultSet::TakeRow(const char** values) {
  RowValues = values;
  if (!values) return;
  // Texts of the file are UTF-8; those that are not well-formed UTF-8 come
  // from files of earlier versions of the driver, which stored the layer's
  // cp1250 bytes, and are taken as they stand. Binary values are bytes.
  bool converted = false;
  for (int i = 0; i < ColumnCount; ++i) {
    const char* value = values[i];
    if (!value || BinaryColumns[static_cast<size_t>(i)] || IsAsciiText(value)) continue;
    const std::string_view text(value);
    if (!IsValidUtf8(text)) continue;
    if (!converted) {
      converted = true;
      LayerValues.assign(values, values + ColumnCount);
      LayerTexts.resize(static_cast<size_t>(ColumnCount));
    }
    LayerTexts[static_cast<size_t>(i)] = Utf8ToCp1250(text);
    LayerValues[static_cast<size_t>(i)] = LayerTexts[static_cast<size_t>(i)].c_str();
  }
  if (converted) RowValues = LayerValues.data();
}

void TDbSQLiteResultSet::FinalizeMachine() {
  if (!Machine) return;
  char* errorText = nullptr;
  const int code = PlainDriver->sqlite_finalize(Machine, &errorText);
  Machine = nullptr;
  CheckSQLiteError(PlainDriver.Get(), code, errorText, "FINALIZE SQLite VM", lgOther);
}

bool TDbSQLiteResultSet::Next() {
  CheckClosed();
  if (MaxRows > 0 && RowNo >= MaxRows) {
    // The rows beyond the limit are never read: the machine ends here, so
    // that it holds no lock on the file.
    FinalizeMachine();
    return false;
  }
  bool found = false;
  if (LastRowNo == 0 && RowNo == 0) {
    if (HasRow()) {
      RowNo = LastRowNo = 1;
      return true;
    }
  } else if (RowNo <= LastRowNo) {
    DropRow();
    if (Machine) {
      int code;
      if (Typed) {
        const TSQLiteValue* values = nullptr;
        code = PlainDriver->sqlite_step_values(Machine, &values);
        TakeTypedRow(values);
      } else {
        int count = 0;
        const char** values = nullptr;
        code = PlainDriver->sqlite_step(Machine, &count, &values, &ColumnNames);
        TakeRow(values);
      }
      if (code != SQLITE_28_ROW && code != SQLITE_28_DONE) {
        char* errorText = nullptr;
        PlainDriver->sqlite_finalize(Machine, &errorText);
        Machine = nullptr;
        DropRow();
        CheckSQLiteError(PlainDriver.Get(), code, errorText, "FETCH", lgOther);
      }
    }
    if (HasRow()) {
      ++RowNo;
      if (LastRowNo < RowNo) LastRowNo = RowNo;
      found = true;
    }
  }
  if (!found) {
    RowNo = LastRowNo + 1;
    DropRow();
    FinalizeMachine();
  }
  return found;
}

void TDbSQLiteResultSet::Close() {
  DropRow();
  TDbAbstractResultSet::Close();
  FinalizeMachine();
}

std::string_view TDbSQLiteResultSet::RawValue(int32_t columnIndex) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !HasRow()) throw EDbSQLException(SRowDataIsNotAvailable);
  if (columnIndex < 1 || columnIndex > ColumnCount)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  const size_t index = static_cast<size_t>(columnIndex - 1);
  std::string_view text;
  if (Typed)
    text = TypedText(index);
  else if (RowValues[index])
    text = RowValues[index];
  LastWasNull = text.data() == nullptr;
  return text;
}

bool TDbSQLiteResultSet::IsBinaryColumn(int32_t columnIndex) {
  const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
  return type == stBinaryStream || type == stBytes;
}

bool TDbSQLiteResultSet::IsNull(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_) return LastWasNull = TypedRow[index].Kind == svNull;
  return RawValue(columnIndex).data() == nullptr;
}

const char* TDbSQLiteResultSet::GetPChar(int32_t columnIndex) {
  return RawValue(columnIndex).data();
}

std::string TDbSQLiteResultSet::GetString(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_) {
    const TSQLiteValue& value = TypedRow[index];
    if (value.Kind == svText && !BinaryColumns[index] &&
        IsPlainAscii(value.Bytes, static_cast<size_t>(value.Length))) {
      LastWasNull = false;
      return std::string(value.Bytes, static_cast<size_t>(value.Length));
    }
  }
  return std::string(RawValue(columnIndex));
}

bool TDbSQLiteResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  const std::string_view text = RawValue(columnIndex);
  return text.data() && SQLiteBooleanOf(text);
}

int8_t TDbSQLiteResultSet::GetByte(int32_t columnIndex) {
  int8_t value;
  if (Straight<stByte>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stByte);
  return ReadWhole<int8_t>(RawValue(columnIndex), columnIndex, stByte);
}

int16_t TDbSQLiteResultSet::GetShort(int32_t columnIndex) {
  int16_t value;
  if (Straight<stShort>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stShort);
  return ReadWhole<int16_t>(RawValue(columnIndex), columnIndex, stShort);
}

int32_t TDbSQLiteResultSet::GetInt(int32_t columnIndex) {
  int32_t value;
  if (Straight<stInteger>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stInteger);
  return ReadWhole<int32_t>(RawValue(columnIndex), columnIndex, stInteger);
}

int64_t TDbSQLiteResultSet::GetLong(int32_t columnIndex) {
  int64_t value;
  if (Straight<stLong>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stLong);
  return ReadWhole<int64_t>(RawValue(columnIndex), columnIndex, stLong);
}

float TDbSQLiteResultSet::GetFloat(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  const std::string_view text = RawValue(columnIndex);
  // The engine's floating values are doubles: the single nearest the
  // double, and an error for one beyond the single's range.
  return text.data() ? sql_value_conversion_detail::NarrowFloat<float>(
                           SQLiteDoubleOf(text, columnIndex, stFloat),
                           TDbConversionContext{columnIndex, 0}, stFloat)
                     : 0.0f;
}

double TDbSQLiteResultSet::GetDouble(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (Straight<stDouble>(index)) {
    // What the value's text reads as: the float itself (its text is the
    // shortest that reads back the same), an integer's exact double.
    const TSQLiteValue& value = TypedRow[index];
    if (value.Kind == svFloat && std::isfinite(value.Float)) {
      LastWasNull = false;
      return value.Float;
    }
    if (value.Kind == svInteger && value.Integer <= kExactDoubleInteger &&
        value.Integer >= -kExactDoubleInteger) {
      LastWasNull = false;
      return static_cast<double>(value.Integer);
    }
    if (value.Kind == svNull) {
      LastWasNull = true;
      return 0.0;
    }
  }
  CheckColumnConversion(columnIndex, stDouble);
  const std::string_view text = RawValue(columnIndex);
  return text.data() ? SQLiteDoubleOf(text, columnIndex, stDouble) : 0.0;
}

long double TDbSQLiteResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  const std::string_view text = RawValue(columnIndex);
  // A float of a float column is its double exactly (as a cache holds it);
  // elsewhere the decimal its shortest text is.
  const size_t index = static_cast<size_t>(columnIndex - 1);
  if (Typed && TypedRow[index].Kind == svFloat) {
    const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
    if (type == stDouble || type == stFloat) return TypedRow[index].Float;
  }
  return text.data() ? SQLiteDecimalOf(text, columnIndex) : 0;
}

bool TDbSQLiteResultSet::StraightBlob(int32_t columnIndex, std::string_view& bytes) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index >= readyCount_ || TypedRow[index].Kind != svBlob || !BinaryColumns[index] ||
      !IsBinaryColumn(columnIndex))
    return false;
  const TSQLiteValue& value = TypedRow[index];
  bytes = std::string_view(value.Bytes ? value.Bytes : "", static_cast<size_t>(value.Length));
  LastWasNull = false;
  return true;
}

TByteDynArray TDbSQLiteResultSet::GetBytes(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  if (std::string_view bytes; StraightBlob(columnIndex, bytes)) return StringToBytes(bytes);
  const std::string_view text = RawValue(columnIndex);
  if (!text.data()) return {};
  return StringToBytes(SQLiteBytesOf(RawKind(static_cast<size_t>(columnIndex - 1)), text,
                                     IsBinaryColumn(columnIndex)));
}

TDateTime TDbSQLiteResultSet::GetDate(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  const std::string_view text = RawValue(columnIndex);
  TDateTime value = 0;
  if (!text.data() || !SQLiteMomentReads(text, false, value)) LastWasNull = true;
  return std::trunc(value);
}

TDateTime TDbSQLiteResultSet::GetTime(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  const std::string_view text = RawValue(columnIndex);
  const TDateTime value = text.data() ? SQLiteMomentOf(text, true) : 0;
  return value - std::trunc(value);
}

TDateTime TDbSQLiteResultSet::GetTimestamp(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (Straight<stTimestamp>(index)) {
    // The common whole-second text, read at once from the engine's buffer.
    const TSQLiteValue& value = TypedRow[index];
    long double days = 0;
    if (value.Kind == svText &&
        ReadWholeSecondMomentText(
            std::string_view(value.Bytes, static_cast<size_t>(value.Length)), days)) {
      LastWasNull = false;
      return static_cast<TDateTime>(days);
    }
  }
  CheckColumnConversion(columnIndex, stTimestamp);
  const std::string_view text = RawValue(columnIndex);
  TDateTime value = 0;
  if (!text.data() || !SQLiteMomentReads(text, false, value)) LastWasNull = true;
  return value;
}

std::unique_ptr<TStream> TDbSQLiteResultSet::GetBinaryStream(int32_t columnIndex) {
  if (CanConvertSqlType(GetMetadata()->GetColumnType(columnIndex), stBinaryStream))
    return TDbAbstractResultSet::GetBinaryStream(columnIndex);
  const TByteDynArray bytes = GetBytes(columnIndex);
  return SQLiteBytesStream(bytes, LastWasNull);
}

Ref<IDbBlob> TDbSQLiteResultSet::GetBlob(int32_t columnIndex) {
  if (!IsStreamSqlType(GetMetadata()->GetColumnType(columnIndex)))
    return SQLiteBytesBlob(GetBytes(columnIndex));
  CheckBlobColumn(columnIndex);
  if (std::string_view bytes; StraightBlob(columnIndex, bytes))
    return Ref<IDbBlob>(
        TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
  const std::string_view text = RawValue(columnIndex);
  if (!text.data()) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(nullptr, 0));
  const std::string value = SQLiteBytesOf(RawKind(static_cast<size_t>(columnIndex - 1)), text,
                                          IsBinaryColumn(columnIndex));
  return Ref<IDbBlob>(
      TDbAbstractBlob::CreateFromBuffer(value.data(), static_cast<int32_t>(value.size())));
}

void TDbSQLiteResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !HasRow()) throw EDbSQLException(SRowDataIsNotAvailable);
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  // The direct path needs the buffer's columns to be this result's columns
  // with their own types; anything else goes the getters' way. A layout
  // found to be so is known again by its number while the column types
  // stay (they change only when the metadata loads).
  const bool loaded = Metadata->IsLoaded();
  if (accessor.LayoutId() != sameLayout_ || loaded != sameLoaded_) {
    bool same = types.size() == static_cast<size_t>(ColumnCount);
    for (int i = 0; same && i < ColumnCount; ++i)
      same = ColumnsInfo->Column(i)->ColumnType == types[static_cast<size_t>(i)];
    if (!same) {
      accessor.FetchFrom(this);
      return;
    }
    sameLayout_ = accessor.LayoutId();
    sameLoaded_ = loaded;
  }
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  std::string decoded;
  std::string decimalText;
  for (int i = 0; i < ColumnCount; ++i) {
    const int32_t column = i + 1;
    const TDbSQLType type = types[static_cast<size_t>(i)];
    std::string_view text;
    // The column's blob bytes, when taken straight.
    bool straightBlob = false;
    std::string_view blobBytes;
    if (Typed) {
      // The values whose text would read as the value itself are stored
      // straight; the others are read from that text below.
      const TSQLiteValue& typed = TypedRow[i];
      if (typed.Kind == svNull) continue;
      if (typed.Kind == svInteger) {
        const int64_t whole = typed.Integer;
        switch (type) {
          case stShort:
            if (whole >= INT16_MIN && whole <= INT16_MAX) {
              accessor.Put<stShort>(column, static_cast<int16_t>(whole));
              continue;
            }
            break;
          case stInteger:
            if (whole >= INT32_MIN && whole <= INT32_MAX) {
              accessor.Put<stInteger>(column, static_cast<int32_t>(whole));
              continue;
            }
            break;
          case stLong:
            accessor.Put<stLong>(column, whole);
            continue;
          case stBigDecimal: {
            // An integer's text, and its extended float exactly.
            char digits[24];
            const char* const end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
            accessor.Put<stBigDecimal>(
                column, TDbDecimal(static_cast<long double>(whole),
                                   std::string_view(digits, static_cast<size_t>(end - digits))));
            continue;
          }
          case stDouble:
            if (whole <= kExactDoubleInteger && whole >= -kExactDoubleInteger) {
              accessor.Put<stDouble>(column, static_cast<double>(whole));
              continue;
            }
            break;
          default:
            break;
        }
      } else if (typed.Kind == svFloat) {
        if (type == stDouble) {
          accessor.Put<stDouble>(column, typed.Float);
          continue;
        }
        long double exact;
        if (type == stBigDecimal &&
            ScaledFloatDecimal(typed.Float, ColumnsInfo->Column(i)->Scale, decimalText, exact)) {
          accessor.Put<stBigDecimal>(column, TDbDecimal(exact, decimalText));
          continue;
        }
      } else if (typed.Kind == svText && !BinaryColumns[static_cast<size_t>(i)] &&
                 IsPlainAscii(typed.Bytes, static_cast<size_t>(typed.Length))) {
        const std::string_view text(typed.Bytes, static_cast<size_t>(typed.Length));
        if (type == stString) {
          accessor.Put<stString>(column, text);
          continue;
        }
        if (type == stAsciiStream) {
          accessor.PutText(column, text);
          continue;
        }
        long double days;
        if (type == stTimestamp && ReadWholeSecondMomentText(text, days)) {
          accessor.PutWholeSecondTimestamp(column, days);
          continue;
        }
      }
      // A value the buffer cannot hold as stored is kept aside (a cache's
      // rows), or read by the getter of the column's type.
      if (!KeptExactly(static_cast<size_t>(i), type, accessor)) {
        if (held_)
          held_->Hold(accessor.RowBuffer()->Index, column, typed);
        else
          accessor.FetchColumnFrom(this, column);
        continue;
      }
      if (typed.Kind == svBlob) {
        // The blob's own bytes.
        blobBytes =
            std::string_view(typed.Bytes ? typed.Bytes : "", static_cast<size_t>(typed.Length));
        straightBlob = true;
      } else {
        text = TypedText(static_cast<size_t>(i));
      }
    } else {
      if (!RowValues[i]) continue;
      text = RowValues[i];
    }
    switch (type) {
      case stBinaryStream:
      case stBytes:
        if (straightBlob) {
          text = blobBytes;
          break;
        }
        decoded = DecodeSQLiteString(text);
        text = decoded;
        break;
      case stAsciiStream:
        accessor.PutText(column, text);
        continue;
      case stDate:
      case stTimestamp: {
        // The dashed text exactly (every digit of its fraction: the
        // cache's moments hold microseconds beside the nearest double).
        TDbMomentParts parts;
        long double days = 0;
        if (type == stTimestamp && ReadDateTimeText(text, parts) &&
            MomentPartsToDays(parts, days)) {
          accessor.Put<stTimestamp>(column, days);
          continue;
        }
        // A text that is no date stays null, as the getters read it.
        TDateTime moment = 0;
        if (!SQLiteMomentReads(text, false, moment)) continue;
        if (type == stDate) moment = std::trunc(moment);
        if (type == stDate)
          accessor.Put<stDate>(column, moment);
        else
          accessor.Put<stTimestamp>(column, moment);
        continue;
      }
      case stTime: {
        const TDateTime moment = SQLiteMomentOf(text, true);
        accessor.Put<stTime>(column, moment - std::trunc(moment));
        continue;
      }
      default:
        break;
    }
    VisitSqlType(type, [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown) {
        bool isNull = false;
        const TDbSqlValue<T> converted =
            ReadTextValue<T>(text, kSQLiteTextPolicy, isNull, arena, TDbConversionContext{});
        if (!isNull) accessor.Put<T>(column, converted);
      }
    });
  }
}
