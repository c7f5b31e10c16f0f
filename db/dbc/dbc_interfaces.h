#pragma once
// The engine-neutral database interfaces: the driver manager and its logging
// listeners, the catalog, drivers, connections, sequences, the three
// statement kinds, result sets, blobs and result-set metadata (the statement
// analyser and the identifier convertor come from db/core). Every object
// behind them is reference-counted and lives as long as a reference (Ref<T>)
// to it is held.
// Errors are raised as EDbSQLException (db/dbc/sql_exception.h); no
// operation returns an error code. Column and parameter indexes and row
// numbers are 1-based.
//
// The operations of each interface are declared in their fixed order; the
// identifiers are fixed too and used by Supports / QueryInterface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/core/db_variant.h"
#include "db/core/identifier_convertor.h"
#include "db/core/statement_analyser.h"
#include "db/core/text_utils.h"
#include "db/dbc/dbc_types.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/interfaces.h"

class TStream;
class TStrings;
class TDbLoggingEvent;
class EDbSQLWarning;
class IDbCollection;
class IDbTokenizer;
struct TDbTextRules;
class IDbSelectSchema;
class TStringList;
class TObjectList;
class IDbDriver;
class IDbConnection;
class IDbSequence;
class IDbStatement;
class IDbPreparedStatement;
class IDbCallableStatement;
class IDbResultSet;
class IDbBlob;
class IDbResultSetMetadata;

// Update counts of a batch; column indexes of a row comparison.
using TDbIntegerDynArray = std::vector<int32_t>;
// Sort directions of a row comparison (true: ascending).
using TDbBooleanDynArray = std::vector<bool>;

// Receives the driver manager's log events. The event belongs to the manager
// and lives only for the call.
class IDbLoggingListener : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{53559F5F-AC22-4DDC-B2EA-45D21ADDD2D4}")

  virtual void HandleLogEvent(const TDbLoggingEvent& event) = 0;
};
MX_REGISTER_INTERFACE(IDbLoggingListener);

// The one registry of drivers; hands connection requests to the driver that
// accepts the URL and fans log events out to the listeners.
class IDbDriverManager : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{8874B9AA-068A-4C0C-AE75-9DB1EA9E3720}")

  virtual Ref<IDbConnection> GetConnection(const std::string& url) = 0;
  // info: name=value lines or null.
  virtual Ref<IDbConnection> GetConnectionWithParams(const std::string& url, TStrings* info) = 0;
  virtual Ref<IDbConnection> GetConnectionWithLogin(const std::string& url, const std::string& user,
                                                    const std::string& password) = 0;
  // The first registered driver that accepts the URL, or null.
  virtual Ref<IDbDriver> GetDriver(const std::string& url) = 0;
  virtual void RegisterDriver(const Ref<IDbDriver>& driver) = 0;
  virtual void DeregisterDriver(const Ref<IDbDriver>& driver) = 0;
  // A read-only view of the registered drivers, in registration order.
  virtual Ref<IDbCollection> GetDrivers() = 0;
  virtual int32_t GetLoginTimeout() = 0;
  virtual void SetLoginTimeout(int32_t seconds) = 0;
  virtual void AddLoggingListener(const Ref<IDbLoggingListener>& listener) = 0;
  virtual void RemoveLoggingListener(const Ref<IDbLoggingListener>& listener) = 0;
  virtual void LogMessage(TDbLogCategory category, const std::string& protocol,
                          const std::string& message) = 0;
  virtual void LogError(TDbLogCategory category, const std::string& protocol,
                        const std::string& message, int32_t errorCode,
                        const std::string& error) = 0;
  // The protocols the registered drivers serve, in registration order: what
  // URLs the program can connect to. Drivers are linked into a program and
  // registered by explicit calls (RegisterMySQLDriver, ...), so this lists
  // exactly the drivers the program has made available.
  virtual std::vector<std::string> GetProtocols() = 0;
};
MX_REGISTER_INTERFACE(IDbDriverManager);

