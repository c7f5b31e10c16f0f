#pragma once
// TDbAdoConnection: one data-access connection (TAdoConnection) under the
// layer's connection. It opens it with the URL's database part as the
// connection string, the access mode from the read-only flag, client-side
// cursors and the isolation level, and keeps an explicit transaction
// running whenever auto-commit is off, at every level (at tiNone the data
// source's own). It commits or rolls back only the transaction it began
// itself: in auto-commit mode Commit and Rollback change nothing.
//
// IDbAdoConnection is what the ADO statements, result sets and catalog
// reach the connection through.

#include <memory>
#include <optional>
#include <string>

#include "db/core/tokenizer.h"
#include "db/dbc/abstract_connection.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/kit/mariadb_tables.h"

class TAdoConnection;

class IDbAdoConnection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{50D1AF76-0174-41CD-B90B-4FB770EFB14F}")

  virtual std::shared_ptr<TAdoConnection> GetAdoConnection() = 0;
  // Runs a text without a result (its rows, if any, are dropped).
  virtual void ExecuteDirect(const std::string& sql) = 0;
  virtual void CheckAdoErrors() = 0;
  virtual Ref<IDbPlainDriver> GetPlainDriver() = 0;
  // Tells the connection a text that ran on it: one that may have changed
  // how the session reads SQL text has it read again.
  virtual void TextRan(const std::string& sql) = 0;
};
MX_REGISTER_INTERFACE(IDbAdoConnection);

class TDbAdoConnection : public TDbAbstractConnection, public virtual IDbAdoConnection {
 public:
  TDbAdoConnection(const Ref<IDbDriver>& driver, const std::string& url,
                   const Ref<IDbPlainDriver>& plainDriver, const std::string& hostName,
                   int32_t port, const std::string& database, const std::string& user,
                   const std::string& password, TStrings* info);
  ~TDbAdoConnection() override;

  std::string NativeSQL(const std::string& sql) override { return sql; }
  void SetAutoCommit(bool value) override;
  void Commit() override;
  // Nothing on a closed connection: nothing is pending there.
  void Rollback() override;
  void Open() override;
  // Turns auto-commit on (committing a pending transaction) and closes the
  // data source; always ends closed, a failure of either raised once, after
  // the connection is closed.
  void Close() override;
  // A transaction runs only when this connection began one (auto-commit
  // off); else every statement is committed on its own, and a unit of
  // writes begins a transaction of its own.
  bool InTransaction() override { return transactionPending_; }
  bool BeginOwnTransaction() override;
  void EndOwnTransaction(bool commit) override;
  // The data sources whose SQL has SAVEPOINT, ROLLBACK TO SAVEPOINT and
  // RELEASE SAVEPOINT: MariaDB/MySQL, PostgreSQL, SQLite and Firebird.
  bool SupportsSavepoints() override;
  // On a MariaDB or MySQL server: which tables the connection's writes can
  // roll back, as learnt.
  TDbMariaDbTableEngines& TableEngines() { return tableEngines_; }
  // Nothing on a closed connection (the name is not kept).
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  EDbSQLWarning* GetWarnings() override { return nullptr; }
  void ClearWarnings() override {}

  std::shared_ptr<TAdoConnection> GetAdoConnection() override { return ado_; }
  void ExecuteDirect(const std::string& sql) override;
  void CheckAdoErrors() override {}
  Ref<IDbPlainDriver> GetPlainDriver() override { return plainDriver_; }
  void TextRan(const std::string& sql) override;

  // Whether a transaction this connection began is pending.
  bool TransactionPending() const { return transactionPending_; }

 protected:
  // Beside the character set's letters, the string rule and double quotes
  // of the session behind the data source, as it last reported them:
  // MariaDB's and MySQL's sql_mode (NO_BACKSLASH_ESCAPES, ANSI_QUOTES),
  // PostgreSQL's standard_conforming_strings; the dialect's default for
  // other sources.
  TDbTextRules GetTextRules() override;
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;
  Ref<IDbCallableStatement> CreateCallableStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  void OpenTransaction();
  void EnsureTransaction();
  // Ends the pending transaction (commit or rollback) and logs it.
  void EndTransaction(bool commit);
  std::shared_ptr<TAdoConnection> ado_;
  Ref<IDbPlainDriver> plainDriver_;
  // The session's rules of SQL text as it reported them, asked again after
  // a text that may have changed them.
  TDbTextRules ReadSessionRules();
  bool transactionPending_ = false;
  std::optional<TDbTextRules> sessionRules_;
  TDbMariaDbTableEngines tableEngines_;
};

// The data-access isolation level of a layer level.
int32_t AdoIsolationLevel(TDbTransactIsolationLevel level);
