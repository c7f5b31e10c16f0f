#pragma once
// TDbDBLibConnection: a log-in to an MS SQL ("mssql") or Sybase ("sybase")
// server through DB-Library. The URL's host names the server as the
// client's configuration knows it (its port is not used). Opening logs in,
// selects the database, raises the text limits and sends the isolation
// level; with auto-commit off a transaction is begun ("begin transaction")
// after opening, after every commit and rollback and after a change of the
// isolation level.
//
// Every batch ends with a check of what the client collected for this
// connection: errors and server messages above severity 1 are raised as
// one EDbDBLibException; a failing call with nothing collected raises
// naming the call. On "mssql" a process that died is replaced by a new
// log-in the next time the handle is asked for, unless a transaction was
// running: then the connection closes and "Connection to the server was
// lost" is raised, as its uncommitted work is gone.

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/drivers/dblib/dblib_plain_driver.h"

class IDbDBLibConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{6B0662A2-FF2A-4415-B6B0-AAC047EA0671}")

  virtual Ref<IDbDBLibPlainDriver> GetPlainDriver() = 0;
  // The process handle (see above for a dead "mssql" process).
  virtual TDBLibHandle GetConnectionHandle() = 0;
  // Sends one batch and throws its results away; raises what it collected.
  virtual void ExecuteDirect(const std::string& sql) = 0;
  // Raises what the client collected for this connection (logged first
  // with `category` and `logText`); with nothing collected, raises naming
  // `failedCall` when it is given.
  virtual void RaiseOnDBLibError(TDbLogCategory category, const std::string& logText,
                                 const char* failedCall = nullptr) = 0;
};
MX_REGISTER_INTERFACE(IDbDBLibConnection);

class TDbDBLibConnection : public TDbAbstractConnection, public virtual IDbDBLibConnection {
 public:
  TDbDBLibConnection(const Ref<IDbDriver>& driver, const Ref<IDbDBLibPlainDriver>& plainDriver,
                     const std::string& url, const std::string& hostName, int32_t port,
                     const std::string& database, const std::string& user,
                     const std::string& password, TStrings* info);
  ~TDbDBLibConnection() override;

  std::string NativeSQL(const std::string& sql) override;
  void SetAutoCommit(bool value) override;
  // General Exception "You cannot use COMMIT in AUTOCOMMIT mode" in
  // auto-commit mode.
  void Commit() override;
  void Rollback() override;
  void Open() override;
  void Close() override;
  // Selects the database (nothing for an empty name or a closed connection).
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  EDbSQLWarning* GetWarnings() override { return nullptr; }
  void ClearWarnings() override {}

  Ref<IDbDBLibPlainDriver> GetPlainDriver() override { return plainDriver_; }
  TDBLibHandle GetConnectionHandle() override;
  void ExecuteDirect(const std::string& sql) override;
  void RaiseOnDBLibError(TDbLogCategory category, const std::string& logText,
                         const char* failedCall = nullptr) override;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;
  Ref<IDbCallableStatement> CreateCallableStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  bool IsMSSql();
  void Login();
  void StartTransaction();
  void StartTransactionIfNeeded();
  void SendIsolationLevel();
  // Closes the process without a word to the server and marks the
  // connection closed.
  void Abandon();

  Ref<IDbDBLibPlainDriver> plainDriver_;
  TDBLibHandle handle_ = nullptr;
  bool transactionRunning_ = false;
};

// "Connection to the server was lost"
extern const char* const SDBLibConnectionLost;
