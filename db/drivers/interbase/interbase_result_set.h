#pragma once
// TDbInterbase6ResultSet: the rows of an executed Interbase/Firebird
// statement, fetched one by one through the client into an output
// descriptor; forward-only and read-only (the statements normally hand it to
// a cached result set for scrolling and updates). It owns the statement
// handle and frees it when closed, unless the connection has closed or
// attached again since (the server freed it then; reading on raises
// "Connection is not opened yet"). While it holds the handle, the connection
// counts an open cursor.
//
// The getters and the row fill read each column by a reader settled once
// when the result opens, from the type the client describes: the common
// types (texts, integers, scaled integers, doubles, dates and times) are read
// straight from the descriptor's buffers by arithmetic, every other type
// (and every other conversion) by the descriptor's general readers. Both
// give the same values.
//
// TDbInterbase6Blob: a blob value that holds the server's blob id and reads
// the content the first time it is needed (with the statement option
// "cashedblob" off; on, the default, blob columns are read whole at once).

#include <ibase.h>

#include <string>
#include <vector>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/abstract_result_set.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/row_accessor.h"
#include "db/drivers/interbase/interbase_connection.h"
#include "db/drivers/interbase/interbase_sqlda.h"

// The driver's own column descriptions stand: the descriptor names each
// column's table and column as the catalog stores them. What it lacks, the
// columns' defaults, is read from the connection's column catalog by those
// names, once per result, on first use.
class TDbInterbase6ResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  // `catalog`: the connection's catalog (null: no defaults are known).
  TDbInterbase6ResultSetMetadata(const Ref<IDbDatabaseMetadata>& catalog, const std::string& sql,
                                 TDbAbstractResultSet* resultSet);
  bool ColumnTypesSettled() override { return true; }
  // The column's default expression as the catalog gives it ("" for none).
  std::string GetDefaultValue(int32_t column) override;
  // An identity column, as the catalog tells.
  bool IsAutoIncrement(int32_t column) override;
  // Not a computed column (the catalog tells), nor one of no table.
  bool IsWritable(int32_t column) override;
  bool IsDefinitelyWritable(int32_t column) override;
  bool IsReadOnly(int32_t column) override;

 private:
  // Reads the catalog's defaults, identities and computed columns of the
  // result's tables once.
  void ReadDefaults();
  // The column's description with what the catalog tells of it.
  TDbColumnInfo& CatalogColumn(int32_t column);
  Ref<IDbDatabaseMetadata> Catalog;
  bool DefaultsRead = false;
};

// How a column's value is read, settled from the client's type of it.
enum TDbIbValueKind : uint8_t {
  // Read by the descriptor's general conversions (blobs, booleans, bytes,
  // and any type not below).
  ikGeneral,
  // A text of a character set (VARYING or TEXT): its stored characters.
  ikText,
  // Integers without a scale.
  ikShort,
  ikLong,
  ikInt64,
  // A SHORT, LONG or INT64 with a negative scale.
  ikScaled,
  ikFloat,
  ikDouble,
  ikTimestamp,
  ikTime,
  ikDate
};

// A column's reader: its value kind, the digits of its scale (a scaled
// integer) and whether the row fill stores it straight into a row buffer
// of the result's own column types.
struct TDbIbColumnReader {
  TDbIbValueKind Kind = ikGeneral;
  uint8_t Digits = 0;
  bool DirectFill = false;
};

class TDbInterbase6ResultSet : public TDbAbstractResultSet, public IDbRowSource {
 public:
  // Takes over `handle` (executed, its columns described into `result`) and
  // opens. `singleton`: the one row (of an executed procedure) is in the
  // descriptor already and nothing is fetched.
  TDbInterbase6ResultSet(const Ref<IDbStatement>& statement, const std::string& sql,
                         bool cachedBlob, const Ref<TDbResultSQLDA>& result,
                         const std::string& cursorName, isc_stmt_handle handle,
                         bool singleton = false);
  ~TDbInterbase6ResultSet() override;

