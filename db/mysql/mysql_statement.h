#pragma once
// TDbMySQLStatement: runs SQL text over a MySQL connection's client handle,
// logs every statement it runs and hands back a MySQL result set, or a
// cached result set around it when the caller wants to change rows or to
// scroll a streamed result.

#include <mysql.h>

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/mysql/mysql_plain_driver.h"

class IDbMySQLStatement : public virtual IDbStatement {
 public:
  MX_INTERFACE_ID("{A05DB91F-1E40-46C7-BF2E-25D74978AC83}")

  // True when results are streamed from the server (option "useresult").
  virtual bool IsUseResult() = 0;
};
MX_REGISTER_INTERFACE(IDbMySQLStatement);

class TDbMySQLStatement : public TDbAbstractStatement, public virtual IDbMySQLStatement {
 public:
  // `connection` must be a MySQL connection (EIntfCastError otherwise).
  TDbMySQLStatement(const Ref<IDbMySQLPlainDriver>& plainDriver,
                    const Ref<IDbConnection>& connection, TStrings* info, MYSQL* handle);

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
  // Sends the text; false when it failed without a client error to report.
  bool Run(const std::string& sql);
  // The connection's affected-row count as a 32-bit value (-1 for the
  // client's error value).
  int32_t AffectedRows();

  MYSQL* Handle;
  Ref<IDbMySQLPlainDriver> PlainDriver;
  bool UseResultOption;
};
