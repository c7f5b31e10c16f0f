/*
 * Compiles SQL text into machines of the client library, steps them, and turns the outcome into a
 * result set or a count. The entry points share CompileAndStep, whose first step already runs a
 * command or fetches the first row, so the column count it reports decides what follows. With
 * columns, the query paths give the machine to CreateResultSet; otherwise the change count is
 * read, the machine finalized and the work committed. A stale catalog is forgotten before the text
 * is compiled, since cached results rely on it.
 */
#include "db/drivers/sqlite/sqlite_statement.h"

#include <cctype>

#include "db/core/messages.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/sqlite/sqlite_cached_resolver.h"
#include "db/drivers/sqlite/sqlite_cached_result_set.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_result_set.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/exceptions.h"

namespace {

// Whether a text may change the catalog: its first word (after blanks and
// comments) is CREATE, DROP or ALTER.
bool ChangesCatalog(const std::string& sql) {
  size_t at = 0;
  for (;;) {
    at = sql.find_first_not_of(" \t\r\n;", at);
    if (at == std::string::npos) return false;
    if (sql.compare(at, 2, "--") == 0) {
      // Stops on the line break itself, which the next pass skips as a blank.
      at = sql.find('\n', at);
    } else if (sql.compare(at, 2, "/*") == 0) {
      at = sql.find("*/", at);
      if (at != std::string::npos) at += 2;
    } else {
      break;
    }
    if (at == std::string::npos) return false;
  }
  // Only the first word counts: "SELECT 1; DROP TABLE t" gives false, so a caller that runs
  // several statements must ask again for each.
  std::string word;
  while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
  return word == "CREATE" || word == "DROP" || word == "ALTER";
}

}  // namespace

TDbSQLiteStatement::TDbSQLiteStatement(const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info) {
  // Makes ResultsAreCached true until the type is set to rkForwardOnly.
  ResultSetType = rkScrollInsensitive;
  SQLiteConnection = RefCast<IDbSQLiteConnection>(connection);
  if (!SQLiteConnection) throw EIntfCastError("Interface not supported");
  PlainDriver = SQLiteConnection->GetPlainDriver();
}

TSQLiteMachine TDbSQLiteStatement::CompileAndStep(const char* engineSql, const std::string& sql,
                                                  const char** tail, int& columnCount,
                                                  const char**& values, const char**& names) {
  TSQLiteHandle handle = SQLiteConnection->GetConnectionHandle();
  TSQLiteMachine vm = nullptr;
  char* errorText = nullptr;
  // A compile error raises here, before the text is logged or stepped.
  const int code = PlainDriver->sqlite_compile(handle, engineSql, tail, &vm, &errorText);
  CheckSQLiteError(PlainDriver.Get(), code, errorText, sql, lgExecute);
  DriverManager->LogMessage(lgExecute, PlainDriver->GetProtocol(), sql);
  // Cleared before the step, so that a caller finds no columns and no row unless the step reports
  // them.
  columnCount = 0;
  values = nullptr;
  names = nullptr;
  const int stepCode = PlainDriver->sqlite_step(vm, &columnCount, &values, &names);
  if (stepCode != SQLITE_28_ROW && stepCode != SQLITE_28_DONE) {
    // The machine's own message comes with its finalization.
    char* finalizeText = nullptr;
    // Releases the machine before raising, because no caller receives it; the code checked is the
    // step's, and only the text comes from the finalization.
    PlainDriver->sqlite_finalize(vm, &finalizeText);
    CheckSQLiteError(PlainDriver.Get(), stepCode, finalizeText, sql, lgExecute);
  }
  return vm;
}

void TDbSQLiteStatement::Finalize(TSQLiteMachine vm, const std::string& sql) {
  char* errorText = nullptr;
  const int code = PlainDriver->sqlite_finalize(vm, &errorText);
  CheckSQLiteError(PlainDriver.Get(), code, errorText, sql, lgOther);
}

// Hands `vm` to the native result set, which finalizes it from then on; callers must not finalize
// it themselves.
Ref<IDbResultSet> TDbSQLiteStatement::CreateResultSet(const std::string& sql, TSQLiteMachine vm,
                                                      int columnCount, const char** values,
                                                      const char** names) {
  Ref<TDbSQLiteResultSet> nativeResultSet(
      new TDbSQLiteResultSet(PlainDriver, values, names, columnCount, vm, sql,
                             Ref<IDbStatement>(static_cast<IDbStatement*>(this))));
  // Applies even when the statement is updatable: changes are made in the cache, not in the
  // machine's rows.
  nativeResultSet->SetConcurrency(raReadOnly);
  // No commit on this path, since the machine may still have rows to read.
  if (!ResultsAreCached()) return Ref<IDbResultSet>(nativeResultSet);
  // The values the cache's rows cannot hold as stored: kept by the native
  // result as it fills the rows, read by the cache, written back as stored
  // by the resolver.
  auto held = std::make_shared<TDbSQLiteHeldValues>();
  // Must precede FetchAll, which fills the cache's rows; the native result, the resolver and the
  // cache share this one object.
  nativeResultSet->SetHeldValues(held);
  Ref<IDbCachedResolver> resolver(new TDbSQLiteCachedResolver(
      Ref<IDbStatement>(static_cast<IDbStatement*>(this)), nativeResultSet->GetMetadata(), held));
  Ref<TDbCachedResultSet> cached(
      new TDbSQLiteCachedResultSet(Ref<IDbResultSet>(nativeResultSet), sql, resolver, held));
  cached->SetType(rkScrollInsensitive);
  // Reads the machine to its end, so the commit below comes after reading is over.
  cached->FetchAll();
  cached->SetConcurrency(ResultSetConcurrency);
  SQLiteConnection->CommitIfAutoCommit();
  return Ref<IDbResultSet>(cached);
}

