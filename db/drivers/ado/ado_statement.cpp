// Ad-hoc texts through the data-access objects.

#include "db/drivers/ado/ado_statement.h"

#include <cctype>

#include "db/core/messages.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_cached_resolver.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_result_set.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/rtl/exceptions.h"

// Runs one SQL text at a time over an ADO connection and turns what comes back into either a
// result set or an update count. Execute opens a record set itself for a text beginning with
// SELECT and hands any other text to the connection; both paths leave their outcome in
// CurrentRecordset, which TakeNextResult then sorts. GetMoreResults moves CurrentRecordset on to
// the text's next outcome and sorts it the same way. ExecuteQuery and ExecuteUpdate are built on
// these steps. A LastUpdateCount of -1 means that there is no count, and each run resets it first.
bool StartsWithSelect(const std::string& sql) {
  size_t at = 0;
  while (at < sql.size() && static_cast<unsigned char>(sql[at]) <= 32) ++at;
  // The blanks skipped never exceed the size, so the subtraction cannot wrap. For "  select 1" the
  // scan stops at 2, leaving 8 of 10 characters, enough for the six compared.
  if (sql.size() - at < 6) return false;
  for (size_t i = 0; i < 6; ++i)
    if (std::toupper(static_cast<unsigned char>(sql[at + i])) != "SELECT"[i]) return false;
  return true;
}

namespace {

// Whether a text may change the catalog (its first word is CREATE, DROP,
// ALTER, RENAME or TRUNCATE): the catalog this connection read may describe
// a table that is gone.
bool ChangesCatalog(const std::string& sql) {
  size_t at = 0;
  while (at < sql.size() && static_cast<unsigned char>(sql[at]) <= 32) ++at;
  std::string word;
  // Gathers the whole leading run of letters in upper case, so "drop table t" gives DROP, while
  // "DROPS" matches none of the words below. An empty text gives an empty word and false.
  while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
  return word == "CREATE" || word == "DROP" || word == "ALTER" || word == "RENAME" ||
         word == "TRUNCATE";
}

}  // namespace

TDbAdoStatement::TDbAdoStatement(const Ref<IDbPlainDriver>& plainDriver, const std::string& sql,
                                 TStrings* info, const Ref<IDbConnection>& connection)
    : TDbAbstractCallableStatement(connection, sql, info),
      PlainDriver(plainDriver),
      AdoConnection(RefCast<IDbAdoConnection>(connection)) {
  if (!AdoConnection) throw EIntfCastError("Interface not supported");
  // The default is a scrolling result, for which RecordsetCursorType picks a static cursor unless
  // the result is updatable.
  ResultSetType = rkScrollInsensitive;
}

void TDbAdoStatement::LogSql(const std::string& sql) {
  AdoConnection->TextRan(sql);
  DriverManager->LogMessage(lgExecute, PlainDriver->GetProtocol(), sql);
}

// Must be called from inside a catch block: the bare throw at the end raises the exception being
// handled again. A COM error leaves earlier, through RaiseAdoError, as the layer's own exception;
// an EDbSQLException passes on unchanged after it is logged.
void TDbAdoStatement::Fail(const std::string& sql, const std::exception& error) {
  DriverManager->LogError(lgExecute, PlainDriver->GetProtocol(), sql, 0, error.what());
  if (auto* com = dynamic_cast<const EComError*>(&error)) RaiseAdoError(*com);
  throw;
}

bool TDbAdoStatement::Execute(const std::string& sql) {
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  SQLText = sql;
  // The cached catalog is dropped before the text runs, so it is read anew even when the text then
  // fails.
  if (ChangesCatalog(sql))
    if (auto* catalog =
            dynamic_cast<TDbAbstractDatabaseMetadata*>(Connection->GetMetadata().Get()))
      catalog->ClearCache();
  bool result = false;
  try {
    int64_t affected = 0;
    std::shared_ptr<TAdoConnection> ado = AdoConnection->GetAdoConnection();
    if (StartsWithSelect(sql)) {
      auto rs = std::make_shared<TAdoRecordset>();
      // The row limit has to be set while the record set is still closed, as ADO does not let it
      // change once open.
      rs->SetMaxRecords(MaxRows);
      rs->Open(sql, ado, RecordsetCursorType(), adLockOptimistic, adAsyncFetch);
      CurrentRecordset = rs;
    } else {
      // Rows are kept whenever the text returns them, whatever its first
      // word.
      CurrentRecordset = ado->Execute(sql, affected, adCmdUnspecified);
    }
    // This stays inside the try block because describing the result can raise as well. The text is
    // logged as run only once its outcome has been taken; otherwise Fail logs it as an error.
    result = TakeNextResult(affected);
    LogSql(sql);
  } catch (const EComError& e) {
    Fail(sql, e);
  } catch (const EDbSQLException& e) {
    Fail(sql, e);
  }
  return result;
}

