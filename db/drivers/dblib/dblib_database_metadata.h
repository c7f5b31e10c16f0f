/*
 * Answers metadata questions for two database servers from one shared base and two sibling
 * classes. The base holds the capability answers, which need no round trip, and the helpers for
 * the catalog queries. A catalog method turns its arguments into SQL text with Argument, Quoted
 * and TypeList, then gives Catalog a cache key, the result layout, the SQL and a list of column
 * maps. The maps tell CopyRows how to fill each result column, so a difference between servers is
 * mostly a difference in SQL text and maps. GetColumns needs a further step, MarkColumns, which
 * can run only once the rows it amends exist.
 */
#pragma once
// The catalogs of the DB-Library connections. Both answer the capability
// questions with fixed values and the catalog queries by running the
// server's catalog procedures through a statement of the connection,
// copying the rows into the layer's result layouts (cached per query key).
// TDbMsSqlDatabaseMetadata ("mssql") runs the "exec sp_..." procedures,
// TDbSybaseDatabaseMetadata ("sybase") the "exec sp_jdbc_..." ones. The
// auto-increment, writable and nullable flags of GetColumns come from the
// system tables, matched to the listed columns by name.

#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"

// How a result column is filled from a row of the server's answer.
enum TDbDBLibMapKind {
  // The default Kind of a map, so an entry that names only a target and a source is a plain copy.
  mkCopy,          // the source column's value (null stays null)
  mkOdbcType,      // the SQL type of the source's ODBC code
  mkIsOne,         // true when the source is 1
  // The value comes from the Constant field of the map and not from the row, so it is the same in
  // all rows of the answer.
  mkConstant,      // the integer constant
  mkEmptyText,     // an empty text
  // The 2 is the starting value and stays when the source says neither word, so an unclear answer
  // is not taken for "NO". These are the JDBC codes: 0 no nulls, 1 nullable, 2 unknown.
  mkNullable,      // 2, then 0 for IS_NULLABLE "NO" and 1 for "YES"
  // The two servers have separate kinds for procedure columns because their codes need different
  // translations. A map written for one server must not be reused for the other without changing
  // this kind.
  mkMsColumnType,  // procedure column kinds of the Microsoft server
  mkSybColumnType, // procedure column kinds of the Sybase server
  mkNotTextType    // true unless the source is a text or image type code
};

// One entry of a copy plan. Thanks to the defaults, {"A", "B"} fills A from source column B
// unchanged, while {"A", "", mkConstant, 5} puts 5 in A for each row. The order of the fields
// matters to such brace lists, so new fields belong at the end, with a default.
struct TDbDBLibColumnMap {
  // Both names are bare pointers that the map does not own. String literals are fine; the c_str()
  // of a temporary string would dangle before the rows are copied.
  const char* Target;
  const char* Source;
  TDbDBLibMapKind Kind = mkCopy;
  // Has meaning for mkConstant; the other kinds take their value from the source or from a fixed
  // rule.
  int Constant = 0;
};