  // "Cannot retrieve Resultset data" for a zero handle.
  void Open() override;
  // Fetches the next row; stops at the statement's maximum row count and
  // after the last row without calling the client again.
  bool Next() override;
  // Frees the statement handle (once).
  void Close() override;
  bool MoveAbsolute(int32_t row) override;
  std::string GetCursorName() override;

  bool IsNull(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  bool GetBoolean(int32_t columnIndex) override;
  int8_t GetByte(int32_t columnIndex) override;
  int16_t GetShort(int32_t columnIndex) override;
  int32_t GetInt(int32_t columnIndex) override;
  int64_t GetLong(int32_t columnIndex) override;
  float GetFloat(int32_t columnIndex) override;
  double GetDouble(int32_t columnIndex) override;
  long double GetBigDecimal(int32_t columnIndex) override;
  TByteDynArray GetBytes(int32_t columnIndex) override;
  TDateTime GetDate(int32_t columnIndex) override;
  TDateTime GetTime(int32_t columnIndex) override;
  TDateTime GetTimestamp(int32_t columnIndex) override;
  // Null for a null column (LastWasNull set).
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;

  // The descriptor of the current row, for direct typed reads.
  TDbResultSQLDA& Descriptor() { return *Result; }

  // Stores the current row straight into the accessor's buffer, each value
  // as the typed getter of the buffer column's type would give it (a
  // column the readers do not cover goes through that getter).
  void FetchInto(TDbRowAccessor& accessor) override;
  // The rows are read from an open cursor that leaves the connection free
  // for other statements.
  bool HoldsConnection() override { return false; }

 private:
  // The current row's variable of the column after the conversion, row
  // and index checks; sets LastWasNull.
  const XSQLVAR& Value(int32_t columnIndex, TDbSQLType type) {
    CheckColumnConversion(columnIndex, type);
    if (RowNo < 1 || RowNo > LastRowNo) RaiseNoRow();
    const XSQLVAR& var = Result->GetArea()->sqlvar[columnIndex - 1];
    LastWasNull = var.sqlind && *var.sqlind == -1;
    return var;
  }
  [[noreturn]] void RaiseNoRow();
  const TDbIbColumnReader& ReaderOf(int32_t columnIndex) const {
    return readers_[static_cast<size_t>(columnIndex - 1)];
  }
  // Settles which columns the row fill stores straight into buffers of
  // `accessor`'s layout.
  void SettleFill(const TDbRowAccessor& accessor);
  // Closed, row and conversion checks; sets LastWasNull; the 0-based index.
  int Checked(int32_t columnIndex, TDbSQLType type);
  // The column as an integer of minimum..maximum (the getter of `type`);
  // a value beyond raises the layer's out-of-range error.
  int64_t ReadInteger(int32_t columnIndex, TDbSQLType type, int64_t minimum, int64_t maximum);
  void FreeHandle();

  Ref<IDbInterbase6Connection> Connection;
  Ref<IDbInterbasePlainDriver> PlainDriver;
  Ref<TDbResultSQLDA> Result;
  std::string CursorName;
  bool CachedBlob;
  isc_stmt_handle Handle;
  uint64_t Attachment;
  ISC_STATUS FetchStatus = 0;
  bool Singleton;
  // The connection object, told when the cursor opens and closes.
  TDbInterbase6Connection* Owner = nullptr;
  // Per column, settled at open.
  std::vector<TDbIbColumnReader> readers_;
  // The layout of the accessor the row fill last settled for (0: none).
  uint64_t fillLayout_ = 0;
  // That layout has a column for each result column (else the getters
  // fill it whole).
  bool fillCovers_ = false;
};

class TDbInterbase6Blob : public TDbAbstractBlob {
 public:
  TDbInterbase6Blob(const Ref<IDbInterbase6Connection>& connection, const ISC_QUAD& blobId);

  bool IsEmpty() override;
  int32_t Length() override;
  std::string GetString() override;
  std::u16string GetUnicodeString() override;
  TByteDynArray GetBytes() override;
  std::unique_ptr<TStream> GetStream() override;
  Ref<IDbBlob> Clone() override;

 private:
  void Load();

  Ref<IDbInterbase6Connection> Connection;
  ISC_QUAD BlobId;
  bool Loaded = false;
};