bool TDbAdoStatement::TakeNextResult(int64_t updateCount) {
  if (!CurrentRecordset) return false;
  // An open record set carries rows, even if there are none in it; a closed one stands for a text
  // that returned only a count. With no record set at all, LastUpdateCount keeps the -1 its
  // callers set.
  if (CurrentRecordset->State() & adStateOpen) {
    Ref<TDbAdoResultSet> native(new TDbAdoResultSet(
        Ref<IDbStatement>(static_cast<IDbStatement*>(this)), CurrentRecordset, SQLText));
    // The cached result set wraps the native one and gets a resolver built from the native
    // result's own metadata and column flags, so changes are written by the types the values were
    // read with. The caller sees only the outer set.
    if (ResultSetConcurrency == raUpdatable) {
      Ref<IDbCachedResolver> resolver(new TDbAdoCachedResolver(
          AdoConnection->GetAdoConnection(), Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
          native->GetMetadata(), native->FractionsRendered(), native->SessionMoments()));
      Ref<TDbCachedResultSet> cached(
          new TDbCachedResultSet(Ref<IDbResultSet>(native), SQLText, resolver));
      cached->SetType(rkScrollInsensitive);
      cached->SetConcurrency(raUpdatable);
      ReplaceLastResultSet(Ref<IDbResultSet>(cached));
    } else {
      ReplaceLastResultSet(Ref<IDbResultSet>(native));
    }
    return true;
  }
  LastUpdateCount = static_cast<int32_t>(updateCount);
  return false;
}

bool TDbAdoStatement::GetMoreResults() {
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  if (!CurrentRecordset) return false;
  // Starting from -1 lets a count that the call does not fill in read as no count, which ends the
  // loop in ExecuteQuery.
  int64_t affected = -1;
  try {
    CurrentRecordset = CurrentRecordset->NextRecordset(affected);
  } catch (const EComError& e) {
    RaiseAdoError(e);
  }
  return TakeNextResult(affected);
}

Ref<IDbResultSet> TDbAdoStatement::ExecuteQuery(const std::string& sql) {
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  // Skips the update counts that come before the first rows. For an update of 3 rows followed by a
  // SELECT, Execute returns false with a count of 3, then GetMoreResults returns true and the loop
  // stops. It also stops when the count is -1, meaning nothing is left.
  if (!Execute(sql))
    while (!GetMoreResults() && LastUpdateCount >= 0) {
    }
  Ref<IDbResultSet> result = GetResultSet();
  if (!result) throw EDbSQLException(SCanNotOpenResultSet);
  return result;
}

int32_t TDbAdoStatement::RecordsetCursorType() const {
  // Only a result that scrolls needs the record set to scroll: the
  // forward-only result reads its rows once in order, and so does the row
  // cache of an updatable one.
  return ResultSetType == rkForwardOnly || ResultSetConcurrency == raUpdatable ? adOpenForwardOnly
                                                                               : adOpenStatic;
}

int32_t TDbAdoStatement::RowsOfLastResult() {
  if (!CurrentRecordset || CurrentRecordset->State() != adStateOpen) return -1;
  if (!CurrentRecordset->ForwardOnly())
    return static_cast<int32_t>(CurrentRecordset->RecordCount());
  // A forward-only cursor counts its rows by reading them.
  int64_t rows = 0;
  try {
    // Reading moves the cursor that the result set shares, to its end, so the rows cannot be read
    // through that result afterwards. ExecuteUpdate discards it right away.
    for (; !CurrentRecordset->EOF_(); CurrentRecordset->MoveNext()) ++rows;
  } catch (const EComError& e) {
    RaiseAdoError(e);
  }
  return static_cast<int32_t>(rows);
}

int32_t TDbAdoStatement::ExecuteUpdate(const std::string& sql) {
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  if (Execute(sql)) {
    // Counted before the result is let go, because RowsOfLastResult needs the record set still
    // open and returns -1 otherwise.
    LastUpdateCount = RowsOfLastResult();
    ReplaceLastResultSet(nullptr);
  }
  return LastUpdateCount;
}

void TDbAdoStatement::Close() {
  TDbAbstractStatement::Close();
  CurrentRecordset.reset();
}
