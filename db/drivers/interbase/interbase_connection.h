#pragma once
// TDbInterbase6Connection: a connection over the Interbase/Firebird client.
// It attaches to a database (creating it first when the property
// "createNewDatabase" holds a CREATE DATABASE statement), keeps exactly one
// server transaction running while it is open, commits and rolls back
// by ending it and starting the next (retaining it only while a cursor is
// open in it, so that an idle connection holds no table that another
// connection wants to change), and ends it and detaches on close: with a
// commit in auto-commit mode, else with a rollback. In auto-commit mode the
// transaction also ends when the last open cursor closes. A transaction
// that waits for locks waits at most "isc_tpb_lock_timeout" seconds (60 by
// default). An error that says the server connection is gone (network
// error, attachment shut down) closes the connection once: later calls say
// "Connection is not opened yet", and Open attaches anew.
//
// The attach name is the database alone without a host, host:database on
// the default port 3050, host/port:database otherwise. Properties: "dialect"
// (SQL dialect, 3 by default, 1 under "interbase-5"), "codepage" (the
// connection's character set, e.g. WIN1250), "rolename", "createNewDatabase",
// and any "isc_dpb_..." line of the database parameter block; with no
// isolation level, the "isc_tpb_..." lines make the transaction's block.
//
// Isolation levels: read committed (record versions, no waiting),
// repeatable read (a snapshot, no waiting), serializable (consistency);
// read uncommitted is refused. Setting a level or auto-commit on an open
// connection commits the running transaction and starts the next with the
// new level.

#include <ibase.h>

#include <string>

#include "db/dbc/abstract_connection.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_plain_driver.h"

class IDbInterbase6Connection : public virtual IDbConnection {
 public:
  MX_INTERFACE_ID("{E870E4FE-21EB-4725-B5D8-38B8A2B12D0B}")

  // The client's database and transaction handles (for a call made right
  // away); 0 while closed.
  virtual isc_db_handle* GetDatabaseHandle() = 0;
  virtual isc_tr_handle* GetTransactionHandle() = 0;
  virtual uint16_t GetDialect() = 0;
  virtual Ref<IDbInterbasePlainDriver> GetPlainDriver() = 0;
  // Closes the connection and runs a CREATE DATABASE statement on a
  // database handle of its own.
  virtual void CreateNewDatabase(const std::string& sql) = 0;
  // Counts the attachments: a statement handle made in one attachment is
  // gone once the connection closed or attached again.
  virtual uint64_t GetAttachment() = 0;
  // Commits the running transaction when auto-commit is on.
  virtual void CommitIfAutoCommit() = 0;
  // Starts the next transaction when a statement (COMMIT, ROLLBACK) has
  // ended the running one.
  virtual void ResumeTransaction() = 0;
};
MX_REGISTER_INTERFACE(IDbInterbase6Connection);

class TDbInterbase6Connection : public TDbAbstractConnection,
                                public virtual IDbInterbase6Connection {
 public:
  // Made closed. A "dialect" outside 0 to 65535 raises the platform's
  // range error.
  TDbInterbase6Connection(const Ref<IDbDriver>& driver, const std::string& url,
                          const Ref<IDbInterbasePlainDriver>& plainDriver,
                          const std::string& hostName, int32_t port, const std::string& database,
                          const std::string& user, const std::string& password, TStrings* info);
  ~TDbInterbase6Connection() override;

  isc_db_handle* GetDatabaseHandle() override { return &database_; }
  isc_tr_handle* GetTransactionHandle() override { return &transaction_; }
  uint16_t GetDialect() override { return dialect_; }
  Ref<IDbInterbasePlainDriver> GetPlainDriver() override { return plainDriver_; }
  void CreateNewDatabase(const std::string& sql) override;
  uint64_t GetAttachment() override { return attachment_; }
  void CommitIfAutoCommit() override;
  void ResumeTransaction() override;

  // The client's attach name of host, port and database.
  std::string AttachName();

  void SetAutoCommit(bool value) override;
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override;
  // Commits the running transaction and starts the next; while a cursor
  // is open in it, commits it retaining instead. Closed: EDbSQLException
  // "Connection is not opened yet".
  void Commit() override;
  // The same with a rollback; a closed connection has nothing to roll back
  // and returns.
  void Rollback() override;
  // SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT are the engine's.
  bool SupportsSavepoints() override { return true; }
  // The running transaction is the own one: auto-commit is held off until
  // it ends.
  bool BeginOwnTransaction() override;
  void EndOwnTransaction(bool commit) override;
  void Open() override;
  // Ends the transaction and detaches. When the server refuses either, the
  // connection is still closed (its handles are gone) and the first error
  // is raised afterwards.
  void Close() override;
  Ref<IDbSequence> CreateSequence(const std::string& name, int32_t blockSize) override;
  // The character set the connection attaches with ("isc_dpb_lc_ctype",
  // which "codepage" sets), in capitals. Without one (NONE) the server hands
  // each text as its column stores it: the database's default character
  // set, read once an attachment asks (empty while closed; "NONE" where the
  // database has none or the server does not say).
  std::string GetClientCodePage() override;
  // Starts the server transaction of the current isolation level.
  void StartTransaction();

  // Raises "Connection is not opened yet" when closed; starts a
  // transaction when none runs. Called before a statement runs.
  void CheckUsable();
  // A failure of a call made through the connection: one that says the
  // connection to the server is gone (kConnectionLostState) closes it; any
  // other rolls the transaction back in auto-commit mode.
  void NoteFailure(const EDbSQLException& error);
  // A result set's server cursor opened or closed; with the last one
  // closed, auto-commit mode commits.
  void CursorOpened();
  void CursorClosed();

 protected:
  Ref<IDbStatement> CreateRegularStatement(TStrings* info) override;
  Ref<IDbPreparedStatement> CreatePreparedStatement(const std::string& sql,
                                                    TStrings* info) override;
  Ref<IDbCallableStatement> CreateCallableStatement(const std::string& sql,
                                                    TStrings* info) override;

 private:
  // Commits and starts the level's transaction anew.
  void RestartTransaction();
  void EndTransaction(bool commit);
  // Raises as CheckStatusVector; an error that says the connection is gone
  // closes the connection first.
  void Check(const ISC_STATUS* status, TDbLogCategory category);
  // Lets the client's handles go and closes the connection.
  void Lost();

  Ref<IDbInterbasePlainDriver> plainDriver_;
  uint16_t dialect_ = 3;
  isc_db_handle database_ = 0;
  isc_tr_handle transaction_ = 0;
  uint64_t attachment_ = 0;
  int openCursors_ = 0;
  // The database's default character set, and the attachment it was read
  // in (0: not read).
  std::string databaseCharset_;
  uint64_t databaseCharsetRead_ = 0;
};

// The driver's connection behind its interface (or null).
inline TDbInterbase6Connection* ConnectionObject(IDbInterbase6Connection* connection) {
  return dynamic_cast<TDbInterbase6Connection*>(connection);
}
