#pragma once
// TDbAdoDatabaseMetadata: the catalog of an ADO connection. The capability
// answers are fixed, except the naming answers (identifier quote, letter
// case of names, keywords, pattern escape), which are the open data
// source's own; the catalog queries read the data source's schema rowsets
// (TAdoConnection::OpenSchema) restricted by the query's arguments where
// the data source accepts a restriction in that position, and copy their
// rows into the layer's catalog layouts. Every result is cached under its
// key (empty ones too). The table of supported schema rowsets is asked of
// the data source once per catalog object and shared by the process.
//
// A table's name reaches the data source as the name it is: the columns of
// a table are asked by its name with the pattern characters escaped (then,
// when no table has that name, by the pattern as given), and only the rows
// of that one table are kept, as are its key's. A qualifier goes where the
// data source takes it (a source without schemas takes a one-part
// qualifier as its catalog, the database); a table qualified in a way the
// data source cannot tell has no columns and no key here (its rows would
// be another table's), and the columns keep the qualifier the query named.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"
#include "platform/ado/ado_connection.h"
#include "platform/rtl/variant.h"

class TAdoRecordset;

// One entry of the process-wide table of supported schema rowsets.
struct TDbAdoSchemaEntry {
  std::string Identifier;
  uint32_t RestrictionMask = 0;
  int32_t AdoSchema = -1;
};

class TDbAdoDatabaseMetadata : public TDbAbstractDatabaseMetadata {
 public:
  TDbAdoDatabaseMetadata(IDbConnection* connection, const std::string& url, TStrings* info);

