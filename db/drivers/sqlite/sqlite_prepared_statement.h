#pragma once
// TDbSQLitePreparedStatement: an emulated prepared statement that writes
// each parameter as an SQL literal and runs the text through a
// TDbSQLiteStatement. Texts and bytes go in single quotes with their quotes
// doubled, booleans as 'Y' and 'N', numbers as their shortest exact text,
// bytes coded by EncodeSQLiteString as binary streams are (so a zero byte
// survives), dates and times as 'yyyy-mm-dd', 'hh:mm:ss' and 'yyyy-mm-dd hh:mm:ss', a
// binary stream coded by EncodeSQLiteString (read back decoded by the
// result set's blobs) and an empty stream as NULL.

#include <string>

#include "db/dbc/emulated_prepared_statement.h"

class TDbSQLitePreparedStatement : public TDbEmulatedPreparedStatement {
 public:
  TDbSQLitePreparedStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                             TStrings* info);

 protected:
  Ref<IDbStatement> CreatePlainStatement() override;
  // "Input parameter count is less then expected" for a marker without a
  // parameter.
  std::string RenderParamLiteral(int32_t paramIndex) override;
};
