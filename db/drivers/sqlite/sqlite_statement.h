#pragma once
// TDbSQLiteStatement: runs SQL texts on its connection's database handle.
// Queries run through a compiled machine of the client: a scrollable or
// updatable statement hands back a cached result set that has read every
// row (changes go back through TDbSQLiteCachedResolver); a forward-only,
// read-only statement hands back the machine's own result set, which reads
// row by row. ExecuteUpdate runs every statement of the text and returns
// the count of the last: the rows it changed, or the rows it returned.
// In auto-commit mode the connection's running transaction is committed
// after each update and after each query read to its end.

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"

class IDbSQLiteConnection;

class TDbSQLiteStatement : public TDbAbstractStatement {
 public:
  // `connection` must be a SQLite connection (EIntfCastError otherwise).
  TDbSQLiteStatement(const Ref<IDbConnection>& connection, TStrings* info);

  // Never null: "Can not open a Resultset" when the text returns no rows
  // (it has run by then).
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;

 private:
  // Forgets the connection's catalog before a text that may change it runs,
  // and (`elsewhere`) before a result is read when the file's schema changed
  // since the connection last looked. Only cached results look (one more
  // statement each): they type, locate and write rows by the catalog.
  void ForgetChangedCatalog(const std::string& sql, bool elsewhere);
  // Whether results are read whole into a cache (scrollable or updatable)
  // rather than handed out as the engine's forward-only cursor.
  bool ResultsAreCached() const;
  // Compiles the first statement of `engineSql` (the engine's UTF-8 text of
  // `sql`; `tail`: the rest) and steps it once. Returns the machine (null
  // for an empty text) with its column count, names and first row; raises
  // with the library's message and `sql`.
  TSQLiteMachine CompileAndStep(const char* engineSql, const std::string& sql, const char** tail,
                                int& columnCount, const char**& values, const char**& names);
  // Finalizes the machine and checks its result with `sql`.
  void Finalize(TSQLiteMachine vm, const std::string& sql);
  Ref<IDbResultSet> CreateResultSet(const std::string& sql, TSQLiteMachine vm, int columnCount,
                                    const char** values, const char** names);

  Ref<IDbSQLiteConnection> SQLiteConnection;
  Ref<IDbSQLitePlainDriver> PlainDriver;
};
