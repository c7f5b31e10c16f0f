/*
 * Carries one SQL text through prepare, bind, execute and finish on the runner's connection. The
 * constructor prepares the statement and describes its output; Bind, where there are parameters,
 * must come before Execute, and afterwards the rows go to a result set or the run ends through
 * Finish or FinishUpdate. The statement type found at preparation decides how the later steps
 * branch. The handle is shared by these steps, and zero means this run has nothing left to free.
 */
#include "db/drivers/interbase/interbase_run.h"

#include "db/dbc/driver_manager.h"
#include "db/drivers/interbase/interbase_utils.h"

TDbInterbaseRun::TDbInterbaseRun(TDbInterbaseRunner& runner, const std::string& sql)
    : runner_(runner), sql_(sql) {
  IDbInterbase6Connection* connection = runner_.Connection.Get();
  type_ = PrepareSqlStatement(runner_.PlainDriver.Get(), connection->GetDatabaseHandle(),
                              connection->GetTransactionHandle(), connection->GetDialect(), sql,
                              &handle_);
  output_ = new TDbResultSQLDA(runner_.PlainDriver, connection->GetDatabaseHandle(),
                               connection->GetTransactionHandle());
  try {
    DescribeOutput(runner_.PlainDriver.Get(), connection->GetDialect(), *output_, &handle_, sql);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the prepared handle must be
    // freed here before the error goes on.
    ReleaseStatement(runner_.PlainDriver.Get(), handle_);
    throw;
  }
}

TDbInterbaseRun::~TDbInterbaseRun() {
  if (handle_ == 0) return;
  // An exception leaving a destructor would end the program, so a failed release is swallowed.
  try {
    ReleaseStatement(runner_.PlainDriver.Get(), handle_);
  } catch (...) {
    // The run's own error (if any) is the one that counts.
  }
}

void TDbInterbaseRun::Release() {
  const isc_stmt_handle handle = handle_;
  // Cleared before the call, so that if the release raises, the destructor sees zero and does not
  // free the same handle again.
  handle_ = 0;
  ReleaseStatement(runner_.PlainDriver.Get(), handle);
}

// A procedure without output columns gives false here, so FinishUpdate reports its affected rows
// instead of 1.
bool TDbInterbaseRun::ReturnsRows() const {
  return (type_ == ibStatementSelect || type_ == ibStatementSelectForUpdate ||
          type_ == ibStatementExecProcedure) &&
         output_->DescribedCount() > 0;
}

bool TDbInterbaseRun::Answer() const {
  return !(type_ == ibStatementInsert || type_ == ibStatementUpdate ||
           type_ == ibStatementDelete || type_ == ibStatementSelectForUpdate);
}

void TDbInterbaseRun::Bind(TDbParamsSQLDA& params, const TDbVariantDynArray& values,
                           const TDbSQLTypeArray& types, int32_t count,
                           const std::vector<std::string>* exactTexts) {
  BindParameters(runner_.PlainDriver.Get(), sql_, values, types, count, params, &handle_,
                 runner_.Connection->GetDialect(), exactTexts);
}

void TDbInterbaseRun::Execute(TDbParamsSQLDA* params) {
  ISC_STATUS_ARRAY status = {};
  XSQLDA* input = params ? params->GetArea() : nullptr;
  // A procedure hands its output values over with the execution; a
  // select's rows are fetched afterwards.
  XSQLDA* output = type_ == ibStatementExecProcedure && output_->DescribedCount() > 0
                       ? output_->GetArea()
                       : nullptr;
  runner_.PlainDriver->isc_dsql_execute2(status, runner_.Connection->GetTransactionHandle(),
                                         &handle_, runner_.Connection->GetDialect(), input,
                                         output);
  // A COMMIT or ROLLBACK statement ended the connection's transaction (the
  // client cleared its handle): the next one starts, as the connection keeps
  // one running while it is open.
  if (type_ == ibStatementCommit || type_ == ibStatementRollback)
    runner_.Connection->ResumeTransaction();
  // Checked only after the transaction is resumed, so a COMMIT that fails also passes through that
  // step before its error is raised.
  CheckStatusVector(runner_.PlainDriver.Get(), status, lgExecute, sql_);
}

void TDbInterbaseRun::ApplyCursorName(const std::string& name) {
  if (name.empty()) return;
  ISC_STATUS_ARRAY status = {};
  runner_.PlainDriver->isc_dsql_set_cursor_name(status, &handle_, name.c_str(), 0);
  CheckStatusVector(runner_.PlainDriver.Get(), status, lgExecute, sql_);
}

// The last argument is true for a procedure: Execute already put its single row into the output
// descriptor, so there is nothing to fetch.
Ref<IDbResultSet> TDbInterbaseRun::TakeResultSet(const std::string& cursorName) {
  return runner_.MakeResultSet(sql_, handle_, output_, cursorName,
                               type_ == ibStatementExecProcedure);
}

int32_t TDbInterbaseRun::CountRows() { return runner_.CountRows(handle_, *output_); }

int32_t TDbInterbaseRun::AffectedRows() {
  return QueryAffectedRows(runner_.PlainDriver.Get(), &handle_, type_);
}

void TDbInterbaseRun::Log() {
  DriverManager->LogMessage(lgExecute, runner_.PlainDriver->GetProtocol(), sql_);
}

int32_t TDbInterbaseRun::FinishUpdate() {
  int32_t count;
  if (ReturnsRows())
    count = type_ == ibStatementExecProcedure ? 1 : CountRows();
  else
    count = type_ == ibStatementCommit || type_ == ibStatementRollback ? -1 : AffectedRows();
  // The count has to be taken first, because Finish frees the handle that CountRows and
  // AffectedRows query.
  Finish();
  return count;
}

void TDbInterbaseRun::Finish() {
  if (type_ == ibStatementDdl) runner_.ForgetCatalog();
  Release();
  runner_.Connection->CommitIfAutoCommit();
  Log();
}
