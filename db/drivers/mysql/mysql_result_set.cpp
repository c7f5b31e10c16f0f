// Reading stored and streamed MySQL results.

#include "db/drivers/mysql/mysql_result_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/mysql/mysql_result_set_metadata.h"
#include "db/drivers/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/streams.h"

namespace {

constexpr int32_t kNotNullFlag = 1;
constexpr int32_t kUnsignedFlag = 32;
constexpr int32_t kAutoIncrementFlag = 512;
constexpr int32_t kTimestampFlag = 1024;

// The day count of a date-time text (the kit's reading under MySQL's
// policy): `isNull` becomes true for a date that is none (the server's zero
// date "0000-00-00", a date with a zero month or day, nothing readable).
long double MomentValue(std::string_view text, bool& isNull) {
  return ReadMomentText(text, kMySqlTextPolicy, isNull);
}

Ref<IDbDatabaseMetadata> CatalogOf(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

// The value of type T a text of the server stands for: the kit's one
// conversion under MySQL's policy, shared by the typed getters and the
// direct row fill. `isNull` becomes true for the texts that stand for no
// value (the zero dates). Blobs are cut from `arena` (a cache's; none: a
// block of their own each). A number that does not fit T raises (with
// `context`'s column).
template <TDbSQLType T>
TDbSqlValue<T> MySqlTextValue(std::string_view text, bool& isNull, TDbBlobArena* arena,
                              const TDbConversionContext& context) {
  return ReadTextValue<T>(text, kMySqlTextPolicy, isNull, arena, context);
}

// Whether values of the type are texts to the getters (their own text read
// as a text column's).
bool IsTextLike(TDbSQLType type) {
  return type == stString || type == stUnicodeString || type == stBytes || IsStreamSqlType(type);
}

}  // namespace

template <TDbSQLType T>
TDbGetterValue<T> TDbMySQLResultSet::ReadChecked(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, T);
  const TDbSQLType type = ColumnTypeOf(columnIndex);
  const char* value = RawValue(columnIndex);
  LastWasNull = value == nullptr;
  if (LastWasNull) return TDbGetterValue<T>{};
  return ReadValue<T>(ReaderOf(static_cast<size_t>(columnIndex - 1), type),
                      std::string_view(value, ValueLength(columnIndex)), columnIndex);
}

template <TDbSQLType T>
TDbGetterValue<T> TDbMySQLResultSet::ReadValue(const TDbMySQLColumnReader& reader,
                                               std::string_view text, int32_t columnIndex) {
  // A date or timestamp column tells its zero date while its text is read
  // as a value below (one reading); any other column is checked first.
  if (reader.CheckNoDate && IsNoDateText(text)) {
    LastWasNull = true;
    return TDbGetterValue<T>{};
  }
  const TDbConversionContext context{columnIndex, reader.Scale};
  // The text read as a value of the column's type, then converted as the
  // cache converts what it keeps of the column: both give the same answer.
  if (reader.TextLike) return ConvertSqlValue<stString, T>(text, context);
  return VisitSqlType(reader.Type, [&](auto tag) -> TDbGetterValue<T> {
    return ReadAs<decltype(tag)::Type, T>(text, context);
  });
}

template <TDbSQLType C, TDbSQLType T>
TDbGetterValue<T> TDbMySQLResultSet::ReadAs(std::string_view text,
                                            const TDbConversionContext& context) {
  const TDbSqlValue<C> value = MySqlTextValue<C>(text, LastWasNull, nullptr, context);
  if (LastWasNull) return TDbGetterValue<T>{};
  return ConvertSqlValue<C, T>(value, context);
}

TDbMySQLColumnReader TDbMySQLResultSet::ReaderOf(size_t index, TDbSQLType type) const {
  TDbMySQLColumnReader reader;
  reader.Type = type;
  reader.TextLike = IsTextLike(type);
  reader.ClientDate = dateColumns_[index] != 0;
  reader.CheckNoDate = reader.ClientDate && type != stDate && type != stTimestamp;
  reader.Scale = scales_[index];
  return reader;
}

void TDbMySQLResultSet::SettledTypesChanged() {
  settledLayout_ = 0;
  readers_.clear();
  readerCount_ = 0;
  readyCount_ = 0;
  const std::vector<TDbSQLType>& types = SettledTypes();
  const std::vector<uint32_t>& masks = SettledMasks();
  const size_t count = std::min<size_t>(
      {types.size(), masks.size(), fieldCount_, dateColumns_.size(), scales_.size()});
  if (Closed || count == 0) return;
  readers_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    readers_.push_back(ReaderOf(i, types[i]));
    readers_.back().Mask = masks[i];
  }
  readerCount_ = readers_.size();
  if (RowHandle) ReadyRow();
}

void TDbMySQLResultSet::ReadyRow() {
  rowLengths_ = FetchRowLengths();
  readyCount_ = rowLengths_ ? readerCount_ : 0;
}

