// Reading stored and streamed MySQL results.

#include "db/mysql/mysql_result_set.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_result_set_metadata.h"
#include "db/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/streams.h"

namespace {

constexpr int32_t kNotNullFlag = 1;
constexpr int32_t kUnsignedFlag = 32;
constexpr int32_t kAutoIncrementFlag = 512;
constexpr int32_t kTimestampFlag = 1024;

// Whether the text has the dashed date form: four characters, "-", two,
// "-", two, then anything.
bool HasDashedDate(std::string_view text) {
  return text.size() >= 10 && text[4] == '-' && text[7] == '-';
}

// Whether the text holds two characters, ":", two, ":", two anywhere.
bool HasColonTime(std::string_view text) {
  for (size_t i = 0; i + 8 <= text.size(); ++i)
    if (text[i + 2] == ':' && text[i + 5] == ':') return true;
  return false;
}

// A date-time text read as the dashed form, else as the compact digits.
TDateTime ReadMoment(std::string_view text, bool dashed) {
  return dashed ? AnsiSqlTextToDateTime(text) : DecodeMySqlTimestampText(std::string(text));
}

// A zero date reads as null (the server's stand-in for "no date").
TDateTime DateValue(std::string_view text, bool& isNull) {
  isNull = text.substr(0, 10) == "0000-00-00";
  if (isNull) return 0;
  const TDateTime result = DateOf(ReadMoment(text, HasDashedDate(text)));
  isNull = result == 0;
  return result;
}

TDateTime TimeValue(std::string_view text, bool& isNull) {
  isNull = text.substr(0, 8) == "00:00:00";
  if (isNull) return 0;
  return TimeOf(ReadMoment(text, HasColonTime(text)));
}

TDateTime TimestampValue(std::string_view text, bool& isNull) {
  const TDateTime result = ReadMoment(text, HasDashedDate(text));
  isNull = result == 0;
  return result;
}

// A number with "." as decimal separator, 0 when it is none. Plain decimal
// texts (as the server writes numbers) are read directly; anything else
// goes through the layer's general conversion.
double ReadFloat(std::string_view text) {
  double plain;
  if (TryReadPlainDecimal(text, plain)) return plain;
  if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') ||
                        (text[0] == '-' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'))) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return static_cast<double>(SqlTextToFloatDef(text, 0));
}

Ref<IDbDatabaseMetadata> CatalogOf(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

// The whole text as a decimal integer of type T; 0 when it is no number or
// does not fit.
template <typename T>
T ReadInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// True for "Y", "YES", "T", "TRUE" in any letter case and for a non-zero
// integer.
bool ReadBoolean(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "Y" || upper == "YES" || upper == "T" || upper == "TRUE") return true;
  return ReadInteger<int32_t>(text) != 0;
}

// The value of type T a text of the server stands for: the driver's one
// conversion, shared by the typed getters and the direct row fill.
// `isNull` becomes true for the texts that stand for no value (the zero
// dates and times). Blobs are cut from `arena` (a cache's; none: a block of
// their own each).
template <TDbSQLType T>
TDbSqlValue<T> MySqlTextValue(std::string_view text, bool& isNull, TDbBlobArena* arena) {
  if constexpr (T == stBoolean)
    return ReadBoolean(text);
  else if constexpr (T == stByte)
    return static_cast<int8_t>(ReadInteger<int32_t>(text));
  else if constexpr (T == stShort)
    return static_cast<int16_t>(ReadInteger<int32_t>(text));
  else if constexpr (T == stInteger)
    return ReadInteger<int32_t>(text);
  else if constexpr (T == stLong)
    return ReadInteger<int64_t>(text);
  else if constexpr (T == stFloat)
    return static_cast<float>(ReadFloat(text));
  else if constexpr (T == stDouble)
    return ReadFloat(text);
  else if constexpr (T == stBigDecimal)
    return SqlTextToFloatDef(text, 0);
  else if constexpr (T == stString)
    return text;
  else if constexpr (T == stUnicodeString)
    return Cp1250ToUtf16(text);
  else if constexpr (T == stBytes)
    return StringToBytes(text);
  else if constexpr (T == stDate)
    return DateValue(text, isNull);
  else if constexpr (T == stTime)
    return TimeValue(text, isNull);
  else if constexpr (T == stTimestamp)
    return TimestampValue(text, isNull);
  else if constexpr (IsStreamSqlType(T))
    return TDbPackedBlob::Create(text.data(), RangeChecked<int32_t>(text.size()), arena);
  else
    return TDbNoSqlValue{};
}

}  // namespace

template <TDbSQLType T>
TDbSqlValue<T> TDbMySQLResultSet::Read(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, T);
  const std::string_view text = ValueText(columnIndex);
  if (LastWasNull) return TDbSqlValue<T>{};
  return MySqlTextValue<T>(text, LastWasNull, nullptr);
}

