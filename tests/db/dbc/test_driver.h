#pragma once
// A small driver of the tests' own, built on the abstract classes: a
// driver for the protocols "test" and "test-1.0", its connection, plain,
// emulated prepared and callable statements, and a scrollable result set
// over in-memory rows. Every object writes its closes and destructions into
// a shared log so the tests can follow lifetimes.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/core/db_variant.h"
#include "db/dbc/abstract_callable_statement.h"
#include "db/dbc/abstract_connection.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/abstract_driver.h"
#include "db/dbc/abstract_result_set.h"
#include "db/dbc/abstract_statement.h"
#include "db/dbc/emulated_prepared_statement.h"

using TTestLog = std::vector<std::string>;

// Rows of tagged values with a label and a type per column.
struct TTestTable {
  std::vector<std::pair<std::string, TDbSQLType>> Columns;
  std::vector<std::vector<TDbVariant>> Rows;
};

// One column of a table in the tests' catalog.
struct TTestCatalogColumn {
  std::string Name;
  TDbSQLType Type;
  TDbNullability Nullable;
  TDbVariant Default;  // null: the catalog gives none
  bool AutoIncrement;
  bool ReadOnly;
};

// One execution of a prepared update. Each parameter reads
// "<type> <value>" (texts quoted, a null as NULL), followed by
// " default <text>" when it carries a default text.
struct TTestPreparedRun {
  std::string Sql;
  std::vector<std::string> Params;
};

class TTestDriver : public TDbAbstractDriver {
 public:
  explicit TTestDriver(std::shared_ptr<TTestLog> log) : Log(std::move(log)) {}
  std::vector<std::string> GetSupportedProtocols() override { return {"test", "test-1.0"}; }
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  Ref<IDbTokenizer> GetTokenizer() override {
    return NoTokenizer ? nullptr : TDbAbstractDriver::GetTokenizer();
  }

  std::shared_ptr<TTestLog> Log;
  bool NoTokenizer = false;
  // Query texts the statements answer with rows.
  std::map<std::string, TTestTable> Tables;
  // With a catalog, connections get a database metadata object answering
  // column catalogs of these tables.
  bool WithCatalog = false;
  std::map<std::string, std::vector<TTestCatalogColumn>> Catalog;
  // The next so many GetConnection calls of the catalog fail.
  int CatalogFailures = 0;
  // Per table: the next so many GetColumns calls for it fail.
  std::map<std::string, int> ColumnsFailures;
  int ColumnsQueries = 0;
  // Tables asked for, in order.
  std::vector<std::string> ColumnsQueried;
  // Unquoted identifiers are stored in lower case (else as written).
  bool LowerCaseIdentifiers = false;
  // Per table: the names of its primary key columns in key order.
  std::map<std::string, std::vector<std::string>> PrimaryKeys;
  // Primary keys asked for, each as "catalog.schema.table".
  std::vector<std::string> PrimaryKeysQueried;
  // When not negative, every update reports this count (else the length of
  // its text).
  int32_t UpdateCount = -1;
  // What every "SELECT COUNT(*) FROM ..." query answers.
  int64_t MatchCount = 1;
  // Every prepared update run: its text with markers and its parameters.
  std::vector<TTestPreparedRun> PreparedRuns;
};

class TTestConnection;

// The catalog object of a test connection; its count is the connection's.
// It names identifiers as the driver's flags say and answers column
// catalogs from the driver's Catalog and primary keys from its PrimaryKeys;
// everything else is the base's.
class TTestDatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  TTestDatabaseMetadata(TTestConnection* connection, const std::string& url, TStrings* info);
  // Fails while the driver's CatalogFailures lasts.
  Ref<IDbConnection> GetConnection() override;
  // The column catalog's layout (24 columns) over the driver's Catalog, or
  // null for a table it does not list.
  Ref<IDbResultSet> GetColumns(const std::string& catalog, const std::string& schemaPattern,
                               const std::string& tableNamePattern,
                               const std::string& columnNamePattern) override;
  // The primary-key layout (6 columns) over the driver's PrimaryKeys: one
  // row per key column, none for a table it does not list. Never cached.
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& catalog, const std::string& schema,
                                   const std::string& table) override;
  bool StoresMixedCaseIdentifiers() override;

 private:
  TTestConnection* connection_;
};

