#pragma once
// TDbAbstractDatabaseMetadata: the base of every engine's catalog object.
// It answers the capability and naming questions with the base values
// below, and every catalog query with a cached in-memory result set of the
// query's fixed column layout (db/dbc/metadata_column_defs.h), empty unless
// a driver fills it. An engine's catalog overrides single operations; the
// ones it does not override behave as here.
//
// Catalog results are cached per connection under a text key made of the
// operation and its arguments exactly as passed (case-sensitive, before any
// defaulting). The cache stores a copy of each result and every hit hands
// out a fresh copy (read-only, before its first row), so callers may scroll
// and close what they get. Only ClearCache empties it.
//
// The object is part of its connection: its reference count is the
// connection's, and the connection frees it.
//
// The operations are declared in the fixed order of the catalog interface;
// the numbers in the comments are their slots.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/core/collection_interfaces.h"
#include "db/core/identifier_convertor.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/metadata_column_defs.h"
#include "platform/rtl/interfaces.h"

class IDbVirtualResultSet;
class TStrings;

class TDbAbstractDatabaseMetadata : public TContainedObject, public virtual IDbDatabaseMetadata {
 public:
  // Stores the three (Info is referenced, not copied: the creator keeps it
  // alive as long as this object) and starts an empty cache.
  TDbAbstractDatabaseMetadata(IDbConnection* Connection, const std::string& Url, TStrings* Info);
  ~TDbAbstractDatabaseMetadata() override;

  // Names, versions and identifier rules. GetUserName: the property "UID",
  // else "username". GetDriverVersion: "major.minor" of slots 14 and 15.
  virtual bool AllProceduresAreCallable() override;            // 1
  virtual bool AllTablesAreSelectable() override;              // 2
  virtual std::string GetURL() override;                       // 3
  virtual std::string GetUserName() override;                  // 4
  virtual bool IsReadOnly() override;                          // 5
  virtual bool NullsAreSortedHigh() override;                  // 6
  virtual bool NullsAreSortedLow() override;                   // 7
  virtual bool NullsAreSortedAtStart() override;               // 8
  virtual bool NullsAreSortedAtEnd() override;                 // 9
  virtual std::string GetDatabaseProductName() override;       // 10
  virtual std::string GetDatabaseProductVersion() override;    // 11
  virtual std::string GetDriverName() override;                // 12
  virtual std::string GetDriverVersion() override;             // 13
  virtual int32_t GetDriverMajorVersion() override;            // 14
  virtual int32_t GetDriverMinorVersion() override;            // 15
  virtual bool UsesLocalFiles() override;                      // 16
  virtual bool UsesLocalFilePerTable() override;               // 17
  virtual bool SupportsMixedCaseIdentifiers() override;        // 18
  virtual bool StoresUpperCaseIdentifiers() override;          // 19
  virtual bool StoresLowerCaseIdentifiers() override;          // 20
  virtual bool StoresMixedCaseIdentifiers() override;          // 21
  virtual bool SupportsMixedCaseQuotedIdentifiers() override;  // 22
  virtual bool StoresUpperCaseQuotedIdentifiers() override;    // 23
  virtual bool StoresLowerCaseQuotedIdentifiers() override;    // 24
  virtual bool StoresMixedCaseQuotedIdentifiers() override;    // 25
  virtual std::string GetIdentifierQuoteString() override;     // 26
  virtual std::string GetSQLKeywords() override;               // 27
  virtual std::string GetNumericFunctions() override;          // 28
  virtual std::string GetStringFunctions() override;           // 29
  virtual std::string GetSystemFunctions() override;           // 30
  virtual std::string GetTimeDateFunctions() override;         // 31
  virtual std::string GetSearchStringEscape() override;        // 32
  virtual std::string GetExtraNameCharacters() override;       // 33

