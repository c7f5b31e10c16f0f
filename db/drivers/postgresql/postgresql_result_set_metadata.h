#pragma once
// TDbPostgreSQLResultSetMetadata: the result-set metadata of PostgreSQL
// results. The server describes every result column by its type, so a
// column's type is settled when the result opens: completion from the
// catalog (table, column, writability, default value) never replaces it,
// and a column whose type the layer does not know stays read-only.

#include "db/dbc/abstract_result_set_metadata.h"

class TDbPostgreSQLResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  using TDbAbstractResultSetMetadata::TDbAbstractResultSetMetadata;

  bool ColumnTypesSettled() override { return true; }

 protected:
  void LoadColumn(int32_t position, TDbColumnInfo& column,
                  const Ref<IDbSelectSchema>& schema) override;
};
