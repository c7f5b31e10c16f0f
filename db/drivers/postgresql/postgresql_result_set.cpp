// Reading complete PostgreSQL results.

#include "db/drivers/postgresql/postgresql_result_set.h"

#include <algorithm>
#include <charconv>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/postgresql/postgresql_blob.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_result_set_metadata.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

// The whole text as a decimal integer of type T; 0 when it is no number or
// does not fit.
template <typename T>
T ReadInteger(std::string_view text) {
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// The value of type T a server text stands for: the kit's one conversion
// under PostgreSQL's policy, shared by the typed getters and the direct row
// fill. Blobs are cut from `arena` (a cache's; none: a block of their own
// each).
template <TDbSQLType T>
TDbSqlValue<T> PgTextValue(std::string_view text, TDbBlobArena* arena) {
  // A single float's negative zero keeps its sign.
  if constexpr (T == stFloat)
    if (text.size() == 2 && text[0] == '-' && text[1] == '0') return -0.0f;
  bool isNull = false;
  return ReadTextValue<T>(text, kPostgreSqlTextPolicy, isNull, arena, TDbConversionContext{});
}

// A CHAR's padding cut off: its trailing blanks (a control byte before
// them is the value's own).
std::string_view TrimTrailing(std::string_view text) {
  size_t size = text.size();
  while (size > 0 && text[size - 1] == ' ') --size;
  return text.substr(0, size);
}

// A money text as a plain number: the currency sign and the thousands
// separators ("-$1,234.50") dropped.
std::string MoneyNumber(std::string_view text) {
  std::string number;
  number.reserve(text.size());
  for (char c : text)
    if (c != '$' && c != ',') number += c;
  return number;
}

Ref<IDbDatabaseMetadata> CatalogOf(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

// The text of a date-time with a time zone without its offset from UTC
// ("2024-01-02 12:00:00.5+01" gives "2024-01-02 12:00:00.5", "10:11:12-03:30"
// gives "10:11:12"): the value is the time the text shows, in the session's
// time zone for a timestamp. A date before Christ keeps its text (no
// date-time holds it, and the reader says so with the whole text).
std::string_view WithoutOffset(std::string_view text) {
  if (text.ends_with(" BC")) return text;
  // The offset follows the time of day; a date alone has none.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return text;
  const size_t sign = text.find_first_of("+-", colon);
  return sign == std::string_view::npos ? text : text.substr(0, sign);
}

// Whether a date-time text of the server stands for a value no date-time
// holds: the endless dates and the dates before Christ.
bool HasNoDayCount(std::string_view text) {
  return text == "infinity" || text == "-infinity" || text.ends_with(" BC");
}

// The column types a getter of another type reads through (the value of
// the column's own type, then converted as the row cache converts it).
constexpr bool ReadsAsOwnType(TDbSQLType type) {
  return type == stBoolean || type == stByte || type == stShort || type == stInteger ||
         type == stLong || type == stFloat || type == stDouble || type == stBigDecimal ||
         type == stDate || type == stTime || type == stTimestamp;
}

}  // namespace

void TDbPostgreSQLResultSet::CheckRowAndColumn(int32_t columnIndex) {
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle) CheckRow();
  if (columnIndex < 1 || columnIndex > fieldCount_)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
}

std::string_view TDbPostgreSQLResultSet::FormedText(TDbTextForm form, std::string_view text) {
  switch (form) {
    case tfBinary:
      decoded_ = DecodeByteaText(text);
      return decoded_;
    case tfBlankPadded:
      return TrimTrailing(text);
    case tfMoney:
      // A money value is read as its number, exactly.
      decoded_ = MoneyNumber(text);
      return decoded_;
    case tfZoned:
    case tfPlain:
      break;
  }
  return text;
}

// Every getter reads through here: the checks and the forms other than the
// plain text stay out of line.
inline std::string_view TDbPostgreSQLResultSet::RawText(int32_t columnIndex) {
  const int field = columnIndex - 1;
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle || field < 0 || field >= fieldCount_)
      [[unlikely]]
    CheckRowAndColumn(columnIndex);
  const int row = ClientRow();
  const int length = rowCalls_.GetLength(QueryHandle, row, field);
  // Only an empty text may stand for NULL.
  LastWasNull = length == 0 && rowCalls_.GetIsNull(QueryHandle, row, field) != 0;
  if (LastWasNull) return std::string_view();
  const std::string_view text(rowCalls_.GetValue(QueryHandle, row, field),
                              static_cast<size_t>(length));
  const TDbTextForm form = forms_[static_cast<size_t>(field)];
  if (form == tfPlain || form == tfZoned) [[likely]]
    return text;
  return FormedText(form, text);
}

