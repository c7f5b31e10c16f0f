// Running SQL text over the MySQL client and making result sets.

#include "db/drivers/mysql/mysql_statement.h"

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_cached_resolver.h"
#include "db/drivers/mysql/mysql_connection.h"
#include "db/drivers/mysql/mysql_result_set.h"
#include "db/drivers/mysql/mysql_statement_analyser.h"
#include "db/drivers/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/exceptions.h"

TDbMySQLStatement::TDbMySQLStatement(const Ref<TDbMySQLSession>& session,
                                     const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info), Session(session) {
  ResultSetType = rkScrollInsensitive;
  if (!Supports<IDbMySQLConnection>(connection)) throw EIntfCastError("Interface not supported");
  UseResultOption = TextToBoolean(GetStatementProperty(this, "useresult", "false"));
}

bool TDbMySQLStatement::IsUseResult() { return UseResultOption; }

bool TDbMySQLStatement::ResultGoesToCache() const {
  return ResultSetConcurrency != raReadOnly || (UseResultOption && ResultSetType != rkForwardOnly);
}

void TDbMySQLStatement::PrepareQuery(const std::string& sql) {
  catalogReady_ = ResultGoesToCache() && !UseResultOption &&
                  PrepareCompletionCatalog(Connection->GetMetadata(), sql);
}

void TDbMySQLStatement::ForgetChangedCatalog(const std::string& sql) {
  std::vector<TDbMySQLTableName> tables;
  const TDbMySQLCatalogChange change = MySqlCatalogChange(sql, tables);
  if (change == ccNone) return;
  auto* catalog = dynamic_cast<TDbAbstractDatabaseMetadata*>(Connection->GetMetadata().Get());
  if (!catalog) return;
  if (change == ccEverything) {
    catalog->ClearCache();
    return;
  }
  for (const TDbMySQLTableName& table : tables) catalog->ClearCacheOfTable(table.Table);
}

bool TDbMySQLStatement::Run(const std::string& sql) {
  // Forgotten before the statement runs: one that fails may still have
  // changed tables (a DROP of two tables drops the first, then fails on
  // the second).
  ForgetChangedCatalog(sql);
  return Session->Run(sql);
}

Ref<IDbResultSet> TDbMySQLStatement::ExecuteQuery(const std::string& sql) {
  // A statement that cannot return rows is refused before it runs: it must
  // not change data and then complain.
  if (MySqlStatementReturnsNoRows(sql, Session->TakesBackslashEscapes()))
    throw EDbSQLException(SCanNotOpenResultSet);
  PrepareQuery(sql);
  // A failure the client has no error for still opens no result: callers
  // get an error, never a missing result set.
  if (!Run(sql)) throw EDbSQLException(SCanNotOpenResultSet);
  if (Session->FieldCount() == 0) throw EDbSQLException(SCanNotOpenResultSet);
  return CreateResultSet(sql);
}

int32_t TDbMySQLStatement::ExecuteUpdate(const std::string& sql) {
  if (!Run(sql)) return -1;
  int32_t count;
  if (Session->FieldCount() != 0) {
    // The statement returned rows: count them and drop them. A server that
    // failed while it sent them says so.
    TDbMySQLResult rows;
    if (rows.Take(Session, false, nullptr)) {
      count = RangeChecked<int32_t>(Session->PlainDriver()->GetRowCount(rows.Get()));
    } else {
      RaiseOnMySqlError(Session->PlainDriver(), Session->Handle(), lgExecute, sql);
      count = Session->AffectedRows();
    }
  } else {
    count = Session->AffectedRows();
  }
  LastUpdateCount = count;
  return count;
}

bool TDbMySQLStatement::Execute(const std::string& sql) {
  PrepareQuery(sql);
  if (!Run(sql)) return false;
  if (Session->FieldCount() != 0) {
    ReplaceLastResultSet(CreateResultSet(sql));
    return true;
  }
  LastUpdateCount = Session->AffectedRows();
  return false;
}

Ref<IDbResultSet> TDbMySQLStatement::CreateResultSet(const std::string& sql) {
  const bool toCache = ResultGoesToCache();
  // A cache reads the rows as a stream only when its description needs no
  // catalog query meanwhile; else the client stores them first.
  const TDbMySQLResultMode mode = UseResultOption            ? rmStreamed
                                  : toCache && catalogReady_ ? rmStreamedIntoCache
                                                             : rmStored;
  Ref<TDbMySQLResultSet> nativeResultSet(new TDbMySQLResultSet(
      Session, Ref<IDbStatement>(static_cast<IDbStatement*>(this)), sql, mode));
  nativeResultSet->SetConcurrency(raReadOnly);
  if (!toCache) return Ref<IDbResultSet>(nativeResultSet);
  // An updatable result, or a streamed one that must scroll: rows are kept
  // in the cache, and changes go back through the resolver.
  Ref<IDbCachedResolver> resolver(
      new TDbMySQLCachedResolver(Session, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
                                 nativeResultSet->GetMetadata(), nativeResultSet->ValueForms()));
  Ref<TDbCachedResultSet> cached(
      new TDbCachedResultSet(Ref<IDbResultSet>(nativeResultSet), sql, resolver));
  cached->SetConcurrency(ResultSetConcurrency);
  // The whole stream now, so that the connection is free when the caller
  // gets the result.
  if (mode == rmStreamedIntoCache) cached->FetchAll();
  return Ref<IDbResultSet>(cached);
}
