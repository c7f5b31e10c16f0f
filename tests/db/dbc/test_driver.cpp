// The tests' own driver on the abstract classes.

#include "test_driver.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/metadata_column_defs.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

// --- Driver and connection ----------------------------------------------------

Ref<IDbConnection> TTestDriver::Connect(const std::string& url, TStrings* info) {
  std::string host, database, user, password;
  int32_t port = 0;
  TStringList properties;
  // The URL and the optional info list are split into the local variables, which are then handed
  // to the connection.
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // The new connection is held by a Ref before Open runs, so it is released if opening raises.
  Ref<TTestConnection> connection(new TTestConnection(Ref<TTestDriver>(this), url, host, port,
                                                      database, user, password, &properties));
  connection->Open();
  return Ref<IDbConnection>(connection);
}

TTestConnection::TTestConnection(const Ref<TTestDriver>& driver, const std::string& url,
                                 const std::string& host, int32_t port, const std::string& database,
                                 const std::string& user, const std::string& password,
                                 TStrings* info, TObject* metadata)
    : TDbAbstractConnection(Ref<IDbDriver>(driver), url, host, port, database, user, password, info,
                            metadata),
      Driver(driver.Get()) {
  // The metadata needs the connection and its parsed parameters, so it is created once the base
  // part exists. WithCatalog is read only here: a test must set it before calling Connect.
  if (Driver->WithCatalog) SetMetadata(new TTestDatabaseMetadata(this, url, GetParameters()));
}

TTestConnection::~TTestConnection() { Driver->Log->push_back("connection destroyed"); }

void TTestConnection::Close() {
  // The state is tested before the base changes it, so closing an already closed connection adds
  // no second line.
  if (!IsClosed()) Driver->Log->push_back("connection closed");
  TDbAbstractConnection::Close();
}

