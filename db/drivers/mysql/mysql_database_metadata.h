#pragma once
// TDbMySQLDatabaseMetadata: the catalog of a MySQL connection. It answers
// with MySQL's names, limits, keywords and functions, and reads catalog
// results with SHOW statements and SELECTs on the grant tables through
// fresh statements of its connection; every result is cached by the base.
//
// Names put into the statements are escaped; an exact table name is never
// taken as a LIKE pattern, so "a_b" never reads the columns of "axb".

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"

class TDbMySQLDatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  // Reads the database name of the URL; sends nothing.
  TDbMySQLDatabaseMetadata(IDbConnection* connection, const std::string& url, TStrings* info);
  ~TDbMySQLDatabaseMetadata() override;

  std::string GetDatabaseProductName() override;
  std::string GetDatabaseProductVersion() override;
  std::string GetDriverName() override;
  int32_t GetDriverMinorVersion() override;
  bool UsesLocalFilePerTable() override;
  std::string GetIdentifierQuoteString() override;
  std::string GetSQLKeywords() override;
  std::string GetNumericFunctions() override;
  std::string GetStringFunctions() override;
  std::string GetSystemFunctions() override;
  std::string GetTimeDateFunctions() override;
  std::string GetSearchStringEscape() override;
  bool SupportsOrderByUnrelated() override;
  bool SupportsGroupByUnrelated() override;
  bool SupportsGroupByBeyondSelect() override;
  std::string GetSchemaTerm() override;
  std::string GetProcedureTerm() override;
  std::string GetCatalogTerm() override;
  bool SupportsCatalogsInDataManipulation() override;
  bool SupportsSubqueriesInComparisons() override;
  bool SupportsUnionAll() override;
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
  int32_t GetMaxCursorNameLength() override;
  int32_t GetMaxIndexLength() override;
  int32_t GetMaxCatalogNameLength() override;
  int32_t GetMaxRowSize() override;
  int32_t GetMaxStatementLength() override;
  int32_t GetMaxTableNameLength() override;
  int32_t GetMaxTablesInSelect() override;
  int32_t GetMaxUserNameLength() override;
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override;
  bool SupportsDataManipulationTransactionsOnly() override;

  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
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
  // Foreign keys are read from the table-status comments of the
  // transactional engine; servers that keep them elsewhere give none.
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

  // Major and minor number of "SELECT VERSION()" (read on every call).
  void GetServerVersion(int32_t& major, int32_t& minor);

 private:
  // The database to read: Catalog, else Schema, else the URL's.
  std::string ResolveDatabase(const std::string& catalog, const std::string& schema);
  // The text escaped for a single-quoted literal.
  std::string Escape(const std::string& text);
  // An exact name as a LIKE pattern (its "_", "%" and "\" escaped).
  std::string ExactPattern(const std::string& name);
  Ref<IDbResultSet> Query(const std::string& sql);
  // Appends the rows of the foreign keys of the foreign table (in its
  // database) that reference the primary table (in its): an empty name
  // takes any. Tables are matched by their exact names.
  void ReadForeignKeys(const Ref<IDbVirtualResultSet>& result, const std::string& foreignDatabase,
                       const std::string& foreignTable, const std::string& primaryDatabase,
                       const std::string& primaryTable);

  std::string Database;
};
