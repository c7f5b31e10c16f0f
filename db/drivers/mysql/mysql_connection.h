#pragma once
// TDbMySQLConnection: a connection over the MySQL client library. It
// connects when it is created, sends the client code page as its first
// statement, and drives auto-commit, isolation levels, commit and rollback
// with SQL statements on the open connection.
//
// Each connect makes a new server session (TDbMySQLSession, the owner of the
// client handle) and each disconnect closes it; statements and results hold
// the session they were made on, so after a disconnect or a reconnect they
// refuse with "Connection is not opened yet". A reconnect puts the server
// session back in the state the connection's settings describe: the code
// page, auto-commit off and the isolation level once one was set.

#include <mysql.h>

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/drivers/kit/mariadb_tables.h"
#include "db/drivers/mysql/mysql_plain_driver.h"
#include "db/drivers/mysql/mysql_session.h"

// A connection that gives the driver's statements, result sets and catalog
// its plain driver and its server session.
class IDbMySQLConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{68E33DD3-4CDC-4BFC-8A28-E9F2EE94E457}")

  virtual Ref<IDbMySQLPlainDriver> GetPlainDriver() = 0;
  // The client connection handle of the open session, null while closed;
  // the session owns it (for a call made right away, never to be kept).
  virtual MYSQL* GetConnectionHandle() = 0;
  // The open session, opening the connection first when it is closed.
  virtual Ref<TDbMySQLSession> GetSession() = 0;
};
MX_REGISTER_INTERFACE(IDbMySQLConnection);

class TDbMySQLConnection : public TDbAbstractConnection, public virtual IDbMySQLConnection {
 public:
  // Connects at once (port 0 means 3306); a failed connect raises and
  // leaves no connection.
  TDbMySQLConnection(const Ref<IDbDriver>& driver, const std::string& url,
                     const Ref<IDbMySQLPlainDriver>& plainDriver, const std::string& hostName,
                     int32_t port, const std::string& database, const std::string& user,
                     const std::string& password, TStrings* info);
  ~TDbMySQLConnection() override;

  Ref<IDbMySQLPlainDriver> GetPlainDriver() override;
  MYSQL* GetConnectionHandle() override;
  Ref<TDbMySQLSession> GetSession() override;

  // Sends "SET AUTOCOMMIT=0|1" on an open connection when the mode changes.
  void SetAutoCommit(bool value) override;
  // Sends the statement of the level on an open connection when it
  // changes.
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  // Send COMMIT / ROLLBACK whenever auto-commit is off on an open
  // connection; otherwise there is no transaction and nothing happens.
  void Commit() override;
  void Rollback() override;
  // SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT are the engine's.
  bool SupportsSavepoints() override { return true; }
  // START TRANSACTION, ended by COMMIT or ROLLBACK (auto-commit stays on).
  bool BeginOwnTransaction() override;
  void EndOwnTransaction(bool commit) override;
  void Open() override;
  void Close() override;
  // The catalog name is only stored.
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;
  // The character set sent with "SET CHARACTER SET" after connecting, else
  // the client's own that the session runs in; before the session opens,
  // "codepage" (empty when none is set).
  std::string GetClientCodePage() override;
  // The session's character set, and its string rule as the server last
  // reported it (a backslash escapes unless sql_mode holds
  // NO_BACKSLASH_ESCAPES); before the session opens, the dialect's.
  TDbTextRules GetTextRules() override;
  // Which tables the connection's writes can roll back, as learnt.
  TDbMariaDbTableEngines& TableEngines() { return tableEngines_; }

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  // Connects a new session with the connection's properties.
  Ref<TDbMySQLSession> Connect();
  // Puts the settings sent earlier back on a new session.
  void ApplySettings();
  // Sends the statement of the stored isolation level.
  void SendIsolationLevel();

  std::string catalog_;
  Ref<IDbMySQLPlainDriver> plainDriver_;
  Ref<TDbMySQLSession> session_;
  std::string clientCodePage_;
  TDbMariaDbTableEngines tableEngines_;
  // An isolation statement has reached a session of this connection.
  bool isolationSent_ = false;
};
