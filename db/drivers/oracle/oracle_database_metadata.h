/*
 * The methods here answer what a caller may ask about an Oracle connection, and they fall into two
 * kinds. The scalar ones return a plain flag, number or string. The catalog ones return a result
 * set behind a Ref, built from the names and patterns they are given. On that second path the
 * arguments become one SQL text, and the private Query at the end of the class takes such a text
 * and yields the rows. No data member is added, so whatever connection and cache the methods use
 * are reached through the base class.
 */
#pragma once
// TDbOracleDatabaseMetadata: the catalog of an "oracle" connection: fixed
// answers about the dialect, and catalog results read from the engine's
// data-dictionary views (SYS.ALL_TABLES, SYS.ALL_TAB_COLUMNS, ALL_INDEXES,
// ...) through the connection's own statements, each kept in the cache under
// its arguments. Names and patterns go into the SQL as quoted literals.

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"

// Each method in the public part is marked override, so a signature that drifts from the base
// stops the build instead of quietly adding an unrelated method. The constructors are inherited as
// they are.
class TDbOracleDatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;

  std::string GetDatabaseProductName() override;
  std::string GetDatabaseProductVersion() override;
  std::string GetDriverName() override;
  int32_t GetDriverMajorVersion() override;
  int32_t GetDriverMinorVersion() override;
  bool UsesLocalFilePerTable() override;
  // This answer and the three after it concern unquoted identifiers; the following four concern
  // quoted ones. The engine folds an unquoted emp to EMP but keeps "emp" as written, so code that
  // compares names with catalog rows has to know which form it holds.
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
  // In a LIKE pattern both _ and % are wildcards. A table name such as ORDER_ITEMS used as a
  // pattern also matches ORDERXITEMS, unless its underscore is preceded by this escape.
  std::string GetSearchStringEscape() override;
  std::string GetExtraNameCharacters() override;
  bool SupportsExpressionsInOrderBy() override;
  bool SupportsOrderByUnrelated() override;
  bool SupportsGroupBy() override;
  bool SupportsGroupByUnrelated() override;
  bool SupportsGroupByBeyondSelect() override;
  bool SupportsIntegrityEnhancementFacility() override;
  // In this engine a schema belongs to the user of the same name, so owner names in the dictionary
  // views are schema names.
  std::string GetSchemaTerm() override;
  std::string GetProcedureTerm() override;
  std::string GetCatalogTerm() override;
  std::string GetCatalogSeparator() override;
  bool SupportsSchemasInDataManipulation() override;
  bool SupportsSchemasInProcedureCalls() override;
  bool SupportsSchemasInTableDefinitions() override;
  bool SupportsSchemasInIndexDefinitions() override;
  bool SupportsSchemasInPrivilegeDefinitions() override;
  bool SupportsCatalogsInDataManipulation() override;
  bool SupportsCatalogsInProcedureCalls() override;
  bool SupportsCatalogsInTableDefinitions() override;
  bool SupportsCatalogsInIndexDefinitions() override;
  bool SupportsCatalogsInPrivilegeDefinitions() override;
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
  int32_t GetMaxSchemaNameLength() override;
  int32_t GetMaxProcedureNameLength() override;
  int32_t GetMaxTableNameLength() override;
  int32_t GetMaxUserNameLength() override;
  int32_t GetMaxColumnsInIndex() override;
  int32_t GetMaxColumnsInTable() override;
  int32_t GetMaxRowSize() override;
  int32_t GetMaxStatementLength() override;
  int32_t GetMaxColumnsInGroupBy() override;
  int32_t GetMaxColumnsInOrderBy() override;
  int32_t GetMaxColumnsInSelect() override;
  int32_t GetMaxConnections() override;
  int32_t GetMaxCursorNameLength() override;
  int32_t GetMaxIndexLength() override;
  int32_t GetMaxCatalogNameLength() override;
  int32_t GetMaxStatements() override;
  int32_t GetMaxTablesInSelect() override;
  bool DoesMaxRowSizeIncludeBlobs() override;
  // The engine itself offers read committed, its default, and serializable; it has no level that
  // reads uncommitted rows.
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override;
  bool SupportsTransactions() override;
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) override;
  bool SupportsDataDefinitionAndDataManipulationTransactions() override;
  bool SupportsDataManipulationTransactionsOnly() override;
  // The engine commits the open transaction around a data-definition statement, so a rollback
  // after a CREATE TABLE cannot undo the row changes made before it.
  bool DataDefinitionCausesTransactionCommit() override;
  bool DataDefinitionIgnoredInTransactions() override;
  bool SupportsResultSetType(TDbResultSetKind Type) override;
  // Concurrency is asked together with the kind, because the answer may differ from one kind of
  // result set to another.
  bool SupportsResultSetConcurrency(TDbResultSetKind Type, TDbResultSetAccess Concurrency) override;

  // TABLE, SYNONYM, VIEW and SEQUENCE rows, in that order of the types.
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetSchemas() override;
  Ref<IDbResultSet> GetTableTypes() override;
  // The schema, table and column arguments are patterns here, while GetColumnPrivileges takes a
  // pattern for the column alone. As results are kept under their arguments, two different
  // patterns that match the same rows are still separate requests.
  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetColumnPrivileges(const std::string& Catalog, const std::string& Schema,
                                        const std::string& Table,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTablePrivileges(const std::string& Catalog, const std::string& SchemaPattern,
                                       const std::string& TableNamePattern) override;
  // The columns of the primary-key constraints, whatever their names.
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                   const std::string& Table) override;
  // Unique indexes first, then by name and column position.
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;

 private:
  // Takes finished SQL and has no parameter list, so values must already stand in the text as
  // literals. A quote inside a name has to be doubled, as in 'O''NEIL', or the literal ends early.
  Ref<IDbResultSet> Query(const std::string& sql);
};
