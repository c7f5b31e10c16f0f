/*
 * Each execute method builds one TDbInterbaseRun inside Runner.Guarded, so the connection is
 * checked before the run and an EDbSQLException is noted on it before passing on. MakeResultSet
 * turns an executed handle into rows, either the native forward-only set or a cached one filled at
 * once. CountRows and ForgetCatalog work on the same connection that the runner holds.
 * LastUpdateCount and the last result set are the state a run leaves in the statement.
 */
#include "db/drivers/interbase/interbase_statement.h"

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_cached_resolver.h"
#include "db/drivers/interbase/interbase_result_set.h"
#include "db/drivers/interbase/interbase_run.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/exceptions.h"

// A null connection is refused here, because the lines after the check and the other methods use
// it unchecked.
TDbInterbaseRunner::TDbInterbaseRunner(IDbStatement* statement,
                                       const Ref<IDbInterbase6Connection>& connection)
    : Statement(statement), Connection(connection) {
  if (!Connection) throw EIntfCastError("Interface not supported");
  PlainDriver = Connection->GetPlainDriver();
  // The key must stay spelled "cashedblob", as that is the option name callers set.
  CachedBlob = TextToBoolean(GetStatementProperty(statement, "cashedblob", "true"));
}

Ref<IDbResultSet> TDbInterbaseRunner::MakeResultSet(const std::string& sql,
                                                    isc_stmt_handle& handle,
                                                    const Ref<TDbResultSQLDA>& result,
                                                    const std::string& cursorName,
                                                    bool singleton) {
  // The constructor gets the descriptor as well as the handle, since fetched values arrive in the
  // descriptor's buffers.
  Ref<TDbInterbase6ResultSet> native(new TDbInterbase6ResultSet(
      Ref<IDbStatement>(Statement), sql, CachedBlob, result, cursorName, handle, singleton));
  // The result set owns the handle from here on; the 0 tells the caller that it has nothing left
  // to free.
  handle = 0;
  // Both conditions must hold: a read-only but scrollable statement still gets the cached set, as
  // the native one only moves forward.
  if (Statement->GetResultSetConcurrency() == raReadOnly &&
      Statement->GetResultSetType() == rkForwardOnly)
    return Ref<IDbResultSet>(native);
  Ref<IDbCachedResolver> resolver(
      new TDbInterbase6CachedResolver(Ref<IDbStatement>(Statement), native->GetMetadata()));
  Ref<TDbCachedResultSet> cached(new TDbCachedResultSet(Ref<IDbResultSet>(native), sql, resolver));
  // Every row is read now: the statement handle is freed at once and the
  // rows outlive the transaction that read them.
  cached->FetchAll();
  cached->SetConcurrency(Statement->GetResultSetConcurrency());
  return Ref<IDbResultSet>(cached);
}

// Every fetch overwrites the same buffers, so only the count survives. Three rows make the fetch
// return 0, 0, 0 and then 100, which gives 3.
int32_t TDbInterbaseRunner::CountRows(isc_stmt_handle& handle, TDbResultSQLDA& result) {
  int32_t rows = 0;
  for (;;) {
    ISC_STATUS_ARRAY status = {};
    const ISC_STATUS fetched =
        PlainDriver->isc_dsql_fetch(status, &handle, Connection->GetDialect(), result.GetArea());
    // Errors raise here, so a nonzero result that reaches the next line can only mean the end of
    // the rows.
    CheckStatusVector(PlainDriver.Get(), status, lgOther, "");
    if (fetched != 0) break;
    ++rows;
  }
  return rows;
}

void TDbInterbaseRunner::ForgetCatalog() {
  if (auto* catalog =
          dynamic_cast<TDbAbstractDatabaseMetadata*>(Connection->GetMetadata().Get()))
    catalog->ClearCache();
}

// ---------------------------------------------------------------------------

TDbInterbase6Statement::TDbInterbase6Statement(const Ref<IDbConnection>& connection,
                                               TStrings* info)
    : TDbAbstractStatement(connection, info),
      Runner(this, RefCast<IDbInterbase6Connection>(connection)) {
  // With this default a query gets the cached result set unless the caller asks for a forward-only
  // one.
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbResultSet> TDbInterbase6Statement::ExecuteQuery(const std::string& sql) {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, sql);
    // The check stands before Execute, so a refused text has changed nothing on the server.
    if (!run.ReturnsRows()) throw EDbSQLException(SCanNotRetrieveResultSetData);
    run.Execute(nullptr);
    run.ApplyCursorName(CursorName);
    Ref<IDbResultSet> rows = run.TakeResultSet(CursorName);
    run.Log();
    return rows;
  });
}

int32_t TDbInterbase6Statement::ExecuteUpdate(const std::string& sql) {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, sql);
    run.Execute(nullptr);
    LastUpdateCount = run.FinishUpdate();
    return LastUpdateCount;
  });
}

bool TDbInterbase6Statement::Execute(const std::string& sql) {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, sql);
    run.Execute(nullptr);
    // The count and the answer are taken before TakeResultSet passes the statement handle on.
    LastUpdateCount = run.AffectedRows();
    const bool answer = run.Answer();
    if (run.ReturnsRows()) {
      ReplaceLastResultSet(run.TakeResultSet(CursorName));
    } else {
      // Clears the result of an earlier run, which would otherwise pass for this one's.
      ReplaceLastResultSet(nullptr);
    }
    run.Finish();
    return answer;
  });
}