// The catalog of a connection: capability and naming answers, and catalog
// queries answered as scrollable in-memory result sets. The connection owns
// the object; its reference counting is the connection's. The operations are
// declared in their fixed slot order (numbered); the base answers are those
// of TDbAbstractDatabaseMetadata (db/dbc/abstract_database_metadata.h).
class IDbDatabaseMetadata : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{FE331C2D-0664-464E-A981-B4F65B85D1A8}")

  // Names, versions and identifier rules.
  virtual bool AllProceduresAreCallable() = 0;            // 1
  virtual bool AllTablesAreSelectable() = 0;              // 2
  virtual std::string GetURL() = 0;                       // 3
  virtual std::string GetUserName() = 0;                  // 4
  virtual bool IsReadOnly() = 0;                          // 5
  virtual bool NullsAreSortedHigh() = 0;                  // 6
  virtual bool NullsAreSortedLow() = 0;                   // 7
  virtual bool NullsAreSortedAtStart() = 0;               // 8
  virtual bool NullsAreSortedAtEnd() = 0;                 // 9
  virtual std::string GetDatabaseProductName() = 0;       // 10
  virtual std::string GetDatabaseProductVersion() = 0;    // 11
  virtual std::string GetDriverName() = 0;                // 12
  virtual std::string GetDriverVersion() = 0;             // 13
  virtual int32_t GetDriverMajorVersion() = 0;            // 14
  virtual int32_t GetDriverMinorVersion() = 0;            // 15
  virtual bool UsesLocalFiles() = 0;                      // 16
  virtual bool UsesLocalFilePerTable() = 0;               // 17
  virtual bool SupportsMixedCaseIdentifiers() = 0;        // 18
  virtual bool StoresUpperCaseIdentifiers() = 0;          // 19
  virtual bool StoresLowerCaseIdentifiers() = 0;          // 20
  virtual bool StoresMixedCaseIdentifiers() = 0;          // 21
  virtual bool SupportsMixedCaseQuotedIdentifiers() = 0;  // 22
  virtual bool StoresUpperCaseQuotedIdentifiers() = 0;    // 23
  virtual bool StoresLowerCaseQuotedIdentifiers() = 0;    // 24
  virtual bool StoresMixedCaseQuotedIdentifiers() = 0;    // 25
  virtual std::string GetIdentifierQuoteString() = 0;     // 26
  virtual std::string GetSQLKeywords() = 0;               // 27
  virtual std::string GetNumericFunctions() = 0;          // 28
  virtual std::string GetStringFunctions() = 0;           // 29
  virtual std::string GetSystemFunctions() = 0;           // 30
  virtual std::string GetTimeDateFunctions() = 0;         // 31
  virtual std::string GetSearchStringEscape() = 0;        // 32
  virtual std::string GetExtraNameCharacters() = 0;       // 33

  // SQL capabilities.
  virtual bool SupportsAlterTableWithAddColumn() = 0;                                // 34
  virtual bool SupportsAlterTableWithDropColumn() = 0;                               // 35
  virtual bool SupportsColumnAliasing() = 0;                                         // 36
  virtual bool NullPlusNonNullIsNull() = 0;                                          // 37
  virtual bool SupportsConvert() = 0;                                                // 38
  virtual bool SupportsConvertForTypes(TDbSQLType fromType, TDbSQLType toType) = 0;  // 39
  virtual bool SupportsTableCorrelationNames() = 0;                                  // 40
  virtual bool SupportsDifferentTableCorrelationNames() = 0;                         // 41
  virtual bool SupportsExpressionsInOrderBy() = 0;                                   // 42
  virtual bool SupportsOrderByUnrelated() = 0;                                       // 43
  virtual bool SupportsGroupBy() = 0;                                                // 44
  virtual bool SupportsGroupByUnrelated() = 0;                                       // 45
  virtual bool SupportsGroupByBeyondSelect() = 0;                                    // 46
  virtual bool SupportsLikeEscapeClause() = 0;                                       // 47
  virtual bool SupportsMultipleResultSets() = 0;                                     // 48
  virtual bool SupportsMultipleTransactions() = 0;                                   // 49
  virtual bool SupportsNonNullableColumns() = 0;                                     // 50
  virtual bool SupportsMinimumSQLGrammar() = 0;                                      // 51
  virtual bool SupportsCoreSQLGrammar() = 0;                                         // 52
  virtual bool SupportsExtendedSQLGrammar() = 0;                                     // 53
  virtual bool SupportsANSI92EntryLevelSQL() = 0;                                    // 54
  virtual bool SupportsANSI92IntermediateSQL() = 0;                                  // 55
  virtual bool SupportsANSI92FullSQL() = 0;                                          // 56
  virtual bool SupportsIntegrityEnhancementFacility() = 0;                           // 57
  virtual bool SupportsOuterJoins() = 0;                                             // 58
  virtual bool SupportsFullOuterJoins() = 0;                                         // 59
  virtual bool SupportsLimitedOuterJoins() = 0;                                      // 60

  // Terms, schemas, catalogs, statements.
  virtual std::string GetSchemaTerm() = 0;                    // 61
  virtual std::string GetProcedureTerm() = 0;                 // 62
  virtual std::string GetCatalogTerm() = 0;                   // 63
  virtual bool IsCatalogAtStart() = 0;                        // 64
  virtual std::string GetCatalogSeparator() = 0;              // 65
  virtual bool SupportsSchemasInDataManipulation() = 0;       // 66
  virtual bool SupportsSchemasInProcedureCalls() = 0;         // 67
  virtual bool SupportsSchemasInTableDefinitions() = 0;       // 68
  virtual bool SupportsSchemasInIndexDefinitions() = 0;       // 69
  virtual bool SupportsSchemasInPrivilegeDefinitions() = 0;   // 70
  virtual bool SupportsCatalogsInDataManipulation() = 0;      // 71
  virtual bool SupportsCatalogsInProcedureCalls() = 0;        // 72
  virtual bool SupportsCatalogsInTableDefinitions() = 0;      // 73
  virtual bool SupportsCatalogsInIndexDefinitions() = 0;      // 74
  virtual bool SupportsCatalogsInPrivilegeDefinitions() = 0;  // 75
  virtual bool SupportsPositionedDelete() = 0;                // 76
  virtual bool SupportsPositionedUpdate() = 0;                // 77
  virtual bool SupportsSelectForUpdate() = 0;                 // 78
  virtual bool SupportsStoredProcedures() = 0;                // 79
  virtual bool SupportsSubqueriesInComparisons() = 0;         // 80
  virtual bool SupportsSubqueriesInExists() = 0;              // 81
  virtual bool SupportsSubqueriesInIns() = 0;                 // 82
  virtual bool SupportsSubqueriesInQuantifieds() = 0;         // 83
  virtual bool SupportsCorrelatedSubqueries() = 0;            // 84
  virtual bool SupportsUnion() = 0;                           // 85
  virtual bool SupportsUnionAll() = 0;                        // 86
  virtual bool SupportsOpenCursorsAcrossCommit() = 0;         // 87
  virtual bool SupportsOpenCursorsAcrossRollback() = 0;       // 88
  virtual bool SupportsOpenStatementsAcrossCommit() = 0;      // 89
  virtual bool SupportsOpenStatementsAcrossRollback() = 0;    // 90

  // Limits (0: none stated).
  virtual int32_t GetMaxBinaryLiteralLength() = 0;  // 91
  virtual int32_t GetMaxCharLiteralLength() = 0;    // 92
  virtual int32_t GetMaxColumnNameLength() = 0;     // 93
  virtual int32_t GetMaxColumnsInGroupBy() = 0;     // 94
  virtual int32_t GetMaxColumnsInIndex() = 0;       // 95
  virtual int32_t GetMaxColumnsInOrderBy() = 0;     // 96
  virtual int32_t GetMaxColumnsInSelect() = 0;      // 97
  virtual int32_t GetMaxColumnsInTable() = 0;       // 98
  virtual int32_t GetMaxConnections() = 0;          // 99
  virtual int32_t GetMaxCursorNameLength() = 0;     // 100
  virtual int32_t GetMaxIndexLength() = 0;          // 101
  virtual int32_t GetMaxSchemaNameLength() = 0;     // 102
  virtual int32_t GetMaxProcedureNameLength() = 0;  // 103
  virtual int32_t GetMaxCatalogNameLength() = 0;    // 104
  virtual int32_t GetMaxRowSize() = 0;              // 105
  virtual bool DoesMaxRowSizeIncludeBlobs() = 0;    // 106
  virtual int32_t GetMaxStatementLength() = 0;      // 107
  virtual int32_t GetMaxStatements() = 0;           // 108
  virtual int32_t GetMaxTableNameLength() = 0;      // 109
  virtual int32_t GetMaxTablesInSelect() = 0;       // 110
  virtual int32_t GetMaxUserNameLength() = 0;       // 111

  // Transactions.
  virtual TDbTransactIsolationLevel GetDefaultTransactionIsolation() = 0;               // 112
  virtual bool SupportsTransactions() = 0;                                              // 113
  virtual bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel level) = 0;  // 114
  virtual bool SupportsDataDefinitionAndDataManipulationTransactions() = 0;             // 115
  virtual bool SupportsDataManipulationTransactionsOnly() = 0;                          // 116
  virtual bool DataDefinitionCausesTransactionCommit() = 0;                             // 117
  virtual bool DataDefinitionIgnoredInTransactions() = 0;                               // 118

  // Catalog queries: in-memory result sets of the fixed column layouts
  // (db/dbc/metadata_column_defs.h), one row per catalog entry.
  virtual Ref<IDbResultSet> GetProcedures(const std::string& catalog,
                                          const std::string& schemaPattern,
                                          const std::string& procedureNamePattern) = 0;  // 119
  virtual Ref<IDbResultSet> GetProcedureColumns(const std::string& catalog,
                                                const std::string& schemaPattern,
                                                const std::string& procedureNamePattern,
                                                const std::string& columnNamePattern) = 0;  // 120
  virtual Ref<IDbResultSet> GetTables(const std::string& catalog, const std::string& schemaPattern,
                                      const std::string& tableNamePattern,
                                      const std::vector<std::string>& types) = 0;  // 121
  virtual Ref<IDbResultSet> GetSchemas() = 0;                                      // 122
  virtual Ref<IDbResultSet> GetCatalogs() = 0;                                     // 123
  virtual Ref<IDbResultSet> GetTableTypes() = 0;                                   // 124
  virtual Ref<IDbResultSet> GetColumns(const std::string& catalog, const std::string& schemaPattern,
                                       const std::string& tableNamePattern,
                                       const std::string& columnNamePattern) = 0;  // 125
  virtual Ref<IDbResultSet> GetColumnPrivileges(const std::string& catalog,
                                                const std::string& schema, const std::string& table,
                                                const std::string& columnNamePattern) = 0;  // 126
  virtual Ref<IDbResultSet> GetTablePrivileges(const std::string& catalog,
                                               const std::string& schemaPattern,
                                               const std::string& tableNamePattern) = 0;  // 127
  virtual Ref<IDbResultSet> GetBestRowIdentifier(const std::string& catalog,
                                                 const std::string& schema,
                                                 const std::string& table, int32_t scope,
                                                 bool nullable) = 0;  // 128
  virtual Ref<IDbResultSet> GetVersionColumns(const std::string& catalog, const std::string& schema,
                                              const std::string& table) = 0;  // 129
  virtual Ref<IDbResultSet> GetPrimaryKeys(const std::string& catalog, const std::string& schema,
                                           const std::string& table) = 0;  // 130
  virtual Ref<IDbResultSet> GetImportedKeys(const std::string& catalog, const std::string& schema,
                                            const std::string& table) = 0;  // 131
  virtual Ref<IDbResultSet> GetExportedKeys(const std::string& catalog, const std::string& schema,
                                            const std::string& table) = 0;  // 132
  virtual Ref<IDbResultSet> GetCrossReference(const std::string& primaryCatalog,
                                              const std::string& primarySchema,
                                              const std::string& primaryTable,
                                              const std::string& foreignCatalog,
                                              const std::string& foreignSchema,
                                              const std::string& foreignTable) = 0;  // 133
  virtual Ref<IDbResultSet> GetTypeInfo() = 0;                                       // 134
  virtual Ref<IDbResultSet> GetIndexInfo(const std::string& catalog, const std::string& schema,
                                         const std::string& table, bool unique,
                                         bool approximate) = 0;  // 135
  virtual Ref<IDbResultSet> GetSequences(const std::string& catalog,
                                         const std::string& schemaPattern,
                                         const std::string& sequenceNamePattern) = 0;  // 136

  // Result-set support.
  virtual bool SupportsResultSetType(TDbResultSetKind type) = 0;  // 137
  virtual bool SupportsResultSetConcurrency(TDbResultSetKind type,
                                            TDbResultSetAccess concurrency) = 0;  // 138
  virtual bool SupportsBatchUpdates() = 0;                                        // 139
  virtual Ref<IDbResultSet> GetUDTs(const std::string& catalog, const std::string& schemaPattern,
                                    const std::string& typeNamePattern,
                                    const std::vector<int32_t>& types) = 0;  // 140

  // The owning connection.
  virtual Ref<IDbConnection> GetConnection() = 0;  // 141
  // A new convertor over this catalog on every call.
  virtual Ref<IDbIdentifierConvertor> GetIdentifierConvertor() = 0;  // 142
  // Forgets every cached catalog result.
  virtual void ClearCache() = 0;  // 143
};
MX_REGISTER_INTERFACE(IDbDatabaseMetadata);