  std::string GetDatabaseProductName() override { return "ado"; }
  std::string GetDatabaseProductVersion() override;
  std::string GetDriverName() override;
  int32_t GetDriverMajorVersion() override { return 1; }
  int32_t GetDriverMinorVersion() override { return 0; }
  // The open data source's quote ("[]" before it has told).
  std::string GetIdentifierQuoteString() override;
  std::string GetSQLKeywords() override;
  std::string GetNumericFunctions() override;
  std::string GetStringFunctions() override;
  std::string GetSystemFunctions() override;
  std::string GetTimeDateFunctions() override;
  std::string GetSearchStringEscape() override;
  std::string GetExtraNameCharacters() override { return "@$#"; }
  std::string GetSchemaTerm() override { return "owner"; }
  std::string GetProcedureTerm() override { return "procedure"; }
  std::string GetCatalogTerm() override { return "database"; }
  std::string GetCatalogSeparator() override { return "."; }
  int32_t GetMaxBinaryLiteralLength() override { return 16000; }
  int32_t GetMaxCharLiteralLength() override { return 8000; }
  int32_t GetMaxColumnNameLength() override { return 128; }
  int32_t GetMaxCursorNameLength() override { return 128; }
  int32_t GetMaxSchemaNameLength() override { return 128; }
  int32_t GetMaxProcedureNameLength() override { return 128; }
  int32_t GetMaxCatalogNameLength() override { return 128; }
  int32_t GetMaxTableNameLength() override { return 128; }
  int32_t GetMaxUserNameLength() override { return 128; }
  int32_t GetMaxColumnsInIndex() override { return 16; }
  int32_t GetMaxColumnsInSelect() override { return 4096; }
  int32_t GetMaxColumnsInTable() override { return 1024; }
  int32_t GetMaxIndexLength() override { return 900; }
  int32_t GetMaxRowSize() override { return 8060; }
  int32_t GetMaxTablesInSelect() override { return 256; }
  int32_t GetMaxColumnsInGroupBy() override { return 0; }
  int32_t GetMaxColumnsInOrderBy() override { return 0; }
  int32_t GetMaxConnections() override { return 0; }
  int32_t GetMaxStatementLength() override { return 0; }
  int32_t GetMaxStatements() override { return 0; }
  TDbTransactIsolationLevel GetDefaultTransactionIsolation() override { return tiReadCommitted; }
  bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel) override { return true; }
  bool SupportsResultSetType(TDbResultSetKind) override { return true; }
  bool SupportsResultSetConcurrency(TDbResultSetKind, TDbResultSetAccess) override { return true; }

  // A source that keeps names as written stores every case; one that folds
  // them stores its case alone (all true before it has told).
  bool StoresUpperCaseIdentifiers() override { return StoresCase(false, TAdoNaming::kUpper); }
  bool StoresLowerCaseIdentifiers() override { return StoresCase(false, TAdoNaming::kLower); }
  bool StoresMixedCaseIdentifiers() override { return StoresCase(false, TAdoNaming::kAsWritten); }
  bool SupportsMixedCaseQuotedIdentifiers() override { return true; }
  bool StoresUpperCaseQuotedIdentifiers() override { return StoresCase(true, TAdoNaming::kUpper); }
  bool StoresLowerCaseQuotedIdentifiers() override { return StoresCase(true, TAdoNaming::kLower); }
  bool StoresMixedCaseQuotedIdentifiers() override {
    return StoresCase(true, TAdoNaming::kAsWritten);
  }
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

  Ref<IDbResultSet> GetProcedures(const std::string& catalog, const std::string& schemaPattern,
                                  const std::string& procedureNamePattern) override;
  Ref<IDbResultSet> GetProcedureColumns(const std::string& catalog,
                                        const std::string& schemaPattern,
                                        const std::string& procedureNamePattern,
                                        const std::string& columnNamePattern) override;
  // Of the connection's own catalog where neither catalog nor schema is
  // named and the data source's catalogs are databases.
  Ref<IDbResultSet> GetTables(const std::string& catalog, const std::string& schemaPattern,
                              const std::string& tableNamePattern,
                              const std::vector<std::string>& types) override;
  Ref<IDbResultSet> GetSchemas() override;
  Ref<IDbResultSet> GetCatalogs() override;
  Ref<IDbResultSet> GetTableTypes() override;
  Ref<IDbResultSet> GetColumns(const std::string& catalog, const std::string& schemaPattern,
                               const std::string& tableNamePattern,
                               const std::string& columnNamePattern) override;
  Ref<IDbResultSet> GetColumnPrivileges(const std::string& catalog, const std::string& schema,
                                        const std::string& table,
                                        const std::string& columnNamePattern) override;
  Ref<IDbResultSet> GetTablePrivileges(const std::string& catalog,
                                       const std::string& schemaPattern,
                                       const std::string& tableNamePattern) override;
  Ref<IDbResultSet> GetVersionColumns(const std::string& catalog, const std::string& schema,
                                      const std::string& table) override;
  Ref<IDbResultSet> GetPrimaryKeys(const std::string& catalog, const std::string& schema,
                                   const std::string& table) override;
  Ref<IDbResultSet> GetImportedKeys(const std::string& catalog, const std::string& schema,
                                    const std::string& table) override;
  Ref<IDbResultSet> GetExportedKeys(const std::string& catalog, const std::string& schema,
                                    const std::string& table) override;
  Ref<IDbResultSet> GetCrossReference(const std::string& primaryCatalog,
                                      const std::string& primarySchema,
                                      const std::string& primaryTable,
                                      const std::string& foreignCatalog,
                                      const std::string& foreignSchema,
                                      const std::string& foreignTable) override;
  Ref<IDbResultSet> GetTypeInfo() override;
  Ref<IDbResultSet> GetIndexInfo(const std::string& catalog, const std::string& schema,
                                 const std::string& table, bool unique,
                                 bool approximate) override;
  Ref<IDbResultSet> GetUDTs(const std::string& catalog, const std::string& schemaPattern,
                            const std::string& typeNamePattern,
                            const std::vector<int32_t>& types) override;

  // The schema rowset, or null when the data source does not list it or
  // cannot produce it under these restrictions.
  std::shared_ptr<TAdoRecordset> OpenSchemaRowset(int32_t schema,
                                                  const std::vector<std::string>& args);
  void LoadSupportedSchemas();
  static int32_t SchemaIndexOf(int32_t schema);
  static bool IsSchemaSupported(int32_t schema) { return SchemaIndexOf(schema) >= 0; }
  // The restrictions for OpenSchema: null for an unlisted rowset, else an
  // array of one element per argument, the argument where the data source
  // accepts it and it is not empty, Empty otherwise.
  static Variant MakeRestrictions(int32_t schema, const std::vector<std::string>& args);
  // How many schema rowsets this catalog has asked the data source for.
  int32_t SchemaRowsetsOpened() const { return schemaRowsetsOpened_; }

  // The process-wide table of supported schema rowsets.
  static std::vector<TDbAdoSchemaEntry>& SupportedSchemas();

 private:
  using TRowWriter = std::function<void(IDbResultSet& source, IDbResultSet& target)>;
  using TRowFilter = std::function<bool(IDbResultSet& source)>;
  // The catalog frame: the rowset's rows, each written by `row` into the
  // layout's next row.
  Ref<IDbResultSet> ReadRowset(const std::string& key, const TDbMetadataColumnDefs& layout,
                               int32_t schema, const std::vector<std::string>& args,
                               const std::string& sort, const TRowWriter& row,
                               const TRowFilter& accept = nullptr);
  // The catalog frame of one table's rows of the rowset (CopyTableRows),
  // restricted by the catalog, the schema and the table as the data source
  // takes them; empty where it takes no such qualifier.
  Ref<IDbResultSet> ReadTableRowset(const std::string& key, const TDbMetadataColumnDefs& layout,
                                    int32_t schema, const std::string& catalog,
                                    const std::string& schemaName, const std::string& table,
                                    bool pattern, const TRowWriter& row,
                                    const TRowFilter& accept = nullptr);
  // Copies the rowset's accepted rows into `target`; with `table`, only the
  // rows of the table of that name (TABLE_NAME): the one of exactly that
  // name, else the one table whose name differs from it in letter case
  // alone (a source that folds names), else none. Answers the rows copied.
  int32_t CopyRowset(IDbResultSet& target, int32_t schema, const std::vector<std::string>& args,
                     const std::string& sort, const TRowWriter& row, const TRowFilter& accept,
                     const std::string* table);
  // Copies the rows of one table into `target`: `arguments` makes the
  // rowset's restrictions from a schema and a table argument. Where the
  // rowset takes them as patterns (`pattern`), first escaped to name
  // themselves and, when that finds no table, as given.
  void CopyTableRows(IDbResultSet& target, int32_t schema, const std::string& schemaName,
                     const std::string& table, bool pattern,
                     const std::function<std::vector<std::string>(
                         const std::string& schema, const std::string& table)>& arguments,
                     const std::string& sort, const TRowWriter& row,
                     const TRowFilter& accept = nullptr);
  // The open data source's naming (null while closed).
  const TAdoNaming* Naming();
  // Whether the source keeps names (quoted or not) in these letters (mixed
  // ones: kAsWritten): any letters when it keeps names as written, else
  // those it folds them to.
  bool StoresCase(bool quoted, TAdoNaming::TCase letters);
  // Brings a catalog and a schema to the qualifiers the data source takes;
  // false when it takes no such qualifier (but its own database's name).
  bool SourceQualifiers(std::string& catalog, std::string& schema);
  // Whether a qualifier names the data source's own database where the
  // source knows no others in its catalog: "main" of a SQLite file.
  bool OwnDatabase(const std::string& qualifier);
  // The qualifier as the source's catalog is asked with it (its own
  // database: none).
  std::string LookupQualifier(const std::string& qualifier);
  // A name as a catalog pattern that matches that name alone.
  std::string ExactPattern(const std::string& name);
  // The pattern as the data source is asked it: where it names one table
  // whose name holds the escape itself (`exact` then that name, else
  // empty), each escaped escape as any one character.
  std::string DriverPattern(const std::string& pattern, std::string& exact);

  std::shared_ptr<TAdoConnection> adoConnection_;
  bool schemasLoaded_ = false;
  int32_t schemaRowsetsOpened_ = 0;
};
