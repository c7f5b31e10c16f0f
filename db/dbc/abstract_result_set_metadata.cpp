// Result-set metadata: reading and completing the owning result set's
// column descriptions, de-duplicated labels, the per-table catalog cache.

#include "db/dbc/abstract_result_set_metadata.h"

#include <tuple>

#include "db/core/any_value.h"
#include "db/core/hash_map.h"
#include "db/core/tokenizer.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/abstract_result_set.h"
#include "db/dbc/column_info.h"
#include "db/dbc/default_identifier_convertor.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Positions of the column catalog's columns.
constexpr int32_t kTableCat = 1;
constexpr int32_t kTableSchem = 2;
constexpr int32_t kTableName = 3;
constexpr int32_t kColumnName = 4;
constexpr int32_t kDataType = 5;
// Rows are read by position, so these numbers must follow the order in which GetColumns delivers
// its columns. The gaps between them are catalog columns this code does not read.
constexpr int32_t kNullable = 11;
constexpr int32_t kColumnDef = 13;
constexpr int32_t kAutoIncrement = 19;
constexpr int32_t kCaseSensitive = 20;
constexpr int32_t kSearchable = 21;
constexpr int32_t kWritable = 22;
constexpr int32_t kDefinitelyWritable = 23;
constexpr int32_t kReadOnly = 24;

}  // namespace

// Without metadata Loaded starts out true, so EnsureLoaded returns at once and Metadata is never
// dereferenced there. ResultSet is a plain pointer, not a Ref: AddRef and Release forward to that
// same result set, so a counted reference held here would keep the result set alive for ever.
TDbAbstractResultSetMetadata::TDbAbstractResultSetMetadata(const Ref<IDbDatabaseMetadata>& metadata,
                                                           const std::string& sql,
                                                           TDbAbstractResultSet* resultSet)
    : Loaded(!metadata),
      Metadata(metadata),
      SQL(sql),
      TableColumns(new TDbHashMap),
      IdentifierConvertor(new TDbDefaultIdentifierConvertor(metadata)),
      ResultSet(resultSet) {}

TDbAbstractResultSetMetadata::~TDbAbstractResultSetMetadata() {
  // The cached catalog results go first, then (with the members) the
  // convertor and the database metadata.
  if (TableColumns) TableColumns->Clear();
}

int TDbAbstractResultSetMetadata::AddRef() { return ResultSet->AddRef(); }

int TDbAbstractResultSetMetadata::Release() { return ResultSet->Release(); }

HResult TDbAbstractResultSetMetadata::QueryInterface(const TGUID& IID, void** Obj) {
  return QueryInterfaceOf(static_cast<IDbResultSetMetadata*>(this), IID, Obj);
}

// Goes straight to the description and never triggers completion, which lets the completion code
// itself use it without recursion. The list is fetched from the result set on each call, so a
// closed result set leaves no stale list behind here.
TDbColumnInfo& TDbAbstractResultSetMetadata::ColumnInfo(int32_t column) {
  return *ResultSet->GetColumnsInfo().Column(column - 1);
}

// LoadColumns sets Loaded as its last step. When it throws, the exception reaches the caller of
// the getter, Loaded stays false and nothing is published, so the next completing getter starts
// over.
void TDbAbstractResultSetMetadata::EnsureLoaded() {
  if (Loaded) return;
  LoadColumns();
  if (Loaded) PublishLearned();
}

// --- Learned columns -------------------------------------------------------------

namespace {

// What is learned of a column, from a description or a learned column alike
// (in the learned column's order).
template <class T>
auto LearnedFields(const T& c) {
  // The tie holds references, so comparing two columns copies no strings. Snapshot fills
  // TDbLearnedColumn by position from this list: the order here and the order of the struct's
  // members must change together. Swapping two strings or two flags would still compile and would
  // store values under the wrong member.
  return std::tie(c.ColumnLabel, c.ColumnName, c.SchemaName, c.TableName, c.CatalogName,
                  c.DefaultValue, c.ColumnType, c.Nullable, c.AutoIncrement, c.CaseSensitive,
                  c.Searchable, c.ReadOnly, c.Writable, c.DefinitelyWritable);
}

}  // namespace