class IDbDriver : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{2157710E-FBD8-417C-8541-753B585332E2}")

  // The protocol names the driver serves, in the driver's order.
  virtual std::vector<std::string> GetSupportedProtocols() = 0;
  // A new, opened connection (info: name=value lines or null).
  virtual Ref<IDbConnection> Connect(const std::string& url, TStrings* info) = 0;
  virtual bool AcceptsURL(const std::string& url) = 0;
  // A list describing the driver's properties, or null; the caller owns it.
  virtual std::unique_ptr<TStrings> GetPropertyInfo(const std::string& url, TStrings* info) = 0;
  virtual int32_t GetMajorVersion() = 0;
  virtual int32_t GetMinorVersion() = 0;
  // The tokenizer of the dialect's default rules.
  virtual Ref<IDbTokenizer> GetTokenizer() = 0;
  // The tokenizer of a session that reads its text by `rules` (the letters
  // of its character set, its string rule); the same object for the same
  // rules.
  virtual Ref<IDbTokenizer> GetTokenizerFor(const TDbTextRules& rules) = 0;
  virtual Ref<IDbStatementAnalyser> GetStatementAnalyser() = 0;
  // The character set a connection made with these properties (info:
  // name=value lines or null) will hand its texts in, as far as it is known
  // before the connection is made: empty when only the session will tell.
  // See IDbConnection::GetClientCodePage.
  virtual std::string GetClientCodePage(TStrings* info) = 0;
};
MX_REGISTER_INTERFACE(IDbDriver);