TDbMySQLResultSet::TDbMySQLResultSet(const Ref<TDbMySQLSession>& session,
                                     const Ref<IDbStatement>& statement, const std::string& sql,
                                     TDbMySQLResultMode mode)
    : TDbAbstractResultSet(statement, sql,
                           new TDbMySQLResultSetMetadata(CatalogOf(statement), sql, this)),
      Session(session),
      PlainDriver(session->PlainDriver()),
      mode_(mode),
      Streamed(mode != rmStored) {
  ResultSetConcurrency = raReadOnly;
  Open();
}

void TDbMySQLResultSet::CheckSession() {
  if (!QueryHandle && !Closed && !streamDrained_) Session->CheckOpen();
}

void TDbMySQLResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  // Ending the session frees the client result: no row of it is read again.
  const bool taken = result_.Take(Session, Streamed, [this] {
    QueryHandle = nullptr;
    SetRow(nullptr);
    rowOffsets_.clear();
  });
  if (!taken) throw EDbSQLException(SCanNotRetrieveResultSetData);
  QueryHandle = result_.Get();
  LastRowNo = Streamed ? 0 : RangeChecked<int32_t>(PlainDriver->GetRowCount(QueryHandle));
  streamDrained_ = false;
  rowOffsets_.clear();

  ColumnsInfo->Clear();
  fieldOrigins_.clear();
  SetRow(nullptr);
  const uint32_t fieldCount = PlainDriver->GetResultFieldCount(QueryHandle);
  fieldCount_ = fieldCount;
  for (uint32_t i = 0; i < fieldCount; ++i) {
    PlainDriver->SeekField(QueryHandle, i);
    MYSQL_FIELD* field = PlainDriver->FetchField(QueryHandle);
    if (!field) break;
    const int32_t flags = PlainDriver->GetFieldFlags(field);
    auto* column = new TDbColumnInfo;
    const char* label = PlainDriver->GetFieldName(field);
    column->ColumnLabel = label ? label : "";
    const char* table = PlainDriver->GetFieldTable(field);
    column->TableName = table ? table : "";
    // Expressions have no table (the server may name it as an empty text).
    column->ReadOnly = column->TableName.empty();
    column->ColumnType = MySqlFieldToSqlType(PlainDriver, field, flags);
    const unsigned long length = PlainDriver->GetFieldLength(field);
    const unsigned long maxLength = PlainDriver->GetFieldMaxLength(field);
    column->ColumnDisplaySize = static_cast<int32_t>(std::min<unsigned long>(length, INT32_MAX));
    column->Precision =
        static_cast<int32_t>(std::min<unsigned long>(std::max(length, maxLength), INT32_MAX));
    column->Scale = PlainDriver->GetFieldDecimals(field);
    if ((flags & (kAutoIncrementFlag | kTimestampFlag)) != 0) column->AutoIncrement = true;
    column->Signed = (flags & kUnsignedFlag) == 0;
    column->Nullable = (flags & kNotNullFlag) != 0 ? nlNoNulls : nlNullable;
    ColumnsInfo->Add(column);
    // The original names (behind aliases) are public members of the
    // field description.
    fieldOrigins_.push_back({field->db ? field->db : "", field->org_table ? field->org_table : "",
                             field->org_name ? field->org_name : ""});
  }
  TDbAbstractResultSet::Open();
}

void TDbMySQLResultSet::Close() {
  result_.Free();
  QueryHandle = nullptr;
  SetRow(nullptr);
  rowOffsets_.clear();
  TDbAbstractResultSet::Close();
}

MYSQL_ROW_OFFSET TDbMySQLResultSet::TellRow() {
  // Seeking answers the previous position; seek straight back to it.
  MYSQL_ROW_OFFSET current = PlainDriver->SeekRow(QueryHandle, nullptr);
  PlainDriver->SeekRow(QueryHandle, current);
  return current;
}