std::vector<TDbLearnedColumn> TDbAbstractResultSetMetadata::Snapshot() {
  std::vector<TDbLearnedColumn> columns;
  const int32_t count = GetColumnCount();
  columns.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i)
    std::apply([&](const auto&... field) { columns.push_back(TDbLearnedColumn{field...}); },
               LearnedFields(ColumnInfo(i)));
  return columns;
}

// The sizes are compared first because the loop indexes `columns` by the result's own count. The
// label takes part in the comparison too, so a changed alias alone makes the learned columns
// unusable.
bool TDbAbstractResultSetMetadata::ColumnsAre(const std::vector<TDbLearnedColumn>& columns) {
  const int32_t count = GetColumnCount();
  if (columns.size() != static_cast<size_t>(count)) return false;
  for (int32_t i = 1; i <= count; ++i)
    if (LearnedFields(ColumnInfo(i)) != LearnedFields(columns[static_cast<size_t>(i - 1)]))
      return false;
  return true;
}

// A metadata object of another class gives 0 each time, so the generation comparisons then hold
// and the remaining checks decide.
uint64_t TDbAbstractResultSetMetadata::CatalogGeneration() {
  auto* catalog = dynamic_cast<TDbAbstractDatabaseMetadata*>(Metadata.Get());
  return catalog ? catalog->CacheGeneration() : 0;
}

// Either takes the learned columns over at once or arms this object to learn. It has to run before
// the first completing getter: once Loaded is true it does nothing, and the snapshot taken below
// must still show the driver's own descriptions.
void TDbAbstractResultSetMetadata::UseLearnedColumns(
    const std::shared_ptr<TDbLearnedColumns>& learned) {
  if (Loaded || !learned || !Metadata) return;
  const TDbLearnedColumns& known = *learned;
  // The comparisons of plain values come first and the column by column one last. The catalog
  // pointer is only compared, never followed. PublishLearned sets Valid only when Before and After
  // have equal sizes, and ColumnsAre ties Before to the present column count, so each index used
  // on After below exists.
  if (known.Valid && known.Catalog == Metadata.Get() && known.Generation == CatalogGeneration() &&
      CompletionInputsAre(known.DriverInputs) && ColumnsAre(known.Before)) {
    for (int32_t i = 1; i <= GetColumnCount(); ++i) {
      const TDbLearnedColumn& a = known.After[static_cast<size_t>(i - 1)];
      TDbColumnInfo& c = ColumnInfo(i);
      // ColumnLabel is the one learned field not copied, since ColumnsAre has just found it equal.
      c.ColumnName = a.ColumnName;
      c.SchemaName = a.SchemaName;
      c.TableName = a.TableName;
      c.CatalogName = a.CatalogName;
      c.DefaultValue = a.DefaultValue;
      c.ColumnType = a.ColumnType;
      c.Nullable = a.Nullable;
      c.AutoIncrement = a.AutoIncrement;
      c.CaseSensitive = a.CaseSensitive;
      c.Searchable = a.Searchable;
      c.ReadOnly = a.ReadOnly;
      c.Writable = a.Writable;
      c.DefinitelyWritable = a.DefinitelyWritable;
    }
    // Set before the driver's hook runs, so a completing getter called from the hook does not
    // start a completion.
    Loaded = true;
    CompletedFromLearned();
    return;
  }
  // Learnt anew by this result's completion; the generation is taken now,
  // before the completion's own catalog reads.
  learnedBefore_ = Snapshot();
  learnedInputs_ = CompletionInputs();
  learned_ = learned;
  // The record is shared, so it is made invalid before anything is learned. If this completion
  // fails or is never asked for, a later result finds Valid false and does not take over outdated
  // columns.
  learned_->Valid = false;
  learned_->Generation = CatalogGeneration();
}

