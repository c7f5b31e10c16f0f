/*
 * Reads the rows of an executed statement one at a time out of a single descriptor area that each
 * fetch overwrites. Open describes the columns and picks a reader kind for each; Next fetches, and
 * the getters or FetchInto then decode the current row, taking a short path for the common storage
 * types and leaving the rest to the general conversions of Result. The statement handle is freed
 * as soon as the rows run out, or else on Close or destruction. Column defaults and blob contents
 * are read from the server only when they are first needed.
 */
#include "db/drivers/interbase/interbase_result_set.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_value_conversion.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"

// The base class gets no metadata object; the catalog is kept here instead, for ReadDefaults
// alone.
TDbInterbase6ResultSetMetadata::TDbInterbase6ResultSetMetadata(
    const Ref<IDbDatabaseMetadata>& catalog, const std::string& sql,
    TDbAbstractResultSet* resultSet)
    : TDbAbstractResultSetMetadata(nullptr, sql, resultSet), Catalog(catalog) {}

// The reference is taken before the catalog is read and stays good, because ReadDefaults updates
// the column records in place. Without a catalog the values set by Open are returned.
TDbColumnInfo& TDbInterbase6ResultSetMetadata::CatalogColumn(int32_t column) {
  TDbColumnInfo& info = ColumnInfo(column);
  if (!DefaultsRead && Catalog) ReadDefaults();
  return info;
}

std::string TDbInterbase6ResultSetMetadata::GetDefaultValue(int32_t column) {
  return CatalogColumn(column).DefaultValue;
}

bool TDbInterbase6ResultSetMetadata::IsAutoIncrement(int32_t column) {
  return CatalogColumn(column).AutoIncrement;
}

bool TDbInterbase6ResultSetMetadata::IsWritable(int32_t column) {
  return CatalogColumn(column).Writable;
}

bool TDbInterbase6ResultSetMetadata::IsDefinitelyWritable(int32_t column) {
  return CatalogColumn(column).DefinitelyWritable;
}

bool TDbInterbase6ResultSetMetadata::IsReadOnly(int32_t column) {
  return CatalogColumn(column).ReadOnly;
}

// Completes all columns in one pass, whichever one was asked for, by matching table and column
// names against the catalog.
void TDbInterbase6ResultSetMetadata::ReadDefaults() {
  // The names are exact: "_" and "%" in them are no wildcards. (A backslash
  // of the name stays as it is: it is never followed by a bare wildcard.)
  auto literal = [](const std::string& name) {
    std::string pattern;
    for (char c : name) {
      // MY_TAB becomes MY\_TAB; unescaped, the pattern would also match a table such as MYXTAB.
      if (c == '_' || c == '%') pattern += '\\';
      pattern += c;
    }
    return pattern;
  };
  // Holds the catalog rows of each table met so far, so a join of two tables costs two lookups
  // however many columns it has.
  std::vector<std::pair<std::string, Ref<IDbResultSet>>> tables;
  for (int32_t i = 1; i <= GetColumnCount(); ++i) {
    TDbColumnInfo& info = ColumnInfo(i);
    // Columns without a source table or name, such as expressions, have nothing to look up and
    // keep what Open set.
    if (info.TableName.empty() || info.ColumnName.empty()) continue;
    auto table = std::find_if(tables.begin(), tables.end(),
                              [&](const auto& t) { return t.first == info.TableName; });
    if (table == tables.end()) {
      // A name the catalog cannot look up (longer than its patterns allow
      // once escaped) leaves its table's columns without defaults.
      const std::string pattern = literal(info.TableName);
      // Escaping at most doubles a name, so one of up to 31 characters always fits the limit of
      // 62. An empty reference is stored as well, which keeps a rejected name from being tried
      // again for the table's next column.
      table = tables.insert(tables.end(),
                            {info.TableName, pattern.size() > 62
                                                 ? Ref<IDbResultSet>()
                                                 : Catalog->GetColumns("", "", pattern, "")});
    }
    Ref<IDbResultSet>& rows = table->second;
    if (!rows) continue;
    // The rows are shared by all columns of the table, so each search has to start from the top
    // again.
    rows->BeforeFirst();
    while (rows->Next()) {
      if (rows->GetStringByName("TABLE_NAME") == info.TableName &&
          rows->GetStringByName("COLUMN_NAME") == info.ColumnName) {
        info.DefaultValue = rows->GetStringByName("COLUMN_DEF");
        info.AutoIncrement = rows->GetBooleanByName("AUTO_INCREMENT");
        // The catalog can only take writability away: a column that Open marked read-only stays so
        // even if the catalog calls it writable.
        if (!rows->GetBooleanByName("WRITABLE")) {
          info.Writable = false;
          info.DefinitelyWritable = false;
          info.ReadOnly = true;
        }
        break;
      }
    }
  }
  // Set last, so that a lookup that raises leaves the flag clear and the next request tries again.
  DefaultsRead = true;
}

