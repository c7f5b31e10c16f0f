#pragma once
// TDbSQLiteConnection: a database file of the embedded engine, opened
// through the 2.8 client. The URL's database part is the file; host, port,
// user and password are kept but open nothing. Declared column types are
// switched on for result sets at open.
//
// Transactions: a transaction runs while the connection is open whenever
// the isolation level is not tiNone or auto-commit is off ("BEGIN
// TRANSACTION" at open and after every commit and rollback). In auto-commit
// mode the statements commit the running transaction after each statement
// they run, so nothing waits for a Commit that an auto-committing caller
// never sends; closing commits a running transaction in auto-commit mode
// and rolls it back otherwise.

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"

class IDbSQLiteConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{A4B797A9-7CF7-4DE9-A5BB-693DD32D07D2}")

  virtual Ref<IDbSQLitePlainDriver> GetPlainDriver() = 0;
  // The open database handle; raises "Connection is not opened yet" when
  // the connection is closed.
  virtual TSQLiteHandle GetConnectionHandle() = 0;
  // Commits the running transaction when auto-commit is on (and begins the
  // next one); nothing otherwise.
  virtual void CommitIfAutoCommit() = 0;
  // Whether the file's schema changed (by this or another connection) since
  // the last call: the catalog this connection read may then describe
  // tables that are gone. True on the first call.
  virtual bool SchemaChangedSinceLastLook() = 0;
};
MX_REGISTER_INTERFACE(IDbSQLiteConnection);

class TDbSQLiteConnection : public TDbAbstractConnection, public virtual IDbSQLiteConnection {
 public:
  // Opens the file: EDbSQLException "SQL Error: %s" when it cannot be.
  TDbSQLiteConnection(const Ref<IDbDriver>& driver, const std::string& url,
                      const Ref<IDbSQLitePlainDriver>& plainDriver, const std::string& hostName,
                      int32_t port, const std::string& database, const std::string& user,
                      const std::string& password, TStrings* info);
  ~TDbSQLiteConnection() override;

  Ref<IDbSQLitePlainDriver> GetPlainDriver() override;
  TSQLiteHandle GetConnectionHandle() override;
  void CommitIfAutoCommit() override;
  bool SchemaChangedSinceLastLook() override;

  void Open() override;
  void Close() override;
  void Commit() override;
  void Rollback() override;
  // SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT are the engine's.
  bool SupportsSavepoints() override { return true; }
  // Auto-commit off begins the transaction.
  bool BeginOwnTransaction() override {
    SetAutoCommit(false);
    return true;
  }
  void SetAutoCommit(bool value) override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  bool TransactionRuns();
  // Runs a statement of the connection's own with its check and log.
  void Run(const char* sql, TDbLogCategory category);
  void StartTransaction();
  // Ends the running transaction with the statement (COMMIT or ROLLBACK).
  void EndTransaction(const char* sql);

  Ref<IDbSQLitePlainDriver> plainDriver_;
  TSQLiteHandle handle_ = nullptr;
  bool transactionOpen_ = false;
  std::string catalog_;
  // The schema's version number when last looked at (-1: never).
  long long schemaVersion_ = -1;
};
