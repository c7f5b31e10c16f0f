// Running SQL text over the PostgreSQL client and making result sets.

#include "db/drivers/postgresql/postgresql_statement.h"

#include <charconv>
#include <cstring>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_cached_resolver.h"
#include "db/drivers/postgresql/postgresql_cached_result_set.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_result_set.h"
#include "platform/rtl/exceptions.h"

TDbPostgreSQLStatement::TDbPostgreSQLStatement(const Ref<TDbPostgreSQLSession>& session,
                                               const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info), Session(session) {
  ResultSetType = rkScrollInsensitive;
  Ref<IDbPostgreSQLConnection> pgConnection = RefCast<IDbPostgreSQLConnection>(connection);
  if (!pgConnection) throw EIntfCastError("Interface not supported");
  const std::string option = GetStatementProperty(this, "oidasblob", "");
  OidAsBlob = option.empty() ? pgConnection->GetOidAsBlob() : TextToBoolean(option);
  UseResultOption = TextToBoolean(GetStatementProperty(this, "useresult", "false"));
}

bool TDbPostgreSQLStatement::GetOidAsBlob() { return OidAsBlob; }

void TDbPostgreSQLStatement::CommitIfAutoCommit() {
  if (Connection->GetAutoCommit()) Connection->Commit();
}

int32_t TDbPostgreSQLStatement::CommandCount(TDbPostgreSQLResult& result) {
  const char* text = Session->PlainDriver()->PQcmdTuples(result.Get());
  int32_t count = 0;
  if (text && *text) {
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, count);
    if (error != std::errc() || last != end) count = 0;
  }
  return count;
}

bool TDbPostgreSQLStatement::StreamsIntoCache() {
  return ResultSetConcurrency == raUpdatable && Session->CanStream();
}

bool TDbPostgreSQLStatement::StreamsToCaller() {
  return UseResultOption && ResultSetType == rkForwardOnly && ResultSetConcurrency == raReadOnly &&
         Session->CanStream();
}

Ref<IDbResultSet> TDbPostgreSQLStatement::ExecuteSent(const std::string& sql, int32_t& count,
                                                      bool toCache) {
  Session->SendQuery(sql, Connection.Get());
  TDbPostgreSQLResult result;
  count = 0;
  // Commands before the rows (a text of several statements) only count.
  bool first = true;
  while (Session->NextResult(result, Connection.Get(), sql)) {
    switch (result.Status()) {
      case PGRES_SINGLE_TUPLE:
        return CreateResultSet(sql, result, true, toCache && first);
      case PGRES_TUPLES_OK:
        Session->DrainResults();
        return CreateResultSet(sql, result);
      default:
        count = CommandCount(result);
        first = false;
        break;
    }
  }
  return nullptr;
}

Ref<IDbResultSet> TDbPostgreSQLStatement::ExecuteQuery(const std::string& sql) {
  if (StreamsIntoCache() || StreamsToCaller()) {
    int32_t count;
    Ref<IDbResultSet> rows = ExecuteSent(sql, count, StreamsIntoCache());
    if (!rows) {
      CommitIfAutoCommit();
      throw EDbSQLException(SCanNotOpenResultSet);
    }
    return rows;
  }
  TDbPostgreSQLResult result;
  Session->Execute(sql, result, Connection.Get());
  if (result.Status() != PGRES_TUPLES_OK) {
    // The text ran as a command: it is committed as any other.
    result.Free();
    CommitIfAutoCommit();
    throw EDbSQLException(SCanNotOpenResultSet);
  }
  return CreateResultSet(sql, result);
}

int32_t TDbPostgreSQLStatement::ExecuteUpdate(const std::string& sql) {
  TDbPostgreSQLResult result;
  Session->Execute(sql, result, Connection.Get());
  const int32_t count = CommandCount(result);
  result.Free();
  CommitIfAutoCommit();
  LastUpdateCount = count;
  return count;
}

bool TDbPostgreSQLStatement::Execute(const std::string& sql) {
  if (StreamsIntoCache() || StreamsToCaller()) {
    int32_t count;
    // The previous result set is closed first: a stream of it would keep
    // the connection busy.
    ReplaceLastResultSet(nullptr);
    Ref<IDbResultSet> rows = ExecuteSent(sql, count, StreamsIntoCache());
    ReplaceLastResultSet(rows);
    if (rows) return true;
    LastUpdateCount = count;
    CommitIfAutoCommit();
    return false;
  }
  TDbPostgreSQLResult result;
  Session->Execute(sql, result, Connection.Get());
  if (result.Status() == PGRES_TUPLES_OK) {
    ReplaceLastResultSet(CreateResultSet(sql, result));
    return true;
  }
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = CommandCount(result);
  result.Free();
  CommitIfAutoCommit();
  return false;
}

Ref<IDbResultSet> TDbPostgreSQLStatement::CreateResultSet(const std::string& sql,
                                                          TDbPostgreSQLResult& result,
                                                          bool streamed, bool rerunnable) {
  Ref<TDbPostgreSQLResultSet> nativeResultSet(new TDbPostgreSQLResultSet(
      Session, Ref<IDbStatement>(static_cast<IDbStatement*>(this)), sql, result, streamed));
  nativeResultSet->SetConcurrency(raReadOnly);
  if (ResultSetConcurrency != raUpdatable) return Ref<IDbResultSet>(nativeResultSet);
  // An updatable result: the rows are copied into the cache at once, and
  // the client's copy goes, so the rows are held once; changes go back
  // through the resolver. A stream whose text values have no bound yet is
  // gathered first, to learn the longest value of each column.
  if (streamed && !nativeResultSet->StreamFitsLayout()) nativeResultSet->GatherStream();
  nativeResultSet->FitColumnsToValues();
  Ref<IDbCachedResolver> resolver(new TDbPostgreSQLCachedResolver(
      Session, Ref<IDbStatement>(static_cast<IDbStatement*>(this)), nativeResultSet->GetMetadata(),
      nativeResultSet->SessionMomentColumns()));
  Ref<TDbCachedResultSet> cached(new TDbPostgreSQLCachedResultSet(
      Ref<IDbResultSet>(nativeResultSet), sql, resolver, nativeResultSet->MomentTextColumns()));
  cached->SetConcurrency(raUpdatable);
  try {
    cached->FetchAll();
  } catch (const EDbSQLException&) {
    // A stream laid out as dates met one no date-time holds: the query runs
    // again with its rows read whole, which holds such a column as text.
    if (!streamed || !rerunnable || !nativeResultSet->RowHasDateWithoutDayCount()) throw;
    cached->Close();
    nativeResultSet->Close();
    TDbPostgreSQLResult whole;
    Session->Execute(sql, whole, Connection.Get());
    if (whole.Status() != PGRES_TUPLES_OK) throw EDbSQLException(SCanNotOpenResultSet);
    return CreateResultSet(sql, whole);
  }
  nativeResultSet->ReleaseRows();
  return Ref<IDbResultSet>(cached);
}
