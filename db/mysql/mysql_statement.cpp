// Running SQL text over the MySQL client and making result sets.

#include "db/mysql/mysql_statement.h"

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_cached_resolver.h"
#include "db/mysql/mysql_connection.h"
#include "db/mysql/mysql_result_set.h"
#include "db/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/exceptions.h"

// The scroll-insensitive default matters for streaming: with "useresult" on, CreateResultSet wraps
// the result in a cache unless the type has been switched to rkForwardOnly.
TDbMySQLStatement::TDbMySQLStatement(const Ref<IDbMySQLPlainDriver>& plainDriver,
                                     const Ref<IDbConnection>& connection, TStrings* info,
                                     MYSQL* handle)
    : TDbAbstractStatement(connection, info), Handle(handle), PlainDriver(plainDriver) {
  ResultSetType = rkScrollInsensitive;
  if (!Supports<IDbMySQLConnection>(connection)) throw EIntfCastError("Interface not supported");
  UseResultOption = TextToBoolean(GetStatementProperty(this, "useresult", "false"));
}

bool TDbMySQLStatement::IsUseResult() { return UseResultOption; }

// A failed call normally leaves through the exception in RaiseOnMySqlError, which also logs it.
// False comes back only when the client holds no error code or text, so each caller has to handle
// that case itself.
bool TDbMySQLStatement::Run(const std::string& sql) {
  if (PlainDriver->ExecQuery(Handle, sql.c_str()) != 0) {
    RaiseOnMySqlError(PlainDriver.Get(), Handle, lgExecute, sql);
    return false;
  }
  DriverManager->LogMessage(lgExecute, PlainDriver->GetProtocol(), sql);
  return true;
}

int32_t TDbMySQLStatement::AffectedRows() {
  const int64_t count = PlainDriver->GetAffectedRows(Handle);
  if (count == -1) return -1;
  // The client counts in 64 bits; a count such as 3000000000 does not fit the 32-bit result.
  return RangeChecked<int32_t>(count);
}

Ref<IDbResultSet> TDbMySQLStatement::ExecuteQuery(const std::string& sql) {
  // A failure the client has no error for still opens no result: callers
  // get an error, never a missing result set.
  if (!Run(sql)) throw EDbSQLException(SCanNotOpenResultSet);
  if (PlainDriver->GetFieldCount(Handle) == 0) throw EDbSQLException(SCanNotOpenResultSet);
  return CreateResultSet(sql);
}

int32_t TDbMySQLStatement::ExecuteUpdate(const std::string& sql) {
  if (!Run(sql)) return -1;
  int32_t count;
  // An unread result would block the next command on this handle, so it is fetched even though
  // only its size is wanted.
  if (PlainDriver->GetFieldCount(Handle) != 0) {
    // The statement returned rows: count them and drop them.
    MYSQL_RES* result = PlainDriver->StoreResult(Handle);
    if (result) {
      const uint64_t rows = PlainDriver->GetRowCount(result);
      PlainDriver->FreeResult(result);
      // Narrowed only after the result is freed, so a row count out of range cannot leak it.
      count = RangeChecked<int32_t>(rows);
    } else {
      count = AffectedRows();
    }
  } else {
    count = AffectedRows();
  }
  LastUpdateCount = count;
  return count;
}

// True means the rows are in the last result set. False means an update count in LastUpdateCount,
// or a failure without a client error, which leaves the previous count in place.
bool TDbMySQLStatement::Execute(const std::string& sql) {
  if (!Run(sql)) return false;
  if (PlainDriver->GetFieldCount(Handle) != 0) {
    ReplaceLastResultSet(CreateResultSet(sql));
    return true;
  }
  LastUpdateCount = AffectedRows();
  return false;
}

Ref<IDbResultSet> TDbMySQLStatement::CreateResultSet(const std::string& sql) {
  Ref<TDbMySQLResultSet> nativeResultSet(
      new TDbMySQLResultSet(PlainDriver, Ref<IDbStatement>(static_cast<IDbStatement*>(this)), sql,
                            Handle, UseResultOption));
  nativeResultSet->SetConcurrency(raReadOnly);
  // For a read-only, scroll-insensitive statement, useresult=false returns the native set here,
  // while useresult=true goes on to the cache.
  if (ResultSetConcurrency == raReadOnly && (!UseResultOption || ResultSetType == rkForwardOnly))
    return Ref<IDbResultSet>(nativeResultSet);
  // An updatable result, or a streamed one that must scroll: rows are kept
  // in the cache, and changes go back through the resolver.
  Ref<IDbCachedResolver> resolver(new TDbMySQLCachedResolver(
      PlainDriver, Handle, Ref<IDbStatement>(static_cast<IDbStatement*>(this)),
      nativeResultSet->GetMetadata()));
  Ref<TDbCachedResultSet> cached(
      new TDbCachedResultSet(Ref<IDbResultSet>(nativeResultSet), sql, resolver));
  // Only the outer set takes the statement's concurrency; the native one beneath it stays
  // read-only.
  cached->SetConcurrency(ResultSetConcurrency);
  return Ref<IDbResultSet>(cached);
}