Ref<IDbResultSet> TDbSQLiteStatement::ExecuteQuery(const std::string& sql) {
  ForgetChangedCatalog(sql, ResultsAreCached());
  int columnCount;
  const char** values;
  const char** names;
  const std::string engineSql = SQLiteSqlText(sql);
  TSQLiteMachine vm = CompileAndStep(engineSql.c_str(), sql, nullptr, columnCount, values, names);
  if (columnCount <= 0) {
    // The text ran as a command: it is committed as any other.
    LastUpdateCount = PlainDriver->sqlite_changes(SQLiteConnection->GetConnectionHandle());
    Finalize(vm, sql);
    SQLiteConnection->CommitIfAutoCommit();
    throw EDbSQLException(SCanNotOpenResultSet);
  }
  return CreateResultSet(sql, vm, columnCount, values, names);
}

// Only a forward-only, read-only statement gives false; a forward-only but updatable one is still
// cached.
bool TDbSQLiteStatement::ResultsAreCached() const {
  return ResultSetType != rkForwardOnly || ResultSetConcurrency == raUpdatable;
}

void TDbSQLiteStatement::ForgetChangedCatalog(const std::string& sql, bool elsewhere) {
  // The catalog this connection read (column types, keys) may describe a
  // table that is gone, dropped or altered by this text or, since the last
  // result, by another connection: the cached result sets would type and
  // locate rows by it.
  if (!ChangesCatalog(sql) && !(elsewhere && SQLiteConnection->SchemaChangedSinceLastLook()))
    return;
  // Metadata of another class is left as it is.
  if (auto* catalog = dynamic_cast<TDbAbstractDatabaseMetadata*>(Connection->GetMetadata().Get()))
    catalog->ClearCache();
}

// The count is overwritten by each statement: an INSERT of one row followed by a SELECT returning
// 3 rows gives 3. If a statement raises, the commit at the end is not reached.
int32_t TDbSQLiteStatement::ExecuteUpdate(const std::string& sql) {
  int32_t count = 0;
  const std::string engineSql = SQLiteSqlText(sql);
  const char* rest = engineSql.c_str();
  // Every statement of the text, in turn.
  while (rest && *rest) {
    const char* tail = nullptr;
    int columnCount;
    const char** values;
    const char** names;
    // `rest` is the engine's UTF-8, so later statements are converted back to the layer's text for
    // the log and messages; the first can use `sql` itself.
    const std::string text = rest == engineSql.c_str() ? sql : SQLiteTextToLayer(rest);
    ForgetChangedCatalog(text, false);
    TSQLiteMachine vm = CompileAndStep(rest, text, &tail, columnCount, values, names);
    // Nothing was left to compile, so the count of the statement before stands.
    if (!vm) break;
    int32_t rows = 0;
    // CompileAndStep has already fetched the first row, so it is counted before stepping on. With
    // two rows, the count goes to 1, then 2, and the second step here leaves `values` null.
    while (values) {
      ++rows;
      const int code = PlainDriver->sqlite_step(vm, &columnCount, &values, &names);
      if (code != SQLITE_28_ROW && code != SQLITE_28_DONE) {
        char* errorText = nullptr;
        PlainDriver->sqlite_finalize(vm, &errorText);
        CheckSQLiteError(PlainDriver.Get(), code, errorText, text, lgExecute);
      }
    }
    // A query without rows counts 0, not the engine's change count.
    count = columnCount > 0 ? rows
                            : PlainDriver->sqlite_changes(SQLiteConnection->GetConnectionHandle());
    Finalize(vm, text);
    rest = tail;
  }
  LastUpdateCount = count;
  SQLiteConnection->CommitIfAutoCommit();
  return count;
}

bool TDbSQLiteStatement::Execute(const std::string& sql) {
  ForgetChangedCatalog(sql, ResultsAreCached());
  int columnCount;
  const char** values;
  const char** names;
  const std::string engineSql = SQLiteSqlText(sql);
  TSQLiteMachine vm = CompileAndStep(engineSql.c_str(), sql, nullptr, columnCount, values, names);
  if (columnCount > 0) {
    // Unlike ExecuteQuery, a text without columns is no error here: it clears the last result set
    // and returns false.
    ReplaceLastResultSet(CreateResultSet(sql, vm, columnCount, values, names));
    return true;
  }
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = PlainDriver->sqlite_changes(SQLiteConnection->GetConnectionHandle());
  // This fixed text, not `sql`, goes with an error of the finalization.
  Finalize(vm, "Finalize SQLite VM");
  SQLiteConnection->CommitIfAutoCommit();
  return false;
}