void TDbAbstractResultSetMetadata::PublishLearned() {
  if (!learned_) return;
  // Moving the pointer out first means one completion publishes at most once, also when the
  // generation check below returns early. On that return Valid keeps the false given by
  // UseLearnedColumns. For example, with generation 7 noted at the start and 8 read now, the
  // learned columns are dropped.
  std::shared_ptr<TDbLearnedColumns> learned = std::move(learned_);
  learned_ = nullptr;
  // A catalog cleared while this result completed: nothing learnt holds.
  if (learned->Generation != CatalogGeneration()) return;
  learned->Catalog = Metadata.Get();
  learned->DriverInputs = std::move(learnedInputs_);
  learned->Before = std::move(learnedBefore_);
  learned->After = Snapshot();
  // The sizes differ when the column list changed during completion. A result set closed meanwhile
  // has a count of 0, so 3 columns before and 0 after leave the record invalid.
  learned->Valid = learned->Before.size() == learned->After.size();
}

namespace {

// The SELECT schema of `sql` with its references resolved, or null: without
// a tokenizer or an analyser, or for a text that is no SELECT.
Ref<IDbSelectSchema> ResolvedSelectSchema(const Ref<IDbDatabaseMetadata>& metadata,
                                          const Ref<IDbIdentifierConvertor>& convertor,
                                          const std::string& sql) {
  // `metadata` must not be null here. PrepareCompletionCatalog checks it, and EnsureLoaded reaches
  // this code only when the constructor was given one.
  Ref<IDbDriver> driver = metadata->GetConnection()->GetDriver();
  Ref<IDbTokenizer> tokenizer = metadata->GetConnection()->GetTokenizer();
  Ref<IDbStatementAnalyser> analyser = driver->GetStatementAnalyser();
  Ref<IDbSelectSchema> schema;
  if (tokenizer && analyser) schema = analyser->SelectSchemaFromSql(tokenizer, sql);
  // Must come before the schema is used: star expansion and column loading both work from the
  // fields' links to their tables.
  if (schema) schema->ResolveReferences(convertor);
  return schema;
}

}  // namespace

// The answers of GetColumns are dropped on purpose, as only their place in the metadata's cache
// matters. The names pass through the same kind of convertor and the column pattern is empty, as
// in GetTableColumns, so completion later asks with the same arguments. Derived tables are skipped
// because ReplaceStarColumns and LoadColumn look up no catalog for them either.
bool PrepareCompletionCatalog(const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql) {
  if (!metadata) return false;
  try {
    Ref<IDbIdentifierConvertor> convertor(new TDbDefaultIdentifierConvertor(metadata));
    Ref<IDbSelectSchema> schema = ResolvedSelectSchema(metadata, convertor, sql);
    if (!schema || schema->TableCount() == 0) return false;
    for (int i = 0; i < schema->TableCount(); ++i) {
      const TDbTableRef& table = *schema->TableAt(i);
      if (!table.Derived)
        metadata->GetColumns(table.Catalog, table.Schema, table.Table, std::string());
    }
  } catch (...) {
    // Completion asks again when it needs the catalog.
    return false;
  }
  return true;
}

void TDbAbstractResultSetMetadata::LoadColumns() {
  // Without a SELECT schema the driver's descriptions stand as they are.
  Ref<IDbSelectSchema> schema = ResolvedSelectSchema(Metadata, IdentifierConvertor, SQL);
  if (schema) {
    // Stars are expanded before the fields are counted, otherwise positions could not be matched.
    // With a table t of 2 columns, "SELECT t.*, 1" has 2 fields at first and 3 afterwards, which
    // equals the 3 result columns, so each column is matched by its position.
    ReplaceStarColumns(schema);
    const int32_t count = GetColumnCount();
    const bool same = schema->FieldCount() == count;
    for (int32_t i = 1; i <= count; ++i) LoadColumn(same ? i : -1, ColumnInfo(i), schema);
  }
  // Stays the last statement, so that an exception from the analyser or the catalog leaves the
  // completion open for another try. A text without a schema also ends here and is not analysed
  // again.
  Loaded = true;
}

