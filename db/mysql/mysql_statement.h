#pragma once
// TDbMySQLStatement: runs SQL text in the server session it was made on,
// logs every statement it runs and hands back a MySQL result set, or a
// cached result set around it when the caller wants to change rows or to
// scroll a streamed result. Once that session has ended (the connection was
// closed or reconnected) every execution raises "Connection is not opened
// yet".

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/mysql/mysql_session.h"

class IDbMySQLStatement : public virtual IDbStatement {
 public:
  MX_INTERFACE_ID("{A05DB91F-1E40-46C7-BF2E-25D74978AC83}")

  // True when results are streamed from the server (option "useresult").
  virtual bool IsUseResult() = 0;
};
MX_REGISTER_INTERFACE(IDbMySQLStatement);

class TDbMySQLStatement : public TDbAbstractStatement, public virtual IDbMySQLStatement {
 public:
  // `connection` must be a MySQL connection (EIntfCastError otherwise);
  // `session` is its session the statement runs in.
  TDbMySQLStatement(const Ref<TDbMySQLSession>& session, const Ref<IDbConnection>& connection,
                    TStrings* info);

  // Never null: "Can not open a Resultset" when the statement yields no
  // columns (it has run by then) or fails without a client error.
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // The affected rows; for a statement that returns rows, their number.
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  bool IsUseResult() override;

  // The result set of the query that has just run.
  Ref<IDbResultSet> CreateResultSet(const std::string& sql);

 private:
  Ref<TDbMySQLSession> Session;
  bool UseResultOption;
};
