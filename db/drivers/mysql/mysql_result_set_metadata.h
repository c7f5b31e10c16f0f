#pragma once
// TDbMySQLResultSetMetadata: the result-set metadata of MySQL results. Its
// column type completes the descriptions from the catalog first, so a
// column traced to a table column takes the catalog's type. While a result
// the caller reads as a stream still has unread rows on the connection, no
// catalog statement may be sent on it: completion waits until the rows are
// read and the client's field descriptions answer meanwhile. A result a
// cache reads as a stream completes at once, from the catalog read before
// its query ran. The values are always read by the type the server gives
// the result; the catalog decides what can be written.

#include "db/dbc/abstract_result_set_metadata.h"

class TDbMySQLResultSet;

class TDbMySQLResultSetMetadata : public TDbAbstractResultSetMetadata {
 public:
  TDbMySQLResultSetMetadata(const Ref<IDbDatabaseMetadata>& metadata, const std::string& sql,
                            TDbMySQLResultSet* resultSet);

  // Nullable for auto-increment columns (the server fills them).
  TDbNullability IsNullable(int32_t column) override;
  TDbSQLType GetColumnType(int32_t column) override;
  bool ColumnTypesSettled() override { return completed_; }

  bool IsAutoIncrement(int32_t column) override;
  bool IsCaseSensitive(int32_t column) override;
  bool IsSearchable(int32_t column) override;
  std::string GetColumnName(int32_t column) override;
  std::string GetSchemaName(int32_t column) override;
  std::string GetTableName(int32_t column) override;
  std::string GetCatalogName(int32_t column) override;
  bool IsReadOnly(int32_t column) override;
  bool IsWritable(int32_t column) override;
  bool IsDefinitelyWritable(int32_t column) override;
  std::string GetDefaultValue(int32_t column) override;

 protected:
  // The origins the client names for the fields.
  std::string CompletionInputs() override;
  bool CompletionInputsAre(const std::string& inputs) override;
  void CompletedFromLearned() override { completed_ = true; }

 private:
  // True while completion must wait (streamed rows still unread).
  bool Deferred();
  // Completes the descriptions once: the general completion first, then,
  // for columns it left without a table column, the column the client names
  // as the field's origin, read from the catalog.
  void EnsureComplete();
  // A column the catalog types otherwise than the server types it in this
  // result (the table was changed elsewhere since the catalog was read) is
  // read by the server's type and not written; the catalog's part for its
  // table is forgotten, so that the next result reads it anew.
  void ReconcileWithFields();
  bool completed_ = false;

  TDbMySQLResultSet* MySQLResultSet;
};
