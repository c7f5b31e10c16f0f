/*
 * Supplies what the emulated base class leaves open: the statement that runs the finished text and
 * the SQL literal for one parameter, counted from zero.
 */
#include "db/drivers/dblib/dblib_prepared_statement.h"

#include "db/drivers/dblib/dblib_statement.h"
#include "db/drivers/dblib/dblib_utils.h"
#include "platform/rtl/string_list.h"

TDbDBLibPreparedStatementEmulated::TDbDBLibPreparedStatementEmulated(
    const Ref<IDbConnection>& connection, const std::string& sql, TStrings* info)
    : TDbEmulatedPreparedStatement(connection, sql, info) {
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbStatement> TDbDBLibPreparedStatementEmulated::CreatePlainStatement() {
  return Ref<IDbStatement>(new TDbDBLibStatement(Connection, Info.get()));
}

std::string TDbDBLibPreparedStatementEmulated::RenderParamLiteral(int32_t paramIndex) {
  // With InParamCount 2, index 2 has neither a value nor a type to read below.
  if (paramIndex >= InParamCount) return "NULL";
  const size_t i = static_cast<size_t>(paramIndex);
  return FormatDBLibLiteral(InParamValues[i], InParamTypes[i]);
}
