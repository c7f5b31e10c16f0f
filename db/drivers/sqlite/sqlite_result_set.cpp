#include "db/drivers/sqlite/sqlite_result_set.h"

#include <cmath>
#include <cstring>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/wildcard.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/sqlite/sqlite_result_set_metadata.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

// An integer beyond the range of the getter's type raises (the engine's
// integers are 64-bit, whatever width a column was declared with);
// booleans are whole numbers other than zero or the yes-words.
const TDbTextValuePolicy kSQLiteTextPolicy{ioRaise, false, false};

// A dashed date at the start ("2004-02-29..."), and a time anywhere.
constexpr char kDashedDatePattern[] = "?\?\?\?-?\?-?\?*";
constexpr char kColonTimePattern[] = "*?\?:?\?:?\?*";

Ref<IDbDatabaseMetadata> CatalogOfStatement(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

template <typename T>
T ReadWhole(const char* text, int32_t column, TDbSQLType type) {
  if (!text) return 0;
  return static_cast<T>(ReadIntegerText(text, std::numeric_limits<T>::min(),
                                        std::numeric_limits<T>::max(), kSQLiteTextPolicy,
                                        TDbConversionContext{column, 0}, type));
}

bool IsAsciiText(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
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
      RowValues(nullptr) {
  ResultSetConcurrency = raReadOnly;
  Open();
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
  }
  BinaryColumns.assign(static_cast<size_t>(ColumnCount), false);
  for (int i = 0; i < ColumnCount; ++i)
    BinaryColumns[static_cast<size_t>(i)] = IsBinaryColumn(i + 1);
  TDbAbstractResultSet::Open();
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
    if (RowValues) {
      RowNo = LastRowNo = 1;
      return true;
    }
  } else if (RowNo <= LastRowNo) {
    RowValues = nullptr;
    if (Machine) {
      int count = 0;
      const char** values = nullptr;
      const int code = PlainDriver->sqlite_step(Machine, &count, &values, &ColumnNames);
      TakeRow(values);
      if (code != SQLITE_28_ROW && code != SQLITE_28_DONE) {
        char* errorText = nullptr;
        PlainDriver->sqlite_finalize(Machine, &errorText);
        Machine = nullptr;
        RowValues = nullptr;
        CheckSQLiteError(PlainDriver.Get(), code, errorText, "FETCH", lgOther);
      }
    }
    if (RowValues) {
      ++RowNo;
      if (LastRowNo < RowNo) LastRowNo = RowNo;
      found = true;
    }
  }
  if (!found) {
    RowNo = LastRowNo + 1;
    RowValues = nullptr;
    FinalizeMachine();
  }
  return found;
}

void TDbSQLiteResultSet::Close() {
  RowValues = nullptr;
  TDbAbstractResultSet::Close();
  FinalizeMachine();
}

const char* TDbSQLiteResultSet::RawText(int32_t columnIndex) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !RowValues) throw EDbSQLException(SRowDataIsNotAvailable);
  if (columnIndex < 1 || columnIndex > ColumnCount)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  const char* text = RowValues[columnIndex - 1];
  LastWasNull = text == nullptr;
  return text;
}

bool TDbSQLiteResultSet::IsBinaryColumn(int32_t columnIndex) {
  const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
  return type == stBinaryStream || type == stBytes;
}

bool TDbSQLiteResultSet::IsNull(int32_t columnIndex) { return RawText(columnIndex) == nullptr; }

const char* TDbSQLiteResultSet::GetPChar(int32_t columnIndex) { return RawText(columnIndex); }

std::string TDbSQLiteResultSet::GetString(int32_t columnIndex) {
  const char* text = RawText(columnIndex);
  return text ? std::string(text) : std::string();
}

bool TDbSQLiteResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  const char* text = RawText(columnIndex);
  return text && ReadBooleanText(text, kSQLiteTextPolicy);
}

int8_t TDbSQLiteResultSet::GetByte(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stByte);
  return ReadWhole<int8_t>(RawText(columnIndex), columnIndex, stByte);
}

int16_t TDbSQLiteResultSet::GetShort(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stShort);
  return ReadWhole<int16_t>(RawText(columnIndex), columnIndex, stShort);
}

int32_t TDbSQLiteResultSet::GetInt(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stInteger);
  return ReadWhole<int32_t>(RawText(columnIndex), columnIndex, stInteger);
}