TDbInterbase6ResultSet::TDbInterbase6ResultSet(const Ref<IDbStatement>& statement,
                                               const std::string& sql, bool cachedBlob,
                                               const Ref<TDbResultSQLDA>& result,
                                               const std::string& cursorName,
                                               isc_stmt_handle handle, bool singleton)
    : TDbAbstractResultSet(statement, sql,
                           new TDbInterbase6ResultSetMetadata(
                               statement->GetConnection()->GetMetadata(), sql, this)),
      Connection(RefCast<IDbInterbase6Connection>(statement->GetConnection())),
      Result(result),
      CursorName(cursorName),
      CachedBlob(cachedBlob),
      Handle(handle),
      Singleton(singleton) {
  PlainDriver = Connection->GetPlainDriver();
  // Remembered so that Next and FreeHandle can tell when the connection has moved on to another
  // attachment, in which this handle means nothing.
  Attachment = Connection->GetAttachment();
  Owner = ConnectionObject(Connection.Get());
  // Only a real handle is counted, in step with FreeHandle, which reports nothing for a zero one.
  if (Handle != 0 && Owner) Owner->CursorOpened();
  ResultSetType = rkForwardOnly;
  ResultSetConcurrency = raReadOnly;
  Open();
}

TDbInterbase6ResultSet::~TDbInterbase6ResultSet() {
  // An exception that left a destructor would end the program, so a failed release stops here.
  try {
    FreeHandle();
  } catch (...) {
    // Nothing can be reported from here; the handle is forgotten.
  }
}