class IDbConnection : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{8EEBBD1A-56D1-4EC0-B3BD-42B60591457F}")

  virtual Ref<IDbStatement> CreateStatement() = 0;
  virtual Ref<IDbPreparedStatement> PrepareStatement(const std::string& sql) = 0;
  virtual Ref<IDbCallableStatement> PrepareCall(const std::string& sql) = 0;
  // info: the statement's options (name=value lines) or null.
  virtual Ref<IDbStatement> CreateStatementWithParams(TStrings* info) = 0;
  virtual Ref<IDbPreparedStatement> PrepareStatementWithParams(const std::string& sql,
                                                               TStrings* info) = 0;
  virtual Ref<IDbCallableStatement> PrepareCallWithParams(const std::string& sql,
                                                          TStrings* info) = 0;
  // No engine of the layer has notifications; the result is always null.
  virtual Ref<IInterface> CreateNotification(const std::string& event) = 0;
  virtual Ref<IDbSequence> CreateSequence(const std::string& name, int32_t blockSize) = 0;
  virtual std::string NativeSQL(const std::string& sql) = 0;
  virtual void SetAutoCommit(bool value) = 0;
  virtual bool GetAutoCommit() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsClosed() = 0;
  virtual Ref<IDbDriver> GetDriver() = 0;
  virtual Ref<IDbDatabaseMetadata> GetMetadata() = 0;
  // The connection's own property list (not a copy).
  virtual TStrings* GetParameters() = 0;
  virtual void SetReadOnly(bool value) = 0;
  virtual bool IsReadOnly() = 0;
  virtual void SetCatalog(const std::string& name) = 0;
  virtual std::string GetCatalog() = 0;
  virtual void SetTransactionIsolation(TDbTransactIsolationLevel level) = 0;
  virtual TDbTransactIsolationLevel GetTransactionIsolation() = 0;
  // No engine of the layer reports warnings; the result is always null.
  virtual EDbSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
  // The tokenizer that reads SQL text as the session reads it now: the
  // letters of its character set and its string rule (MySQL's
  // NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings, as the
  // server last reported them). Parameter names, "?" markers, statement
  // analysis and scripts are read with it.
  virtual Ref<IDbTokenizer> GetTokenizer() = 0;
  // The character set of the texts the connection hands and takes (the
  // result sets' texts, parameters, SQL text), by the engine's name of it:
  // the session's own, once the session has told it ("utf8mb4", "UTF8",
  // "WIN1250", ...). A driver that converts every text to the system's
  // cp1250 says "cp1250", whatever its properties ask. Everything above the
  // driver reads the texts by it (IsUtf8CodePage): filters, Locate and
  // Lookup, sorting, widths, names in SQL text.
  virtual std::string GetClientCodePage() = 0;
};
MX_REGISTER_INTERFACE(IDbConnection);