  // SQL capabilities.
  virtual bool SupportsAlterTableWithAddColumn() override;                                // 34
  virtual bool SupportsAlterTableWithDropColumn() override;                               // 35
  virtual bool SupportsColumnAliasing() override;                                         // 36
  virtual bool NullPlusNonNullIsNull() override;                                          // 37
  virtual bool SupportsConvert() override;                                                // 38
  virtual bool SupportsConvertForTypes(TDbSQLType FromType, TDbSQLType ToType) override;  // 39
  virtual bool SupportsTableCorrelationNames() override;                                  // 40
  virtual bool SupportsDifferentTableCorrelationNames() override;                         // 41
  virtual bool SupportsExpressionsInOrderBy() override;                                   // 42
  virtual bool SupportsOrderByUnrelated() override;                                       // 43
  virtual bool SupportsGroupBy() override;                                                // 44
  virtual bool SupportsGroupByUnrelated() override;                                       // 45
  virtual bool SupportsGroupByBeyondSelect() override;                                    // 46
  virtual bool SupportsLikeEscapeClause() override;                                       // 47
  virtual bool SupportsMultipleResultSets() override;                                     // 48
  virtual bool SupportsMultipleTransactions() override;                                   // 49
  virtual bool SupportsNonNullableColumns() override;                                     // 50
  virtual bool SupportsMinimumSQLGrammar() override;                                      // 51
  virtual bool SupportsCoreSQLGrammar() override;                                         // 52
  virtual bool SupportsExtendedSQLGrammar() override;                                     // 53
  virtual bool SupportsANSI92EntryLevelSQL() override;                                    // 54
  virtual bool SupportsANSI92IntermediateSQL() override;                                  // 55
  virtual bool SupportsANSI92FullSQL() override;                                          // 56
  virtual bool SupportsIntegrityEnhancementFacility() override;                           // 57
  virtual bool SupportsOuterJoins() override;                                             // 58
  virtual bool SupportsFullOuterJoins() override;                                         // 59
  virtual bool SupportsLimitedOuterJoins() override;                                      // 60

  // Terms, schemas, catalogs, statements.
  virtual std::string GetSchemaTerm() override;                    // 61
  virtual std::string GetProcedureTerm() override;                 // 62
  virtual std::string GetCatalogTerm() override;                   // 63
  virtual bool IsCatalogAtStart() override;                        // 64
  virtual std::string GetCatalogSeparator() override;              // 65
  virtual bool SupportsSchemasInDataManipulation() override;       // 66
  virtual bool SupportsSchemasInProcedureCalls() override;         // 67
  virtual bool SupportsSchemasInTableDefinitions() override;       // 68
  virtual bool SupportsSchemasInIndexDefinitions() override;       // 69
  virtual bool SupportsSchemasInPrivilegeDefinitions() override;   // 70
  virtual bool SupportsCatalogsInDataManipulation() override;      // 71
  virtual bool SupportsCatalogsInProcedureCalls() override;        // 72
  virtual bool SupportsCatalogsInTableDefinitions() override;      // 73
  virtual bool SupportsCatalogsInIndexDefinitions() override;      // 74
  virtual bool SupportsCatalogsInPrivilegeDefinitions() override;  // 75
  virtual bool SupportsPositionedDelete() override;                // 76
  virtual bool SupportsPositionedUpdate() override;                // 77
  virtual bool SupportsSelectForUpdate() override;                 // 78
  virtual bool SupportsStoredProcedures() override;                // 79
  virtual bool SupportsSubqueriesInComparisons() override;         // 80
  virtual bool SupportsSubqueriesInExists() override;              // 81
  virtual bool SupportsSubqueriesInIns() override;                 // 82
  virtual bool SupportsSubqueriesInQuantifieds() override;         // 83
  virtual bool SupportsCorrelatedSubqueries() override;            // 84
  virtual bool SupportsUnion() override;                           // 85
  virtual bool SupportsUnionAll() override;                        // 86
  virtual bool SupportsOpenCursorsAcrossCommit() override;         // 87
  virtual bool SupportsOpenCursorsAcrossRollback() override;       // 88
  virtual bool SupportsOpenStatementsAcrossCommit() override;      // 89
  virtual bool SupportsOpenStatementsAcrossRollback() override;    // 90

