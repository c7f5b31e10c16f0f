#pragma once
// TDbPostgreSQLStatement: runs SQL text in the server session it was made
// on, logs every statement it runs and hands back a PostgreSQL result set
// over the complete result, or a cached result set when the caller wants to
// change rows. The rows of a cached result are taken one by one as the
// server sends them, straight into the cache (where the columns allow it),
// so they are converted while the server still produces them and held
// once, not in the client's result and again in the cache.
// With the statement property "useresult=true", a forward-only, read-only
// query of a plain statement hands its rows to the caller one by one as the
// server sends them (the client's single-row mode): the result is never
// held whole, and the connection runs nothing else until the last row is
// read or the result set is closed (which reads and drops the rows left).
// Without it, and for every scrollable or updatable result, the rows arrive
// whole as before.
// In auto-commit mode every update commits the connection's running
// transaction (when it has one). Once the session has ended (the connection
// was closed or reopened) every execution raises "Connection is not opened
// yet".

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/drivers/postgresql/postgresql_session.h"

class IDbPostgreSQLStatement : public virtual IDbStatement {
 public:
  MX_INTERFACE_ID("{E4FAFD96-97CC-4247-8ECC-6E0A168FAFE6}")

  // The statement's own "oidasblob" option, else the connection's.
  virtual bool GetOidAsBlob() = 0;
};
MX_REGISTER_INTERFACE(IDbPostgreSQLStatement);

class TDbPostgreSQLStatement : public TDbAbstractStatement, public virtual IDbPostgreSQLStatement {
 public:
  // `connection` must be a PostgreSQL connection (EIntfCastError
  // otherwise); `session` is its session the statement runs in.
  TDbPostgreSQLStatement(const Ref<TDbPostgreSQLSession>& session,
                         const Ref<IDbConnection>& connection, TStrings* info);

  // Never null: "Can not open a Resultset" when the text returns no rows
  // (it has run by then).
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // The rows the server reports the command to have affected (or returned);
  // 0 for a command without a count.
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  bool GetOidAsBlob() override;
  // Rows always arrive whole, whatever "useresult" says (the statements a
  // prepared statement runs: those of every dataset).
  void NeverStream() { UseResultOption = false; }

 private:
  // The result set of the rows in `result` (taken over); with `streamed`,
  // `result` is the first row of a stream (see TDbPostgreSQLResultSet).
  // `rerunnable`: the text returned nothing before these rows, so that a
  // cache laid out before a stream's rows, which meets a date no date-time
  // holds, may run it again to read the rows whole.
  Ref<IDbResultSet> CreateResultSet(const std::string& sql, TDbPostgreSQLResult& result,
                                    bool streamed = false, bool rerunnable = false);
  // Whether the rows of a query go to a cache, read as a stream.
  bool StreamsIntoCache();
  // Whether the rows of a query go to the caller as a stream (useresult on
  // a forward-only, read-only statement).
  bool StreamsToCaller();
  // Sends `sql` and takes its results up to its rows: the result set over
  // the first of them (a stream when the server sent rows one by one, else
  // the result of no rows), or null when the text returned no rows
  // (`count`: the affected rows then). `toCache`: the rows go to a cache.
  Ref<IDbResultSet> ExecuteSent(const std::string& sql, int32_t& count, bool toCache);
  // The affected-row count of a command's result.
  int32_t CommandCount(TDbPostgreSQLResult& result);
  // Commits the connection's running transaction in auto-commit mode.
  void CommitIfAutoCommit();

  Ref<TDbPostgreSQLSession> Session;
  bool OidAsBlob;
  // The statement's "useresult" option.
  bool UseResultOption;
};