template <TDbSQLType T>
[[gnu::hot]] TDbGetterValue<T> TDbPostgreSQLResultSet::Read(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, T);
  std::string_view text = RawText(columnIndex);
  if (LastWasNull) return TDbGetterValue<T>{};
  const auto field = static_cast<size_t>(columnIndex - 1);
  if (forms_[field] == tfZoned) text = WithoutOffset(text);
  const TDbSQLType own = ownTypes_[field];
  // A text getter reads the server's text as it stands, but a boolean's
  // text as the layer writes booleans ("True", "False"), as the row cache
  // does.
  constexpr bool textGetter = T == stString || T == stUnicodeString;
  if (own != T && ReadsAsOwnType(own) && (!textGetter || own == stBoolean))
    return ReadThroughOwnType<T>(own, text, columnIndex);
  return ConvertSqlValue<T, T>(PgTextValue<T>(text, nullptr), TDbConversionContext{columnIndex, 0});
}

template <TDbSQLType T>
TDbGetterValue<T> TDbPostgreSQLResultSet::ReadThroughOwnType(TDbSQLType own, std::string_view text,
                                                             int32_t columnIndex) {
  const TDbConversionContext context{columnIndex, 0};
  return VisitSqlType(own, [&](auto tag) -> TDbGetterValue<T> {
    constexpr TDbSQLType O = decltype(tag)::Type;
    if constexpr (ReadsAsOwnType(O))
      return ConvertSqlValue<O, T>(PgTextValue<O>(text, nullptr), context);
    else
      return TDbGetterValue<T>{};
  });
}

template <TDbSQLType T>
TDbGetterValue<T> TDbPostgreSQLResultSet::ReadMomentOfText(std::string_view text) {
  return ConvertSqlValue<T, T>(PgTextValue<T>(WithoutOffset(text), nullptr),
                               TDbConversionContext{});
}

template TDbGetterValue<stDate> TDbPostgreSQLResultSet::ReadMomentOfText<stDate>(std::string_view);
template TDbGetterValue<stTime> TDbPostgreSQLResultSet::ReadMomentOfText<stTime>(std::string_view);
template TDbGetterValue<stTimestamp> TDbPostgreSQLResultSet::ReadMomentOfText<stTimestamp>(
    std::string_view);

TDbPostgreSQLResultSet::TDbPostgreSQLResultSet(const Ref<TDbPostgreSQLSession>& session,
                                               const Ref<IDbStatement>& statement,
                                               const std::string& sql, TDbPostgreSQLResult& result,
                                               bool streamed)
    : TDbAbstractResultSet(statement, sql,
                           new TDbPostgreSQLResultSetMetadata(CatalogOf(statement), sql, this)),
      Session(session),
      PlainDriver(session->PlainDriver()),
      rowCalls_(PlainDriver->RowCalls()),
      streamed_(streamed),
      pendingFirst_(streamed),
      sql_(sql),
      connection_(statement->GetConnection()) {
  // Ending the session frees the client result: no row of it is read again.
  result.MoveTo(result_, [this] { QueryHandle = nullptr; });
  if (Ref<IDbPostgreSQLConnection> connection =
          RefCast<IDbPostgreSQLConnection>(statement->GetConnection()))
    oidAsBlob_ = connection->GetOidAsBlob();
  ResultSetConcurrency = raReadOnly;
  Open();
}

void TDbPostgreSQLResultSet::DefineColumnType(TDbColumnInfo& column, Oid typeOid, bool oidAsBlob) {
  switch (typeOid) {
    case kPgByteaOid:
      if (oidAsBlob) column.Precision = 256;
      break;
    case kPgNameOid:
    case kPgIntervalOid:
      column.Precision = 32;
      break;
    case kPgRegprocOid:
      column.Precision = 10;
      break;
    case kPgMoneyOid:
      column.Currency = true;
      break;
    case kPgTimestamptzOid:
      // Read as the session's local time: its offset has no room in the
      // value (two instants of the hour the clocks go back read alike).
      column.Exact = false;
      break;
    default:
      break;
  }
  column.ColumnType = TypeOidToSqlType(oidAsBlob, typeOid);
  if (column.ColumnType == stUnknown) {
    column.ColumnType = stString;
    column.Precision = 255;
    column.ReadOnly = true;
  }
}

void TDbPostgreSQLResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  if (!result_) throw EDbSQLException(SCanNotRetrieveResultSetData);
  QueryHandle = result_.Get();
  rowsReleased_ = false;
  LastRowNo = streamed_ ? 0 : PlainDriver->PQntuples(QueryHandle);
  ColumnsInfo->Clear();
  fieldCount_ = PlainDriver->PQnfields(QueryHandle);
  forms_.assign(static_cast<size_t>(fieldCount_), tfPlain);
  bounded_.assign(static_cast<size_t>(fieldCount_), false);
  unsized_.assign(static_cast<size_t>(fieldCount_), false);
  dated_.assign(static_cast<size_t>(fieldCount_), false);
  momentTexts_.assign(static_cast<size_t>(fieldCount_), false);
  ownTypes_.assign(static_cast<size_t>(fieldCount_), stUnknown);
  for (int i = 0; i < fieldCount_; ++i) {
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    const char* label = PlainDriver->PQfname(QueryHandle, i);
    column->ColumnLabel = label ? label : "";
    column->Nullable = nlNullable;
    const Oid typeOid = PlainDriver->PQftype(QueryHandle, i);
    DefineColumnType(*column, typeOid, oidAsBlob_);
    const int modifier = PlainDriver->PQfmod(QueryHandle, i);
    // A numeric declared with more digits than a double holds, or with no
    // precision at all (any number of digits), keeps its exact text.
    if (typeOid == kPgNumericOid && (modifier < 4 || ((modifier - 4) >> 16) > 15))
      column->ColumnType = stBigDecimal;
    // A numeric without declared precision may have any number of digits:
    // it is sized by its values as unbounded texts are.
    unsized_[static_cast<size_t>(i)] = typeOid == kPgNumericOid && modifier < 4;
    // Its precision (its longest value read) bounds no value written.
    if (unsized_[static_cast<size_t>(i)]) column->WidthBound = false;
    if (column->Precision == 0)
      column->Precision = std::max({modifier - 4, PlainDriver->PQfsize(QueryHandle, i), 0});
    if (((column->ColumnType == stString || column->ColumnType == stUnicodeString) &&
         column->Precision == 0) ||
        column->ColumnLabel == "expr")
      column->Precision = 255;
    // A declared length bounds the characters of char(n) and varchar(n).
    bounded_[static_cast<size_t>(i)] =
        typeOid == kPgCharOid || ((typeOid == kPgBpcharOid || typeOid == kPgVarcharOid) &&
                                  modifier > 4 && column->Precision == modifier - 4);
    if (typeOid == kPgByteaOid)
      forms_[static_cast<size_t>(i)] = tfBinary;
    else if (typeOid == kPgBpcharOid)
      forms_[static_cast<size_t>(i)] = tfBlankPadded;
    else if (typeOid == kPgMoneyOid)
      forms_[static_cast<size_t>(i)] = tfMoney;
    else if (typeOid == kPgTimestamptzOid || typeOid == kPgTimetzOid)
      forms_[static_cast<size_t>(i)] = tfZoned;
    dated_[static_cast<size_t>(i)] =
        typeOid == kPgDateOid || typeOid == kPgTimestampOid || typeOid == kPgTimestamptzOid;
    // A time with a time zone is held as its text (the layer has no type
    // for it); the time getters read the time it shows.
    momentTexts_[static_cast<size_t>(i)] = typeOid == kPgTimetzOid;
    ownTypes_[static_cast<size_t>(i)] = column->ColumnType;
  }
  TDbAbstractResultSet::Open();
}

void TDbPostgreSQLResultSet::EndStream() {
  if (!streamed_ || streamEnded_) return;
  streamEnded_ = true;
  pendingFirst_ = false;
  result_.Free();
  QueryHandle = nullptr;
  Session->DrainResults();
}

void TDbPostgreSQLResultSet::Close() {
  EndStream();
  result_.Free();
  QueryHandle = nullptr;
  decoded_.clear();
  TDbAbstractResultSet::Close();
}

void TDbPostgreSQLResultSet::ReleaseRows() {
  EndStream();
  result_.Free();
  QueryHandle = nullptr;
  rowsReleased_ = true;
  RowNo = LastRowNo + 1;
}

std::vector<bool> TDbPostgreSQLResultSet::MomentTextColumns() const { return momentTexts_; }