void TDbMySQLResultSet::EnsureRowOffsets(int32_t row) {
  if (static_cast<int32_t>(rowOffsets_.size()) >= row) return;
  if (rowOffsets_.empty()) {
    PlainDriver->SeekData(QueryHandle, 0);
  } else {
    PlainDriver->SeekRow(QueryHandle, rowOffsets_.back());
    PlainDriver->FetchRow(QueryHandle);
  }
  while (static_cast<int32_t>(rowOffsets_.size()) < row) {
    rowOffsets_.push_back(TellRow());
    PlainDriver->FetchRow(QueryHandle);
  }
}

bool TDbMySQLResultSet::Next() {
  CheckClosed();
  if (MaxRows > 0 && RowNo >= MaxRows) return false;
  if (!streamDrained_) {
    CheckSession();
    SetRow(PlainDriver->FetchRow(QueryHandle));
  }
  if (!RowHandle) {
    if (Streamed && !streamDrained_) {
      streamDrained_ = true;
      // A streamed result also ends when the connection fails or the server
      // gives up mid-way: that is an error, not the end of the rows.
      RaiseOnMySqlError(PlainDriver, Session->Handle(), lgExecute, "Fetching a streamed row");
      // Every row is read: the client result goes and the connection is
      // free for other statements.
      result_.Free();
      QueryHandle = nullptr;
    }
    if (LastRowNo >= RowNo) RowNo = LastRowNo + 1;
    return false;
  }
  ++RowNo;
  if (LastRowNo < RowNo) LastRowNo = RowNo;
  return true;
}

bool TDbMySQLResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  CheckSession();
  if (MaxRows > 0 && row > MaxRows) return false;
  if (Streamed) RaiseForwardOnly();
  if (row < 0) {
    row = LastRowNo + row + 1;
    if (row < 0) row = 0;
  }
  if (row <= LastRowNo + 1) {
    RowNo = row;
    if (row >= 1 && row <= LastRowNo) {
      EnsureRowOffsets(row);
      PlainDriver->SeekRow(QueryHandle, rowOffsets_[static_cast<size_t>(row - 1)]);
      SetRow(PlainDriver->FetchRow(QueryHandle));
    } else {
      // Before the first row or after the last: the client's cursor follows,
      // so that Next continues from there.
      if (row == 0) {
        PlainDriver->SeekData(QueryHandle, 0);
      } else if (LastRowNo > 0) {
        EnsureRowOffsets(LastRowNo);
        PlainDriver->SeekRow(QueryHandle, rowOffsets_[static_cast<size_t>(LastRowNo - 1)]);
        PlainDriver->FetchRow(QueryHandle);
      }
      SetRow(nullptr);
    }
  }
  return RowHandle != nullptr;
}

const char* TDbMySQLResultSet::RawValue(int32_t columnIndex) {
  if (!RowHandle) {
    CheckClosed();
    CheckSession();
    throw EDbSQLException(SRowDataIsNotAvailable);
  }
  const uint32_t index = static_cast<uint32_t>(columnIndex - 1);
  if (index >= fieldCount_) RaiseRangeError();
  return RowHandle[index];
}

const unsigned long* TDbMySQLResultSet::RowLengths() {
  if (!rowLengths_) rowLengths_ = PlainDriver->FetchLengths(QueryHandle);
  return rowLengths_;
}

unsigned long TDbMySQLResultSet::ValueLength(int32_t columnIndex) {
  const unsigned long* lengths = RowLengths();
  return lengths ? lengths[columnIndex - 1] : 0;
}

bool TDbMySQLResultSet::IsNull(int32_t columnIndex) {
  const char* value = RawValue(columnIndex);
  if (!value) return true;
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  if (type == stDate || type == stTimestamp) {
    const std::string_view text(value, ValueLength(columnIndex));
    return AnsiSqlTextToDateTime(text) == 0 && DecodeMySqlTimestampText(std::string(text)) == 0;
  }
  return false;
}

const char* TDbMySQLResultSet::GetPChar(int32_t columnIndex) {
  const char* value = RawValue(columnIndex);
  LastWasNull = value == nullptr;
  return value;
}

std::string TDbMySQLResultSet::GetString(int32_t columnIndex) {
  const std::string_view text = ValueText(columnIndex);
  return std::string(text);
}

