// MySQL result-set metadata: completion on the first typed read, deferred
// while a streamed result is being read.

#include "db/drivers/mysql/mysql_result_set_metadata.h"

#include <algorithm>

#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/column_info.h"
#include "db/drivers/mysql/mysql_result_set.h"

// Answers questions about the columns of a MySQL result, completing their descriptions from the
// catalog and from the origins the client names for the fields. The getters ask Deferred() and,
// while it holds, answer from the description as it stands; otherwise they go through
// EnsureComplete(). That loads the columns, looks up those still without a table column, lets
// ReconcileWithFields() settle the types and sets completed_, after which later calls skip the
// work. The result set is held by a bare pointer and must be alive during these calls.
TDbMySQLResultSetMetadata::TDbMySQLResultSetMetadata(const Ref<IDbDatabaseMetadata>& metadata,
                                                     const std::string& sql,
                                                     TDbMySQLResultSet* resultSet)
    : TDbAbstractResultSetMetadata(metadata, sql, resultSet), MySQLResultSet(resultSet) {}

bool TDbMySQLResultSetMetadata::Deferred() {
  // A completed description never defers, even with rows still unread. EnsureComplete() does not
  // ask this itself: called while the connection is held, it would settle the description without
  // looking up the origins.
  return !completed_ && MySQLResultSet->DefersCompletion();
}

namespace {

// The kinds of values that read alike from the server's text: a catalog
// type of another kind than the result's field cannot read its values.
int ValueKind(TDbSQLType type) {
  // The numbers are only compared for equality. stInteger and stLong are both 2, so the catalog's
  // type stays; stString (1) against stDate (4) is a mismatch. Types not listed share 0 and match
  // one another.
  switch (type) {
    case stBoolean:
    case stString:
    case stUnicodeString:
      return 1;
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return 2;
    case stBytes:
      return 3;
    case stDate:
      return 4;
    case stTime:
      return 5;
    case stTimestamp:
      return 6;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream:
      return 7;
    default:
      return 0;
  }
}

}  // namespace

void TDbMySQLResultSetMetadata::ReconcileWithFields() {
  const std::vector<TDbSQLType>& fields = MySQLResultSet->FieldTypes();
  // Columns count from 1 and fields from 0; the smaller count keeps both lookups in range.
  const int32_t count = std::min<int32_t>(GetColumnCount(), static_cast<int32_t>(fields.size()));
  for (int32_t i = 1; i <= count; ++i) {
    TDbColumnInfo& column = ColumnInfo(i);
    const TDbSQLType field = fields[static_cast<size_t>(i - 1)];
    // For example, a catalog stInteger over a field read as stString gives 2 against 1: the column
    // becomes stString and all three write flags are set to refuse writing.
    if (ValueKind(column.ColumnType) == ValueKind(field)) continue;
    column.ColumnType = field;
    column.ReadOnly = true;
    column.Writable = false;
    column.DefinitelyWritable = false;
    if (auto* catalog = dynamic_cast<TDbAbstractDatabaseMetadata*>(Metadata.Get()))
      if (!column.TableName.empty()) catalog->ClearCacheOfTable(column.TableName);
  }
}

void TDbMySQLResultSetMetadata::EnsureComplete() {
  if (completed_) return;
  if (!Loaded) LoadColumns();
  if (!Loaded || !Metadata) {
    // Without a catalog the loaded columns are final. When loading itself did not succeed,
    // completed_ stays false and the next call tries again.
    completed_ = Loaded;
    return;
  }
  // While rows are unread on the connection no catalog query may run: the
  // description stands as the SELECT and the catalog read before made it.
  if (MySQLResultSet->HoldsConnection()) {
    ReconcileWithFields();
    completed_ = true;
    return;
  }
  const std::vector<TDbMySQLFieldOrigin>& origins = MySQLResultSet->FieldOrigins();
  const int32_t count = std::min<int32_t>(GetColumnCount(), static_cast<int32_t>(origins.size()));
  try {
    for (int32_t i = 1; i <= count; ++i) {
      TDbColumnInfo& column = ColumnInfo(i);
      const TDbMySQLFieldOrigin& origin = origins[static_cast<size_t>(i - 1)];
      // A column that already has a name needs no lookup, and a field without an origin, such as
      // COUNT(*), has nothing to look up.
      if (!column.ColumnName.empty() || origin.Table.empty() || origin.Column.empty()) continue;
      ReadColumnByRef(origin.Column, origin.Database + "." + origin.Table, origin.Database,
                      std::string(), origin.Table, column);
    }
  } catch (...) {
    // Tried again by the next completing call.
    return;
  }
  // Runs after the lookups, since they can bring in catalog types too, and before publishing, so
  // that the types are settled by then.
  ReconcileWithFields();
  completed_ = true;
  PublishLearned();
}