int64_t TDbSQLiteResultSet::GetLong(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stLong);
  return ReadWhole<int64_t>(RawText(columnIndex), columnIndex, stLong);
}

float TDbSQLiteResultSet::GetFloat(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  const char* text = RawText(columnIndex);
  // The engine's floating values are doubles: the single nearest the
  // double, and an error for one beyond the single's range.
  return text ? sql_value_conversion_detail::NarrowFloat<float>(
                    ReadDoubleText(text), TDbConversionContext{columnIndex, 0}, stFloat)
              : 0.0f;
}

double TDbSQLiteResultSet::GetDouble(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDouble);
  const char* text = RawText(columnIndex);
  return text ? ReadDoubleText(text) : 0.0;
}

long double TDbSQLiteResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  const char* text = RawText(columnIndex);
  if (!text) return 0;
  // A decimal text exactly; the engine's other number texts (a double's
  // exponent form, infinities) as the double they stand for.
  long double value = 0;
  const std::string_view number(text);
  if (IsDecimalNumberText(number) && DecimalTextToFloat(number, value)) return value;
  return ReadDoubleText(number);
}

TByteDynArray TDbSQLiteResultSet::GetBytes(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  const char* text = RawText(columnIndex);
  if (!text) return {};
  if (IsBinaryColumn(columnIndex)) return StringToBytes(DecodeSQLiteString(text));
  return StringToBytes(text);
}

TDateTime TDbSQLiteResultSet::ReadMoment(const char* text, const char* pattern) {
  if (!text) return 0;
  // The texts this layer writes ("yyyy-mm-dd hh:mm:ss.fff", "hh:mm:ss.fff")
  // are read exactly, fraction included; other texts by fixed positions.
  TDbMomentParts parts;
  if (pattern == kColonTimePattern && ReadTimeText(text, parts)) return DurationPartsToDays(parts);
  long double days = 0;
  if (pattern == kDashedDatePattern && ReadDateTimeText(text, parts) &&
      MomentPartsToDays(parts, days))
    return static_cast<TDateTime>(days);
  if (MatchWildcard(pattern, text)) return AnsiSqlTextToDateTime(text);
  return DecodeCompactTimestampText(text);
}

TDateTime TDbSQLiteResultSet::GetDate(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  const TDateTime value = std::trunc(ReadMoment(RawText(columnIndex), kDashedDatePattern));
  if (value == 0) LastWasNull = true;
  return value;
}

TDateTime TDbSQLiteResultSet::GetTime(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  const TDateTime value = ReadMoment(RawText(columnIndex), kColonTimePattern);
  return value - std::trunc(value);
}

TDateTime TDbSQLiteResultSet::GetTimestamp(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  const TDateTime value = ReadMoment(RawText(columnIndex), kDashedDatePattern);
  if (value == 0) LastWasNull = true;
  return value;
}

Ref<IDbBlob> TDbSQLiteResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  const char* text = RawText(columnIndex);
  if (!text) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(nullptr, 0));
  const std::string value = IsBinaryColumn(columnIndex) ? DecodeSQLiteString(text) : text;
  return Ref<IDbBlob>(
      TDbAbstractBlob::CreateFromBuffer(value.data(), static_cast<int32_t>(value.size())));
}

void TDbSQLiteResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !RowValues) throw EDbSQLException(SRowDataIsNotAvailable);
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  // The direct path needs the buffer's columns to be this result's columns
  // with their own types; anything else goes the getters' way.
  bool same = types.size() == static_cast<size_t>(ColumnCount);
  for (int i = 0; same && i < ColumnCount; ++i)
    same = ColumnsInfo->Column(i)->ColumnType == types[static_cast<size_t>(i)];
  if (!same) {
    accessor.FetchFrom(this);
    return;
  }
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  std::string decoded;
  for (int i = 0; i < ColumnCount; ++i) {
    const char* value = RowValues[i];
    if (!value) continue;
    const int32_t column = i + 1;
    const TDbSQLType type = types[static_cast<size_t>(i)];
    std::string_view text(value);
    switch (type) {
      case stBinaryStream:
      case stBytes:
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
        TDateTime moment = ReadMoment(value, kDashedDatePattern);
        if (type == stDate) moment = std::trunc(moment);
        if (moment == 0) continue;
        if (type == stDate)
          accessor.Put<stDate>(column, moment);
        else
          accessor.Put<stTimestamp>(column, moment);
        continue;
      }
      case stTime: {
        const TDateTime moment = ReadMoment(value, kColonTimePattern);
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
