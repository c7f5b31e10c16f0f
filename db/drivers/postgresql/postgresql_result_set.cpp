// Reading complete PostgreSQL results.

#include "db/drivers/postgresql/postgresql_result_set.h"

#include <algorithm>
#include <charconv>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_blob.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_result_set_metadata.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "db/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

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

// The whole text as a decimal integer of type T; 0 when it is no number or
// does not fit.
template <typename T>
T ReadInteger(std::string_view text) {
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// A number with "." as decimal separator (a leading "$" dropped), 0 when
// it is none. Plain decimal texts, as the server writes numbers, are read
// directly.
double ReadFloat(std::string_view text) {
  double plain;
  if (TryReadPlainDecimal(text, plain)) return plain;
  if (!text.empty() && text[0] != '$' && text[0] != '+') {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return static_cast<double>(SqlTextToFloatDef(text, 0));
}

// True for "Y", "YES", "T", "TRUE" in any letter case and for a non-zero
// integer.
bool ReadBoolean(std::string_view text) {
  if (text.size() == 1) {
    const char c = text[0];
    if (c == 't' || c == 'T' || c == 'y' || c == 'Y') return true;
    if (c == 'f' || c == 'F' || c == 'n' || c == 'N' || c == '0') return false;
  }
  return TextToBoolean(text);
}

// The value of type T a server text stands for: the driver's one
// conversion, shared by the typed getters and the direct row fill. Blobs
// are cut from `arena` (a cache's; none: a block of their own each).
template <TDbSQLType T>
TDbSqlValue<T> PgTextValue(std::string_view text, TDbBlobArena* arena) {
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
    return DateOf(ReadMoment(text, HasDashedDate(text)));
  else if constexpr (T == stTime)
    return TimeOf(ReadMoment(text, HasColonTime(text)));
  else if constexpr (T == stTimestamp)
    return ReadMoment(text, HasDashedDate(text));
  else if constexpr (IsStreamSqlType(T))
    return TDbPackedBlob::Create(text.data(), RangeChecked<int32_t>(text.size()), arena);
  else
    return TDbNoSqlValue{};
}

// Trailing blanks and control characters cut off.
std::string_view TrimTrailing(std::string_view text) {
  size_t size = text.size();
  while (size > 0 && static_cast<unsigned char>(text[size - 1]) <= ' ') --size;
  return text.substr(0, size);
}

Ref<IDbDatabaseMetadata> CatalogOf(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

}  // namespace

template <TDbSQLType T>
TDbSqlValue<T> TDbPostgreSQLResultSet::Read(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, T);
  const std::string_view text = RawText(columnIndex);
  if (LastWasNull) return TDbSqlValue<T>{};
  return PgTextValue<T>(text, nullptr);
}

TDbPostgreSQLResultSet::TDbPostgreSQLResultSet(const Ref<TDbPostgreSQLSession>& session,
                                               const Ref<IDbStatement>& statement,
                                               const std::string& sql, TDbPostgreSQLResult& result)
    : TDbAbstractResultSet(statement, sql,
                           new TDbPostgreSQLResultSetMetadata(CatalogOf(statement), sql, this)),
      Session(session),
      PlainDriver(session->PlainDriver()) {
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
  LastRowNo = PlainDriver->PQntuples(QueryHandle);
  ColumnsInfo->Clear();
  fieldCount_ = PlainDriver->PQnfields(QueryHandle);
  forms_.assign(static_cast<size_t>(fieldCount_), tfPlain);
  for (int i = 0; i < fieldCount_; ++i) {
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    const char* label = PlainDriver->PQfname(QueryHandle, i);
    column->ColumnLabel = label ? label : "";
    column->Nullable = nlNullable;
    const Oid typeOid = PlainDriver->PQftype(QueryHandle, i);
    DefineColumnType(*column, typeOid, oidAsBlob_);
    if (column->Precision == 0)
      column->Precision = std::max(
          {PlainDriver->PQfmod(QueryHandle, i) - 4, PlainDriver->PQfsize(QueryHandle, i), 0});
    if (((column->ColumnType == stString || column->ColumnType == stUnicodeString) &&
         column->Precision == 0) ||
        column->ColumnLabel == "expr")
      column->Precision = 255;
    if (typeOid == kPgByteaOid)
      forms_[static_cast<size_t>(i)] = tfBinary;
    else if (typeOid == kPgBpcharOid)
      forms_[static_cast<size_t>(i)] = tfBlankPadded;
  }
  TDbAbstractResultSet::Open();
}

void TDbPostgreSQLResultSet::Close() {
  result_.Free();
  QueryHandle = nullptr;
  decoded_.clear();
  TDbAbstractResultSet::Close();
}

void TDbPostgreSQLResultSet::ReleaseRows() {
  result_.Free();
  QueryHandle = nullptr;
  rowsReleased_ = true;
  RowNo = LastRowNo + 1;
}

void TDbPostgreSQLResultSet::FitColumnsToValues() {
  if (!QueryHandle) return;
  for (int i = 0; i < fieldCount_; ++i) {
    TDbColumnInfo& column = *ColumnsInfo->Column(i);
    if (column.ColumnType != stString && column.ColumnType != stBytes) continue;
    int32_t longest = 0;
    for (int row = 0; row < LastRowNo; ++row)
      longest = std::max(longest, PlainDriver->PQgetlength(QueryHandle, row, i));
    column.Precision = std::max(column.Precision, longest);
  }
}

void TDbPostgreSQLResultSet::CheckRow() {
  CheckClosed();
  if (!QueryHandle && !rowsReleased_) Session->CheckOpen();
  throw EDbSQLException(SRowDataIsNotAvailable);
}

std::string_view TDbPostgreSQLResultSet::RawText(int32_t columnIndex) {
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle) CheckRow();
  const int field = columnIndex - 1;
  if (field < 0 || field >= fieldCount_)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  const int row = RowNo - 1;
  LastWasNull = PlainDriver->PQgetisnull(QueryHandle, row, field) != 0;
  if (LastWasNull) return std::string_view();
  const std::string_view text(
      PlainDriver->PQgetvalue(QueryHandle, row, field),
      static_cast<size_t>(PlainDriver->PQgetlength(QueryHandle, row, field)));
  switch (forms_[static_cast<size_t>(field)]) {
    case tfBinary:
      decoded_ = DecodeByteaText(text);
      return decoded_;
    case tfBlankPadded:
      return TrimTrailing(text);
    case tfPlain:
      break;
  }
  return text;
}