  // Limits (0: none stated).
  virtual int32_t GetMaxBinaryLiteralLength() override;  // 91
  virtual int32_t GetMaxCharLiteralLength() override;    // 92
  virtual int32_t GetMaxColumnNameLength() override;     // 93
  virtual int32_t GetMaxColumnsInGroupBy() override;     // 94
  virtual int32_t GetMaxColumnsInIndex() override;       // 95
  virtual int32_t GetMaxColumnsInOrderBy() override;     // 96
  virtual int32_t GetMaxColumnsInSelect() override;      // 97
  virtual int32_t GetMaxColumnsInTable() override;       // 98
  virtual int32_t GetMaxConnections() override;          // 99
  virtual int32_t GetMaxCursorNameLength() override;     // 100
  virtual int32_t GetMaxIndexLength() override;          // 101
  virtual int32_t GetMaxSchemaNameLength() override;     // 102
  virtual int32_t GetMaxProcedureNameLength() override;  // 103
  virtual int32_t GetMaxCatalogNameLength() override;    // 104
  virtual int32_t GetMaxRowSize() override;              // 105
  virtual bool DoesMaxRowSizeIncludeBlobs() override;    // 106
  virtual int32_t GetMaxStatementLength() override;      // 107
  virtual int32_t GetMaxStatements() override;           // 108
  virtual int32_t GetMaxTableNameLength() override;      // 109
  virtual int32_t GetMaxTablesInSelect() override;       // 110
  virtual int32_t GetMaxUserNameLength() override;       // 111

  // Transactions.
  virtual TDbTransactIsolationLevel GetDefaultTransactionIsolation() override;               // 112
  virtual bool SupportsTransactions() override;                                              // 113
  virtual bool SupportsTransactionIsolationLevel(TDbTransactIsolationLevel Level) override;  // 114
  virtual bool SupportsDataDefinitionAndDataManipulationTransactions() override;             // 115
  virtual bool SupportsDataManipulationTransactionsOnly() override;                          // 116
  virtual bool DataDefinitionCausesTransactionCommit() override;                             // 117
  virtual bool DataDefinitionIgnoredInTransactions() override;                               // 118