std::string TDbMySQLResultSetMetadata::CompletionInputs() {
  // A zero byte closes each part, so "ab", "c" and "a", "bc" give different texts. A field without
  // an origin still adds its three zero bytes, which keeps the later fields in place.
  std::string inputs;
  for (const TDbMySQLFieldOrigin& origin : MySQLResultSet->FieldOrigins()) {
    for (const std::string* part : {&origin.Database, &origin.Table, &origin.Column}) {
      inputs += *part;
      inputs += '\0';
    }
  }
  return inputs;
}

bool TDbMySQLResultSetMetadata::CompletionInputsAre(const std::string& inputs) {
  // CompletionInputs() compared piece by piece, without building it.
  std::string_view rest(inputs);
  for (const TDbMySQLFieldOrigin& origin : MySQLResultSet->FieldOrigins()) {
    for (const std::string* part : {&origin.Database, &origin.Table, &origin.Column}) {
      // The rest must be longer than the part, because the closing zero byte follows it; this also
      // keeps the index below in range.
      if (rest.size() <= part->size() || rest.compare(0, part->size(), *part) != 0 ||
          rest[part->size()] != '\0')
        return false;
      rest.remove_prefix(part->size() + 1);
    }
  }
  // Text left over means the inputs describe more fields than this result has.
  return rest.empty();
}

TDbNullability TDbMySQLResultSetMetadata::IsNullable(int32_t column) {
  // Asked first, and this call completes the description itself when it may, so the catalog's flag
  // is used when there is one.
  if (IsAutoIncrement(column)) return nlNullable;
  if (Deferred()) return ColumnInfo(column).Nullable;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsNullable(column);
}

TDbSQLType TDbMySQLResultSetMetadata::GetColumnType(int32_t column) {
  // Both cases read the description directly, so the type set by ReconcileWithFields() is returned
  // unchanged.
  if (!Deferred()) EnsureComplete();
  return ColumnInfo(column).ColumnType;
}

bool TDbMySQLResultSetMetadata::IsAutoIncrement(int32_t column) {
  if (Deferred()) return ColumnInfo(column).AutoIncrement;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsAutoIncrement(column);
}

bool TDbMySQLResultSetMetadata::IsCaseSensitive(int32_t column) {
  if (Deferred()) return ColumnInfo(column).CaseSensitive;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsCaseSensitive(column);
}

bool TDbMySQLResultSetMetadata::IsSearchable(int32_t column) {
  if (Deferred()) return ColumnInfo(column).Searchable;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsSearchable(column);
}

std::string TDbMySQLResultSetMetadata::GetColumnName(int32_t column) {
  if (Deferred()) return ColumnInfo(column).ColumnName;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::GetColumnName(column);
}

std::string TDbMySQLResultSetMetadata::GetSchemaName(int32_t column) {
  if (Deferred()) return ColumnInfo(column).SchemaName;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::GetSchemaName(column);
}

std::string TDbMySQLResultSetMetadata::GetTableName(int32_t column) {
  if (Deferred()) return ColumnInfo(column).TableName;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::GetTableName(column);
}

std::string TDbMySQLResultSetMetadata::GetCatalogName(int32_t column) {
  if (Deferred()) return ColumnInfo(column).CatalogName;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::GetCatalogName(column);
}

bool TDbMySQLResultSetMetadata::IsReadOnly(int32_t column) {
  // An answer given while deferred is provisional: a later completion can still turn a writable
  // column into a read-only one.
  if (Deferred()) return ColumnInfo(column).ReadOnly;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsReadOnly(column);
}

bool TDbMySQLResultSetMetadata::IsWritable(int32_t column) {
  if (Deferred()) return ColumnInfo(column).Writable;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsWritable(column);
}

bool TDbMySQLResultSetMetadata::IsDefinitelyWritable(int32_t column) {
  if (Deferred()) return ColumnInfo(column).DefinitelyWritable;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::IsDefinitelyWritable(column);
}

std::string TDbMySQLResultSetMetadata::GetDefaultValue(int32_t column) {
  if (Deferred()) return ColumnInfo(column).DefaultValue;
  EnsureComplete();
  return TDbAbstractResultSetMetadata::GetDefaultValue(column);
}