// Works in two passes over the descriptor: the first fills the column records shown to callers,
// the second chooses how each column's stored value is decoded.
void TDbInterbase6ResultSet::Open() {
  if (Handle == 0) throw EDbSQLException(SCanNotRetrieveResultSetData);
  ColumnsInfo->Clear();
  for (int i = 0; i < Result->DescribedCount(); ++i) {
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    column->ColumnType = Result->GetColumnSqlType(i);
    column->ColumnName = Result->GetSqlName(i);
    column->TableName = Result->GetRelationName(i);
    column->ColumnLabel = Result->GetAliasName(i);
    // A text's width in characters: its declared bytes over the widest
    // character of its character set (VARCHAR(5) in UTF8 has 20 bytes).
    if (column->ColumnType == stString || column->ColumnType == stUnicodeString)
      column->Precision =
          Result->GetDeclaredLength(i) / CharsetBytesPerCharacter(Result->GetServerSubType(i));
    else if (column->ColumnType == stBytes)
      column->Precision = Result->GetDeclaredLength(i);
    column->Scale = Result->GetScaleDigits(i);
    // Times keep ten-thousandths of a second: their texts show four
    // decimals.
    if (column->ColumnType == stTime || column->ColumnType == stTimestamp) column->Scale = 4;
    // A scaled integer's digits: those of its stored width.
    if (column->Scale > 0 && column->ColumnType != stTime && column->ColumnType != stTimestamp)
      column->Precision = Result->GetServerType(i) == SQL_INT64  ? 18
                          : Result->GetServerType(i) == SQL_LONG ? 9
                                                                 : 4;
    column->Nullable = Result->IsNullableColumn(i) ? nlNullable : nlNoNulls;
    column->AutoIncrement = false;
    // A range test on the enumeration: it depends on the signed numeric types lying between
    // stShort and stBigDecimal.
    column->Signed = column->ColumnType >= stShort && column->ColumnType <= stBigDecimal;
    column->Searchable = !Result->IsBlobColumn(i);
    column->CaseSensitive = column->ColumnType == stString;
    // A value that cannot be traced to a named column of a table cannot be written back, and the
    // server's row key is never writable.
    column->ReadOnly = column->TableName.empty() || column->ColumnName.empty() ||
                       column->ColumnName == "RDB$DB_KEY" || column->ColumnType == stUnknown;
    column->Writable = !column->ReadOnly;
    column->DefinitelyWritable = !column->ReadOnly;
  }
  // Starts from default readers; a column that no case below claims keeps its default kind and is
  // read through Result.
  readers_.assign(static_cast<size_t>(Result->DescribedCount()), TDbIbColumnReader{});
  const XSQLDA* area = Result->GetArea();
  for (size_t i = 0; i < readers_.size(); ++i) {
    const XSQLVAR& var = area->sqlvar[i];
    TDbIbColumnReader& reader = readers_[i];
    // The server gives the scale as a negative power of ten: NUMERIC(9,2) has sqlscale -2, hence 2
    // digits.
    const int digits = -var.sqlscale;
    // The lowest bit of sqltype only says whether the column may be null (496 and 497 are both
    // SQL_LONG), so it is masked off before comparing.
    switch (var.sqltype & ~1) {
      case SQL_VARYING: case SQL_TEXT:
        // Texts in the octets character set hold raw bytes and are not given the text reader.
        if (var.sqlsubtype != kCharsetOctets) reader.Kind = ikText;
        break;
      case SQL_SHORT: case SQL_LONG: case SQL_INT64:
        // A scale that is positive or has too many digits matches neither branch, which leaves the
        // column to the general conversions.
        if (digits > 0 && digits <= kMaxScaleDigits)
          reader.Kind = ikScaled;
        else if (digits == 0)
          reader.Kind = (var.sqltype & ~1) == SQL_SHORT  ? ikShort
                        : (var.sqltype & ~1) == SQL_LONG ? ikLong
                                                         : ikInt64;
        // Digits is unsigned, so a negative count is raised to 0 first; -1 would otherwise be
        // stored as 255.
        reader.Digits = static_cast<uint8_t>(std::max(0, digits));
        break;
      case SQL_FLOAT: reader.Kind = ikFloat; break;
      case SQL_DOUBLE: case SQL_D_FLOAT: reader.Kind = ikDouble; break;
      case SQL_TIMESTAMP: reader.Kind = ikTimestamp; break;
      case SQL_TYPE_TIME: reader.Kind = ikTime; break;
      case SQL_TYPE_DATE: reader.Kind = ikDate; break;
      default: break;
    }
  }
  // The new readers have lost their DirectFill marks, so the layout they were settled for is
  // forgotten too.
  fillLayout_ = 0;
  TDbAbstractResultSet::Open();
}