void TDbAbstractResultSetMetadata::LoadColumn(int32_t position, TDbColumnInfo& column,
                                              const Ref<IDbSelectSchema>& schema) {
  TDbFieldRef* field = schema->ClaimFieldForColumn(position, column.ColumnLabel);
  ReadColumnFromFieldRef(field, column);
  // ReadColumnFromFieldRef emptied the names first, so a name present now means that the catalog
  // row was found.
  if (!column.ColumnName.empty()) return;
  // A column its own table does not know is not looked for elsewhere: the
  // SELECT named that table, and another table's column of the same name
  // would be a different column.
  if (field && field->IsField && field->TableRef) return;
  // The field's own name is preferred to the label: for an unlinked "price AS p" the tables are
  // searched for price, not for p.
  const std::string name = field ? field->Field : column.ColumnLabel;
  if (name.empty()) return;
  // A derived table may be the one that holds the column: it stays without
  // a table.
  for (int i = 0; i < schema->TableCount(); ++i)
    if (schema->TableAt(i)->Derived) return;
  // The order of the tables decides. If the first and the second table both have a column id, the
  // first one's is taken.
  for (int i = 0; i < schema->TableCount(); ++i)
    if (ReadColumnByRef(name, *schema->TableAt(i), column)) break;
}

// `i` follows the star while fields are inserted in front of it. With the star at 0 and columns a
// and b, a goes to 0 and b to 1, the star moves to 2 and is removed, and `--i` leaves 1. The
// loop's own step then goes on at 2, the field that followed the star. A table whose catalog
// answer is null has its star removed with nothing in its place.
void TDbAbstractResultSetMetadata::ReplaceStarColumns(const Ref<IDbSelectSchema>& schema) {
  for (int i = 0; i < schema->FieldCount(); ++i) {
    TDbFieldRef* star = schema->FieldAt(i);
    if (star->Field != "*" || !star->TableRef || star->TableRef->Derived) continue;
    TDbTableRef* table = star->TableRef;
    if (Ref<IDbResultSet> columns = GetTableColumns(*table)) {
      // The catalog result is cached and shared with ReadColumnByRef, which leaves its cursor
      // wherever the last search ended, so each reader rewinds first.
      columns->BeforeFirst();
      while (columns->Next()) {
        const std::string name = columns->GetString(kColumnName);
        auto expanded = std::make_unique<TDbFieldRef>(true, table->Catalog, table->Schema,
                                                      table->Table, name, std::string(), table);
        // The schema takes over the field here. The unique_ptr lets go only after the insertion
        // returned, so an exception from it still frees the field.
        schema->InsertField(i, expanded.get());
        expanded.release();
        ++i;
      }
    }
    schema->RemoveField(star);
    --i;
  }
}

void TDbAbstractResultSetMetadata::ReadColumnFromFieldRef(TDbFieldRef* field,
                                                          TDbColumnInfo& column) {
  // Runs even for a null or unlinked field, so names given by the driver do not survive once a
  // SELECT schema exists. They are either replaced from the catalog or left empty.
  ClearColumn(column);
  if (field && field->IsField && field->TableRef && !field->TableRef->Derived)
    ReadColumnByRef(field->Field, *field->TableRef, column);
}

// Only the names are emptied. Type, nullability, flags and default value keep what the driver set
// and serve as the fallback when the catalog has no row or a null.
void TDbAbstractResultSetMetadata::ClearColumn(TDbColumnInfo& column) {
  column.CatalogName.clear();
  column.SchemaName.clear();
  column.TableName.clear();
  column.ColumnName.clear();
}

Ref<IDbResultSet> TDbAbstractResultSetMetadata::GetTableColumns(const std::string& fullName,
                                                                const std::string& catalog,
                                                                const std::string& schema,
                                                                const std::string& table) {
  // The full name is the key, so star expansion and column lookup of the same table share one
  // entry. A null answer is not remembered as final: the next call finds null and asks the
  // metadata again. The returned result set is the cached object itself, cursor included.
  Ref<IInterface> key(TDbAnyValue::CreateFromString(fullName));
  Ref<IDbResultSet> columns = RefCast<IDbResultSet>(TableColumns->Get(key));
  if (!columns) {
    columns = Metadata->GetColumns(catalog, schema, table, std::string());
    TableColumns->Put(key, Ref<IInterface>(columns));
  }
  return columns;
}

