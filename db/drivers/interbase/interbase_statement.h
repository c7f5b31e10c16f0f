#pragma once
// TDbInterbase6Statement: runs SQL texts on an Interbase/Firebird
// connection. Every run prepares a fresh server statement in the
// connection's running transaction, executes it, and either frees the
// handle or hands it to the result set it opens (which frees it when
// closed); a failing run frees its handle before the error passes on.
//
// Query results are wrapped in a cached, scrollable result set (its rows
// read at once) unless the statement asks for a forward-only, read-only
// one, which gets the native result set. A text that returns no rows given
// to ExecuteQuery is refused before it runs ("Cannot retrieve Resultset
// data"); a query given to ExecuteUpdate counts the rows it returns. In
// auto-commit mode the connection commits after every update (its server
// statement freed first, so that nothing of it outlasts the transaction).
//
// Option "cashedblob" (statement, then connection; default true): blob
// columns are read whole when asked for, else lazily.

#include <ibase.h>

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/drivers/interbase/interbase_connection.h"

class TDbResultSQLDA;

// What one run of a statement needs, and the result it makes.
class TDbInterbaseRunner {
 public:
  TDbInterbaseRunner(IDbStatement* statement, const Ref<IDbInterbase6Connection>& connection);

  // A query's result over an executed handle (taken over), wrapped as the
  // statement's type and concurrency ask. `singleton`: the one row of an
  // executed procedure is in the descriptor already.
  Ref<IDbResultSet> MakeResultSet(const std::string& sql, isc_stmt_handle& handle,
                                  const Ref<TDbResultSQLDA>& result,
                                  const std::string& cursorName, bool singleton);
  // Reads and counts the rows of an executed query.
  int32_t CountRows(isc_stmt_handle& handle, TDbResultSQLDA& result);
  // Forgets the connection's catalog after a text that changed it.
  void ForgetCatalog();
  // Runs `work` on the connection: "Connection is not opened yet" when it
  // is closed; an error that says the server connection is gone closes
  // the connection before it passes on.
  template <class F>
  auto Guarded(F&& work) -> decltype(work()) {
    TDbInterbase6Connection* owner = ConnectionObject(Connection.Get());
    if (owner) owner->CheckUsable();
    try {
      return work();
    } catch (const EDbSQLException& error) {
      if (owner) owner->NoteFailure(error);
      throw;
    }
  }

  IDbStatement* Statement;
  Ref<IDbInterbase6Connection> Connection;
  Ref<IDbInterbasePlainDriver> PlainDriver;
  bool CachedBlob = true;
};

class TDbInterbase6Statement : public TDbAbstractStatement {
 public:
  TDbInterbase6Statement(const Ref<IDbConnection>& connection, TStrings* info);

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;

 private:
  TDbInterbaseRunner Runner;
};