// FetchStatus is 0 while rows may follow and nonzero afterwards, and a MaxRows of 0 or less means
// no limit. With MaxRows 2, the third call fetches nothing, sets the status to 100 and returns
// false.
bool TDbInterbase6ResultSet::Next() {
  CheckClosed();
  if ((MaxRows <= 0 || LastRowNo < MaxRows) && FetchStatus == 0) {
    // The single row is already in the descriptor, so nothing is fetched; the status of 100 makes
    // the next call report the end.
    if (Singleton) {
      FetchStatus = 100;
      RowNo = LastRowNo = 1;
      return true;
    }
    // The cursor went with the attachment it was opened in.
    if (Handle == 0 || Connection->IsClosed() || Connection->GetAttachment() != Attachment)
      throw EDbSQLException(SConnectionIsNotOpened);
    ISC_STATUS_ARRAY status = {};
    // The client returns 0 for a row and 100 after the last one. On an error the status stays
    // nonzero, so a further Next does not fetch again.
    FetchStatus = PlainDriver->isc_dsql_fetch(status, &Handle, Connection->GetDialect(),
                                              Result->GetArea());
    try {
      CheckStatusVector(PlainDriver.Get(), status, lgOther, "");
    } catch (const EDbSQLException& error) {
      if (Owner) Owner->NoteFailure(error);
      throw;
    }
    if (FetchStatus == 0) {
      ++RowNo;
      LastRowNo = RowNo;
      return true;
    }
  }
  // Past the last row (or the row limit): nothing is fetched any more, and
  // the server statement is freed at once.
  if (FetchStatus == 0) FetchStatus = 100;
  // Placing RowNo beyond LastRowNo is what makes FetchInto and GetBlob refuse to read. For an
  // empty result this gives 1 against 0, and repeated calls do not move it further.
  RowNo = LastRowNo + 1;
  FreeHandle();
  return false;
}

// May be called any number of times: Next, Close and the destructor all come here, and only the
// first call with a live handle does the work.
void TDbInterbase6ResultSet::FreeHandle() {
  if (Handle == 0) return;
  const isc_stmt_handle handle = Handle;
  // Cleared before the release, so that a release that fails is not attempted a second time by
  // Close or the destructor.
  Handle = 0;
  // A handle of an attachment that has ended was freed with it.
  if (Connection->IsClosed() || Connection->GetAttachment() != Attachment) return;
  try {
    ::ReleaseStatement(PlainDriver.Get(), handle);
  } catch (...) {
    // The owner is told even when the release fails; otherwise its count of open cursors would
    // never come down again.
    if (Owner) Owner->CursorClosed();
    throw;
  }
  if (Owner) Owner->CursorClosed();
}

void TDbInterbase6ResultSet::Close() {
  FreeHandle();
  TDbAbstractResultSet::Close();
}

// Each fetch overwrites the only row buffer, so there is no earlier row to go back to.
bool TDbInterbase6ResultSet::MoveAbsolute(int32_t) {
  throw EDbSQLException(SOperationIsNotAllowedForwardOnly);
}

std::string TDbInterbase6ResultSet::GetCursorName() { return CursorName; }

// Calls Value for the sake of its side effects, LastWasNull among them, and turns the 1-based
// column into the descriptor's 0-based index: column 3 gives 2.
int TDbInterbase6ResultSet::Checked(int32_t columnIndex, TDbSQLType type) {
  Value(columnIndex, type);
  return columnIndex - 1;
}

void TDbInterbase6ResultSet::RaiseNoRow() { throw EDbSQLException(SRowDataIsNotAvailable); }

// Goes to the descriptor without Value, so it checks the column range itself and leaves
// LastWasNull as the last getter set it.
bool TDbInterbase6ResultSet::IsNull(int32_t columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > Result->DescribedCount())
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  return Result->IsNullValue(columnIndex - 1);
}

