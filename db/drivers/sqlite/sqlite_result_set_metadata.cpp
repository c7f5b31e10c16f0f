/*
 * Tests for auto-increment first, so the base's answer cannot override it.
 */
#include "db/drivers/sqlite/sqlite_result_set_metadata.h"

TDbNullability TDbSQLiteResultSetMetadata::IsNullable(int32_t column) {
  if (IsAutoIncrement(column)) return nlNullable;
  return TDbAbstractResultSetMetadata::IsNullable(column);
}