// Holds what both servers have in common. Changing an answer here changes it for both, so a value
// that holds for one server alone belongs as an override in that server's class.
class TDbDBLibDatabaseMetadataBase : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;

  int32_t GetDriverMajorVersion() override { return 1; }
  int32_t GetDriverMinorVersion() override { return 0; }
  // Whether the server reads a double-quoted word as an identifier depends on the session's
  // QUOTED_IDENTIFIER setting; when that is off, the same word is a string literal.
  std::string GetIdentifierQuoteString() override { return "\""; }
  std::string GetSQLKeywords() override { return ""; }
  // This list and the three below it are not overridden by either server class, so both report the
  // same function names. A function that only one server knows would need an override there.
  std::string GetNumericFunctions() override;
  std::string GetStringFunctions() override;
  std::string GetSystemFunctions() override;
  std::string GetTimeDateFunctions() override;
  std::string GetSearchStringEscape() override { return "/"; }
  // These may occur inside a name without quoting, but at the start they carry meaning in
  // Transact-SQL: @ marks a variable and # a temporary table.
  std::string GetExtraNameCharacters() override { return "@$#"; }
  // The three terms and the separator describe names such as pubs.dbo.authors, where pubs is the
  // catalog ("database"), dbo the schema ("owner") and authors the table.
  std::string GetSchemaTerm() override { return "owner"; }
  std::string GetProcedureTerm() override { return "procedure"; }
  std::string GetCatalogTerm() override { return "database"; }
  std::string GetCatalogSeparator() override { return "."; }
  int32_t GetMaxBinaryLiteralLength() override { return 16000; }
  int32_t GetMaxCharLiteralLength() override { return 8000; }
  int32_t GetMaxColumnNameLength() override { return 128; }
  // Following JDBC, whose method names this interface mirrors, 0 in a limit means no limit or an
  // unknown one, not that nothing is allowed. Callers must test for 0 before comparing a count
  // with it.
  int32_t GetMaxColumnsInGroupBy() override { return 0; }
  int32_t GetMaxColumnsInIndex() override { return 16; }
  int32_t GetMaxColumnsInOrderBy() override { return 0; }
  int32_t GetMaxColumnsInSelect() override { return 4096; }
  int32_t GetMaxColumnsInTable() override { return 1024; }
  int32_t GetMaxConnections() override { return 0; }
  int32_t GetMaxCursorNameLength() override { return 128; }
  int32_t GetMaxIndexLength() override { return 900; }
  int32_t GetMaxSchemaNameLength() override { return 128; }
  int32_t GetMaxProcedureNameLength() override { return 128; }
  int32_t GetMaxCatalogNameLength() override { return 128; }
  // To be read together with DoesMaxRowSizeIncludeBlobs, which answers false: the 8060 does not
  // count large text and image values.
  int32_t GetMaxRowSize() override { return 8060; }
  int32_t GetMaxStatementLength() override { return 0; }
  int32_t GetMaxStatements() override { return 0; }
  int32_t GetMaxTableNameLength() override { return 128; }
  int32_t GetMaxTablesInSelect() override { return 256; }
  int32_t GetMaxUserNameLength() override { return 128; }
  // A constant, not a question to the server, so it does not show a level that the session has
  // since set for itself.
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override { return tiReadCommitted; }
  // The parameter has no name because it is not looked at: whichever level is asked about, the
  // answer is true. The two result set questions below work the same way.
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) override { return true; }
  bool SupportsResultSetType(TDbResultSetKind) override { return true; }
  bool SupportsResultSetConcurrency(TDbResultSetKind, TDbResultSetAccess) override { return true; }
  bool StoresUpperCaseIdentifiers() override { return true; }
  bool StoresLowerCaseIdentifiers() override { return true; }
  bool StoresMixedCaseIdentifiers() override { return true; }
  bool SupportsMixedCaseQuotedIdentifiers() override { return true; }
  bool StoresUpperCaseQuotedIdentifiers() override { return true; }
  bool StoresLowerCaseQuotedIdentifiers() override { return true; }
  bool StoresMixedCaseQuotedIdentifiers() override { return true; }
  bool SupportsExpressionsInOrderBy() override { return true; }
  bool SupportsOrderByUnrelated() override { return true; }
  bool SupportsGroupBy() override { return true; }
  bool SupportsGroupByUnrelated() override { return true; }
  bool SupportsGroupByBeyondSelect() override { return true; }
  bool SupportsSchemasInDataManipulation() override { return true; }
  bool SupportsSchemasInProcedureCalls() override { return true; }
  bool SupportsSchemasInTableDefinitions() override { return true; }
  bool SupportsSchemasInIndexDefinitions() override { return true; }
  bool SupportsSchemasInPrivilegeDefinitions() override { return true; }
  bool SupportsCatalogsInDataManipulation() override { return true; }
  bool SupportsCatalogsInProcedureCalls() override { return true; }
  bool SupportsCatalogsInTableDefinitions() override { return true; }
  bool SupportsCatalogsInIndexDefinitions() override { return true; }
  bool SupportsCatalogsInPrivilegeDefinitions() override { return true; }
  bool SupportsPositionedDelete() override { return true; }
  bool SupportsPositionedUpdate() override { return true; }
  bool SupportsSelectForUpdate() override { return true; }
  bool SupportsStoredProcedures() override { return true; }
  bool SupportsSubqueriesInComparisons() override { return true; }
  bool SupportsSubqueriesInExists() override { return true; }
  bool SupportsSubqueriesInIns() override { return true; }
  bool SupportsSubqueriesInQuantifieds() override { return true; }
  bool SupportsCorrelatedSubqueries() override { return true; }
  bool SupportsUnion() override { return true; }
  bool SupportsUnionAll() override { return true; }
  bool SupportsOpenCursorsAcrossCommit() override { return true; }
  bool SupportsOpenCursorsAcrossRollback() override { return true; }
  bool SupportsTransactions() override { return true; }
  // Belongs with three answers further down: SupportsDataManipulationTransactionsOnly,
  // DataDefinitionCausesTransactionCommit and DataDefinitionIgnoredInTransactions are false
  // because this one is true. Changing one of the four means checking the others.
  bool SupportsDataDefinitionAndDataManipulationTransactions() override { return true; }
  bool UsesLocalFilePerTable() override { return false; }
  bool SupportsMixedCaseIdentifiers() override { return false; }
  bool SupportsIntegrityEnhancementFacility() override { return false; }
  bool SupportsOpenStatementsAcrossCommit() override { return false; }
  bool SupportsOpenStatementsAcrossRollback() override { return false; }
  bool DoesMaxRowSizeIncludeBlobs() override { return false; }
  bool SupportsDataManipulationTransactionsOnly() override { return false; }
  bool DataDefinitionCausesTransactionCommit() override { return false; }
  bool DataDefinitionIgnoredInTransactions() override { return false; }

  // The one catalog answer that both servers share: neither derived class overrides it.
  Ref<IDbResultSet> GetTableTypes() override;

 protected:
  // An SQL argument: null for an empty text, else the text quoted.
  static std::string Argument(const std::string& text);
  // A quoted text with inner quotes doubled.
  static std::string Quoted(const std::string& text);
  // The type list of a table query: each type quoted, joined with ",",
  // the whole in double quotes; null without types.
  static std::string TypeList(const std::vector<std::string>& types);
  // Runs `sql` and appends a row to `result` per row of the answer.
  void CopyRows(const std::string& sql, const Ref<IDbVirtualResultSet>& result,
                const std::vector<TDbDBLibColumnMap>& maps);
  // The catalog frame over CopyRows.
  Ref<IDbResultSet> Catalog(const std::string& key, const TDbMetadataColumnDefs& defs,
                            const std::string& sql, const std::vector<TDbDBLibColumnMap>& maps);
  // The second pass of GetColumns: the flags from the system tables' rows
  // of `sql`, matched by column name; `computed` when the answer has the
  // iscomputed column.
  void MarkColumns(const std::string& sql, const Ref<IDbVirtualResultSet>& result, bool computed);
  // Takes finished SQL text and has no place for parameters, so values must already be literals. A
  // name like O'Brien has to arrive as 'O''Brien', or the inner quote would end the literal early.
  Ref<IDbResultSet> Query(const std::string& sql);
};