namespace {

template <typename V>
V Stored(const XSQLVAR& var) {
  V value;
  // Copied bytewise because sqldata is a plain character buffer, which must not be read through a
  // pointer to another type. V has to match the column's stored width.
  std::memcpy(&value, var.sqldata, sizeof value);
  return value;
}

// The integer a SHORT, LONG or INT64 variable stores.
int64_t StoredInteger(const XSQLVAR& var) {
  // Anything but SHORT and LONG is read as eight bytes, so callers must pass integer columns only.
  switch (var.sqltype & ~1) {
    case SQL_SHORT: return Stored<ISC_SHORT>(var);
    case SQL_LONG: return Stored<ISC_LONG>(var);
    default: return Stored<ISC_INT64>(var);
  }
}

// The stored characters of a text variable (fixed-length texts without
// their trailing blanks).
std::string_view StoredText(const XSQLVAR& var) {
  // A varying text starts with a two-byte length: for "abc" in a VARCHAR(10) that is 3, and the
  // characters begin at offset 2. The view points into the row buffer and holds only until the
  // next fetch.
  if ((var.sqltype & ~1) == SQL_VARYING)
    return std::string_view(var.sqldata + 2, Stored<ISC_USHORT>(var));
  // A CHAR(5) holding "ab" arrives as five bytes and is cut to 2; a text of blanks alone becomes
  // empty.
  size_t length = static_cast<size_t>(var.sqllen);
  while (length > 0 && var.sqldata[length - 1] == ' ') --length;
  return std::string_view(var.sqldata, length);
}

}  // namespace

std::string TDbInterbase6ResultSet::GetString(int32_t columnIndex) {
  const XSQLVAR& var = Value(columnIndex, stString);
  if (LastWasNull) return std::string();
  if (ReaderOf(columnIndex).Kind == ikText) return std::string(StoredText(var));
  return Result->ReadString(columnIndex - 1);
}
bool TDbInterbase6ResultSet::GetBoolean(int32_t columnIndex) {
  return Result->ReadBoolean(Checked(columnIndex, stBoolean));
}

// Serves all four integer getters, which differ only in type and range. For GetByte, a stored
// SHORT of 300 fails the quick test, is read again as a 64-bit value and raises because it exceeds
// 127.
int64_t TDbInterbase6ResultSet::ReadInteger(int32_t columnIndex, TDbSQLType type,
                                            int64_t minimum, int64_t maximum) {
  const XSQLVAR& var = Value(columnIndex, type);
  if (LastWasNull) return 0;
  // An unscaled integer within the getter's range is the stored one.
  const TDbIbValueKind kind = ReaderOf(columnIndex).Kind;
  if (kind == ikShort || kind == ikLong || kind == ikInt64) {
    const int64_t value = kind == ikShort  ? Stored<ISC_SHORT>(var)
                          : kind == ikLong ? Stored<ISC_LONG>(var)
                                           : Stored<ISC_INT64>(var);
    if (value >= minimum && value <= maximum) return value;
  }
  const int index = columnIndex - 1;
  // A float beyond the 64-bit range (or none) has no integer to read.
  if (Result->GetColumnSqlType(index) == stDouble || Result->GetColumnSqlType(index) == stFloat) {
    // Checked before the conversion, since casting such a double to an integer is undefined. The
    // upper bound is 2^63, one more than the largest 64-bit integer, and the negated form also
    // catches a NaN, for which every comparison is false.
    const double value = Result->ReadDouble(index);
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
      RaiseValueOutOfRange({columnIndex, 0}, Result->ReadString(index), type);
  }
  const int64_t value = Result->ReadLong(index);
  // A value the getter's type cannot hold raises rather than wrapping.
  if (value < minimum || value > maximum)
    RaiseValueOutOfRange({columnIndex, 0}, Result->ReadString(index), type);
  return value;
}