class TTestConnection : public TDbAbstractConnection {
 public:
  // Created closed, as the base makes it; Connect opens it.
  TTestConnection(const Ref<TTestDriver>& driver, const std::string& url, const std::string& host,
                  int32_t port, const std::string& database, const std::string& user,
                  const std::string& password, TStrings* info, TObject* metadata = nullptr);
  ~TTestConnection() override;
  void Close() override;

  TTestDriver* Driver;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;
  Ref<IDbCallableStatement> CreateCallableStatement(const std::string& sql,
                                                    TStrings* info) override;
};

class TTestStatement : public TDbAbstractStatement {
 public:
  TTestStatement(const Ref<IDbConnection>& connection, TStrings* info);
  ~TTestStatement() override;
  // Texts named in the driver's tables give their rows, other texts fail.
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // Logs "update <sql>"; a text containing "fail" raises; the count is the
  // driver's UpdateCount, or the text's length while that is negative.
  int32_t ExecuteUpdate(const std::string& sql) override;
  // Texts of the tables give a result set, other texts are updates.
  bool Execute(const std::string& sql) override;
  void Close() override;

  int32_t Settings() const { return MaxRows; }

 private:
  TTestDriver* driver_;
};

class TTestPreparedStatement : public TDbEmulatedPreparedStatement {
 public:
  TTestPreparedStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                         TStrings* info);
  ~TTestPreparedStatement() override;

  // Exposes the parameter arrays for the tests.
  int32_t ParamCount() const { return InParamCount; }
  const TDbVariant& ParamValue(int i) const { return InParamValues[static_cast<size_t>(i)]; }
  TDbSQLType ParamType(int i) const { return InParamTypes[static_cast<size_t>(i)]; }
  const std::string& ParamDefault(int i) const {
    return InParamDefaultValues[static_cast<size_t>(i)];
  }
  IDbStatement* PlainStatement() const { return ExecStatement.Get(); }
  // Records the run in the driver's PreparedRuns, then executes.
  int32_t ExecuteUpdatePrepared() override;

 protected:
  Ref<IDbStatement> CreatePlainStatement() override;
  // Integers and floats as numbers, texts and blobs quoted with doubled
  // quotes, a null as its default text or NULL; a marker without a
  // parameter raises "Input parameter count is less then expected".
  std::string RenderParamLiteral(int32_t paramIndex) override;
};

class TTestCallableStatement : public TDbAbstractCallableStatement {
 public:
  TTestCallableStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                         TStrings* info)
      : TDbAbstractCallableStatement(connection, sql, info) {}
  // What a driver does after execution: fills an output value.
  void SetOutValue(int32_t index, const TDbVariant& value) {
    OutParamValues[static_cast<size_t>(index - 1)] = value;
  }
  int32_t OutCount() const { return OutParamCount; }
  TDbSQLType OutType(int32_t index) const { return OutParamTypes[static_cast<size_t>(index - 1)]; }
  int32_t InCount() const { return InParamCount; }
};

// A scrollable result set over a table's rows. Typed getters check the
// conversion, then convert the stored value leniently.
class TTestResultSet : public TDbAbstractResultSet {
 public:
  TTestResultSet(const Ref<IDbStatement>& statement, const std::string& sql,
                 const TTestTable& table, std::shared_ptr<TTestLog> log,
                 TDbAbstractResultSetMetadata* metadata = nullptr);
  ~TTestResultSet() override;

  void Open() override;
  void Close() override;
  bool MoveAbsolute(int32_t row) override;
  bool IsNull(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  bool GetBoolean(int32_t columnIndex) override;
  int32_t GetInt(int32_t columnIndex) override;
  int64_t GetLong(int32_t columnIndex) override;
  long double GetBigDecimal(int32_t columnIndex) override;

  TDbColumnInfoList& Columns() { return *ColumnsInfo; }

 private:
  const TDbVariant& Cell(int32_t columnIndex);

  TTestTable table_;
  std::shared_ptr<TTestLog> log_;
};