  // Catalog queries: the cached result, else a new empty one (cached).
  // GetTables keys its type list as ":" + each type; GetUDTs likewise with
  // the type codes. GetBestRowIdentifier is computed from the primary keys,
  // else the first unique index, else every column that is not binary or a
  // stream.
  virtual Ref<IDbResultSet> GetProcedures(const std::string& Catalog,
                                          const std::string& SchemaPattern,
                                          const std::string& ProcedureNamePattern) override;  // 119
  virtual Ref<IDbResultSet> GetProcedureColumns(
      const std::string& Catalog, const std::string& SchemaPattern,
      const std::string& ProcedureNamePattern,
      const std::string& ColumnNamePattern) override;  // 120
  virtual Ref<IDbResultSet> GetTables(const std::string& Catalog, const std::string& SchemaPattern,
                                      const std::string& TableNamePattern,
                                      const std::vector<std::string>& Types) override;  // 121
  virtual Ref<IDbResultSet> GetSchemas() override;                                      // 122
  virtual Ref<IDbResultSet> GetCatalogs() override;                                     // 123
  virtual Ref<IDbResultSet> GetTableTypes() override;                                   // 124
  virtual Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                                       const std::string& TableNamePattern,
                                       const std::string& ColumnNamePattern) override;  // 125
  virtual Ref<IDbResultSet> GetColumnPrivileges(
      const std::string& Catalog, const std::string& Schema, const std::string& Table,
      const std::string& ColumnNamePattern) override;  // 126
  virtual Ref<IDbResultSet> GetTablePrivileges(
      const std::string& Catalog, const std::string& SchemaPattern,
      const std::string& TableNamePattern) override;  // 127
  virtual Ref<IDbResultSet> GetBestRowIdentifier(const std::string& Catalog,
                                                 const std::string& Schema,
                                                 const std::string& Table, int32_t Scope,
                                                 bool Nullable) override;  // 128
  virtual Ref<IDbResultSet> GetVersionColumns(const std::string& Catalog, const std::string& Schema,
                                              const std::string& Table) override;  // 129
  virtual Ref<IDbResultSet> GetPrimaryKeys(const std::string& Catalog, const std::string& Schema,
                                           const std::string& Table) override;  // 130
  virtual Ref<IDbResultSet> GetImportedKeys(const std::string& Catalog, const std::string& Schema,
                                            const std::string& Table) override;  // 131
  virtual Ref<IDbResultSet> GetExportedKeys(const std::string& Catalog, const std::string& Schema,
                                            const std::string& Table) override;  // 132
  virtual Ref<IDbResultSet> GetCrossReference(const std::string& PrimaryCatalog,
                                              const std::string& PrimarySchema,
                                              const std::string& PrimaryTable,
                                              const std::string& ForeignCatalog,
                                              const std::string& ForeignSchema,
                                              const std::string& ForeignTable) override;  // 133
  virtual Ref<IDbResultSet> GetTypeInfo() override;                                       // 134
  virtual Ref<IDbResultSet> GetIndexInfo(const std::string& Catalog, const std::string& Schema,
                                         const std::string& Table, bool Unique,
                                         bool Approximate) override;  // 135
  virtual Ref<IDbResultSet> GetSequences(const std::string& Catalog,
                                         const std::string& SchemaPattern,
                                         const std::string& SequenceNamePattern) override;  // 136

  virtual bool SupportsResultSetType(TDbResultSetKind Type) override;  // 137
  virtual bool SupportsResultSetConcurrency(TDbResultSetKind Type,
                                            TDbResultSetAccess Concurrency) override;  // 138
  virtual bool SupportsBatchUpdates() override;                                        // 139
  virtual Ref<IDbResultSet> GetUDTs(const std::string& Catalog, const std::string& SchemaPattern,
                                    const std::string& TypeNamePattern,
                                    const std::vector<int32_t>& Types) override;  // 140

  // The owning connection (counted).
  virtual Ref<IDbConnection> GetConnection() override;  // 141
  // A new convertor over this catalog on every call.
  virtual Ref<IDbIdentifierConvertor> GetIdentifierConvertor() override;  // 142
  // Forgets every cached catalog result.
  virtual void ClearCache() override;  // 143
  // Forgets the cached results that may describe the table `Table` of any
  // database: those naming it (letter case aside), those whose name pattern
  // matches it, and the lists of tables. For a connection that has just
  // created, changed, renamed, emptied or dropped it.
  void ClearCacheOfTable(const std::string& Table);
  // Counts the clearings of the cache (of all of it or of a table's part):
  // what was learned from the catalog at one count holds while it stays.
  uint64_t CacheGeneration() const { return cacheGeneration_; }

 protected:
  // A new empty in-memory result with the layout's columns, scrollable and
  // updatable.
  Ref<IDbVirtualResultSet> CreateVirtualResultSet(const TDbMetadataColumnDefs& ColumnDefs);
  // A fresh copy of the result stored under the key, or null.
  Ref<IDbResultSet> GetResultSetFromCache(const std::string& Key);
  // Stores a copy of the result under the key (replacing an equal key).
  void AddResultSetToCache(const std::string& Key, const Ref<IDbResultSet>& ResultSet);
  // Appends every remaining row of Source to Destination (values of stream
  // columns as text); Destination ends before its first row, read-only.
  Ref<IDbVirtualResultSet> CopyToVirtualResultSet(const Ref<IDbResultSet>& Source,
                                                  const Ref<IDbVirtualResultSet>& Destination);
  // A new in-memory copy of all rows; Source is left before its first row.
  Ref<IDbResultSet> CloneCachedResultSet(const Ref<IDbResultSet>& ResultSet);
  // The catalog cache frame every catalog query of a driver runs in: the
  // cached copy under Key, else a new result of the layout that `Fill`
  // fills with rows, kept under Key and handed back before its first row.
  // A driver's catalog methods only fill rows.
  Ref<IDbResultSet> CachedCatalog(const std::string& Key, const TDbMetadataColumnDefs& ColumnDefs,
                                  const std::function<void(const Ref<IDbVirtualResultSet>&)>& Fill);

  IDbConnection* Connection;
  std::string Url;
  TStrings* Info;
  Ref<IDbHashMap> CachedResultSets;

 private:
  uint64_t cacheGeneration_ = 0;
  // The base frame of a catalog query: the cached copy, else a new empty
  // result of the layout, cached.
  Ref<IDbResultSet> CachedOrEmpty(const std::string& Key, const TDbMetadataColumnDefs& ColumnDefs);
};