// The narrowing casts here and in the next two getters lose nothing, because ReadInteger has
// already held the value to the same bounds.
int8_t TDbInterbase6ResultSet::GetByte(int32_t columnIndex) {
  return static_cast<int8_t>(ReadInteger(columnIndex, stByte, INT8_MIN, INT8_MAX));
}
int16_t TDbInterbase6ResultSet::GetShort(int32_t columnIndex) {
  return static_cast<int16_t>(ReadInteger(columnIndex, stShort, INT16_MIN, INT16_MAX));
}
int32_t TDbInterbase6ResultSet::GetInt(int32_t columnIndex) {
  return static_cast<int32_t>(ReadInteger(columnIndex, stInteger, INT32_MIN, INT32_MAX));
}
int64_t TDbInterbase6ResultSet::GetLong(int32_t columnIndex) {
  return ReadInteger(columnIndex, stLong, INT64_MIN, INT64_MAX);
}
float TDbInterbase6ResultSet::GetFloat(int32_t columnIndex) {
  const int index = Checked(columnIndex, stFloat);
  // 1e39 raises, as a single ends near 3.4e38, while a stored infinity or NaN is passed on as it
  // is.
  const double value = Result->ReadDouble(index);
  // A finite double beyond the single range raises rather than reading as
  // an infinity.
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
    RaiseValueOutOfRange({columnIndex, 0}, Result->ReadString(index), stFloat);
  return static_cast<float>(value);
}
double TDbInterbase6ResultSet::GetDouble(int32_t columnIndex) {
  const XSQLVAR& var = Value(columnIndex, stDouble);
  if (LastWasNull) return 0;
  const TDbIbColumnReader& reader = ReaderOf(columnIndex);
  // A LONG converts exactly, but an INT64 beyond 2^53 is rounded to the nearest double. A scaled
  // 12345 with 2 digits reads as 123.45.
  switch (reader.Kind) {
    case ikDouble: return Stored<double>(var);
    case ikLong: return Stored<ISC_LONG>(var);
    case ikInt64: return static_cast<double>(Stored<ISC_INT64>(var));
    case ikScaled:
      return ScaledIntegerToDouble(StoredInteger(var), reader.Digits);
    default: return Result->ReadDouble(columnIndex - 1);
  }
}
long double TDbInterbase6ResultSet::GetBigDecimal(int32_t columnIndex) {
  return Result->ReadBigDecimal(Checked(columnIndex, stBigDecimal));
}
TByteDynArray TDbInterbase6ResultSet::GetBytes(int32_t columnIndex) {
  return StringToBytes(Result->ReadBytes(Checked(columnIndex, stBytes)));
}
TDateTime TDbInterbase6ResultSet::GetDate(int32_t columnIndex) {
  return Result->ReadDate(Checked(columnIndex, stDate));
}
TDateTime TDbInterbase6ResultSet::GetTime(int32_t columnIndex) {
  return Result->ReadTime(Checked(columnIndex, stTime));
}
TDateTime TDbInterbase6ResultSet::GetTimestamp(int32_t columnIndex) {
  const XSQLVAR& var = Value(columnIndex, stTimestamp);
  if (LastWasNull) return 0;
  // Only a true timestamp column is decoded here; dates, times and texts take the general
  // conversion below.
  if (ReaderOf(columnIndex).Kind == ikTimestamp) {
    const auto stamp = Stored<ISC_TIMESTAMP>(var);
    return ComposeDateTime(DecodeIbDate(stamp.timestamp_date), DecodeIbTime(stamp.timestamp_time));
  }
  return Result->ReadTimestamp(columnIndex - 1);
}

