/*
 * Runs one Oracle SQL text repeatedly through the call interface, and hands any other SQL given at
 * call time to a separate plain statement. The constructor only rewrites the markers; handles and
 * bound buffers come into being at the first prepared execution. The prepared execution methods
 * share one path: Bind drops the last result, prepares if needed and loads the values, then the
 * handle is run and the values are released on success and on failure alike. Close frees handles
 * and buffers and clears the prepared state, so a later execution starts from preparation again.
 */
#include "db/drivers/oracle/oracle_prepared_statement.h"

#include "db/core/tokenizer.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_statement.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

// Splitting at n markers leaves n + 1 fragments, so each fragment after the first is preceded by
// exactly one marker. "a = ? AND b = ?" splits into "a = ", " AND b = " and "", and becomes "a =
// :P1 AND b = :P2". The numbers follow the order in the text, which is also the order Prepare
// binds by position.
std::string ConvertOracleParameterMarkers(IDbTokenizer* tokenizer, const std::string& sql) {
  const std::vector<std::string> fragments = SplitAtParameterMarkers(tokenizer, sql);
  std::string result = fragments.front();
  for (size_t i = 1; i < fragments.size(); ++i) result += ":P" + std::to_string(i) + fragments[i];
  return result;
}

TDbOraclePreparedStatement::TDbOraclePreparedStatement(const Ref<IDbOraclePlainDriver>& plainDriver,
                                                       const Ref<IDbConnection>& connection,
                                                       const std::string& sql, TStrings* info)
    : TDbAbstractPreparedStatement(connection, sql, info), plainDriver_(plainDriver) {
  ResultSetType = rkForwardOnly;
  // A plain pointer beside the counted connection reference: it gives access to the Oracle handles
  // but does not keep the connection alive by itself. A connection without this interface is
  // refused here, so later methods use the pointer unchecked.
  oracleConnection_ = dynamic_cast<IDbOracleConnection*>(connection.Get());
  if (!oracleConnection_) throw EIntfCastError("Interface not supported");
  oracleSql_ = ConvertOracleParameterMarkers(connection->GetTokenizer().Get(), sql);
}

TDbOraclePreparedStatement::~TDbOraclePreparedStatement() {
  FreeVariableList(plainDriver_.Get(), parameters_);
  FreeStatementHandles(plainDriver_.Get(), statementHandle_, errorHandle_);
}

// Creates the plain statement on first use and returns the same one afterwards. The settings are
// copied only at that creation, before the statement has run anything.
Ref<IDbStatement> TDbOraclePreparedStatement::GetExecStatement() {
  if (!execStatement_) {
    execStatement_ = new TDbOracleStatement(plainDriver_, Connection, Info.get());
    execStatement_->SetMaxFieldSize(GetMaxFieldSize());
    execStatement_->SetMaxRows(GetMaxRows());
    execStatement_->SetEscapeProcessing(EscapeProcessing);
    execStatement_->SetQueryTimeout(GetQueryTimeout());
    execStatement_->SetCursorName(CursorName);
    execStatement_->SetFetchDirection(GetFetchDirection());
    execStatement_->SetFetchSize(GetFetchSize());
    execStatement_->SetResultSetConcurrency(GetResultSetConcurrency());
    execStatement_->SetResultSetType(GetResultSetType());
  }
  return execStatement_;
}

Ref<IDbResultSet> TDbOraclePreparedStatement::ExecuteQuery(const std::string& sql) {
  return GetExecStatement()->ExecuteQuery(sql);
}

int32_t TDbOraclePreparedStatement::ExecuteUpdate(const std::string& sql) {
  LastUpdateCount = GetExecStatement()->ExecuteUpdate(sql);
  return LastUpdateCount;
}

// Runs a given text on the plain statement, not on the prepared handle. The statement is
// remembered in lastStatement_ before it runs, so Close reaches it even when the execution throws.
bool TDbOraclePreparedStatement::Execute(const std::string& sql) {
  Ref<IDbStatement> statement = GetExecStatement();
  if (lastStatement_ && lastStatement_.Get() != statement.Get()) lastStatement_->Close();
  lastStatement_ = statement;
  const bool result = statement->Execute(sql);
  if (result) {
    ReplaceLastResultSet(statement->GetResultSet());
  } else {
    // Without rows, an earlier result must not remain available as if it belonged to this
    // execution; the update count is taken over instead.
    ReplaceLastResultSet(nullptr);
    LastUpdateCount = statement->GetUpdateCount();
  }
  return result;
}

void TDbOraclePreparedStatement::Close() {
  TDbAbstractPreparedStatement::Close();
  if (lastStatement_) lastStatement_->Close();
  lastStatement_ = nullptr;
  FreeStatementHandles(plainDriver_.Get(), statementHandle_, errorHandle_);
  FreeVariableList(plainDriver_.Get(), parameters_);
  // Run again, the statement prepares anew on new handles.
  prepared_ = false;
}

