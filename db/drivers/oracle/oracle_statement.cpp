/*
 * Each call here makes its own statement and error handle, so only the last result set and update
 * count carry over to the next call. The shared helpers prepare and run the text, and a failure in
 * them frees both handles before the exception goes on. A query's handles pass to its result set
 * on success; anything else frees them before the log entry and the auto-commit.
 */
#include "db/drivers/oracle/oracle_statement.h"

#include "db/dbc/driver_manager.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_utils.h"
#include "platform/rtl/exceptions.h"

TDbOracleStatement::TDbOracleStatement(const Ref<IDbOraclePlainDriver>& plainDriver,
                                       const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info), plainDriver_(plainDriver) {
  ResultSetType = rkForwardOnly;
  // The plain pointer adds no reference of its own; it is kept because the handle helpers need the
  // Oracle interface, and a connection without it is refused at construction.
  oracleConnection_ = dynamic_cast<IDbOracleConnection*>(connection.Get());
  if (!oracleConnection_) throw EIntfCastError("Interface not supported");
}

Ref<IDbResultSet> TDbOracleStatement::ExecuteQuery(const std::string& sql) {
  POCIHandle statement = nullptr, error = nullptr;
  AllocateStatementHandles(plainDriver_.Get(), oracleConnection_, statement, error);
  Ref<IDbResultSet> result;
  try {
    PrepareStatementText(plainDriver_.Get(), sql, statement, error);
    // The final true hands both handles to the result set, so the success path must not free them.
    result = MakeOracleResultSet(plainDriver_, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                                 sql, statement, error, true);
  } catch (...) {
    FreeStatementHandles(plainDriver_.Get(), statement, error);
    throw;
  }
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
  return result;
}

int32_t TDbOracleStatement::ExecuteUpdate(const std::string& sql) {
  POCIHandle statement = nullptr, error = nullptr;
  AllocateStatementHandles(plainDriver_.Get(), oracleConnection_, statement, error);
  int32_t count = 0;
  try {
    PrepareStatementText(plainDriver_.Get(), sql, statement, error);
    ExecuteStatementHandle(plainDriver_.Get(), oracleConnection_, sql, statement, error);
    count = ReadUpdateCount(plainDriver_.Get(), statement, error);
  } catch (...) {
    FreeStatementHandles(plainDriver_.Get(), statement, error);
    throw;
  }
  FreeStatementHandles(plainDriver_.Get(), statement, error);
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
  LastUpdateCount = count;
  // Reached only after a successful execution, so a failed update is not committed here.
  if (Connection->GetAutoCommit()) Connection->Commit();
  return count;
}

bool TDbOracleStatement::Execute(const std::string& sql) {
  // The old result and count go first, so a failure below leaves neither from the previous text.
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  POCIHandle statement = nullptr, error = nullptr;
  AllocateStatementHandles(plainDriver_.Get(), oracleConnection_, statement, error);
  Ref<IDbResultSet> result;
  try {
    PrepareStatementText(plainDriver_.Get(), sql, statement, error);
    if (ReadStatementType(plainDriver_.Get(), statement, error) == OCI_STMT_SELECT) {
      result =
          MakeOracleResultSet(plainDriver_, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                              sql, statement, error, true);
    } else {
      ExecuteStatementHandle(plainDriver_.Get(), oracleConnection_, sql, statement, error);
      LastUpdateCount = ReadUpdateCount(plainDriver_.Get(), statement, error);
    }
  } catch (...) {
    FreeStatementHandles(plainDriver_.Get(), statement, error);
    throw;
  }
  // Without a result set nothing else owns the handles.
  if (!result) FreeStatementHandles(plainDriver_.Get(), statement, error);
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
  if (result) {
    ReplaceLastResultSet(result);
    return true;
  }
  if (Connection->GetAutoCommit()) Connection->Commit();
  return false;
}
