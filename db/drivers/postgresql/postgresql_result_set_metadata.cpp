#include "db/drivers/postgresql/postgresql_result_set_metadata.h"

#include "db/dbc/column_info.h"

void TDbPostgreSQLResultSetMetadata::LoadColumn(int32_t position, TDbColumnInfo& column,
                                                const Ref<IDbSelectSchema>& schema) {
  const TDbSQLType type = column.ColumnType;
  TDbAbstractResultSetMetadata::LoadColumn(position, column, schema);
  column.ColumnType = type;
}
