#pragma once
// TDbOracleStatement: runs SQL texts given at each call. Every call makes
// a statement handle and an error handle, prepares the text on them and
// either executes it or hands both handles to a result set, which runs the
// query at its first Next and frees the handles when it is closed. In
// auto-commit mode a data-changing execution is committed after it.

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/drivers/oracle/oracle_plain_driver.h"

class IDbOracleConnection;

class TDbOracleStatement : public TDbAbstractStatement {
 public:
  // `connection` must be an "oracle" connection (EIntfCastError otherwise).
  TDbOracleStatement(const Ref<IDbOraclePlainDriver>& plainDriver,
                     const Ref<IDbConnection>& connection, TStrings* info);

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;

 private:
  Ref<IDbOraclePlainDriver> plainDriver_;
  IDbOracleConnection* oracleConnection_;
};
