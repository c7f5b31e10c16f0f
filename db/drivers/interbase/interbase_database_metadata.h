#pragma once
// TDbInterbase6DatabaseMetadata: the Interbase/Firebird catalog, read from
// the server's RDB$ system tables in the connection's running transaction,
// and the engine's fixed answers. Names are compared as the server stores
// them (unquoted names in upper case). A name pattern without "_" or "%"
// finds that name; with them it is a LIKE pattern ("\" escapes a wildcard
// meant literally); the pattern's quotes are doubled, so any text is safe to
// pass. Every result is cached under its arguments until the cache is
// cleared (statements clear it after data definition).

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/virtual_result_set.h"

class TDbInterbase6DatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;

  std::string GetDatabaseProductName() override;
  std::string GetDatabaseProductVersion() override;
  std::string GetDriverName() override;
  int32_t GetDriverMajorVersion() override;
  int32_t GetDriverMinorVersion() override;
  bool UsesLocalFilePerTable() override;
  bool SupportsMixedCaseIdentifiers() override;
  bool StoresUpperCaseIdentifiers() override;
  bool StoresLowerCaseIdentifiers() override;
  bool StoresMixedCaseIdentifiers() override;
  bool SupportsMixedCaseQuotedIdentifiers() override;
  bool StoresUpperCaseQuotedIdentifiers() override;
  bool StoresLowerCaseQuotedIdentifiers() override;
  bool StoresMixedCaseQuotedIdentifiers() override;
  std::string GetSQLKeywords() override;
  std::string GetNumericFunctions() override;
  std::string GetStringFunctions() override;
  std::string GetSystemFunctions() override;
  std::string GetTimeDateFunctions() override;
  std::string GetSearchStringEscape() override;
  std::string GetExtraNameCharacters() override;
  bool SupportsExpressionsInOrderBy() override;
  bool SupportsOrderByUnrelated() override;
  bool SupportsGroupBy() override;
  bool SupportsGroupByUnrelated() override;
  bool SupportsGroupByBeyondSelect() override;
  bool SupportsIntegrityEnhancementFacility() override;
  std::string GetSchemaTerm() override;
  std::string GetProcedureTerm() override;
  std::string GetCatalogTerm() override;
  std::string GetCatalogSeparator() override;
  bool SupportsPositionedDelete() override;
  bool SupportsPositionedUpdate() override;
  bool SupportsSelectForUpdate() override;
  bool SupportsStoredProcedures() override;
  bool SupportsSubqueriesInComparisons() override;
  bool SupportsSubqueriesInExists() override;
  bool SupportsSubqueriesInIns() override;
  bool SupportsSubqueriesInQuantifieds() override;
  bool SupportsCorrelatedSubqueries() override;
  bool SupportsUnion() override;
  bool SupportsUnionAll() override;
  bool SupportsOpenCursorsAcrossCommit() override;
  bool SupportsOpenCursorsAcrossRollback() override;
  bool SupportsOpenStatementsAcrossCommit() override;
  bool SupportsOpenStatementsAcrossRollback() override;
  int32_t GetMaxBinaryLiteralLength() override;
  int32_t GetMaxCharLiteralLength() override;
  int32_t GetMaxColumnNameLength() override;
  int32_t GetMaxColumnsInGroupBy() override;
  int32_t GetMaxColumnsInIndex() override;
  int32_t GetMaxColumnsInOrderBy() override;
  int32_t GetMaxColumnsInSelect() override;
  int32_t GetMaxColumnsInTable() override;
  int32_t GetMaxConnections() override;
  int32_t GetMaxCursorNameLength() override;
  int32_t GetMaxIndexLength() override;
  int32_t GetMaxSchemaNameLength() override;
  int32_t GetMaxProcedureNameLength() override;
  int32_t GetMaxCatalogNameLength() override;
  int32_t GetMaxRowSize() override;
  bool DoesMaxRowSizeIncludeBlobs() override;
  int32_t GetMaxStatementLength() override;
  int32_t GetMaxStatements() override;
  int32_t GetMaxTableNameLength() override;
  int32_t GetMaxTablesInSelect() override;
  int32_t GetMaxUserNameLength() override;
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override;
  bool SupportsTransactions() override;
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel level) override;
  bool SupportsDataDefinitionAndDataManipulationTransactions() override;
  bool SupportsDataManipulationTransactionsOnly() override;
  bool DataDefinitionCausesTransactionCommit() override;
  bool DataDefinitionIgnoredInTransactions() override;
  bool SupportsResultSetType(TDbResultSetKind type) override;
  bool SupportsResultSetConcurrency(TDbResultSetKind type, TDbResultSetAccess concurrency) override;

  Ref<IDbResultSet> GetProcedures(const std::string& Catalog, const std::string& SchemaPattern,
                                  const std::string& ProcedureNamePattern) override;
  Ref<IDbResultSet> GetProcedureColumns(const std::string& Catalog,
                                        const std::string& SchemaPattern,
                                        const std::string& ProcedureNamePattern,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetTableTypes() override;
  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetColumnPrivileges(const std::string& Catalog, const std::string& Schema,
                                        const std::string& Table,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTablePrivileges(const std::string& Catalog,
                                       const std::string& SchemaPattern,
                                       const std::string& TableNamePattern) override;
  Ref<IDbResultSet> GetVersionColumns(const std::string& Catalog, const std::string& Schema,
                                      const std::string& Table) override;
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                   const std::string& Table) override;
  Ref<IDbResultSet> GetImportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetExportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;
  Ref<IDbResultSet> GetSequences(const std::string& Catalog, const std::string& SchemaPattern,
                                 const std::string& SequenceNamePattern) override;

  // The condition on `column` of a name pattern (empty for none or "%");
  // raises "Pattern is too long" beyond 62 characters.
  static std::string NameCondition(const std::string& pattern, const std::string& column);
  // The condition on `column` of a table's name, not a pattern: "_", "%"
  // and "\" are its own characters (empty for no name).
  static std::string ExactNameCondition(const std::string& name, const std::string& column);
  // Whether a table or view has exactly this name.
  bool IsRelationName(const std::string& name);
  // The server's version text, read once.
  std::string ServerVersion();
  // Whether the catalog records identity columns (their generator), read
  // once.
  bool KnowsIdentityColumns();

 private:
  Ref<IDbResultSet> Query(const std::string& sql);
  void AddKeyRows(const Ref<IDbResultSet>& rows, const Ref<IDbVirtualResultSet>& result);

  std::string serverVersion_;
  int knowsIdentityColumns_ = -1;  // -1: not read yet
};
