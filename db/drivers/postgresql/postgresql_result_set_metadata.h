#pragma once
// TDbPostgreSQLResultSetMetadata: the result-set metadata of PostgreSQL
// results. The server describes every result column by its type, so a
// column's type is settled when the result opens: completion from the
// catalog (table, column, writability, default value) never replaces it,
// and a column whose type the layer does not know stays read-only.
// While a streamed result still has rows on the way, no catalog query can
// run on its connection: the descriptions then answer as the server gave
// them (no table or column names), and completion waits for the stream's
// end.

#include "db/dbc/abstract_result_set_metadata.h"

class TDbPostgreSQLResultSet;

class TDbPostgreSQLResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  TDbPostgreSQLResultSetMetadata(const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql,
                                 TDbPostgreSQLResultSet* resultSet);

  bool ColumnTypesSettled() override { return true; }

  bool IsAutoIncrement(int32_t column) override;
  bool IsCaseSensitive(int32_t column) override;
  bool IsSearchable(int32_t column) override;
  TDbNullability IsNullable(int32_t column) override;
  std::string GetColumnName(int32_t column) override;
  std::string GetSchemaName(int32_t column) override;
  std::string GetTableName(int32_t column) override;
  std::string GetCatalogName(int32_t column) override;
  bool IsReadOnly(int32_t column) override;
  bool IsWritable(int32_t column) override;
  bool IsDefinitelyWritable(int32_t column) override;
  std::string GetDefaultValue(int32_t column) override;

 protected:
  void LoadColumn(int32_t position, TDbColumnInfo& column,
                  const Ref<IDbSelectSchema>& schema) override;

 private:
  // Completion must wait: the result's rows still keep the connection.
  bool Deferred();

  TDbPostgreSQLResultSet* PgResultSet;
};