std::string_view TDbMySQLResultSet::ValueText(int32_t columnIndex) {
  const char* value = RawValue(columnIndex);
  LastWasNull = value == nullptr;
  if (!value) return std::string_view();
  return std::string_view(value, ValueLength(columnIndex));
}

bool TDbMySQLResultSet::GetBoolean(int32_t columnIndex) { return Read<stBoolean>(columnIndex); }
int8_t TDbMySQLResultSet::GetByte(int32_t columnIndex) { return Read<stByte>(columnIndex); }
int16_t TDbMySQLResultSet::GetShort(int32_t columnIndex) { return Read<stShort>(columnIndex); }
int32_t TDbMySQLResultSet::GetInt(int32_t columnIndex) { return Read<stInteger>(columnIndex); }
int64_t TDbMySQLResultSet::GetLong(int32_t columnIndex) { return Read<stLong>(columnIndex); }
float TDbMySQLResultSet::GetFloat(int32_t columnIndex) { return Read<stFloat>(columnIndex); }
double TDbMySQLResultSet::GetDouble(int32_t columnIndex) { return Read<stDouble>(columnIndex); }

long double TDbMySQLResultSet::GetBigDecimal(int32_t columnIndex) {
  return Read<stBigDecimal>(columnIndex);
}

std::u16string TDbMySQLResultSet::GetUnicodeString(int32_t columnIndex) {
  return Read<stUnicodeString>(columnIndex);
}

TByteDynArray TDbMySQLResultSet::GetBytes(int32_t columnIndex) {
  return Read<stBytes>(columnIndex);
}
TDateTime TDbMySQLResultSet::GetDate(int32_t columnIndex) { return Read<stDate>(columnIndex); }
TDateTime TDbMySQLResultSet::GetTime(int32_t columnIndex) { return Read<stTime>(columnIndex); }

TDateTime TDbMySQLResultSet::GetTimestamp(int32_t columnIndex) {
  return Read<stTimestamp>(columnIndex);
}

std::unique_ptr<TStream> TDbMySQLResultSet::GetAsciiStream(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stAsciiStream);
  return std::make_unique<TStringStream>(GetString(columnIndex));
}

std::unique_ptr<TStream> TDbMySQLResultSet::GetUnicodeStream(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeStream);
  return nullptr;
}

std::unique_ptr<TStream> TDbMySQLResultSet::GetBinaryStream(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBinaryStream);
  return std::make_unique<TStringStream>(GetString(columnIndex));
}

Ref<IDbBlob> TDbMySQLResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  if (IsNull(columnIndex)) return Ref<IDbBlob>(new TDbAbstractBlob());
  // Straight from the client's row, without an intermediate copy.
  bool isNull = false;
  return MySqlTextValue<stBinaryStream>(ValueText(columnIndex), isNull, nullptr);
}

void TDbMySQLResultSet::FetchInto(TDbRowAccessor& accessor) {
  if (!RowHandle) {
    CheckClosed();
    CheckSession();
    throw EDbSQLException(SRowDataIsNotAvailable);
  }
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  const unsigned long* lengths = RowLengths();
  // The direct path needs the buffer's columns to be this result's columns
  // with the types the getters would check against; anything else goes the
  // getters' way.
  if (types.size() != fieldCount_ || !ColumnTypesSettled(types) || !lengths) {
    accessor.FetchFrom(this);
    return;
  }
  // Blobs of the row are cut from the cache's arena.
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  for (uint32_t i = 0; i < fieldCount_; ++i) {
    const char* value = RowHandle[i];
    if (!value) continue;  // SQL NULL: the column stays null
    const int32_t column = static_cast<int32_t>(i + 1);
    const std::string_view text(value, lengths[i]);
    VisitSqlType(types[i], [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown) {
        bool isNull = false;
        const TDbSqlValue<T> converted = MySqlTextValue<T>(text, isNull, arena);
        if (!isNull) accessor.Put<T>(column, converted);
      }
    });
  }
}

bool TDbMySQLResultSet::ColumnTypesSettled(const std::vector<TDbSQLType>& types) {
  for (uint32_t i = 0; i < fieldCount_; ++i)
    if (SettledColumnType(static_cast<int32_t>(i + 1)) != types[i]) return false;
  return true;
}