Ref<IDbResultSet> TDbAbstractResultSetMetadata::GetTableColumns(const TDbTableRef& table) {
  return GetTableColumns(table.FullName(), table.Catalog, table.Schema, table.Table);
}

bool TDbAbstractResultSetMetadata::ReadColumnByRef(const std::string& fieldName,
                                                   const TDbTableRef& table,
                                                   TDbColumnInfo& column) {
  return ReadColumnByRef(fieldName, table.FullName(), table.Catalog, table.Schema, table.Table,
                         column);
}

bool TDbAbstractResultSetMetadata::ReadColumnByRef(
    const std::string& fieldName, const std::string& fullName, const std::string& catalog,
    const std::string& schema, const std::string& table, TDbColumnInfo& column) {
  Ref<IDbResultSet> rows = GetTableColumns(fullName, catalog, schema, table);
  if (!rows) return false;

  rows->BeforeFirst();
  // The loop has no body because the search is in its condition: it stops on the matching row,
  // which the reads further down use, or runs past the end. Given catalog columns Id and ID, the
  // field ID finds the second row in this pass, while id fails here and gets Id, the first match,
  // in the pass without regard to case.
  while (rows->Next() && rows->GetString(kColumnName) != fieldName) {
  }
  if (rows->IsAfterLast()) {
    const std::string upperName = AnsiUpperCase(fieldName);
    rows->BeforeFirst();
    while (rows->Next() && AnsiUpperCase(rows->GetString(kColumnName)) != upperName) {
    }
    if (rows->IsAfterLast()) return false;
  }

  column.CatalogName = rows->GetString(kTableCat);
  column.SchemaName = rows->GetString(kTableSchem);
  column.TableName = rows->GetString(kTableName);
  // Keeps the spelling of the request, not the catalog's: a field id matched to a row ID is
  // reported as id.
  column.ColumnName = fieldName;
  // A type the catalog cannot name leaves the driver's, which reads the
  // values.
  if (!rows->IsNull(kDataType) && rows->GetInt(kDataType) != stUnknown)
    column.ColumnType = static_cast<TDbSQLType>(rows->GetInt(kDataType));
  // Here and below a null in the catalog means it does not know, so the description keeps its
  // present value instead of turning to 0, false or an empty text.
  if (!rows->IsNull(kNullable))
    column.Nullable = static_cast<TDbNullability>(rows->GetInt(kNullable));
  if (!rows->IsNull(kAutoIncrement)) column.AutoIncrement = rows->GetBoolean(kAutoIncrement);
  if (!rows->IsNull(kCaseSensitive)) column.CaseSensitive = rows->GetBoolean(kCaseSensitive);
  if (!rows->IsNull(kSearchable)) column.Searchable = rows->GetBoolean(kSearchable);
  if (!rows->IsNull(kWritable)) column.Writable = rows->GetBoolean(kWritable);
  if (!rows->IsNull(kDefinitelyWritable))
    column.DefinitelyWritable = rows->GetBoolean(kDefinitelyWritable);
  if (!rows->IsNull(kReadOnly)) column.ReadOnly = rows->GetBoolean(kReadOnly);
  if (!rows->IsNull(kColumnDef)) column.DefaultValue = rows->GetString(kColumnDef);
  return true;
}

int32_t TDbAbstractResultSetMetadata::GetColumnCount() {
  return ResultSet->GetColumnsInfo().Count();
}

// Getters for values that completion fills call EnsureLoaded first, so any of them may run the
// SELECT analysis and catalog queries and may raise their errors. The others, such as IsCurrency
// or GetPrecision, answer from the driver's description without that cost.
bool TDbAbstractResultSetMetadata::IsAutoIncrement(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).AutoIncrement;
}