TDbSQLType TDbMySQLResultSet::MetadataColumnType(int32_t columnIndex) {
  return Metadata->GetColumnType(columnIndex);
}

bool TDbMySQLResultSet::IsNoDateText(std::string_view text) {
  // The client's field type tells a date (completion never makes one of
  // another type), and asking it sends no catalog query.
  bool isNull = false;
  MomentValue(text, isNull);
  return isNull;
}

TDbMySQLResultSet::TDbMySQLResultSet(const Ref<TDbMySQLSession>& session,
                                     const Ref<IDbStatement>& statement, const std::string& sql,
                                     TDbMySQLResultMode mode)
    : TDbAbstractResultSet(statement, sql,
                           new TDbMySQLResultSetMetadata(CatalogOf(statement), sql, this)),
      Session(session),
      PlainDriver(session->PlainDriver()),
      rowCalls_(PlainDriver->RowCalls()),
      mode_(mode),
      Streamed(mode != rmStored) {
  ResultSetConcurrency = raReadOnly;
  Open();
}

void TDbMySQLResultSet::RaiseWithoutSession() { Session->CheckOpen(); }

void TDbMySQLResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  // Ending the session frees the client result: no row of it is read again.
  const bool taken = result_.Take(Session, Streamed, [this] {
    QueryHandle = nullptr;
    SetRow(nullptr);
    rowOffsets_.clear();
  });
  if (!taken) {
    // The server may have failed while it sent the rows (a killed query, a
    // statement time limit, a lost connection, an error in a sub-query):
    // its code and message go to the caller.
    RaiseOnMySqlError(PlainDriver, Session->Handle(), lgExecute, "Reading a stored result");
    throw EDbSQLException(SCanNotRetrieveResultSetData);
  }
  QueryHandle = result_.Get();
  LastRowNo = Streamed ? 0 : RangeChecked<int32_t>(PlainDriver->GetRowCount(QueryHandle));
  streamDrained_ = false;
  rowOffsets_.clear();

  readers_.clear();
  readerCount_ = 0;
  readyCount_ = 0;
  ColumnsInfo->Clear();
  fieldOrigins_.clear();
  valueForms_.clear();
  fieldTypes_.clear();
  dateColumns_.clear();
  scales_.clear();
  SetRow(nullptr);
  const uint32_t fieldCount = PlainDriver->GetResultFieldCount(QueryHandle);
  fieldCount_ = fieldCount;
  const unsigned long bytesPerCharacter =
      static_cast<unsigned long>(MySqlBytesPerCharacter(Session->CodePage()));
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
    // A text's width in characters: the server counts the bytes the
    // session's character set may take for them.
    unsigned long width = std::max(length, maxLength);
    if (IsTextLike(column->ColumnType) && field->charsetnr != kBinaryCharset)
      width = (width + bytesPerCharacter - 1) / bytesPerCharacter;
    column->Precision = static_cast<int32_t>(std::min<unsigned long>(width, INT32_MAX));
    column->Scale = PlainDriver->GetFieldDecimals(field);
    if ((flags & (kAutoIncrementFlag | kTimestampFlag)) != 0) column->AutoIncrement = true;
    column->Signed = (flags & kUnsignedFlag) == 0;
    column->Nullable = (flags & kNotNullFlag) != 0 ? nlNoNulls : nlNullable;
    ColumnsInfo->Add(column);
    fieldTypes_.push_back(column->ColumnType);
    dateColumns_.push_back(column->ColumnType == stDate || column->ColumnType == stTimestamp);
    scales_.push_back(column->Scale);
    // The original names (behind aliases) are public members of the
    // field description.
    fieldOrigins_.push_back({field->db ? field->db : "", field->org_table ? field->org_table : "",
                             field->org_name ? field->org_name : ""});
    // (A text of a binary collation is typed as bytes: its character set
    // tells it.)
    valueForms_.push_back({IsTextLike(column->ColumnType) && field->charsetnr != kBinaryCharset,
                           PlainDriver->GetFieldType(field) == MYSQL_TYPE_TIMESTAMP});
  }
  TDbAbstractResultSet::Open();
  // A streamed result may not ask the catalog while its rows are unread:
  // its getters read by the types its fields give, settled here once.
  if (mode_ == rmStreamed) SettleColumnTypes(fieldTypes_);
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
    SetRow(rowCalls_.FetchRow(QueryHandle));
  }
  if (!RowHandle) return PassLastRow();
  ++RowNo;
  if (LastRowNo < RowNo) LastRowNo = RowNo;
  return true;
}