class IDbSequence : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{A9A54FE5-0DBE-492F-8DA6-04AC5FCE779C}")

  virtual std::string GetName() = 0;
  virtual int32_t GetBlockSize() = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual void SetBlockSize(int32_t value) = 0;
  virtual int64_t GetCurrentValue() = 0;
  virtual int64_t GetNextValue() = 0;
  virtual Ref<IDbConnection> GetConnection() = 0;
};
MX_REGISTER_INTERFACE(IDbSequence);

class IDbStatement : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{22CEFA7E-6A6D-48EC-BB9B-EE66056E90F1}")

  virtual Ref<IDbResultSet> ExecuteQuery(const std::string& sql) = 0;
  virtual int32_t ExecuteUpdate(const std::string& sql) = 0;
  virtual void Close() = 0;
  virtual int32_t GetMaxFieldSize() = 0;
  virtual void SetMaxFieldSize(int32_t value) = 0;
  virtual int32_t GetMaxRows() = 0;
  virtual void SetMaxRows(int32_t value) = 0;
  virtual void SetEscapeProcessing(bool value) = 0;
  virtual int32_t GetQueryTimeout() = 0;
  virtual void SetQueryTimeout(int32_t value) = 0;
  virtual void Cancel() = 0;
  virtual void SetCursorName(const std::string& value) = 0;
  // True when the execution produced a result set.
  virtual bool Execute(const std::string& sql) = 0;
  virtual Ref<IDbResultSet> GetResultSet() = 0;
  virtual int32_t GetUpdateCount() = 0;
  virtual bool GetMoreResults() = 0;
  virtual void SetFetchDirection(TDbFetchOrder value) = 0;
  virtual TDbFetchOrder GetFetchDirection() = 0;
  virtual void SetFetchSize(int32_t value) = 0;
  virtual int32_t GetFetchSize() = 0;
  virtual void SetResultSetConcurrency(TDbResultSetAccess value) = 0;
  virtual TDbResultSetAccess GetResultSetConcurrency() = 0;
  virtual void SetResultSetType(TDbResultSetKind value) = 0;
  virtual TDbResultSetKind GetResultSetType() = 0;
  virtual void SetUpdateColumnsMode(uint8_t value) = 0;
  virtual uint8_t GetUpdateColumnsMode() = 0;
  virtual void SetUpdateWhereMode(uint8_t value) = 0;
  virtual uint8_t GetUpdateWhereMode() = 0;
  virtual void AddBatch(const std::string& sql) = 0;
  virtual void ClearBatch() = 0;
  virtual TDbIntegerDynArray ExecuteBatch() = 0;
  virtual Ref<IDbConnection> GetConnection() = 0;
  // The statement's own option list; callers read it and do not free it.
  virtual TStrings* GetParameters() = 0;
  virtual EDbSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
};
MX_REGISTER_INTERFACE(IDbStatement);

class IDbPreparedStatement : public virtual IDbStatement {
 public:
  MX_INTERFACE_ID("{990B8477-AF11-4090-8821-5B7AFEA9DD70}")

  virtual Ref<IDbResultSet> ExecuteQueryPrepared() = 0;
  virtual int32_t ExecuteUpdatePrepared() = 0;
  virtual bool ExecutePrepared() = 0;
  // The text written for the parameter when it is null (drivers that write
  // parameters as literals).
  virtual void SetDefaultValue(int32_t parameterIndex, const std::string& value) = 0;
  virtual void SetNull(int32_t parameterIndex, TDbSQLType sqlType) = 0;
  virtual void SetBoolean(int32_t parameterIndex, bool value) = 0;
  virtual void SetByte(int32_t parameterIndex, int8_t value) = 0;
  virtual void SetShort(int32_t parameterIndex, int16_t value) = 0;
  virtual void SetInt(int32_t parameterIndex, int32_t value) = 0;
  virtual void SetLong(int32_t parameterIndex, int64_t value) = 0;
  virtual void SetFloat(int32_t parameterIndex, float value) = 0;
  virtual void SetDouble(int32_t parameterIndex, double value) = 0;
  virtual void SetBigDecimal(int32_t parameterIndex, long double value) = 0;
  virtual void SetPChar(int32_t parameterIndex, const char* value) = 0;
  virtual void SetString(int32_t parameterIndex, const std::string& value) = 0;
  virtual void SetUnicodeString(int32_t parameterIndex, const std::u16string& value) = 0;
  virtual void SetBytes(int32_t parameterIndex, const TByteDynArray& value) = 0;
  virtual void SetDate(int32_t parameterIndex, TDateTime value) = 0;
  virtual void SetTime(int32_t parameterIndex, TDateTime value) = 0;
  virtual void SetTimestamp(int32_t parameterIndex, TDateTime value) = 0;
  // The stream's whole content is copied; the stream is not kept (null: an
  // empty blob).
  virtual void SetAsciiStream(int32_t parameterIndex, TStream* value) = 0;
  virtual void SetUnicodeStream(int32_t parameterIndex, TStream* value) = 0;
  virtual void SetBinaryStream(int32_t parameterIndex, TStream* value) = 0;
  virtual void SetBlob(int32_t parameterIndex, TDbSQLType sqlType, const Ref<IDbBlob>& value) = 0;
  virtual void SetValue(int32_t parameterIndex, const TDbVariant& value) = 0;
  virtual void ClearParameters() = 0;
  virtual void AddBatchPrepared() = 0;
  virtual Ref<IDbResultSetMetadata> GetMetadata() = 0;
};
MX_REGISTER_INTERFACE(IDbPreparedStatement);

