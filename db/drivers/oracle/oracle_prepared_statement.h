#pragma once
// TDbOraclePreparedStatement: one SQL text whose "?" markers are rewritten
// into the named markers ":P1", ":P2", ... (markers inside strings and
// comments stay), prepared once on a statement handle of its own with one
// bound buffer per parameter. Each execution copies the parameter values
// into those buffers; the result sets of its queries read through the
// statement's own handles, which stay the statement's until it is closed.

#include <memory>
#include <string>

#include "db/dbc/abstract_prepared_statement.h"
#include "db/drivers/oracle/oracle_plain_driver.h"
#include "db/drivers/oracle/oracle_utils.h"

class IDbOracleConnection;

// The text with every "?" marker replaced by ":P" and its number from 1.
// Everything else stays exactly as written: folding whitespace would put
// what follows a line comment's line end inside the comment.
std::string ConvertOracleParameterMarkers(IDbTokenizer* tokenizer, const std::string& sql);

class TDbOraclePreparedStatement : public TDbAbstractPreparedStatement {
 public:
  TDbOraclePreparedStatement(const Ref<IDbOraclePlainDriver>& plainDriver,
                             const Ref<IDbConnection>& connection, const std::string& sql,
                             TStrings* info);
  ~TDbOraclePreparedStatement() override;

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  void Close() override;

  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  // A query's count is the number of rows it delivered.
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;

  void Prepare();
  const std::string& OracleSQL() const { return oracleSql_; }

 private:
  Ref<IDbStatement> GetExecStatement();
  // Loads the parameter values after preparing when needed.
  void Bind();

  bool prepared_ = false;
  POCIHandle statementHandle_ = nullptr;
  POCIHandle errorHandle_ = nullptr;
  Ref<IDbOraclePlainDriver> plainDriver_;
  IDbOracleConnection* oracleConnection_;
  std::string oracleSql_;
  Ref<IDbStatement> execStatement_;
  Ref<IDbStatement> lastStatement_;
  std::unique_ptr<TDbOracleVariableList> parameters_;
};