Ref<IDbStatement> TTestConnection::CreateRegularStatement(TStrings* info) {
  return Ref<IDbStatement>(new TTestStatement(Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TTestConnection::CreatePreparedStatement(const std::string& sql,
                                                                   TStrings* info) {
  return Ref<IDbPreparedStatement>(new TTestPreparedStatement(Ref<IDbConnection>(this), sql, info));
}

Ref<IDbCallableStatement> TTestConnection::CreateCallableStatement(const std::string& sql,
                                                                   TStrings* info) {
  return Ref<IDbCallableStatement>(new TTestCallableStatement(Ref<IDbConnection>(this), sql, info));
}

// --- Catalog --------------------------------------------------------------------

TTestDatabaseMetadata::TTestDatabaseMetadata(TTestConnection* connection, const std::string& url,
                                             TStrings* info)
    : TDbAbstractDatabaseMetadata(connection, url, info), connection_(connection) {}

bool TTestDatabaseMetadata::StoresMixedCaseIdentifiers() {
  // The driver's flag is inverted: lower-casing identifiers means that mixed case is not stored.
  return !connection_->Driver->LowerCaseIdentifiers;
}

Ref<IDbConnection> TTestDatabaseMetadata::GetConnection() {
  // Each failing call uses up one failure. With CatalogFailures at 2, two calls raise and the
  // third returns the connection.
  if (connection_->Driver->CatalogFailures > 0) {
    --connection_->Driver->CatalogFailures;
    throw EDbSQLException("Catalog is not available");
  }
  return Ref<IDbConnection>(connection_);
}

Ref<IDbResultSet> TTestDatabaseMetadata::GetColumns(const std::string&, const std::string&,
                                                    const std::string& tableNamePattern,
                                                    const std::string&) {
  TTestDriver* driver = connection_->Driver;
  // The query is counted and recorded before a failure or a missing table can end the call, so
  // those attempts show up too.
  ++driver->ColumnsQueries;
  driver->ColumnsQueried.push_back(tableNamePattern);
  // Indexing the map creates a zero entry for a table without planned failures, and the reference
  // lets the decrement reach the stored counter.
  if (int& failures = driver->ColumnsFailures[tableNamePattern]; failures > 0) {
    --failures;
    throw EDbSQLException("Catalog query failed");
  }
  // The pattern is looked up as an exact table name, without wildcards, and the other arguments
  // are ignored.
  auto table = driver->Catalog.find(tableNamePattern);
  if (table == driver->Catalog.end()) return nullptr;
  TTestTable rows;
  const char* names[24] = {
      "TABLE_CAT",        "TABLE_SCHEM",    "TABLE_NAME",         "COLUMN_NAME",
      "DATA_TYPE",        "TYPE_NAME",      "COLUMN_SIZE",        "BUFFER_LENGTH",
      "DECIMAL_DIGITS",   "NUM_PREC_RADIX", "NULLABLE",           "REMARKS",
      "COLUMN_DEF",       "SQL_DATA_TYPE",  "SQL_DATETIME_SUB",   "CHAR_OCTET_LENGTH",
      "ORDINAL_POSITION", "IS_NULLABLE",    "AUTO_INCREMENT",     "CASE_SENSITIVE",
      "SEARCHABLE",       "WRITABLE",       "DEFINITELYWRITABLE", "READONLY"};
  for (int i = 0; i < 24; ++i) {
    TDbSQLType type = stString;
    // Indexes count from 0: DATA_TYPE (4) and NULLABLE (10) are integers, the six columns from
    // AUTO_INCREMENT (18) on are booleans, and the rest are texts.
    if (i == 4 || i == 10) type = stInteger;
    if (i >= 18) type = stBoolean;
    rows.Columns.emplace_back(names[i], type);
  }
  for (const TTestCatalogColumn& column : table->second) {
    // A row must have as many cells as there are columns, because cells are fetched by column
    // number. Cells not assigned below stay null.
    std::vector<TDbVariant> row(24, TDbVariant());
    row[0] = DbString("cat");
    row[1] = DbString("");
    row[2] = DbString(tableNamePattern);
    row[3] = DbString(column.Name);
    row[4] = DbInteger(column.Type);
    row[10] = DbInteger(column.Nullable);
    // This is already a variant, and a null one passes through to mean that the column has no
    // default.
    row[12] = column.Default;
    row[18] = DbBoolean(column.AutoIncrement);
    row[19] = DbBoolean(true);
    row[20] = DbBoolean(true);
    row[21] = DbBoolean(!column.ReadOnly);
    row[22] = DbBoolean(false);
    row[23] = DbBoolean(column.ReadOnly);
    rows.Rows.push_back(row);
  }
  // No statement stands behind catalog rows, hence the null. The result set copies the table, so
  // the local rows may go out of scope.
  Ref<TTestResultSet> resultSet(new TTestResultSet(nullptr, "", rows, driver->Log));
  resultSet->Open();
  return Ref<IDbResultSet>(resultSet);
}

Ref<IDbResultSet> TTestDatabaseMetadata::GetPrimaryKeys(const std::string& catalog,
                                                        const std::string& schema,
                                                        const std::string& table) {
  TTestDriver* driver = connection_->Driver;
  // The request is recorded before the lookup, so tables without keys are listed too. An empty
  // schema leaves two adjacent dots, as in "cat..orders".
  driver->PrimaryKeysQueried.push_back(catalog + "." + schema + "." + table);
  TTestTable rows;
  // The columns come from the library's own definition, so the six values of each row below must
  // keep that order.
  for (const TDbMetadataColumnDef& column : PrimaryKeysColumnDefs())
    rows.Columns.emplace_back(column.Name, column.SQLType);
  auto keys = driver->PrimaryKeys.find(table);
  // A table without an entry still yields an open result set with no rows, unlike GetColumns,
  // which returns null.
  if (keys != driver->PrimaryKeys.end()) {
    // The number is raised before use, so the key columns are numbered 1, 2 and so on in the order
    // the driver lists them.
    int64_t sequence = 0;
    for (const std::string& name : keys->second)
      rows.Rows.push_back({DbString(catalog), DbString(schema), DbString(table), DbString(name),
                           DbInteger(++sequence), DbString("PRIMARY")});
  }
  Ref<TTestResultSet> resultSet(new TTestResultSet(nullptr, "", rows, driver->Log));
  resultSet->Open();
  return Ref<IDbResultSet>(resultSet);
}

// --- Plain statement --------------------------------------------------------------

namespace {
// The result is null when the connection belongs to another kind of driver. It is a plain pointer
// that holds no reference, so the driver must outlive whoever keeps it.
TTestDriver* DriverOf(const Ref<IDbConnection>& connection) {
  return dynamic_cast<TTestDriver*>(connection->GetDriver().Get());
}
}  // namespace

TTestStatement::TTestStatement(const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info), driver_(DriverOf(connection)) {}

TTestStatement::~TTestStatement() { driver_->Log->push_back("statement destroyed"); }

Ref<IDbResultSet> TTestStatement::ExecuteQuery(const std::string& sql) {
  // The text is logged before it is looked up, so a query that fails leaves its line as well.
  driver_->Log->push_back("query " + sql);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It comes before the table lookup, so such texts are answered with MatchCount even if
  // Tables lists them.
  if (sql.rfind("SELECT COUNT(*) FROM ", 0) == 0) {
    TTestTable count;
    count.Columns.emplace_back("COUNT(*)", stLong);
    count.Rows.push_back({DbInteger(driver_->MatchCount)});
    Ref<TTestResultSet> resultSet(
        new TTestResultSet(Ref<IDbStatement>(this), sql, count, driver_->Log));
    resultSet->Open();
    return Ref<IDbResultSet>(resultSet);
  }
  auto table = driver_->Tables.find(sql);
  if (table == driver_->Tables.end()) throw EDbSQLException(1146, "No such table: " + sql);
  // The result set takes a copy of the rows, so later changes to the driver's Tables do not affect
  // it.
  Ref<TTestResultSet> resultSet(
      new TTestResultSet(Ref<IDbStatement>(this), sql, table->second, driver_->Log));
  resultSet->Open();
  return Ref<IDbResultSet>(resultSet);
}

int32_t TTestStatement::ExecuteUpdate(const std::string& sql) {
  driver_->Log->push_back("update " + sql);
  // The word counts anywhere in the text. The exception leaves before LastUpdateCount is assigned,
  // so the previous count remains.
  if (sql.find("fail") != std::string::npos) throw EDbSQLException(1064, "Syntax error");
  // Zero is a valid fixed count and only a negative setting selects the length. For example,
  // "update t" then reports 8.
  LastUpdateCount =
      driver_->UpdateCount >= 0 ? driver_->UpdateCount : static_cast<int32_t>(sql.size());
  return LastUpdateCount;
}

bool TTestStatement::Execute(const std::string& sql) {
  // Only an exact entry in Tables leads to rows here. A "SELECT COUNT(*)" text that is not listed
  // runs as an update, although ExecuteQuery would answer it.
  if (driver_->Tables.count(sql)) {
    ReplaceLastResultSet(ExecuteQuery(sql));
    // A count of -1 says that the last execution produced rows rather than an update count.
    LastUpdateCount = -1;
    return true;
  }
  // The earlier result set is dropped before the update runs, so it is gone even if the update
  // raises.
  ReplaceLastResultSet(nullptr);
  // The return value can be ignored because ExecuteUpdate has already stored the count.
  ExecuteUpdate(sql);
  return false;
}

void TTestStatement::Close() {
  // There is no check for an earlier close, so every call adds a line, unlike the connection's
  // Close.
  driver_->Log->push_back("statement closed");
  TDbAbstractStatement::Close();
}

// --- Prepared statement --------------------------------------------------------------

TTestPreparedStatement::TTestPreparedStatement(const Ref<IDbConnection>& connection,
                                               const std::string& sql, TStrings* info)
    : TDbEmulatedPreparedStatement(connection, sql, info) {}

TTestPreparedStatement::~TTestPreparedStatement() {
  // The base part, and with it Connection, still exists while this destructor body runs, so the
  // driver can be reached from here.
  DriverOf(Connection)->Log->push_back("prepared destroyed");
}

int32_t TTestPreparedStatement::ExecuteUpdatePrepared() {
  TTestPreparedRun run{SQL, {}};
  for (int32_t i = 0; i < InParamCount; ++i) {
    const auto index = static_cast<size_t>(i);
    const TDbVariant& value = InParamValues[index];
    std::string text = GetSqlTypeName(InParamTypes[index]) + " ";
    // An interface value that is not a blob leaves this null and falls through to the ordinary
    // conversion below.
    auto* blob =
        value.Kind == vkInterface ? dynamic_cast<IDbBlob*>(value.Interface.Get()) : nullptr;
    if (value.Kind == vkNull)
      text += "NULL";
    else if (blob)
      text += AnsiQuotedStr(blob->GetString(), '\'');
    else if (value.Kind == vkString || value.Kind == vkUnicodeString)
      text += AnsiQuotedStr(LenientVariantManager()->ToString(value), '\'');
    else
      text += LenientVariantManager()->ToString(value);
    // The default is appended whether or not the value is null, so a stored value can be followed
    // by one too.
    if (!InParamDefaultValues[index].empty()) text += " default " + InParamDefaultValues[index];
    run.Params.push_back(text);
  }
  // The run is recorded before it executes, so an update that raises is still found in
  // PreparedRuns.
  DriverOf(Connection)->PreparedRuns.push_back(run);
  return TDbEmulatedPreparedStatement::ExecuteUpdatePrepared();
}

Ref<IDbStatement> TTestPreparedStatement::CreatePlainStatement() {
  return Ref<IDbStatement>(new TTestStatement(Connection, nullptr));
}

std::string TTestPreparedStatement::RenderParamLiteral(int32_t paramIndex) {
  // The index counts from 0, so with two parameters a third marker arrives as 2 and raises here
  // instead of reading past the arrays.
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  const TDbVariant& value = InParamValues[static_cast<size_t>(paramIndex)];
  if (value.Kind == vkNull) {
    const std::string& defaultValue = InParamDefaultValues[static_cast<size_t>(paramIndex)];
    // The default text goes into the statement as it stands, without quotes: a default of 0
    // appears as a bare 0.
    return defaultValue.empty() ? std::string("NULL") : defaultValue;
  }
  // Blobs are handled before the type is looked at, so they are quoted whatever type was declared.
  if (auto* blob =
          value.Kind == vkInterface ? dynamic_cast<IDbBlob*>(value.Interface.Get()) : nullptr)
    return AnsiQuotedStr(blob->GetString(), '\'');
  // The declared type decides on quoting, not the kind of the value: a 7 set as stLong is written
  // bare, while the same value as stString becomes '7'. Booleans and dates take the quoted branch.
  switch (InParamTypes[static_cast<size_t>(paramIndex)]) {
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return LenientVariantManager()->ToString(value);
    default:
      return AnsiQuotedStr(LenientVariantManager()->ToString(value), '\'');
  }
}

// --- Result set ------------------------------------------------------------------

TTestResultSet::TTestResultSet(const Ref<IDbStatement>& statement, const std::string& sql,
                               const TTestTable& table, std::shared_ptr<TTestLog> log,
                               TDbAbstractResultSetMetadata* metadata)
    : TDbAbstractResultSet(statement, sql, metadata), table_(table), log_(std::move(log)) {}

// The result set shares ownership of the log, so this line can be written even after the driver is
// gone.
TTestResultSet::~TTestResultSet() { log_->push_back("result set destroyed"); }

void TTestResultSet::Open() {
  for (const auto& [label, type] : table_.Columns) {
    auto* column = new TDbColumnInfo;
    column->ColumnLabel = label;
    column->ColumnType = type;
    column->TableName = "driver_table";
    ColumnsInfo->Add(column);
  }
  // MoveAbsolute limits the cursor by this number, so it has to be set before any movement.
  LastRowNo = static_cast<int32_t>(table_.Rows.size());
  TDbAbstractResultSet::Open();
}

void TTestResultSet::Close() {
  // The flag is read before the base closes, so repeated calls log a single line.
  if (!Closed) log_->push_back("result set closed");
  TDbAbstractResultSet::Close();
}

bool TTestResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  // Row 0 stands before the first row and LastRowNo + 1 after the last. With three rows, a request
  // for 10 stops at 4 and one for -5 at 0, and both return false. Negative numbers do not count
  // from the end.
  if (row < 0) row = 0;
  if (row > LastRowNo + 1) row = LastRowNo + 1;
  RowNo = row;
  return RowNo >= 1 && RowNo <= LastRowNo;
}

const TDbVariant& TTestResultSet::Cell(int32_t columnIndex) {
  // Rows and columns are numbered from 1 and the vectors from 0. The cursor must stand on a row,
  // since the position before the first or after the last has no cell.
  const TDbVariant& value =
      table_.Rows[static_cast<size_t>(RowNo - 1)][static_cast<size_t>(columnIndex - 1)];
  // Every read through here refreshes the flag, so it always describes the cell fetched last.
  LastWasNull = value.Kind == vkNull;
  return value;
}

bool TTestResultSet::IsNull(int32_t columnIndex) {
  CheckClosed();
  // Going through Cell means that this check also updates LastWasNull. No conversion is checked,
  // as a null test applies to every type.
  return Cell(columnIndex).Kind == vkNull;
}

std::string TTestResultSet::GetString(int32_t columnIndex) {
  // The conversion is checked before the cell is fetched, so a refused call leaves LastWasNull as
  // it was. The other typed getters keep the same order.
  CheckColumnConversion(columnIndex, stString);
  return LenientVariantManager()->ToString(Cell(columnIndex));
}

bool TTestResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  return LenientVariantManager()->ToBoolean(Cell(columnIndex));
}

int32_t TTestResultSet::GetInt(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stInteger);
  // The value is converted as a 64-bit integer and then narrowed, so numbers beyond 32 bits need
  // GetLong.
  return static_cast<int32_t>(LenientVariantManager()->ToInteger(Cell(columnIndex)));
}

int64_t TTestResultSet::GetLong(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stLong);
  return LenientVariantManager()->ToInteger(Cell(columnIndex));
}

long double TTestResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  return LenientVariantManager()->ToFloat(Cell(columnIndex));
}