// Decides once per buffer layout which columns FetchInto may store without a getter, so the type
// comparison is not repeated for every row. The marks hold until an accessor with another LayoutId
// comes along.
void TDbInterbase6ResultSet::SettleFill(const TDbRowAccessor& accessor) {
  fillLayout_ = accessor.LayoutId();
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  // With differing column counts the positions cannot be paired, and FetchInto leaves the whole
  // row to the accessor. The layout has been recorded by then, so this outcome is remembered too.
  fillCovers_ = types.size() == readers_.size();
  if (!fillCovers_) return;
  for (size_t i = 0; i < readers_.size(); ++i) {
    TDbIbColumnReader& reader = readers_[i];
    const TDbSQLType type = types[i];
    // Stored straight when the buffer column has the type the getters give
    // the column (a scaled SHORT or LONG: Double; a scaled INT64:
    // BigDecimal).
    const int base = Result->GetArea()->sqlvar[i].sqltype & ~1;
    switch (reader.Kind) {
      case ikText: reader.DirectFill = type == stString; break;
      case ikShort: reader.DirectFill = type == stShort; break;
      case ikLong: reader.DirectFill = type == stInteger; break;
      case ikInt64: reader.DirectFill = type == stLong; break;
      case ikScaled:
        // NUMERIC(9,2) stored as a LONG goes straight into a Double column, and NUMERIC(18,4)
        // stored as an INT64 into a BigDecimal one.
        reader.DirectFill = type == (base == SQL_INT64 ? stBigDecimal : stDouble);
        break;
      case ikFloat: reader.DirectFill = type == stFloat; break;
      case ikDouble: reader.DirectFill = type == stDouble; break;
      case ikTimestamp: reader.DirectFill = type == stTimestamp; break;
      case ikTime: reader.DirectFill = type == stTime; break;
      case ikDate: reader.DirectFill = type == stDate; break;
      case ikGeneral: reader.DirectFill = false; break;
    }
  }
}

// Copies the current row into the accessor's buffer column by column. Direct and getter-based
// columns may be mixed within one row, since the choice is made for each column.
void TDbInterbase6ResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo) RaiseNoRow();
  if (accessor.LayoutId() != fillLayout_) SettleFill(accessor);
  // (Without a buffer the getters' fill raises the accessor's error.)
  if (!fillCovers_ || !accessor.RowBuffer()) {
    accessor.FetchFrom(this);
    return;
  }
  const XSQLVAR* vars = Result->GetArea()->sqlvar;
  const int32_t count = static_cast<int32_t>(readers_.size());
  for (int32_t i = 0; i < count; ++i) {
    const XSQLVAR& var = vars[i];
    const TDbIbColumnReader& reader = readers_[static_cast<size_t>(i)];
    const int32_t column = i + 1;
    if (!reader.DirectFill) {
      // The buffer wants another type than the stored one, so the getter for the buffer's type
      // does the conversion and its range checks.
      accessor.FetchColumnFrom(this, column);
      continue;
    }
    // A null value leaves the fresh buffer's column null.
    if (var.sqlind && *var.sqlind == -1) continue;
    switch (reader.Kind) {
      case ikText:
        accessor.Put<stString>(column, StoredText(var));
        break;
      case ikShort:
        accessor.Put<stShort>(column, Stored<ISC_SHORT>(var));
        break;
      case ikLong:
        accessor.Put<stInteger>(column, Stored<ISC_LONG>(var));
        break;
      case ikInt64:
        accessor.Put<stLong>(column, Stored<ISC_INT64>(var));
        break;
      case ikScaled: {
        const int64_t stored = StoredInteger(var);
        if ((var.sqltype & ~1) != SQL_INT64) {
          // A SHORT of 1234 with 2 digits is stored as 12.34.
          accessor.Put<stDouble>(column, ScaledIntegerToDouble(stored, reader.Digits));
          break;
        }
        // The exact decimal text beside its nearest extended float.
        char buffer[24];
        // The longest 64-bit integer, -9223372036854775808, has 20 characters and 21 with a
        // decimal point, which fits the 24 bytes of the buffer.
        accessor.Put<stBigDecimal>(
            column, TDbDecimal(ScaledIntegerToExtended(stored, reader.Digits),
                               ScaledIntegerText(stored, reader.Digits, buffer)));
        break;
      }
      case ikFloat:
        accessor.Put<stFloat>(column, Stored<float>(var));
        break;
      case ikDouble:
        accessor.Put<stDouble>(column, Stored<double>(var));
        break;
      case ikTimestamp: {
        long double days;
        const auto stamp = Stored<ISC_TIMESTAMP>(var);
        // A timestamp that IbTimestampDays declines is left to the getter. Times count
        // ten-thousandths of a second, so 1.5 seconds is 15000, leaves a remainder of 5000 and
        // takes the ordinary Put, while 20000 counts as whole seconds.
        if (!IbTimestampDays(stamp, days))
          accessor.FetchColumnFrom(this, column);
        else if (stamp.timestamp_time % ISC_TIME_SECONDS_PRECISION == 0)
          accessor.PutWholeSecondTimestamp(column, days);
        else
          accessor.Put<stTimestamp>(column, days);
        break;
      }
      case ikTime:
        accessor.Put<stTime>(column, IbTimeDays(Stored<ISC_TIME>(var)));
        break;
      case ikDate:
        accessor.Put<stDate>(column, DecodeIbDate(Stored<ISC_DATE>(var)));
        break;
      case ikGeneral:
        accessor.FetchColumnFrom(this, column);
        break;
    }
  }
}