std::vector<bool> TDbPostgreSQLResultSet::SessionMomentColumns() const {
  std::vector<bool> moments(forms_.size(), false);
  for (size_t i = 0; i < forms_.size(); ++i)
    moments[i] = forms_[i] == tfZoned && !momentTexts_[i] && ownTypes_[i] == stTimestamp;
  return moments;
}

bool TDbPostgreSQLResultSet::RowHasDateWithoutDayCount() {
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle) return false;
  const int row = ClientRow();
  for (int i = 0; i < fieldCount_; ++i) {
    if (!dated_[static_cast<size_t>(i)]) continue;
    const int length = rowCalls_.GetLength(QueryHandle, row, i);
    if (length > 0 && HasNoDayCount(std::string_view(rowCalls_.GetValue(QueryHandle, row, i),
                                                     static_cast<size_t>(length))))
      return true;
  }
  return false;
}

bool TDbPostgreSQLResultSet::StreamFitsLayout() {
  if (!Session->SingleByteClientEncoding()) return false;
  for (int i = 0; i < fieldCount_; ++i) {
    const TDbSQLType type = ColumnsInfo->Column(i)->ColumnType;
    if ((type == stString || type == stBytes) && !bounded_[static_cast<size_t>(i)]) return false;
    if (unsized_[static_cast<size_t>(i)]) return false;
  }
  return true;
}

void TDbPostgreSQLResultSet::GatherStream() {
  if (!streamed_ || streamEnded_) return;
  // A result with the stream's columns and no rows yet, filled with a copy
  // of each row as it arrives.
  TDbPostgreSQLResult gathered;
  gathered.Take(Session, PlainDriver->PQcopyResult(result_.Get(), PG_COPYRES_ATTRS));
  if (!gathered) Session->RaiseLastError(sql_, lgExecute);
  PGresult* all = gathered.Get();
  int rows = 0;
  TDbPostgreSQLResult row;
  bool more = true;
  for (PGresult* source = result_.Get(); more;) {
    for (int i = 0; i < fieldCount_; ++i) {
      const bool isNull = rowCalls_.GetIsNull(source, 0, i) != 0;
      if (!PlainDriver->PQsetvalue(all, rows, i,
                                   isNull ? nullptr : rowCalls_.GetValue(source, 0, i),
                                   isNull ? -1 : rowCalls_.GetLength(source, 0, i)))
        Session->RaiseLastError(sql_, lgExecute);
    }
    ++rows;
    ExecStatusType status = PGRES_FATAL_ERROR;
    more =
        Session->NextResult(row, connection_.Get(), sql_, &status) && status == PGRES_SINGLE_TUPLE;
    source = row.Get();
  }
  row.Free();
  Session->DrainResults();
  gathered.MoveTo(result_, [this] { QueryHandle = nullptr; });
  QueryHandle = result_.Get();
  streamed_ = false;
  pendingFirst_ = false;
  streamEnded_ = true;
  LastRowNo = PlainDriver->PQntuples(QueryHandle);
  RowNo = 0;
}

void TDbPostgreSQLResultSet::FitColumnsToValues() {
  if (!QueryHandle || streamed_) return;
  const bool singleByte = Session->SingleByteClientEncoding();
  for (int i = 0; i < fieldCount_; ++i) {
    TDbColumnInfo& column = *ColumnsInfo->Column(i);
    if (dated_[static_cast<size_t>(i)] && column.ColumnType != stString) {
      // One value without a day count makes the column text, so that the
      // cache holds every value of it and only that value's date-time
      // getters refuse it.
      bool textual = false;
      int32_t longest = 0;
      for (int row = 0; row < LastRowNo; ++row) {
        const int length = rowCalls_.GetLength(QueryHandle, row, i);
        if (length == 0) continue;
        longest = std::max(longest, length);
        if (!textual)
          textual = HasNoDayCount(std::string_view(rowCalls_.GetValue(QueryHandle, row, i),
                                                   static_cast<size_t>(length)));
      }
      if (textual) {
        // (A timestamp with a time zone shows its offset: no plain text.)
        if (forms_[static_cast<size_t>(i)] != tfZoned) column.MomentTextType = column.ColumnType;
        // Room for the text of any value of the type, not only of those
        // read ("infinity" is shorter than a date): up to seven digits of
        // a year, " BC", a fraction and an offset.
        const int32_t room = column.ColumnType == stDate ? 16 : 40;
        column.ColumnType = stString;
        column.Precision = std::max(longest, room);
        momentTexts_[static_cast<size_t>(i)] = true;
      }
      continue;
    }
    if (!unsized_[static_cast<size_t>(i)]) {
      if (column.ColumnType != stString && column.ColumnType != stBytes) continue;
      if (singleByte && bounded_[static_cast<size_t>(i)]) continue;
    }
    int32_t longest = 0;
    for (int row = 0; row < LastRowNo; ++row)
      longest = std::max(longest, rowCalls_.GetLength(QueryHandle, row, i));
    column.Precision = std::max(column.Precision, longest);
  }
}

