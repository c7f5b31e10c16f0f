#pragma once
// TDbAbstractResultSetMetadata: the description of a result set's columns
// behind IDbResultSetMetadata. It has no column list of its own: it reads
// (and completes) the owning result set's column descriptions, so its column
// count falls to 0 when the result set is closed.
//
// The object belongs to its result set, which frees it; its reference count
// is the result set's, so a caller holding only the metadata keeps the
// result set alive.
//
// What a driver cannot learn from a result (the table and column a result
// column comes from, catalog, schema, writability, default value,
// auto-increment, nullability) is completed on demand, once per result set:
// the SQL text is analysed into a SELECT schema with the driver's statement
// analyser, each result column is matched to the SELECT field that produced
// it, and the field's table is looked up in the database metadata's column
// catalog. A failed completion is tried again by the next completing getter.
// The catalog answers are cached per table for the life of the object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/core/collection_interfaces.h"
#include "db/core/identifier_convertor.h"
#include "db/core/select_schema.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbAbstractResultSet;
class TDbColumnInfo;
class TStringList;

// Reads the column catalogs of the tables the SELECT text `sql` names, as
// completion will ask for them, so that they sit in the catalog's cache:
// the completion of the text's result then needs no catalog query. For a
// result read as a stream, when nothing else may run on the connection
// until its rows are read. False when no table could be read so (the text
// names none the analyser reads, or a catalog query failed): completion
// will need the connection.
bool PrepareCompletionCatalog(const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql);

// What the completion of one result learned about its columns, kept by a
// statement that runs the same text again (a prepared statement): each
// column's description as the driver gave it and as completion left it,
// valid while the catalog it came from has not been cleared since (the
// rules that clear the catalog after DDL clear this too).
struct TDbLearnedColumn {
  std::string ColumnLabel, ColumnName, SchemaName, TableName, CatalogName, DefaultValue;
  TDbSQLType ColumnType = stUnknown;
  TDbNullability Nullable = nlUnknown;
  bool AutoIncrement = false, CaseSensitive = false, Searchable = false, ReadOnly = true,
       Writable = false, DefinitelyWritable = false;
  bool operator==(const TDbLearnedColumn&) const = default;
};

struct TDbLearnedColumns {
  bool Valid = false;
  // The catalog object and its cache generation the learning holds for.
  const void* Catalog = nullptr;
  uint64_t Generation = 0;
  // The driver's own inputs to completion besides the descriptions.
  std::string DriverInputs;
  std::vector<TDbLearnedColumn> Before, After;
};

class TDbAbstractResultSetMetadata : public TObject, public virtual IDbResultSetMetadata {
 public:
  // `metadata` may be null: then nothing is ever completed.
  TDbAbstractResultSetMetadata(const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql,
                               TDbAbstractResultSet* resultSet);
  ~TDbAbstractResultSetMetadata() override;

  // The count belongs to the owning result set.
  int AddRef() override;
  int Release() override;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;

  // Every operation but GetColumnCount raises EListError "List index out of
  // bounds (%d)" for a column outside 1..count.
  int32_t GetColumnCount() override;
  bool IsAutoIncrement(int32_t column) override;
  bool IsCaseSensitive(int32_t column) override;
  bool IsSearchable(int32_t column) override;
  bool IsCurrency(int32_t column) override;
  bool IsExact(int32_t column) override;
  bool IsWidthBound(int32_t column) override;
  TDbSQLType GetMomentTextType(int32_t column) override;
  TDbNullability IsNullable(int32_t column) override;
  bool IsSigned(int32_t column) override;
  int32_t GetColumnDisplaySize(int32_t column) override;
  // The label made unique: a label that occurred n times before gets "_n",
  // an empty label reads "Column". Built once, over the columns present at
  // the first call.
  std::string GetColumnLabel(int32_t column) override;
  std::string GetColumnName(int32_t column) override;
  std::string GetSchemaName(int32_t column) override;
  int32_t GetPrecision(int32_t column) override;
  int32_t GetScale(int32_t column) override;
  std::string GetTableName(int32_t column) override;
  std::string GetCatalogName(int32_t column) override;
  TDbSQLType GetColumnType(int32_t column) override;
  std::string GetColumnTypeName(int32_t column) override;
  bool IsReadOnly(int32_t column) override;
  bool IsWritable(int32_t column) override;
  bool IsDefinitelyWritable(int32_t column) override;
  std::string GetDefaultValue(int32_t column) override;