// Each override here has its counterpart in the Sybase class. The two are siblings, so a change to
// a query or a map in one does not reach the other.
class TDbMsSqlDatabaseMetadata : public TDbDBLibDatabaseMetadataBase {
 public:
  using TDbDBLibDatabaseMetadataBase::TDbDBLibDatabaseMetadataBase;

  std::string GetDatabaseProductName() override { return "MS SQL"; }
  // A fixed text that names the supported range, not the version of the connected server. It is
  // not a number, so code that parses it or branches on it learns nothing about the real server.
  std::string GetDatabaseProductVersion() override { return "7+"; }
  std::string GetDriverName() override;

  // The parameter name Catalog equals that of the inherited helper. In a definition that keeps
  // this name, a plain call Catalog(...) would find the string and not compile, so either the
  // parameter is renamed or the call is qualified.
  Ref<IDbResultSet> GetProcedures(const std::string& Catalog, const std::string& SchemaPattern,
                                  const std::string& ProcedureNamePattern) override;
  Ref<IDbResultSet> GetProcedureColumns(const std::string& Catalog,
                                        const std::string& SchemaPattern,
                                        const std::string& ProcedureNamePattern,
                                        const std::string& ColumnNamePattern) override;
  // For the types TABLE and VIEW, TypeList yields "'TABLE','VIEW'" with the double quotes
  // included, which keeps the comma inside one procedure argument. An empty vector yields null,
  // meaning no restriction by type. Types changes the answer, so the cache key must reflect it as
  // well as the names.
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetSchemas() override;
  Ref<IDbResultSet> GetCatalogs() override;
  // Works in two passes: the procedure's rows are copied first, then MarkColumns finds them by
  // column name and sets the flags. Reversing the order would leave nothing to match. The computed
  // argument must agree with the SQL passed along, since it says whether the iscomputed column can
  // be read.
  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetColumnPrivileges(const std::string& Catalog, const std::string& Schema,
                                        const std::string& Table,
                                        const std::string& ColumnNamePattern) override;
  Ref<IDbResultSet> GetTablePrivileges(const std::string& Catalog,
                                       const std::string& SchemaPattern,
                                       const std::string& TableNamePattern) override;
  // In the JDBC sense, the columns that the server itself changes whenever a row is updated; on
  // these servers that is the timestamp type.
  Ref<IDbResultSet> GetVersionColumns(const std::string& Catalog, const std::string& Schema,
                                      const std::string& Table) override;
  // A key over several columns gives a row for each of them, so callers must gather the rows to
  // get the whole key.
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                   const std::string& Table) override;
  // Table is the side that holds the foreign keys, and the rows describe the keys it refers to.
  // GetExportedKeys looks from the other side: there Table is the one referred to.
  Ref<IDbResultSet> GetImportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  Ref<IDbResultSet> GetExportedKeys(const std::string& Catalog, const std::string& Schema,
                                    const std::string& Table) override;
  // Names both ends of the relation. Through Argument, an empty name becomes null, so the
  // procedure sees an argument that was not given and not a search for an empty name.
  Ref<IDbResultSet> GetCrossReference(const std::string& PrimaryCatalog,
                                      const std::string& PrimarySchema,
                                      const std::string& PrimaryTable,
                                      const std::string& ForeignCatalog,
                                      const std::string& ForeignSchema,
                                      const std::string& ForeignTable) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  // In JDBC terms, Unique restricts the answer to unique indexes and Approximate accepts counts
  // that may be out of date. Both affect the rows, so two calls that differ only in a flag need
  // different cache keys.
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;
  // Types holds numeric SQL type codes here, not names as in GetTables, so it cannot be handed to
  // TypeList as it is.
  Ref<IDbResultSet> GetUDTs(const std::string& Catalog, const std::string& SchemaPattern,
                            const std::string& TypeNamePattern,
                            const std::vector<int32_t>& Types) override;
};