bool TDbAbstractResultSetMetadata::IsCaseSensitive(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).CaseSensitive;
}

bool TDbAbstractResultSetMetadata::IsSearchable(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).Searchable;
}

bool TDbAbstractResultSetMetadata::IsCurrency(int32_t column) {
  return ColumnInfo(column).Currency;
}

bool TDbAbstractResultSetMetadata::IsExact(int32_t column) { return ColumnInfo(column).Exact; }

TDbSQLType TDbAbstractResultSetMetadata::GetMomentTextType(int32_t column) {
  return ColumnInfo(column).MomentTextType;
}

bool TDbAbstractResultSetMetadata::IsWidthBound(int32_t column) {
  return ColumnInfo(column).WidthBound;
}

TDbNullability TDbAbstractResultSetMetadata::IsNullable(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).Nullable;
}

bool TDbAbstractResultSetMetadata::IsSigned(int32_t column) { return ColumnInfo(column).Signed; }

int32_t TDbAbstractResultSetMetadata::GetColumnDisplaySize(int32_t column) {
  return ColumnInfo(column).ColumnDisplaySize;
}

std::string TDbAbstractResultSetMetadata::GetColumnLabel(int32_t column) {
  if (!ColumnsLabels) {
    // Repeats are counted on the raw labels, the empty one included. The labels id, id, empty, id,
    // empty become id, id_1, Column, id_2, Column_1.
    auto labels = std::make_unique<TStringList>();
    const TDbColumnInfoList& columns = ResultSet->GetColumnsInfo();
    for (int i = 0; i < columns.Count(); ++i) {
      const std::string& raw = columns.Column(i)->ColumnLabel;
      int repeats = 0;
      for (int j = 0; j < i; ++j)
        if (columns.Column(j)->ColumnLabel == raw) ++repeats;
      std::string label = raw.empty() ? std::string("Column") : raw;
      if (repeats > 0) label += "_" + IntToStr(repeats);
      labels->Add(label);
    }
    // Stored only when complete, so an exception during building leaves no partial list. Once
    // stored, the labels can still be read after the result set is closed.
    ColumnsLabels = std::move(labels);
  }
  return ColumnsLabels->Strings(column - 1);
}

std::string TDbAbstractResultSetMetadata::GetColumnName(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).ColumnName;
}

std::string TDbAbstractResultSetMetadata::GetSchemaName(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).SchemaName;
}

int32_t TDbAbstractResultSetMetadata::GetPrecision(int32_t column) {
  return ColumnInfo(column).Precision;
}

int32_t TDbAbstractResultSetMetadata::GetScale(int32_t column) { return ColumnInfo(column).Scale; }

std::string TDbAbstractResultSetMetadata::GetTableName(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).TableName;
}

std::string TDbAbstractResultSetMetadata::GetCatalogName(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).CatalogName;
}

// Does not start completion, although completion may replace the type. The same column can thus
// report the driver's type first and the catalog's after another getter has completed it;
// ColumnTypesSettled tells when the answer is final.
TDbSQLType TDbAbstractResultSetMetadata::GetColumnType(int32_t column) {
  return ColumnInfo(column).ColumnType;
}

std::string TDbAbstractResultSetMetadata::GetColumnTypeName(int32_t column) {
  return ColumnInfo(column).GetColumnTypeName();
}

// This flag and the two writable ones come from separate catalog columns and are not derived from
// one another, so a null in one leaves just that one at the driver's value.
bool TDbAbstractResultSetMetadata::IsReadOnly(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).ReadOnly;
}

bool TDbAbstractResultSetMetadata::IsWritable(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).Writable;
}

bool TDbAbstractResultSetMetadata::IsDefinitelyWritable(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).DefinitelyWritable;
}

// Completion does not empty the default value beforehand, so an empty text may mean that neither
// the catalog nor the driver gave one.
std::string TDbAbstractResultSetMetadata::GetDefaultValue(int32_t column) {
  EnsureLoaded();
  return ColumnInfo(column).DefaultValue;
}
