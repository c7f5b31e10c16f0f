#pragma once
// TDbMySQLConnection: a connection over the MySQL client library. It
// connects when it is created, sends the client code page as its first
// statement, and drives auto-commit, isolation levels, commit and rollback
// with SQL statements on the open connection.

#include <mysql.h>

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/mysql/mysql_plain_driver.h"

// A connection that exposes its plain driver and client handle to the
// driver's statements, result sets and catalog.
class IDbMySQLConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{68E33DD3-4CDC-4BFC-8A28-E9F2EE94E457}")

  virtual Ref<IDbMySQLPlainDriver> GetPlainDriver() = 0;
  // The client connection handle; null while closed.
  virtual MYSQL* GetConnectionHandle() = 0;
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

  // Sends "SET AUTOCOMMIT=0|1" on an open connection when the mode changes.
  void SetAutoCommit(bool value) override;
  // Send COMMIT / ROLLBACK whenever auto-commit is off on an open
  // connection; otherwise there is no transaction and nothing happens.
  void Commit() override;
  void Rollback() override;
  void Open() override;
  void Close() override;
  // The catalog name is only stored.
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  // Sends one statement, checks the client error and logs it.
  void ExecuteControl(const std::string& sql);

  std::string catalog_;
  Ref<IDbMySQLPlainDriver> plainDriver_;
  MYSQL* handle_ = nullptr;
  std::string clientCodePage_;
};