// The sp_jdbc_ procedures must exist on the connected server; they come from an installation
// script for JDBC access and not from the bare server. Without them the catalog queries that run
// them fail, while the capability answers still work.
class TDbSybaseDatabaseMetadata : public TDbDBLibDatabaseMetadataBase {
 public:
  using TDbDBLibDatabaseMetadataBase::TDbDBLibDatabaseMetadataBase;

  std::string GetDatabaseProductName() override { return "Sybase"; }
  std::string GetDatabaseProductVersion() override { return "12+"; }
  std::string GetDriverName() override;

  Ref<IDbResultSet> GetProcedures(const std::string& Catalog, const std::string& SchemaPattern,
                                  const std::string& ProcedureNamePattern) override;
  Ref<IDbResultSet> GetProcedureColumns(const std::string& Catalog,
                                        const std::string& SchemaPattern,
                                        const std::string& ProcedureNamePattern,
                                        const std::string& ColumnNamePattern) override;
  // The signature and the meaning of an empty Types match the Microsoft class, so callers can use
  // either through the common base. What differs is the procedure run and the names of the columns
  // it returns, which the maps must follow.
  Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                              const std::string& TableNamePattern,
                              const std::vector<std::string>& Types) override;
  Ref<IDbResultSet> GetSchemas() override;
  Ref<IDbResultSet> GetCatalogs() override;
  // The flags again come from a second query over the system tables. Those tables differ between
  // the servers, so the SQL and the computed argument have to be chosen for this server and not
  // copied from the other class.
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
  Ref<IDbResultSet> GetCrossReference(const std::string& PrimaryCatalog,
                                      const std::string& PrimarySchema,
                                      const std::string& PrimaryTable,
                                      const std::string& ForeignCatalog,
                                      const std::string& ForeignSchema,
                                      const std::string& ForeignTable) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                 const std::string& Table, bool Unique, bool Approximate) override;
  Ref<IDbResultSet> GetUDTs(const std::string& Catalog, const std::string& SchemaPattern,
                            const std::string& TypeNamePattern,
                            const std::vector<int32_t>& Types) override;
};
