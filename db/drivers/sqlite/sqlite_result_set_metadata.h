#pragma once
// The columns of a SQLite result: the base's descriptions, completed from
// the catalog, except that an auto-increment column (an INTEGER PRIMARY
// KEY) is nullable: a row inserted with it null is numbered by the engine.

#include "db/dbc/abstract_result_set_metadata.h"

class TDbSQLiteResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  using TDbAbstractResultSetMetadata::TDbAbstractResultSetMetadata;

  TDbNullability IsNullable(int32_t column) override;
};
