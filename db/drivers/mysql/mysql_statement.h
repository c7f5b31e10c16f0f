#pragma once
// TDbMySQLStatement: runs SQL text in the server session it was made on,
// logs every statement it runs and hands back a MySQL result set, or a
// cached result set around it when the caller wants to change rows or to
// scroll a streamed result. Once that session has ended (the connection was
// closed or reconnected) every execution raises "Connection is not opened
// yet".
//
// A definition statement run through a statement (CREATE, DROP, ALTER,
// RENAME, TRUNCATE of a table) drops the connection's cached catalog of the
// tables it names, so that a table made anew is read with its new columns.
//
// A cached result that was not asked to stream is read from the server as a
// stream straight into the cache when the query runs: its rows are held
// once, in the cache, instead of in the client and again in the cache. That
// needs the catalog of its tables read before the query; when the SELECT
// names none the analyser reads (back-quoted names), the rows are stored by
// the client first.

#include <string>

#include "db/dbc/abstract_statement.h"
#include "db/drivers/mysql/mysql_session.h"

class IDbMySQLStatement : public virtual IDbStatement {
 public:
  MX_INTERFACE_ID("{A05DB91F-1E40-46C7-BF2E-25D74978AC83}")

  // True when results are streamed from the server (option "useresult").
  virtual bool IsUseResult() = 0;
};
MX_REGISTER_INTERFACE(IDbMySQLStatement);

class TDbMySQLStatement : public TDbAbstractStatement, public virtual IDbMySQLStatement {
 public:
  // `connection` must be a MySQL connection (EIntfCastError otherwise);
  // `session` is its session the statement runs in.
  TDbMySQLStatement(const Ref<TDbMySQLSession>& session, const Ref<IDbConnection>& connection,
                    TStrings* info);

  // Never null: "Can not open a Resultset" when the statement cannot return
  // rows (told before it runs: an INSERT, UPDATE, definition statement...),
  // yields no columns after all, or fails without a client error.
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // The affected rows; for a statement that returns rows, their number. An
  // error of the server, also one that comes while the rows are sent,
  // raises with the server's code and message.
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  bool IsUseResult() override;

  // The result set of the query that has just run.
  Ref<IDbResultSet> CreateResultSet(const std::string& sql);

 private:
  // Whether the result of a query goes into a cached result set (an
  // updatable one, or a streamed one that must scroll).
  bool ResultGoesToCache() const;
  // Before a query whose rows a cache will read as a stream: the catalog its
  // description needs is read first.
  void PrepareQuery(const std::string& sql);
  // Sends the statement (as the session's Run); a definition statement that
  // ran drops the cached catalog of the tables it changed.
  bool Run(const std::string& sql);
  void ForgetChangedCatalog(const std::string& sql);

  Ref<TDbMySQLSession> Session;
  bool UseResultOption;
  // The catalog the last query's description needs was read before it ran.
  bool catalogReady_ = false;
};
