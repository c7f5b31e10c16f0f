#include "db/drivers/postgresql/postgresql_result_set_metadata.h"

#include "db/dbc/column_info.h"

void TDbPostgreSQLResultSetMetadata::LoadColumn(int32_t position, TDbColumnInfo& column,
                                                const Ref<IDbSelectSchema>& schema) {
  const TDbSQLType type = column.ColumnType;
  // The catalog names the table column's type; where it cannot, the column
  // keeps stUnknown here and the driver's own type again below.
  column.ColumnType = stUnknown;
  TDbAbstractResultSetMetadata::LoadColumn(position, column, schema);
  // A column of a type the layer cannot hold stays read-only, whatever the
  // catalog says of its table column.
  if (!column.ColumnName.empty() && column.ColumnType == stUnknown) {
    column.ReadOnly = true;
    column.Writable = false;
    column.DefinitelyWritable = false;
  }
  column.ColumnType = type;
}
