#pragma once
// TDbSQLiteDatabaseMetadata: the catalog of a SQLite database file: fixed
// capability answers, and catalog results read from SQLITE_MASTER and the
// engine's PRAGMA statements, each kept in the metadata's cache under its
// arguments until the cache is cleared. Names and patterns are written
// into the catalog's SQL as quoted literals (or quoted names), so any text
// is safe to pass. Indexes the engine made itself for UNIQUE and PRIMARY KEY
// constraints are left out of the index list.

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"

class TDbSQLiteDatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;
  std::string GetDatabaseProductName() override;
  std::string GetDatabaseProductVersion() override;
  std::string GetDriverName() override;
  int32_t GetDriverMajorVersion() override;
  int32_t GetDriverMinorVersion() override;
  std::string GetSQLKeywords() override;
  std::string GetNumericFunctions() override;
  std::string GetStringFunctions() override;
  std::string GetSystemFunctions() override;
  std::string GetTimeDateFunctions() override;
  std::string GetExtraNameCharacters() override;
  std::string GetSchemaTerm() override;
  std::string GetProcedureTerm() override;
  std::string GetSearchStringEscape() override;
  std::string GetCatalogTerm() override;
  std::string GetCatalogSeparator() override;
  int32_t GetMaxStatementLength() override;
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
  int32_t GetMaxStatements() override;
  int32_t GetMaxTableNameLength() override;
  int32_t GetMaxTablesInSelect() override;
  int32_t GetMaxUserNameLength() override;
  bool SupportsMixedCaseIdentifiers() override;
  bool StoresMixedCaseIdentifiers() override;
  bool SupportsMixedCaseQuotedIdentifiers() override;
  bool StoresMixedCaseQuotedIdentifiers() override;
  bool SupportsGroupBy() override;
  bool SupportsGroupByUnrelated() override;
  bool SupportsGroupByBeyondSelect() override;
  bool SupportsSchemasInDataManipulation() override;
  bool SupportsCatalogsInDataManipulation() override;
  bool SupportsCatalogsInPrivilegeDefinitions() override;
  bool SupportsSubqueriesInComparisons() override;
  bool SupportsSubqueriesInExists() override;
  bool SupportsSubqueriesInIns() override;
  bool SupportsSubqueriesInQuantifieds() override;
  bool SupportsCorrelatedSubqueries() override;
  bool SupportsUnion() override;
  bool SupportsUnionAll() override;
  bool DoesMaxRowSizeIncludeBlobs() override;
  bool SupportsTransactions() override;
  bool SupportsDataDefinitionAndDataManipulationTransactions() override;
  bool SupportsDataManipulationTransactionsOnly() override;
  bool DataDefinitionCausesTransactionCommit() override;
  bool UsesLocalFilePerTable() override;
  bool StoresUpperCaseIdentifiers() override;
  bool StoresLowerCaseIdentifiers() override;
  bool StoresUpperCaseQuotedIdentifiers() override;
  bool StoresLowerCaseQuotedIdentifiers() override;
  bool SupportsExpressionsInOrderBy() override;
  bool SupportsOrderByUnrelated() override;
  bool SupportsIntegrityEnhancementFacility() override;
  bool SupportsSchemasInProcedureCalls() override;
  bool SupportsSchemasInTableDefinitions() override;
  bool SupportsSchemasInIndexDefinitions() override;
  bool SupportsSchemasInPrivilegeDefinitions() override;
  bool SupportsCatalogsInProcedureCalls() override;
  bool SupportsCatalogsInTableDefinitions() override;
  bool SupportsCatalogsInIndexDefinitions() override;
  bool SupportsPositionedDelete() override;
  bool SupportsPositionedUpdate() override;
  bool SupportsSelectForUpdate() override;
  bool SupportsStoredProcedures() override;
  bool SupportsOpenCursorsAcrossCommit() override;
  bool SupportsOpenCursorsAcrossRollback() override;
  bool SupportsOpenStatementsAcrossCommit() override;
  bool SupportsOpenStatementsAcrossRollback() override;
  bool DataDefinitionIgnoredInTransactions() override;
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override;
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) override;
  bool SupportsResultSetType(TDbResultSetKind Type) override;
  bool SupportsResultSetConcurrency(TDbResultSetKind Type, TDbResultSetAccess Concurrency) override;

  // TABLE and VIEW entries of SQLITE_MASTER (of the attached database the
  // catalog names) whose names are LIKE the pattern ("%" when empty).
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetTableTypes() override;
  // The columns whose names are LIKE the column pattern (escape "/") of
  // the table TableNamePattern names (no wildcards there): the table of
  // that name, else the one it spells with its escapes taken out.
  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                   const std::string& Table) override;
  // The foreign keys of the table (named exactly), from its PRAGMA.
  Ref<IDbResultSet> GetImportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;

 private:
  Ref<IDbResultSet> Query(const std::string& sql);
  // A PRAGMA of the database (none: the engine's own search) with its
  // argument, answered by the schema as it is now.
  Ref<IDbResultSet> Pragma(const std::string& database, const char* pragma,
                           const std::string& argument);
  // Adds the columns of the table (named exactly, in the database or the
  // engine's own search when empty) whose names are LIKE the column
  // pattern; false when there is no such table.
  bool AddTableColumns(const std::string& database, const std::string& table,
                       const std::string& ColumnNamePattern,
                       const Ref<IDbVirtualResultSet>& result);
};