bool TDbMySQLResultSet::PassLastRow() {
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

const char* TDbMySQLResultSet::RawValueChecked(int32_t columnIndex) {
  if (!RowHandle) {
    CheckClosed();
    CheckSession();
    throw EDbSQLException(SRowDataIsNotAvailable);
  }
  const uint32_t index = static_cast<uint32_t>(columnIndex - 1);
  if (index >= fieldCount_) RaiseRangeError();
  return RowHandle[index];
}

bool TDbMySQLResultSet::IsNull(int32_t columnIndex) {
  const char* value = RawValue(columnIndex);
  if (!value) return true;
  return IsNoDate(columnIndex, std::string_view(value, ValueLength(columnIndex)));
}

const char* TDbMySQLResultSet::GetPChar(int32_t columnIndex) {
  const std::string_view text = ValueText(columnIndex);
  return LastWasNull ? nullptr : text.data();
}

std::string TDbMySQLResultSet::GetString(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_ && !readers_[index].ClientDate) {
    const char* value = RowHandle[index];
    LastWasNull = value == nullptr;
    return value ? std::string(value, rowLengths_[index]) : std::string();
  }
  return std::string(ValueText(columnIndex));
}

std::string_view TDbMySQLResultSet::ValueText(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_) {
    // Settled: the date flag is the reader's.
    const char* value = RowHandle[index];
    LastWasNull = value == nullptr;
    if (!value) return std::string_view();
    const std::string_view text(value, rowLengths_[index]);
    if (readers_[index].ClientDate && IsNoDateText(text)) {
      LastWasNull = true;
      return std::string_view();
    }
    return text;
  }
  const char* value = RawValue(columnIndex);
  LastWasNull = value == nullptr;
  if (!value) return std::string_view();
  const std::string_view text(value, ValueLength(columnIndex));
  // The server's zero dates stand for no date: null on every path.
  if (IsNoDate(columnIndex, text)) {
    LastWasNull = true;
    return std::string_view();
  }
  return text;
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
  if (IsNull(columnIndex)) {
    LastWasNull = true;
    return Ref<IDbBlob>(new TDbAbstractBlob());
  }
  // Straight from the client's row, without an intermediate copy.
  bool isNull = false;
  return MySqlTextValue<stBinaryStream>(ValueText(columnIndex), isNull, nullptr, {columnIndex, 0});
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
  // Whether the buffer's columns are this result's columns with the types
  // the getters would check against is decided once per accessor layout
  // (until the settled types change).
  if (settledLayout_ != accessor.LayoutId() && types.size() == fieldCount_ &&
      ColumnTypesSettled(types))
    settledLayout_ = accessor.LayoutId();
  if (settledLayout_ != accessor.LayoutId() || !lengths) {
    accessor.FetchFrom(this);
    // The getters read a date that is none as null; the cache keeps it.
    for (uint32_t i = 0; i < fieldCount_ && i < types.size() && lengths; ++i) {
      const int32_t column = static_cast<int32_t>(i + 1);
      TDbMomentParts parts;
      if ((types[i] == stDate || types[i] == stTimestamp) && RowHandle[i] &&
          IsNoDate(column, std::string_view(RowHandle[i], lengths[i])) &&
          ReadDateTimeText(std::string_view(RowHandle[i], lengths[i]), parts))
        accessor.PutNoDate(column, parts);
    }
    return;
  }
  // Blobs of the row are cut from the cache's arena.
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  for (uint32_t i = 0; i < fieldCount_; ++i) {
    const char* value = RowHandle[i];
    if (!value) continue;  // SQL NULL: the column stays null
    const int32_t column = static_cast<int32_t>(i + 1);
    const std::string_view text(value, lengths[i]);
    // A text stream's text is kept by the cache's row store as it is.
    if (types[i] == stAsciiStream) {
      accessor.PutText(column, text);
      continue;
    }
    VisitSqlType(types[i], [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T == stTimestamp) {
        // The common whole-second text goes straight into the buffer.
        long double days;
        if (ReadWholeSecondMomentText(text, days)) {
          accessor.PutWholeSecondTimestamp(column, days);
          return;
        }
      }
      if constexpr (T != stUnknown) {
        bool isNull = false;
        const TDbSqlValue<T> converted = MySqlTextValue<T>(text, isNull, arena, {column, 0});
        if (!isNull) {
          accessor.Put<T>(column, converted);
        } else if constexpr (T == stDate || T == stTimestamp) {
          // A date that is none reads as null but is kept as the server
          // holds it, for the row's write-back.
          TDbMomentParts parts;
          if (ReadDateTimeText(text, parts)) accessor.PutNoDate(column, parts);
        }
      }
    });
  }
}

bool TDbMySQLResultSet::ColumnTypesSettled(const std::vector<TDbSQLType>& types) {
  // One comparison of the whole lists (a row fill asks on every row).
  const std::vector<TDbSQLType>& settled = SettledTypes();
  return settled.size() >= fieldCount_ && types.size() >= fieldCount_ &&
         std::equal(types.begin(), types.begin() + fieldCount_, settled.begin());
}