// Does nothing once prepared_ is set. The flag is set only at the very end, so an exception part
// way leaves it false and the next call repeats the whole preparation.
void TDbOraclePreparedStatement::Prepare() {
  if (prepared_) return;
  IDbOraclePlainDriver* plain = plainDriver_.Get();
  // Handles left from an attempt that failed later are used again; new ones are allocated only
  // when either is missing.
  if (!statementHandle_ || !errorHandle_)
    AllocateStatementHandles(plain, oracleConnection_, statementHandle_, errorHandle_);
  PrepareStatementText(plain, oracleSql_, statementHandle_, errorHandle_);
  AllocateVariableList(parameters_, InParamCount);
  parameters_->SetCount(InParamCount);
  // Variables and bind positions count from 1 while InParamTypes counts from 0, hence the i - 1
  // below.
  for (int32_t i = 1; i <= InParamCount; ++i) {
    TDbOracleVariable& variable = parameters_->Variable(i);
    variable.Handle = nullptr;
    TDbSQLType type = InParamTypes[static_cast<size_t>(i - 1)];
    // Types without a buffer of their own travel as text (booleans as 1
    // and 0, exact numbers as floating point).
    switch (type) {
      case stBoolean:
        type = stInteger;
        break;
      case stBigDecimal:
        type = stDouble;
        break;
      case stUnknown:
      case stUnicodeString:
      case stBytes:
        type = stString;
        break;
      case stUnicodeStream:
        type = stAsciiStream;
        break;
      default:
        break;
    }
    // Chosen from the type after the mapping above, so only the stream types become large objects
    // and the rest, numbers and dates included, are bound as strings. For example, stBoolean turns
    // into stInteger and is bound as SQLT_STR, while stUnicodeStream turns into stAsciiStream and
    // is bound as SQLT_CLOB.
    const ub2 typeCode = type == stBinaryStream  ? SQLT_BLOB
                         : type == stAsciiStream ? SQLT_CLOB
                                                 : SQLT_STR;
    SetUpVariable(plain, oracleConnection_, variable, type, typeCode, 1024);
    // The bind records the addresses of the buffer and the indicator, and the client reads them at
    // execution. The variable list must therefore stay in place while prepared_ is true; new
    // values go into the same buffers without binding again.
    CheckOracleStatus(
        plain, errorHandle_,
        plain->OCIBindByPos(statementHandle_, &variable.Bind, errorHandle_, static_cast<ub4>(i),
                            variable.Data, variable.Length, variable.TypeCode, &variable.Indicator,
                            nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
        lgExecute, SQL);
  }
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), SQL);
  prepared_ = true;
}

void TDbOraclePreparedStatement::Bind() {
  // The last result of the statement's handles ends before they run again
  // (another result read from them stays safe: its buffers are its own and
  // are no longer defined).
  ReplaceLastResultSet(nullptr);
  Prepare();
  LoadParameterValues(plainDriver_.Get(), oracleConnection_, statementHandle_, errorHandle_,
                      InParamValues, *parameters_);
}

Ref<IDbResultSet> TDbOraclePreparedStatement::ExecuteQueryPrepared() {
  Bind();
  Ref<IDbResultSet> result;
  try {
    // The final false leaves the handles with this statement, so closing the result does not end
    // the preparation.
    result = MakeOracleResultSet(plainDriver_, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                                 SQL, statementHandle_, errorHandle_, false);
  } catch (...) {
    ReleaseParameterValues(*parameters_);
    throw;
  }
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), SQL);
  ReleaseParameterValues(*parameters_);
  // It reads the statement's own handles: the next execution and Close
  // close it first.
  ReplaceLastResultSet(result);
  return result;
}

int32_t TDbOraclePreparedStatement::ExecuteUpdatePrepared() {
  Bind();
  try {
    // The kind of statement is read from the prepared handle, not guessed from the text, so this
    // has to come after Bind.
    if (ReadStatementType(plainDriver_.Get(), statementHandle_, errorHandle_) == OCI_STMT_SELECT) {
      // A query is counted by walking through its rows: three rows give a count of 3. The result
      // stays local and is closed on both paths, so it never becomes the last result set.
      Ref<IDbResultSet> rows =
          MakeOracleResultSet(plainDriver_, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                              SQL, statementHandle_, errorHandle_, false);
      int32_t count = 0;
      try {
        while (rows->Next()) ++count;
      } catch (...) {
        rows->Close();
        throw;
      }
      rows->Close();
      LastUpdateCount = count;
    } else {
      ExecuteStatementHandle(plainDriver_.Get(), oracleConnection_, oracleSql_, statementHandle_,
                             errorHandle_);
      LastUpdateCount = ReadUpdateCount(plainDriver_.Get(), statementHandle_, errorHandle_);
    }
  } catch (...) {
    ReleaseParameterValues(*parameters_);
    throw;
  }
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), oracleSql_);
  ReleaseParameterValues(*parameters_);
  // Reached for queries too, whose rows have been read to the end and closed by now.
  if (Connection->GetAutoCommit()) Connection->Commit();
  return LastUpdateCount;
}

// An empty result reference after the try block means the statement was not a query. For a query
// LastUpdateCount keeps its former value, and the caller finds the rows in the last result set.
bool TDbOraclePreparedStatement::ExecutePrepared() {
  Bind();
  Ref<IDbResultSet> result;
  try {
    if (ReadStatementType(plainDriver_.Get(), statementHandle_, errorHandle_) == OCI_STMT_SELECT) {
      result =
          MakeOracleResultSet(plainDriver_, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                              SQL, statementHandle_, errorHandle_, false);
    } else {
      ExecuteStatementHandle(plainDriver_.Get(), oracleConnection_, oracleSql_, statementHandle_,
                             errorHandle_);
      LastUpdateCount = ReadUpdateCount(plainDriver_.Get(), statementHandle_, errorHandle_);
    }
  } catch (...) {
    ReleaseParameterValues(*parameters_);
    throw;
  }
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), oracleSql_);
  ReleaseParameterValues(*parameters_);
  // A query returns before the commit below, so with auto-commit on, only statements without rows
  // are committed here while an open result is left to be read.
  if (result) {
    ReplaceLastResultSet(result);
    return true;
  }
  if (Connection->GetAutoCommit()) Connection->Commit();
  return false;
}