class IDbCallableStatement : public virtual IDbPreparedStatement {
 public:
  MX_INTERFACE_ID("{E6FA6C18-C764-4C05-8FCB-0582BDD1EF40}")

  virtual void RegisterOutParameter(int32_t parameterIndex, TDbSQLType sqlType) = 0;
  virtual bool WasNull() = 0;
  virtual bool IsNull(int32_t parameterIndex) = 0;
  // Valid until the next GetPChar on the same statement.
  virtual const char* GetPChar(int32_t parameterIndex) = 0;
  virtual std::string GetString(int32_t parameterIndex) = 0;
  virtual std::u16string GetUnicodeString(int32_t parameterIndex) = 0;
  virtual bool GetBoolean(int32_t parameterIndex) = 0;
  virtual int8_t GetByte(int32_t parameterIndex) = 0;
  virtual int16_t GetShort(int32_t parameterIndex) = 0;
  virtual int32_t GetInt(int32_t parameterIndex) = 0;
  virtual int64_t GetLong(int32_t parameterIndex) = 0;
  virtual float GetFloat(int32_t parameterIndex) = 0;
  virtual double GetDouble(int32_t parameterIndex) = 0;
  virtual long double GetBigDecimal(int32_t parameterIndex) = 0;
  virtual TByteDynArray GetBytes(int32_t parameterIndex) = 0;
  virtual TDateTime GetDate(int32_t parameterIndex) = 0;
  virtual TDateTime GetTime(int32_t parameterIndex) = 0;
  virtual TDateTime GetTimestamp(int32_t parameterIndex) = 0;
  virtual TDbVariant GetValue(int32_t parameterIndex) = 0;
};
MX_REGISTER_INTERFACE(IDbCallableStatement);

