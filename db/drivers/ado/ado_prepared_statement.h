#pragma once
// TDbAdoPreparedStatement keeps one command (TAdoCommand) for its text and
// binds its input parameters straight into the command's parameter
// collection: by index, appending a parameter "P<index>" the first time
// and changing type, size and value afterwards. Integers outside the 32-bit
// range travel as 64-bit values. A value given with its exact text
// (IDbExactParameters) travels as that text.
// TDbAdoCallableStatement runs the command as a stored procedure (its text
// is the procedure's name); registered output parameters become output (or
// input-output) parameters of the call and are read back after it.

#include <memory>
#include <string>

#include "db/drivers/ado/ado_statement.h"

class TAdoCommand;

class TDbAdoPreparedStatement : public TDbAdoStatement {
 public:
  TDbAdoPreparedStatement(const Ref<IDbPlainDriver>& plainDriver, const std::string& sql,
                          TStrings* info, const Ref<IDbConnection>& connection);

  void Close() override;
  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;
  // Parameters already bound stay in the command.
  void ClearParameters() override {}
  void SetExactText(int32_t parameterIndex, const std::string& text) override;

  std::shared_ptr<TAdoCommand> Command() const { return command_; }

 protected:
  void SetInParamCount(int32_t count) override;
  void SetInParam(int32_t parameterIndex, TDbSQLType sqlType, const TDbVariant& value) override;
  // Prepares the command's parameters before a run (output parameters of
  // a call).
  virtual void PrepareParameters() {}

  std::shared_ptr<TAdoCommand> command_;
  int32_t paramCount_ = 0;
};

class TDbAdoCallableStatement : public TDbAdoPreparedStatement {
 public:
  TDbAdoCallableStatement(const Ref<IDbPlainDriver>& plainDriver, const std::string& sql,
                          TStrings* info, const Ref<IDbConnection>& connection);

 protected:
  TDbVariant GetOutParam(int32_t parameterIndex) override;
  void PrepareParameters() override;
};
