#pragma once
// TDbOracleConnection: a session of the call-interface client. Opening
// makes, on the connection's one environment, an error handle, a server
// attachment to the URL's database part (the connect string; host and port
// are kept but never reach the client), a service context and a user
// session, then a transaction handle started at the isolation level.
// Commit, rollback and a change of isolation level are transaction calls,
// not SQL. A level change rolls back the work not committed; closing rolls
// back too, then ends the session and detaches in the reverse order of the
// opening. Read-committed (and the default level) starts a read-write
// transaction, repeatable read a read-write one, serializable a
// serializable one; read-uncommitted is refused.

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/drivers/oracle/oracle_plain_driver.h"

class IDbOracleConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{C7F36FDF-8A64-477B-A0EB-3E8AB7C09F8D}")

  virtual Ref<IDbOraclePlainDriver> GetPlainDriver() = 0;
  virtual POCIHandle GetEnvironmentHandle() = 0;
  virtual POCIHandle GetContextHandle() = 0;
  virtual POCIHandle GetErrorHandle() = 0;
  virtual POCIHandle GetServerHandle() = 0;
  virtual POCIHandle GetSessionHandle() = 0;
  virtual POCIHandle GetTransactionHandle() = 0;
};
MX_REGISTER_INTERFACE(IDbOracleConnection);

class TDbOracleConnection : public TDbAbstractConnection, public virtual IDbOracleConnection {
 public:
  // Opens the session; a failure raises out of the constructor with every
  // handle of the attempt freed.
  TDbOracleConnection(const Ref<IDbDriver>& driver, const std::string& url,
                      const Ref<IDbOraclePlainDriver>& plainDriver, const std::string& hostName,
                      int32_t port, const std::string& database, const std::string& user,
                      const std::string& password, TStrings* info);
  ~TDbOracleConnection() override;

  Ref<IDbOraclePlainDriver> GetPlainDriver() override { return plainDriver_; }
  POCIHandle GetEnvironmentHandle() override { return env_; }
  POCIHandle GetContextHandle() override { return context_; }
  POCIHandle GetErrorHandle() override { return error_; }
  POCIHandle GetServerHandle() override { return server_; }
  POCIHandle GetSessionHandle() override { return session_; }
  POCIHandle GetTransactionHandle() override { return transaction_; }

  void Open() override;
  void Close() override;
  void Commit() override;
  void Rollback() override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  void StartTransaction();
  // Frees the handles of the session (not the environment) that exist.
  void FreeSessionHandles();

  std::string catalog_;
  Ref<IDbOraclePlainDriver> plainDriver_;
  POCIHandle env_ = nullptr;
  POCIHandle context_ = nullptr;
  POCIHandle error_ = nullptr;
  POCIHandle server_ = nullptr;
  POCIHandle session_ = nullptr;
  POCIHandle transaction_ = nullptr;
};