bool TDbPostgreSQLResultSet::IsNull(int32_t columnIndex) {
  if (RowNo < 1 || RowNo > LastRowNo || !QueryHandle) CheckRow();
  if (columnIndex < 1 || columnIndex > fieldCount_)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  return PlainDriver->PQgetisnull(QueryHandle, RowNo - 1, columnIndex - 1) != 0;
}

std::string TDbPostgreSQLResultSet::GetString(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  return std::string(RawText(columnIndex));
}

std::u16string TDbPostgreSQLResultSet::GetUnicodeString(int32_t columnIndex) {
  return Read<stUnicodeString>(columnIndex);
}
bool TDbPostgreSQLResultSet::GetBoolean(int32_t columnIndex) {
  return Read<stBoolean>(columnIndex);
}
int8_t TDbPostgreSQLResultSet::GetByte(int32_t columnIndex) { return Read<stByte>(columnIndex); }
int16_t TDbPostgreSQLResultSet::GetShort(int32_t columnIndex) { return Read<stShort>(columnIndex); }
int32_t TDbPostgreSQLResultSet::GetInt(int32_t columnIndex) { return Read<stInteger>(columnIndex); }
int64_t TDbPostgreSQLResultSet::GetLong(int32_t columnIndex) { return Read<stLong>(columnIndex); }
float TDbPostgreSQLResultSet::GetFloat(int32_t columnIndex) { return Read<stFloat>(columnIndex); }
double TDbPostgreSQLResultSet::GetDouble(int32_t columnIndex) {
  return Read<stDouble>(columnIndex);
}
long double TDbPostgreSQLResultSet::GetBigDecimal(int32_t columnIndex) {
  return Read<stBigDecimal>(columnIndex);
}
TByteDynArray TDbPostgreSQLResultSet::GetBytes(int32_t columnIndex) {
  return Read<stBytes>(columnIndex);
}
TDateTime TDbPostgreSQLResultSet::GetDate(int32_t columnIndex) { return Read<stDate>(columnIndex); }
TDateTime TDbPostgreSQLResultSet::GetTime(int32_t columnIndex) { return Read<stTime>(columnIndex); }
TDateTime TDbPostgreSQLResultSet::GetTimestamp(int32_t columnIndex) {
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

bool TDbPostgreSQLResultSet::Next() {
  CheckClosed();
  if (!QueryHandle && !rowsReleased_) Session->CheckOpen();
  if (MaxRows > 0 && RowNo >= MaxRows) return false;
  if (rowsReleased_ || RowNo > LastRowNo) return false;
  ++RowNo;
  return RowNo <= LastRowNo;
}

bool TDbPostgreSQLResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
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
  const int row = RowNo - 1;
  std::string decoded;
  for (int i = 0; i < fieldCount_; ++i) {
    const int length = PlainDriver->PQgetlength(QueryHandle, row, i);
    // Only an empty text may stand for NULL.
    if (length == 0 && PlainDriver->PQgetisnull(QueryHandle, row, i)) continue;
    std::string_view text(PlainDriver->PQgetvalue(QueryHandle, row, i),
                          static_cast<size_t>(length));
    switch (forms_[static_cast<size_t>(i)]) {
      case tfBinary:
        decoded = DecodeByteaText(text);
        text = decoded;
        break;
      case tfBlankPadded:
        text = TrimTrailing(text);
        break;
      case tfPlain:
        break;
    }
    const int32_t column = i + 1;
    VisitSqlType(types[static_cast<size_t>(i)], [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown) accessor.Put<T>(column, PgTextValue<T>(text, arena));
    });
  }
}