void TDbPostgreSQLResultSet::CheckRow() {
  CheckClosed();
  if (!QueryHandle && !rowsReleased_) Session->CheckOpen();
  throw EDbSQLException(SRowDataIsNotAvailable);
}

bool TDbPostgreSQLResultSet::IsNull(int32_t columnIndex) {
  CheckRowAndColumn(columnIndex);
  return rowCalls_.GetIsNull(QueryHandle, ClientRow(), columnIndex - 1) != 0;
}

// The getters, Read and Next are marked hot: the compiler places them
// together, apart from the rest of the driver, so that a loop over many rows
// runs from few cache lines (it changes only where the code lies).
[[gnu::hot]] std::string TDbPostgreSQLResultSet::GetString(int32_t columnIndex) {
  if (columnIndex >= 1 && columnIndex <= fieldCount_ &&
      ownTypes_[static_cast<size_t>(columnIndex - 1)] == stBoolean)
    return Read<stString>(columnIndex);
  CheckColumnConversion(columnIndex, stString);
  return std::string(RawText(columnIndex));
}

std::u16string TDbPostgreSQLResultSet::GetUnicodeString(int32_t columnIndex) {
  return Read<stUnicodeString>(columnIndex);
}
[[gnu::hot]] bool TDbPostgreSQLResultSet::GetBoolean(int32_t columnIndex) {
  return Read<stBoolean>(columnIndex);
}
[[gnu::hot]] int8_t TDbPostgreSQLResultSet::GetByte(int32_t columnIndex) {
  return Read<stByte>(columnIndex);
}
[[gnu::hot]] int16_t TDbPostgreSQLResultSet::GetShort(int32_t columnIndex) {
  return Read<stShort>(columnIndex);
}
[[gnu::hot]] int32_t TDbPostgreSQLResultSet::GetInt(int32_t columnIndex) {
  return Read<stInteger>(columnIndex);
}
[[gnu::hot]] int64_t TDbPostgreSQLResultSet::GetLong(int32_t columnIndex) {
  return Read<stLong>(columnIndex);
}
[[gnu::hot]] float TDbPostgreSQLResultSet::GetFloat(int32_t columnIndex) {
  return Read<stFloat>(columnIndex);
}
[[gnu::hot]] double TDbPostgreSQLResultSet::GetDouble(int32_t columnIndex) {
  return Read<stDouble>(columnIndex);
}
[[gnu::hot]] long double TDbPostgreSQLResultSet::GetBigDecimal(int32_t columnIndex) {
  return Read<stBigDecimal>(columnIndex);
}
TByteDynArray TDbPostgreSQLResultSet::GetBytes(int32_t columnIndex) {
  return Read<stBytes>(columnIndex);
}
[[gnu::hot]] TDateTime TDbPostgreSQLResultSet::GetDate(int32_t columnIndex) {
  return Read<stDate>(columnIndex);
}
[[gnu::hot]] TDateTime TDbPostgreSQLResultSet::GetTime(int32_t columnIndex) {
  return Read<stTime>(columnIndex);
}
[[gnu::hot]] TDateTime TDbPostgreSQLResultSet::GetTimestamp(int32_t columnIndex) {
  return Read<stTimestamp>(columnIndex);
}

Ref<IDbBlob> TDbPostgreSQLResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  const std::string_view text = RawText(columnIndex);
  if (oidAsBlob_ && Metadata->GetColumnType(columnIndex) == stBinaryStream) {
    const Oid object = LastWasNull ? 0 : static_cast<Oid>(ReadInteger<uint32_t>(text));
    return Ref<IDbBlob>(new TDbPostgreSQLBlob(Session, object));
  }
  if (LastWasNull) return Ref<IDbBlob>(new TDbAbstractBlob());
  return PgTextValue<stBinaryStream>(text, nullptr);
}

