#pragma once
// TDbSQLitePreparedStatement: an emulated prepared statement that writes
// each parameter as an SQL literal and runs the text through a
// TDbSQLiteStatement. Texts go in single quotes with their quotes doubled,
// booleans as 'Y' and 'N', numbers as their shortest exact text, dates and
// times as 'yyyy-mm-dd', 'hh:mm:ss' and 'yyyy-mm-dd hh:mm:ss' (with their
// fraction), bytes and binary streams as blob literals (X'..', stored as
// blobs byte for byte, as any program of the engine reads them) and an
// empty stream as NULL.

#include <string>
#include <vector>

#include "db/dbc/emulated_prepared_statement.h"

class TDbSQLitePreparedStatement : public TDbEmulatedPreparedStatement {
 public:
  TDbSQLitePreparedStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                             TStrings* info);

  // Parameter `parameterIndex` (1-based) is the SQL literal `literal` as it
  // stands (a value as stored: SQLiteStoredLiteral); setting the parameter
  // again forgets it.
  void SetStoredLiteral(int32_t parameterIndex, const std::string& literal);

 protected:
  void SetInParam(int32_t parameterIndex, TDbSQLType sqlType, const TDbVariant& value) override;
  Ref<IDbStatement> CreatePlainStatement() override;
  // "Input parameter count is less then expected" for a marker without a
  // parameter.
  std::string RenderParamLiteral(int32_t paramIndex) override;

 private:
  // Per parameter: its literal as it stands (empty: none).
  std::vector<std::string> storedLiterals_;
};
