#pragma once
// TDbPostgreSQLDatabaseMetadata: the catalog of a PostgreSQL connection.
// It answers with PostgreSQL's names and limits (several by the server's
// version) and reads catalog results from the server's system catalogs
// through fresh statements of its connection, choosing the statement by the
// server version; every result is cached by the base.
//
// Names and patterns are put into the statements as string literals that
// mean the same whatever the session's standard_conforming_strings says.
// Where current servers lack a catalog column that older ones have, a
// branch for them reads the same facts from where they are now: column
// defaults (8.0 on), foreign keys (9.0 on, from the constraint catalog) and
// the index key count (8.1 on).
//
// An exact table name given to GetColumns means that table only (a "_" in
// it would otherwise match other tables too), and without a schema the
// table the session sees first on its search path.

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/virtual_result_set.h"

class TStrings;

class TDbPostgreSQLDatabaseMetadata : public TDbAbstractDatabaseMetadata {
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
  // The default convertor's rules, and every word the server reserves (as a
  // column name "desc", "limit", "end", "check", "default", "column" need
  // quotes) quoted too.
  Ref<IDbIdentifierConvertor> GetIdentifierConvertor() override;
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
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel Level) override;
  bool SupportsDataDefinitionAndDataManipulationTransactions() override;
  bool SupportsDataManipulationTransactionsOnly() override;
  bool DataDefinitionCausesTransactionCommit() override;
  bool DataDefinitionIgnoredInTransactions() override;
  bool SupportsResultSetType(TDbResultSetKind Type) override;
  bool SupportsResultSetConcurrency(TDbResultSetKind Type, TDbResultSetAccess Concurrency) override;

  Ref<IDbResultSet> GetProcedures(const std::string& Catalog, const std::string& SchemaPattern,
                                  const std::string& ProcedureNamePattern) override;
  Ref<IDbResultSet> GetProcedureColumns(const std::string& Catalog,
                                        const std::string& SchemaPattern,
                                        const std::string& ProcedureNamePattern,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetSchemas() override;
  Ref<IDbResultSet> GetCatalogs() override;
  Ref<IDbResultSet> GetTableTypes() override;
  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetColumnPrivileges(const std::string& Catalog, const std::string& Schema,
                                        const std::string& Table,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTablePrivileges(const std::string& Catalog, const std::string& SchemaPattern,
                                       const std::string& TableNamePattern) override;
  Ref<IDbResultSet> GetVersionColumns(const std::string& Catalog, const std::string& Schema,
                                      const std::string& Table) override;
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                   const std::string& Table) override;
  Ref<IDbResultSet> GetImportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetExportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetCrossReference(const std::string& PrimaryCatalog,
                                      const std::string& PrimarySchema,
                                      const std::string& PrimaryTable,
                                      const std::string& ForeignCatalog,
                                      const std::string& ForeignSchema,
                                      const std::string& ForeignTable) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;
  Ref<IDbResultSet> GetSequences(const std::string& Catalog, const std::string& SchemaPattern,
                                 const std::string& SequenceNamePattern) override;

  // True when the server's version is major.minor or newer.
  bool ServerVersionAtLeast(int32_t Major, int32_t Minor);

 protected:
  // The SQL string literal of a name or pattern (see QuoteSqlString).
  std::string Literal(const std::string& Text);
  // The condition of one table type ("" for a type without one).
  std::string TableTypeCondition(const std::string& Type);

 private:
  Ref<IDbResultSet> Query(const std::string& Sql);
  // The integer in the first column of the first row of `Sql`; Exception
  // "Unknown error" without a row.
  int32_t QueryNumber(const std::string& Sql, const char* Column);
  int32_t ReadMaxNameLength();
  int32_t ReadMaxIndexKeys();
  // Runs `Sql` and copies its rows into a result of `Layout`, cached under
  // `Key`.
  Ref<IDbResultSet> CopiedQuery(const std::string& Key, const TDbMetadataColumnDefs& Layout,
                                const std::string& Sql);
  std::string TypeNameForOid(const std::string& TypeOid);
  // One row per privilege of every access-control item of the tables (or,
  // with `Columns`, the columns) in `Rows` (nspname, relname, usename,
  // relacl, attname).
  void AddPrivilegeRows(const Ref<IDbResultSet>& Rows, const Ref<IDbVirtualResultSet>& Result,
                        bool Columns);
  bool OidAsBlob();
};

// The items of an access-control list as the server writes it
// ("{a=r/b,"\"c d\"=w/b"}"): split at the commas outside double quotes; an
// item in quotes loses them and the backslashes before its own quotes.
// Nothing for an empty text or list.
void ParseAclArray(const std::string& Text, TStrings& Items);
// The privilege one letter of an ACL item grants ("SELECT" for 'r'),
// "UNKNOWN" for a letter without one.
std::string PrivilegeName(char Letter);