  bool IsLoaded() const { return Loaded; }
  // The text whose result this describes.
  const std::string& QueryText() const { return SQL; }
  // True once GetColumnType answers the final type of every column (no
  // later completion can change it), so the result set may keep the types.
  virtual bool ColumnTypesSettled() { return Loaded; }

  // Before the first completing call: when `learned` holds what an earlier
  // result of the same statement text learned, this result's columns are
  // described alike by the driver and the catalog is unchanged, the
  // descriptions are completed from it at once (no SELECT analysis, no
  // catalog read). Otherwise this result's completion, when it succeeds,
  // is recorded into `learned` for the next result.
  void UseLearnedColumns(const std::shared_ptr<TDbLearnedColumns>& learned);

 protected:
  // The description of column `column` (1-based).
  TDbColumnInfo& ColumnInfo(int32_t column);
  // Runs the completion when it has not succeeded yet.
  void EnsureLoaded();
  // Records a completion that succeeded into the learned columns given by
  // UseLearnedColumns (if any).
  void PublishLearned();
  // Whether the descriptions are, column by column, the learned ones.
  bool ColumnsAre(const std::vector<TDbLearnedColumn>& columns);
  // The driver's inputs to its completion besides the column descriptions
  // (compared before learned columns are taken over).
  virtual std::string CompletionInputs() { return std::string(); }
  // Whether CompletionInputs() would give `inputs` (a driver may compare
  // without building its text).
  virtual bool CompletionInputsAre(const std::string& inputs) {
    return CompletionInputs() == inputs;
  }
  // Completion was taken over from learned columns: the driver marks its
  // own completion done.
  virtual void CompletedFromLearned() {}
  // Completion: analyses SQL into a SELECT schema (none for a text that is
  // no SELECT: the descriptions stay as the driver set them), links its
  // fields to its tables, expands the stars and loads every column. Loaded
  // becomes true only when all of it succeeded.
  void LoadColumns();
  // Completes one description. `position` is the column's 1-based number
  // when the schema has exactly one field per result column, else -1 (the
  // field is then found by the column's label alone). The names are taken
  // from the field's table; a column whose field names no table is looked
  // up in the SELECT's tables in order, the first that knows it wins (none
  // when the FROM list holds a derived table). A derived table's columns
  // are tied to no table.
  virtual void LoadColumn(int32_t position, TDbColumnInfo& column,
                          const Ref<IDbSelectSchema>& schema);
  // Replaces every "*" field linked to a table by one field per column of
  // that table's catalog, in catalog order; a "*" without a table stays.
  void ReplaceStarColumns(const Ref<IDbSelectSchema>& schema);
  // Clears the description's names, then reads them from the catalog when
  // the field is a plain column linked to a table. `field` may be null.
  void ReadColumnFromFieldRef(TDbFieldRef* field, TDbColumnInfo& column);
  // Empties the catalog, schema, table and column names of a description.
  static void ClearColumn(TDbColumnInfo& column);
  // The column catalog of one table (cached; null when the catalog has
  // none). `fullName` is the table's catalog.schema.table name.
  Ref<IDbResultSet> GetTableColumns(const std::string& fullName, const std::string& catalog,
                                    const std::string& schema, const std::string& table);
  Ref<IDbResultSet> GetTableColumns(const TDbTableRef& table);
  // Fills a description from the catalog row of `fieldName` in the table's
  // column catalog: first an exact match, then one without regard to letter
  // case. False (nothing written) when the table has no such column.
  bool ReadColumnByRef(const std::string& fieldName, const std::string& fullName,
                       const std::string& catalog, const std::string& schema,
                       const std::string& table, TDbColumnInfo& column);
  bool ReadColumnByRef(const std::string& fieldName, const TDbTableRef& table,
                       TDbColumnInfo& column);

  bool Loaded;
  Ref<IDbDatabaseMetadata> Metadata;
  std::unique_ptr<TStringList> ColumnsLabels;
  std::string SQL;
  Ref<IDbHashMap> TableColumns;
  // Brings the SELECT's names into the form the catalog stores.
  Ref<IDbIdentifierConvertor> IdentifierConvertor;
  TDbAbstractResultSet* ResultSet;

 private:
  // The descriptions as they are now.
  std::vector<TDbLearnedColumn> Snapshot();
  // The catalog's cache generation (0 for a catalog that counts none).
  uint64_t CatalogGeneration();
  std::shared_ptr<TDbLearnedColumns> learned_;
  // The descriptions before completion changed them, while learning.
  std::vector<TDbLearnedColumn> learnedBefore_;
  std::string learnedInputs_;
};
