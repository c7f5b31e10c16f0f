#pragma once
// TDbInterbase6PreparedStatement: SQL with "?" markers whose values travel
// in a parameter descriptor; every run prepares the text afresh, binds the
// current values by their types and executes as the plain statement does.
//
// TDbInterbase6CallableStatement: a stored procedure run by its name. The
// input parameters never set are dropped (the others keep their order);
// "EXECUTE PROCEDURE name(?,...)" runs it, and its output values become the
// output parameters, or, for ExecuteQueryPrepared, "SELECT * FROM
// name(?,...)" reads the rows of a selectable procedure.

#include <ibase.h>

#include <string>

#include "db/dbc/abstract_callable_statement.h"
#include "db/dbc/abstract_prepared_statement.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "db/drivers/interbase/interbase_statement.h"

class TDbInterbase6PreparedStatement : public TDbAbstractPreparedStatement {
 public:
  TDbInterbase6PreparedStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                                 TStrings* info);

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;

 private:
  TDbInterbaseRunner Runner;
  Ref<TDbParamsSQLDA> Params;
};

class TDbInterbase6CallableStatement : public TDbAbstractCallableStatement {
 public:
  TDbInterbase6CallableStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                                 TStrings* info);

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;

  // The text a run prepares: "EXECUTE PROCEDURE " (or, `select`, "SELECT *
  // FROM ") + the procedure + "(?,...)" for the parameters set; drops the
  // parameters never set first.
  std::string BuildCallText(bool select);

 private:
  // Fills the output parameters from the descriptor's columns.
  void FillOutParams(TDbResultSQLDA& result);

  TDbInterbaseRunner Runner;
  Ref<TDbParamsSQLDA> Params;
};
