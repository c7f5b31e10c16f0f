#include "db/drivers/postgresql/postgresql_result_set_metadata.h"

#include "db/dbc/column_info.h"
#include "db/drivers/postgresql/postgresql_result_set.h"

TDbPostgreSQLResultSetMetadata::TDbPostgreSQLResultSetMetadata(
    const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql,
    TDbPostgreSQLResultSet* resultSet)
    : TDbAbstractResultSetMetadata(metadata, sql, resultSet), PgResultSet(resultSet) {}

bool TDbPostgreSQLResultSetMetadata::Deferred() {
  return !IsLoaded() && PgResultSet->HoldsConnection();
}

// Each completing answer: the driver's own description while completion
// waits, else the completed one.
#define MX_PG_DEFERRED(Type, Name, Field)                              \
  Type TDbPostgreSQLResultSetMetadata::Name(int32_t column) {          \
    if (Deferred()) return ColumnInfo(column).Field;                   \
    return TDbAbstractResultSetMetadata::Name(column);                 \
  }
MX_PG_DEFERRED(bool, IsAutoIncrement, AutoIncrement)
MX_PG_DEFERRED(bool, IsCaseSensitive, CaseSensitive)
MX_PG_DEFERRED(bool, IsSearchable, Searchable)
MX_PG_DEFERRED(TDbNullability, IsNullable, Nullable)
MX_PG_DEFERRED(std::string, GetColumnName, ColumnName)
MX_PG_DEFERRED(std::string, GetSchemaName, SchemaName)
MX_PG_DEFERRED(std::string, GetTableName, TableName)
MX_PG_DEFERRED(std::string, GetCatalogName, CatalogName)
MX_PG_DEFERRED(bool, IsReadOnly, ReadOnly)
MX_PG_DEFERRED(bool, IsWritable, Writable)
MX_PG_DEFERRED(bool, IsDefinitelyWritable, DefinitelyWritable)
MX_PG_DEFERRED(std::string, GetDefaultValue, DefaultValue)
#undef MX_PG_DEFERRED

void TDbPostgreSQLResultSetMetadata::LoadColumn(int32_t position, TDbColumnInfo& column,
                                                const Ref<IDbSelectSchema>& schema) {
  const TDbSQLType type = column.ColumnType;
  // The catalog names the table column's type; where it cannot, the column
  // keeps stUnknown here and the driver's own type again below.
  column.ColumnType = stUnknown;
  TDbAbstractResultSetMetadata::LoadColumn(position, column, schema);
  // A column of a type the layer has no type for (a uuid, json, an enum,
  // an array) is held as the server's text of its value, and the server
  // takes a value of it from a text literal: it is written as the catalog
  // says its table column may be. Whether it can locate a row is the
  // catalog's too (a type without equality cannot).
  column.ColumnType = type;
}
