#pragma once
// TDbAbstractConnection: the base of every engine's connection. It keeps the
// connection's settings (host, port, database, user, password, properties,
// auto-commit, read-only, isolation level, closed flag) and its catalog
// object; a driver overrides the statement factories and the operations its
// engine implements. The six statement operations of IDbConnection always
// pass through CreateRegularStatement, CreatePreparedStatement and
// CreateCallableStatement.
//
// A connection is created closed; a driver's constructor opens it. Releasing
// the last reference to an open connection closes it through the driver's
// Close before the object is destroyed.

#include <functional>
#include <memory>
#include <string>

#include "db/core/tokenizer.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TStringList;

class TDbAbstractConnection : public TInterfacedObject, public virtual IDbConnection {
 public:
  // `info` (may be null) is copied into the connection's properties. An
  // empty user is taken from the property "username", an empty password
  // from "password". `metadata` is the catalog object (may be null); the
  // connection owns it. The URL is not kept.
  TDbAbstractConnection(const Ref<IDbDriver>& driver, const std::string& url,
                        const std::string& hostName, int32_t port, const std::string& database,
                        const std::string& user, const std::string& password, TStrings* info,
                        TObject* metadata);
  ~TDbAbstractConnection() override;

  // Closes an open connection (the driver's Close) before the last
  // reference goes.
  int Release() override;

  Ref<IDbStatement> CreateStatement() final;
  Ref<IDbPreparedStatement> PrepareStatement(const std::string& sql) final;
  Ref<IDbCallableStatement> PrepareCall(const std::string& sql) final;
  Ref<IDbStatement> CreateStatementWithParams(TStrings* info) final;
  Ref<IDbPreparedStatement> PrepareStatementWithParams(const std::string& sql,
                                                       TStrings* info) final;
  Ref<IDbCallableStatement> PrepareCallWithParams(const std::string& sql, TStrings* info) final;

  // The base refuses the five factories, Commit and Rollback with
  // EDbSQLException "Unsupported operation".
  Ref<IInterface> CreateNotification(const std::string& event) override;
  Ref<IDbSequence> CreateSequence(const std::string& name, int32_t blockSize) override;
  // The SQL unchanged.
  std::string NativeSQL(const std::string& sql) override;
  void SetAutoCommit(bool value) override;
  bool GetAutoCommit() override;
  void Commit() override;
  void Rollback() override;
  // Open and Close change only the closed flag; a driver does its work and
  // calls them at the end of its own.
  void Open() override;
  void Close() override;
  bool IsClosed() override;
  Ref<IDbDriver> GetDriver() final;
  // The catalog object as IDbDatabaseMetadata (null when there is none).
  Ref<IDbDatabaseMetadata> GetMetadata() final;
  TStrings* GetParameters() final;
  void SetReadOnly(bool value) override;
  bool IsReadOnly() override;
  // The base ignores the catalog and reports an empty one.
  void SetCatalog(const std::string& name) override;
  std::string GetCatalog() override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  TDbTransactIsolationLevel GetTransactionIsolation() override;
  EDbSQLWarning* GetWarnings() override;
  void ClearWarnings() override;
  // The driver's tokenizer for GetTextRules.
  Ref<IDbTokenizer> GetTokenizer() final;
  // The base: what the driver says of the connection's properties
  // (IDbDriver::GetClientCodePage). An engine whose session tells its
  // character set answers with the session's.
  std::string GetClientCodePage() override;
  // How the session reads SQL text now. The base: UTF-8 letters when
  // GetClientCodePage names UTF-8, the dialect's string rule. An engine
  // whose string rule is a session setting reads it from the session.
  virtual TDbTextRules GetTextRules();

  // A unit of writes that stay or go together (a generated post and its
  // row count): in auto-commit a transaction of its own, inside the
  // caller's transaction a savepoint of it.
  // Whether a transaction of the caller runs: its writes wait for its
  // Commit (the base: auto-commit is off).
  virtual bool InTransaction();
  // Begins a transaction of its own while auto-commit is on (false: the
  // engine has none to begin, the base's answer), and ends it (committed
  // or rolled back) with auto-commit on again as before. An engine whose
  // transaction begins when auto-commit goes off begins with
  // SetAutoCommit(false); the base's end is Commit or Rollback and
  // SetAutoCommit(true).
  virtual bool BeginOwnTransaction();
  virtual void EndOwnTransaction(bool commit);
  // Ends a unit of writes by `end` (true: commit). When a commit fails,
  // end(false) rolls back what it left (a failure of that dropped) before
  // the commit's failure passes on.
  static void EndUnitOfWrites(bool commit, const std::function<void(bool commit)>& end);
  // Savepoints of the running transaction, sent as the statements
  // "SAVEPOINT <name>", "ROLLBACK TO SAVEPOINT <name>" and "RELEASE
  // SAVEPOINT <name>". The base knows no savepoints (false); an engine that
  // has them says so.
  virtual bool SupportsSavepoints();
  virtual void SetSavepoint(const std::string& name);
  virtual void RollbackToSavepoint(const std::string& name);
  virtual void ReleaseSavepoint(const std::string& name);

  const std::string& HostName() const { return hostName_; }
  int32_t Port() const { return port_; }
  const std::string& Database() const { return database_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  TStringList& Info() { return *info_; }

 protected:
  // Replaces the catalog object; the connection takes it over. A driver
  // whose catalog object needs the connection as its owner makes it in its
  // constructor and hands it over here.
  void SetMetadata(TObject* metadata);

  virtual Ref<IDbStatement> CreateRegularStatement(TStrings* info);
  virtual Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql, TStrings* info);
  virtual Ref<IDbCallableStatement> CreateCallableStatement(const std::string& sql, TStrings* info);

 private:
  Ref<IDbDriver> driver_;
  std::string hostName_;
  int32_t port_;
  std::string database_;
  std::string user_;
  std::string password_;
  std::unique_ptr<TStringList> info_;
  bool autoCommit_ = true;
  bool readOnly_ = true;
  TDbTransactIsolationLevel transactIsolationLevel_ = tiNone;
  bool closed_ = true;
  std::unique_ptr<TObject> metadata_;
  bool releasing_ = false;
};