// The cursor over a query result. Row 0 is before the first row, row count
// + 1 after the last. A getter of a null value returns its type's empty
// value; WasNull tells null from empty.
class IDbResultSet : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{8F4C4D10-2425-409E-96A9-7142007CC1B2}")

  virtual bool Next() = 0;
  virtual void Close() = 0;
  virtual bool WasNull() = 0;

  virtual bool IsNull(int32_t columnIndex) = 0;
  // Valid until the next GetPChar on the same result set.
  virtual const char* GetPChar(int32_t columnIndex) = 0;
  virtual std::string GetString(int32_t columnIndex) = 0;
  virtual std::u16string GetUnicodeString(int32_t columnIndex) = 0;
  virtual bool GetBoolean(int32_t columnIndex) = 0;
  virtual int8_t GetByte(int32_t columnIndex) = 0;
  virtual int16_t GetShort(int32_t columnIndex) = 0;
  virtual int32_t GetInt(int32_t columnIndex) = 0;
  virtual int64_t GetLong(int32_t columnIndex) = 0;
  virtual float GetFloat(int32_t columnIndex) = 0;
  virtual double GetDouble(int32_t columnIndex) = 0;
  virtual long double GetBigDecimal(int32_t columnIndex) = 0;
  virtual TByteDynArray GetBytes(int32_t columnIndex) = 0;
  virtual TDateTime GetDate(int32_t columnIndex) = 0;
  virtual TDateTime GetTime(int32_t columnIndex) = 0;
  virtual TDateTime GetTimestamp(int32_t columnIndex) = 0;
  // A new stream owned by the caller, or null.
  virtual std::unique_ptr<TStream> GetAsciiStream(int32_t columnIndex) = 0;
  virtual std::unique_ptr<TStream> GetUnicodeStream(int32_t columnIndex) = 0;
  virtual std::unique_ptr<TStream> GetBinaryStream(int32_t columnIndex) = 0;
  virtual Ref<IDbBlob> GetBlob(int32_t columnIndex) = 0;
  virtual TDbVariant GetValue(int32_t columnIndex) = 0;

  virtual bool IsNullByName(const std::string& columnName) = 0;
  virtual const char* GetPCharByName(const std::string& columnName) = 0;
  virtual std::string GetStringByName(const std::string& columnName) = 0;
  virtual std::u16string GetUnicodeStringByName(const std::string& columnName) = 0;
  virtual bool GetBooleanByName(const std::string& columnName) = 0;
  virtual int8_t GetByteByName(const std::string& columnName) = 0;
  virtual int16_t GetShortByName(const std::string& columnName) = 0;
  virtual int32_t GetIntByName(const std::string& columnName) = 0;
  virtual int64_t GetLongByName(const std::string& columnName) = 0;
  virtual float GetFloatByName(const std::string& columnName) = 0;
  virtual double GetDoubleByName(const std::string& columnName) = 0;
  virtual long double GetBigDecimalByName(const std::string& columnName) = 0;
  virtual TByteDynArray GetBytesByName(const std::string& columnName) = 0;
  virtual TDateTime GetDateByName(const std::string& columnName) = 0;
  virtual TDateTime GetTimeByName(const std::string& columnName) = 0;
  virtual TDateTime GetTimestampByName(const std::string& columnName) = 0;
  virtual std::unique_ptr<TStream> GetAsciiStreamByName(const std::string& columnName) = 0;
  virtual std::unique_ptr<TStream> GetUnicodeStreamByName(const std::string& columnName) = 0;
  virtual std::unique_ptr<TStream> GetBinaryStreamByName(const std::string& columnName) = 0;
  virtual Ref<IDbBlob> GetBlobByName(const std::string& columnName) = 0;
  virtual TDbVariant GetValueByName(const std::string& columnName) = 0;

  virtual EDbSQLWarning* GetWarnings() = 0;
  virtual void ClearWarnings() = 0;
  virtual std::string GetCursorName() = 0;
  virtual Ref<IDbResultSetMetadata> GetMetadata() = 0;
  // The column labelled so, or 0.
  virtual int32_t FindColumn(const std::string& columnName) = 0;

  virtual bool IsBeforeFirst() = 0;
  virtual bool IsAfterLast() = 0;
  virtual bool IsFirst() = 0;
  virtual bool IsLast() = 0;
  virtual void BeforeFirst() = 0;
  virtual void AfterLast() = 0;
  virtual bool First() = 0;
  virtual bool Last() = 0;
  virtual int32_t GetRow() = 0;
  virtual bool MoveAbsolute(int32_t row) = 0;
  virtual bool MoveRelative(int32_t rows) = 0;
  virtual bool Previous() = 0;

  virtual void SetFetchDirection(TDbFetchOrder value) = 0;
  virtual TDbFetchOrder GetFetchDirection() = 0;
  virtual void SetFetchSize(int32_t value) = 0;
  virtual int32_t GetFetchSize() = 0;
  virtual TDbResultSetKind GetType() = 0;
  virtual TDbResultSetAccess GetConcurrency() = 0;
  virtual uint8_t GetUpdateColumnsMode() = 0;
  virtual uint8_t GetUpdateWhereMode() = 0;

  virtual bool RowUpdated() = 0;
  virtual bool RowInserted() = 0;
  virtual bool RowDeleted() = 0;

  virtual void UpdateNull(int32_t columnIndex) = 0;
  virtual void UpdateBoolean(int32_t columnIndex, bool value) = 0;
  virtual void UpdateByte(int32_t columnIndex, int8_t value) = 0;
  virtual void UpdateShort(int32_t columnIndex, int16_t value) = 0;
  virtual void UpdateInt(int32_t columnIndex, int32_t value) = 0;
  virtual void UpdateLong(int32_t columnIndex, int64_t value) = 0;
  virtual void UpdateFloat(int32_t columnIndex, float value) = 0;
  virtual void UpdateDouble(int32_t columnIndex, double value) = 0;
  virtual void UpdateBigDecimal(int32_t columnIndex, long double value) = 0;
  virtual void UpdatePChar(int32_t columnIndex, const char* value) = 0;
  virtual void UpdateString(int32_t columnIndex, const std::string& value) = 0;
  virtual void UpdateUnicodeString(int32_t columnIndex, const std::u16string& value) = 0;
  virtual void UpdateBytes(int32_t columnIndex, const TByteDynArray& value) = 0;
  virtual void UpdateDate(int32_t columnIndex, TDateTime value) = 0;
  virtual void UpdateTime(int32_t columnIndex, TDateTime value) = 0;
  virtual void UpdateTimestamp(int32_t columnIndex, TDateTime value) = 0;
  // The streams are read, not taken over.
  virtual void UpdateAsciiStream(int32_t columnIndex, TStream* value) = 0;
  virtual void UpdateUnicodeStream(int32_t columnIndex, TStream* value) = 0;
  virtual void UpdateBinaryStream(int32_t columnIndex, TStream* value) = 0;
  virtual void UpdateValue(int32_t columnIndex, const TDbVariant& value) = 0;

  virtual void UpdateNullByName(const std::string& columnName) = 0;
  virtual void UpdateBooleanByName(const std::string& columnName, bool value) = 0;
  virtual void UpdateByteByName(const std::string& columnName, int8_t value) = 0;
  virtual void UpdateShortByName(const std::string& columnName, int16_t value) = 0;
  virtual void UpdateIntByName(const std::string& columnName, int32_t value) = 0;
  virtual void UpdateLongByName(const std::string& columnName, int64_t value) = 0;
  virtual void UpdateFloatByName(const std::string& columnName, float value) = 0;
  virtual void UpdateDoubleByName(const std::string& columnName, double value) = 0;
  virtual void UpdateBigDecimalByName(const std::string& columnName, long double value) = 0;
  virtual void UpdatePCharByName(const std::string& columnName, const char* value) = 0;
  virtual void UpdateStringByName(const std::string& columnName, const std::string& value) = 0;
  virtual void UpdateUnicodeStringByName(const std::string& columnName,
                                         const std::u16string& value) = 0;
  virtual void UpdateBytesByName(const std::string& columnName, const TByteDynArray& value) = 0;
  virtual void UpdateDateByName(const std::string& columnName, TDateTime value) = 0;
  virtual void UpdateTimeByName(const std::string& columnName, TDateTime value) = 0;
  virtual void UpdateTimestampByName(const std::string& columnName, TDateTime value) = 0;
  virtual void UpdateAsciiStreamByName(const std::string& columnName, TStream* value) = 0;
  virtual void UpdateUnicodeStreamByName(const std::string& columnName, TStream* value) = 0;
  virtual void UpdateBinaryStreamByName(const std::string& columnName, TStream* value) = 0;
  virtual void UpdateValueByName(const std::string& columnName, const TDbVariant& value) = 0;

  virtual void InsertRow() = 0;
  virtual void UpdateRow() = 0;
  virtual void DeleteRow() = 0;
  virtual void RefreshRow() = 0;
  virtual void CancelRowUpdates() = 0;
  virtual void MoveToInsertRow() = 0;
  virtual void MoveToCurrentRow() = 0;
  // Compares two rows by the given columns (descending where the flag is
  // false); the cursor position is restored.
  virtual int32_t CompareRows(int32_t row1, int32_t row2, const TDbIntegerDynArray& columnIndices,
                              const TDbBooleanDynArray& columnDirs) = 0;
  virtual Ref<IDbStatement> GetStatement() = 0;
  // Whether every row of the result is already in the client's memory, so
  // that moving to another row never waits on the server (a result stored
  // whole on the client). False unless the result set knows it: a
  // statement stepped by each Next, a streamed result.
  virtual bool RowsInClientMemory() { return false; }
};
MX_REGISTER_INTERFACE(IDbResultSet);

