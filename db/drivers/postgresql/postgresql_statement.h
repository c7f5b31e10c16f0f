#pragma once
// TDbPostgreSQLStatement: runs SQL text in the server session it was made
// on, logs every statement it runs and hands back a PostgreSQL result set
// over the complete result, or a cached result set when the caller wants to
// change rows. The rows of a cached result are taken one by one as the
// server sends them, straight into the cache (where the columns allow it),
// so they are converted while the server still produces them and held
// once, not in the client's result and again in the cache.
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
  // Runs `sql` as a stream into a cache: its cached result set, or null when
  // the text returned no rows (`count`: the affected rows then).
  Ref<IDbResultSet> ExecuteIntoCache(const std::string& sql, int32_t& count);
  // The affected-row count of a command's result.
  int32_t CommandCount(TDbPostgreSQLResult& result);
  // Commits the connection's running transaction in auto-commit mode.
  void CommitIfAutoCommit();

  Ref<TDbPostgreSQLSession> Session;
  bool OidAsBlob;
};
