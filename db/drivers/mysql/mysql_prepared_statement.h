#pragma once
// TDbMySQLPreparedStatement: an emulated prepared statement that writes
// each parameter as a MySQL literal and runs the text through a
// TDbMySQLStatement. Texts are escaped by the session (its character set,
// its quoting rule); bytes and binary streams go as hexadecimal literals,
// which the server never converts through a character set; floats as the
// shortest digits that read back as the same value; an exact text given
// beside a value (IDbExactParameters) as it stands.

#include <string>

#include "db/dbc/emulated_prepared_statement.h"
#include "db/drivers/mysql/mysql_session.h"

class TDbMySQLPreparedStatement : public TDbEmulatedPreparedStatement {
 public:
  // Runs in `session`, the session of `connection` it is made on.
  TDbMySQLPreparedStatement(const Ref<TDbMySQLSession>& session,
                            const Ref<IDbConnection>& connection, const std::string& sql,
                            TStrings* info);

  // The text as a MySQL string literal: the session's escaping of quotes,
  // backslashes, zero bytes and line breaks, enclosed in single quotes.
  std::string QuoteString(const std::string& text);

 protected:
  Ref<IDbStatement> CreatePlainStatement() override;
  std::string RenderParamLiteral(int32_t paramIndex) override;

 private:
  Ref<TDbMySQLSession> Session;
};