// A large column value. Empty (no value, length -1) differs from length 0.
class IDbBlob : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{47D209F1-D065-49DD-A156-EFD1E523F6BF}")

  virtual bool IsEmpty() = 0;
  virtual bool IsUpdated() = 0;
  virtual int32_t Length() = 0;
  virtual std::string GetString() = 0;
  virtual void SetString(const std::string& value) = 0;
  virtual std::u16string GetUnicodeString() = 0;
  virtual void SetUnicodeString(const std::u16string& value) = 0;
  virtual TByteDynArray GetBytes() = 0;
  virtual void SetBytes(const TByteDynArray& value) = 0;
  // A new stream owned by the caller, positioned at 0.
  virtual std::unique_ptr<TStream> GetStream() = 0;
  // The stream is read whole from position 0 and not taken over.
  virtual void SetStream(TStream* value) = 0;
  virtual void Clear() = 0;
  virtual Ref<IDbBlob> Clone() = 0;
  // Takes `length` bytes as the value of a blob nobody else holds, in the
  // room it has, as if it were made anew with them; false (nothing changed)
  // when it cannot. Lets a record buffer reloaded row after row keep its
  // text blobs instead of making one per row. None can by default.
  virtual bool Refill(const void* /*buffer*/, int32_t /*length*/) { return false; }
};
MX_REGISTER_INTERFACE(IDbBlob);

// The description of a result's columns. Column indexes are 1-based.
class IDbResultSetMetadata : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{47CA2144-2EA7-42C4-8444-F5154369B2D7}")

  virtual int32_t GetColumnCount() = 0;
  virtual bool IsAutoIncrement(int32_t column) = 0;
  virtual bool IsCaseSensitive(int32_t column) = 0;
  virtual bool IsSearchable(int32_t column) = 0;
  virtual bool IsCurrency(int32_t column) = 0;
  virtual TDbNullability IsNullable(int32_t column) = 0;
  virtual bool IsSigned(int32_t column) = 0;
  virtual int32_t GetColumnDisplaySize(int32_t column) = 0;
  virtual std::string GetColumnLabel(int32_t column) = 0;
  virtual std::string GetColumnName(int32_t column) = 0;
  virtual std::string GetSchemaName(int32_t column) = 0;
  virtual int32_t GetPrecision(int32_t column) = 0;
  virtual int32_t GetScale(int32_t column) = 0;
  virtual std::string GetTableName(int32_t column) = 0;
  virtual std::string GetCatalogName(int32_t column) = 0;
  virtual TDbSQLType GetColumnType(int32_t column) = 0;
  virtual std::string GetColumnTypeName(int32_t column) = 0;
  virtual bool IsReadOnly(int32_t column) = 0;
  virtual bool IsWritable(int32_t column) = 0;
  virtual bool IsDefinitelyWritable(int32_t column) = 0;
  virtual std::string GetDefaultValue(int32_t column) = 0;
  // Whether a value of the column read into the layer's type is the
  // server's value whole (every driver answers this per column): a column
  // that is not may not locate a row or be written back unchanged.
  virtual bool IsExact(int32_t column) = 0;
  // Whether the column's texts are never longer than its precision (the
  // declared width): false where the engine keeps a text whole whatever
  // the column declares, so that a reader must not size its room by the
  // precision (a decimal column: false when it declares no precision).
  virtual bool IsWidthBound(int32_t column) = 0;
  // The date-time type (stDate, stTimestamp) whose values the column holds
  // as the server's texts, "yyyy-mm-dd[ hh:mm:ss[.f]]" where a date-time
  // holds them; stUnknown for every other column.
  virtual TDbSQLType GetMomentTextType(int32_t column) = 0;
};
MX_REGISTER_INTERFACE(IDbResultSetMetadata);
