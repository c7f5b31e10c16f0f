#pragma once
// TDbPostgreSQLConnection: a connection over the PostgreSQL client
// library. It turns the URL's parts and properties into the client's
// connection text, opens and closes server sessions, runs the transaction
// statements its isolation level and auto-commit mode ask for, knows the
// server's type names and reads the server version on demand.
//
// Properties: "beginreq" (default true: a transaction is opened with BEGIN),
// "oidasblob" (default false: oid columns are large objects, bytea columns
// bytes), "codepage" (the client encoding set after connecting), "timeout"
// (the connect time-out in seconds).
//
// Transactions: with an isolation level (read committed or serializable) a
// transaction is always running on an open connection; in auto-commit mode
// every update commits it and starts the next. Without a level (tiNone) and
// with auto-commit off a transaction runs at the server's default level, so
// Commit and Rollback do what they say whatever the level; without a level
// and in auto-commit mode the server commits every statement by itself.
//
// Each open makes a new server session (TDbPostgreSQLSession, the owner of
// the client handle) and each close ends it; statements, results and large
// objects hold the session they were made on, so after a close or a reopen
// they refuse with "Connection is not opened yet".

#include <libpq-fe.h>

#include <string>
#include <unordered_map>

#include "db/dbc/abstract_connection.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "db/drivers/postgresql/postgresql_session.h"

class IDbPostgreSQLConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{8E62EA93-5A49-4F20-928A-0EA44ABCE5DB}")

  // Whether oid columns are read as large objects ("oidasblob").
  virtual bool GetOidAsBlob() = 0;
  // The server's name of the type (opening the connection first when it is
  // closed); empty for an identifier the server's built-in types lack.
  virtual std::string GetTypeNameForOid(Oid typeOid) = 0;
  virtual Ref<IDbPostgreSQLPlainDriver> GetPlainDriver() = 0;
  // The client handle of the open session, null while closed; the session
  // owns it (for a call made right away, never to be kept).
  virtual PGconn* GetConnectionHandle() = 0;
  // The server version, read once ("SELECT version()") on first need.
  virtual int32_t GetServerMajorVersion() = 0;
  virtual int32_t GetServerMinorVersion() = 0;
  // The open session, opening the connection first when it is closed.
  virtual Ref<TDbPostgreSQLSession> GetSession() = 0;
};
MX_REGISTER_INTERFACE(IDbPostgreSQLConnection);

class TDbPostgreSQLConnection : public TDbAbstractConnection,
                                public virtual IDbPostgreSQLConnection {
 public:
  // Made closed: nothing is sent to a server until it is opened.
  TDbPostgreSQLConnection(const Ref<IDbDriver>& driver, const std::string& url,
                          const Ref<IDbPostgreSQLPlainDriver>& plainDriver,
                          const std::string& hostName, int32_t port, const std::string& database,
                          const std::string& user, const std::string& password, TStrings* info);
  ~TDbPostgreSQLConnection() override;

  bool GetOidAsBlob() override;
  std::string GetTypeNameForOid(Oid typeOid) override;
  Ref<IDbPostgreSQLPlainDriver> GetPlainDriver() override;
  PGconn* GetConnectionHandle() override;
  int32_t GetServerMajorVersion() override;
  int32_t GetServerMinorVersion() override;
  Ref<TDbPostgreSQLSession> GetSession() override;
  // The session's client encoding as the server reports it (the one of
  // "codepage", else the database's); before the session opens, or where
  // the server does not say, "codepage" (empty when none is set).
  std::string GetClientCodePage() override;
  // The character set of GetClientCodePage, and the string rule of the
  // session's standard_conforming_strings as the server last reported it;
  // before the session opens, the dialect's (standard strings).
  TDbTextRules GetTextRules() override;

  // The client's connection text: "hostaddr" for an IPv4 address, else
  // "host", then port (5432 for 0), dbname, user and password, each value in
  // single quotes with its quotes and backslashes escaped; " connect_timeout"
  // when the "timeout" property is a number of 0 or more.
  std::string BuildConnectionText();

  // Without a level and with auto-commit on an open connection, switching
  // auto-commit off starts a transaction and switching it on commits the
  // running one.
  void SetAutoCommit(bool value) override;
  // Only tiNone, tiReadCommitted and tiSerializable; others raise
  // "Transaction isolation level is not supported". On an open connection a
  // running transaction is ended ("END") and the new level's starts.
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  // COMMIT / ROLLBACK of the running transaction, and the next one started;
  // nothing when no transaction runs (no level, auto-commit on) or the
  // connection is closed.
  void Commit() override;
  void Rollback() override;
  // SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT are the engine's.
  bool SupportsSavepoints() override { return true; }
  // A BEGIN of its own, ended by COMMIT or ROLLBACK; in auto-commit at an
  // isolation level the running transaction (which each statement commits)
  // is the own one, held from committing until it ends.
  bool BeginOwnTransaction() override;
  void EndOwnTransaction(bool commit) override;
  void Open() override;
  void Close() override;
  Ref<IDbSequence> CreateSequence(const std::string& name, int32_t blockSize) override;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  // Whether a transaction runs while the connection is open.
  bool TransactionRuns();
  // EDbSQLException (SQL state "40000"): the server rolled back the
  // transaction it was asked to commit.
  [[noreturn]] void RaiseRolledBack();
  // Starts the next transaction: BEGIN (with "beginreq") and the level's
  // statement.
  void StartTransactionMode();
  void ReadServerVersion();

  Ref<IDbPostgreSQLPlainDriver> plainDriver_;
  Ref<TDbPostgreSQLSession> session_;
  bool beginRequired_;
  // The own transaction is the one running at an isolation level.
  bool ownInRunning_ = false;
  bool oidAsBlob_;
  std::string clientCodePage_;
  bool typesLoaded_ = false;
  std::unordered_map<Oid, std::string> typeNames_;
  int32_t serverMajorVersion_ = 0;
  int32_t serverMinorVersion_ = 0;
};