Ref<IDbBlob> TDbInterbase6ResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  if (RowNo < 1 || RowNo > LastRowNo) throw EDbSQLException(SRowDataIsNotAvailable);
  const int index = columnIndex - 1;
  // Set by hand, because this method does not pass through Value as most getters do. A null column
  // yields an empty reference, not an empty blob.
  LastWasNull = Result->IsNullValue(index);
  if (LastWasNull) return nullptr;
  const ISC_QUAD id = Result->ReadQuad(index);
  // A cached blob is read in full now and no longer needs the connection. Otherwise only the
  // identifier is kept, and the contents are read on first use.
  if (CachedBlob) {
    const std::string bytes = ReadBlob(PlainDriver.Get(), Connection->GetDatabaseHandle(),
                                       Connection->GetTransactionHandle(), id);
    return Ref<IDbBlob>(
        TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  return Ref<IDbBlob>(new TDbInterbase6Blob(Connection, id));
}

// ---------------------------------------------------------------------------

TDbInterbase6Blob::TDbInterbase6Blob(const Ref<IDbInterbase6Connection>& connection,
                                     const ISC_QUAD& blobId)
    : TDbAbstractBlob(), Connection(connection), BlobId(blobId) {}

// Reads the contents once, using the connection's database and transaction handles at the time of
// the first access, not those at the time of the fetch.
void TDbInterbase6Blob::Load() {
  if (Loaded) return;
  const std::string bytes =
      ReadBlob(Connection->GetPlainDriver().Get(), Connection->GetDatabaseHandle(),
               Connection->GetTransactionHandle(), BlobId);
  TDbAbstractBlob::SetString(bytes);
  // Set only after a successful read, so a failed one is tried again. An empty blob counts as
  // loaded too and is not read twice.
  Loaded = true;
}

// This and the following readers load first and then let the base class answer from its buffer,
// which holds nothing of the server's blob before that.
bool TDbInterbase6Blob::IsEmpty() {
  Load();
  return TDbAbstractBlob::IsEmpty();
}
int32_t TDbInterbase6Blob::Length() {
  Load();
  return TDbAbstractBlob::Length();
}
std::string TDbInterbase6Blob::GetString() {
  Load();
  return TDbAbstractBlob::GetString();
}
std::u16string TDbInterbase6Blob::GetUnicodeString() {
  Load();
  return TDbAbstractBlob::GetUnicodeString();
}
TByteDynArray TDbInterbase6Blob::GetBytes() {
  Load();
  return TDbAbstractBlob::GetBytes();
}
std::unique_ptr<TStream> TDbInterbase6Blob::GetStream() {
  Load();
  return TDbAbstractBlob::GetStream();
}
Ref<IDbBlob> TDbInterbase6Blob::Clone() {
  // The copy shares the connection and the identifier but starts unloaded, so it reads the
  // contents from the server itself when first used.
  return Ref<IDbBlob>(new TDbInterbase6Blob(Connection, BlobId));
}