[[gnu::hot]] bool TDbPostgreSQLResultSet::Next() {
  CheckClosed();
  if (streamFailure_) throw *streamFailure_;
  if (!QueryHandle && !rowsReleased_ && !streamEnded_) Session->CheckOpen();
  if (MaxRows > 0 && RowNo >= MaxRows) {
    // The rows beyond the limit are not wanted: a stream's rest is read and
    // dropped, so that the connection is free.
    EndStream();
    return false;
  }
  if (rowsReleased_ || RowNo > LastRowNo) return false;
  if (!streamed_) {
    ++RowNo;
    return RowNo <= LastRowNo;
  }
  if (pendingFirst_) {
    pendingFirst_ = false;
    RowNo = LastRowNo = 1;
    return true;
  }
  if (!streamEnded_) {
    bool more;
    ExecStatusType status = PGRES_FATAL_ERROR;
    try {
      // The next row takes the place of the one before.
      more = Session->NextResult(result_, connection_.Get(), sql_, &status);
      QueryHandle = result_.Get();
    } catch (const EDbSQLException& failure) {
      // The server failed at this row (an error computing it, the
      // connection lost): the rest of the stream is gone.
      streamFailure_ = failure;
      streamEnded_ = true;
      pendingFirst_ = false;
      result_.Free();
      QueryHandle = nullptr;
      RowNo = LastRowNo + 1;
      throw;
    }
    // The rows end with a result of none (or a command's result after them).
    if (more && status == PGRES_SINGLE_TUPLE) {
      RowNo = ++LastRowNo;
      return true;
    }
    EndStream();
  }
  RowNo = LastRowNo + 1;
  return false;
}

bool TDbPostgreSQLResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  if (streamed_) {
    if (row == RowNo + 1) return Next();
    RaiseForwardOnly();
  }
  if (!QueryHandle && !rowsReleased_) Session->CheckOpen();
  if (MaxRows > 0 && row > MaxRows) return false;
  if (rowsReleased_) return false;
  if (row < 0) {
    row = LastRowNo + row + 1;
    if (row < 0) row = 0;
  }
  if (ResultSetType == rkForwardOnly) RaiseForwardOnly();
  if (row > LastRowNo + 1) return false;
  RowNo = row;
  return row >= 1 && row <= LastRowNo;
}

void TDbPostgreSQLResultSet::FetchInto(TDbRowAccessor& accessor) {
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle) CheckRow();
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  // The direct path needs the buffer's columns to be this result's columns
  // with their own types; anything else goes the getters' way.
  bool same = types.size() == static_cast<size_t>(fieldCount_);
  for (int i = 0; same && i < fieldCount_; ++i)
    same = ColumnsInfo->Column(i)->ColumnType == types[static_cast<size_t>(i)];
  if (!same) {
    accessor.FetchFrom(this);
    return;
  }
  // Blobs of the row are cut from the cache's arena.
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  const int row = ClientRow();
  std::string decoded;
  for (int i = 0; i < fieldCount_; ++i) {
    const int length = rowCalls_.GetLength(QueryHandle, row, i);
    // Only an empty text may stand for NULL.
    if (length == 0 && rowCalls_.GetIsNull(QueryHandle, row, i)) continue;
    std::string_view text(rowCalls_.GetValue(QueryHandle, row, i), static_cast<size_t>(length));
    switch (forms_[static_cast<size_t>(i)]) {
      case tfBinary:
        decoded = DecodeByteaText(text);
        text = decoded;
        break;
      case tfBlankPadded:
        text = TrimTrailing(text);
        break;
      case tfMoney:
        decoded = MoneyNumber(text);
        text = decoded;
        break;
      case tfZoned:
        // A column held as text keeps the whole text.
        if (types[static_cast<size_t>(i)] != stString) text = WithoutOffset(text);
        break;
      case tfPlain:
        break;
    }
    const int32_t column = i + 1;
    if (oidAsBlob_ && types[static_cast<size_t>(i)] == stBinaryStream) {
      // A large object, read from the server when the row's blob is read
      // (not while the rows still arrive: nothing else may run then).
      accessor.SetBlob(column,
                       Ref<IDbBlob>(new TDbPostgreSQLBlob(Session, ReadInteger<uint32_t>(text))));
      continue;
    }
    // A text stream's text is kept by the cache's row store as it is.
    if (types[static_cast<size_t>(i)] == stAsciiStream) {
      accessor.PutText(column, text);
      continue;
    }
    VisitSqlType(types[static_cast<size_t>(i)], [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown) accessor.Put<T>(column, PgTextValue<T>(text, arena));
    });
  }
}
