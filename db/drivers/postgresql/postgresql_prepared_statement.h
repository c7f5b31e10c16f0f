#pragma once
// TDbPostgreSQLPreparedStatement: an emulated prepared statement that writes
// each parameter as a PostgreSQL literal and runs the text through a
// TDbPostgreSQLStatement. Texts are written with octal escapes for quotes,
// backslashes and zero bytes (as E'...' literals on servers that know them,
// so they mean the same whatever standard_conforming_strings says); binary
// values as binary literals the server reads byte for byte; dates and times
// as typed literals. A null parameter with a default text (SetDefaultValue)
// is written as that text unless the "defaults" option is false.
//
// Its rows always arrive whole: the "useresult" option streams only the
// results of plain statements (a dataset, which reads through prepared
// statements, never holds its connection busy with a stream).
//
// With the connection's "oidasblob" setting, a binary stream parameter is
// written into a new large object and the parameter is its identifier.

#include <string>

#include "db/dbc/emulated_prepared_statement.h"
#include "db/drivers/postgresql/postgresql_session.h"

class TDbPostgreSQLPreparedStatement : public TDbEmulatedPreparedStatement {
 public:
  // Runs in `session`, the session of `connection` it is made on.
  TDbPostgreSQLPreparedStatement(const Ref<TDbPostgreSQLSession>& session,
                                 const Ref<IDbConnection>& connection, const std::string& sql,
                                 TStrings* info);

 protected:
  Ref<IDbStatement> CreatePlainStatement() override;
  // "Input parameter count is less then expected" for a marker without a
  // parameter.
  std::string RenderParamLiteral(int32_t paramIndex) override;

 private:
  std::string TextLiteral(const std::string& text);
  std::string BinaryLiteral(const std::string& bytes);

  Ref<TDbPostgreSQLSession> Session;
};
