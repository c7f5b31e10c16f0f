#pragma once
// TDbConnection: the component through which a program reaches its database.
// It holds the connection settings, builds a connection URL from them, asks
// the driver manager for a connection, applies auto-commit, read-only,
// catalog and isolation level to it, keeps the datasets that use it (and
// closes them when it disconnects), counts explicit transactions on top of
// the connection's auto-commit mode, and raises the SQL-wait cursor around
// its SQL work.
//
// Thread rule: a component belongs to the thread that made it (the forms'
// thread); it takes no lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/interfaces.h"
#include "platform/rtl/string_list.h"

class TDataSet;

// Told the user and password before a connect with a login prompt. The
// handler receives copies: what it does with them does not change the login.
using TDbLoginEvent =
    std::function<void(TObject* Sender, std::string Username, std::string Password)>;

// A login dialog: shows the database name, lets the user change the user
// name and password, and returns true when the user confirmed.
using TDbLoginDialogProc = std::function<bool(const std::string& DatabaseName,
                                              std::string& UserName, std::string& Password)>;

// The login dialog of a program that offers one; empty when there is none.
TDbLoginDialogProc& DefaultLoginDialog();

class TDbConnection;

// Opens a connection component's SQL-wait bracket for the life of the
// object (nothing for a null component).
class TDbHourGlassBracket {
 public:
  explicit TDbHourGlassBracket(TDbConnection* Connection);
  ~TDbHourGlassBracket();
  TDbHourGlassBracket(const TDbHourGlassBracket&) = delete;
  TDbHourGlassBracket& operator=(const TDbHourGlassBracket&) = delete;

 private:
  TDbConnection* connection_;
};

class TDbConnection : public TComponent {
 public:
  explicit TDbConnection(TComponent* AOwner);
  // Disconnects (errors are dropped), then lets every registered dataset go:
  // a dataset whose class publishes a "Connection" property has it set to
  // none.
  ~TDbConnection() override;

  // --- Settings (take effect at the next Connect unless said otherwise) ---
  const std::string& Protocol() const { return protocol_; }
  void SetProtocol(const std::string& Value) { protocol_ = Value; }
  const std::string& HostName() const { return hostName_; }
  void SetHostName(const std::string& Value) { hostName_ = Value; }
  // 0: no port in the URL (the driver's default).
  int32_t Port() const { return port_; }
  void SetPort(int32_t Value) { port_ = Value; }
  const std::string& Database() const { return database_; }
  void SetDatabase(const std::string& Value) { database_ = Value; }
  const std::string& User() const { return user_; }
  void SetUser(const std::string& Value) { user_ = Value; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& Value) { password_ = Value; }
  const std::string& Catalog() const { return catalog_; }
  void SetCatalog(const std::string& Value) { catalog_ = Value; }
  // Name=value lines handed to the driver beside the URL ("Codepage=cp1250",
  // "Compress=yes").
  TStrings* Properties() const { return properties_.get(); }
  // Copies the text of `Value`; null clears the list.
  void SetProperties(TStrings* Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool Value) { loginPrompt_ = Value; }
  bool DesignConnection() const { return designConnection_; }
  void SetDesignConnection(bool Value) { designConnection_ = Value; }
  // Whether SQL work of this component shows the SQL-wait cursor.
  bool SQLHourGlass() const { return sqlHourGlass_; }
  void SetSQLHourGlass(bool Value) { sqlHourGlass_ = Value; }
  std::string Version() const { return "6.5.1 alpha CVS as of 13/10/2005"; }
  void SetVersion(const std::string&) {}

  // --- Settings passed to an open connection at once ---
  bool AutoCommit() const { return autoCommit_; }
  // A different value inside an explicit transaction raises Exception
  // "Invalid operation in explicit transaction mode"; otherwise it is stored
  // and passed to the open connection.
  void SetAutoCommit(bool Value);
  TDbTransactIsolationLevel TransactIsolationLevel() const { return isolationLevel_; }
  void SetTransactIsolationLevel(TDbTransactIsolationLevel Value);

  // --- Connecting ---
  // Whether a connection exists and is not closed.
  bool Connected() const { return GetConnected(); }
  bool GetConnected() const;
  // True connects, false disconnects (nothing when already so). While the
  // component is read from a form, true only marks it for connecting after
  // loading.
  void SetConnected(bool Value);
  // Opens the connection: BeforeConnect (EAbort there cancels quietly), the
  // login, the driver manager's connection for the URL with the user and
  // password and Properties beside it, then AutoCommit, ReadOnly, Catalog,
  // the isolation level, open; AfterConnect when the connection is open.
  // A connection that was closed under the component (by the server, or
  // after a failed end of a transaction) is let go first, so Connect makes
  // a new one. Failures propagate and leave the component disconnected.
  virtual void Connect();
  // Closes the connection: BeforeDisconnect, every registered dataset is
  // closed (first registered first; one that raises does not stop the
  // others), the connection is closed and let go, AfterDisconnect; then the
  // first error raised on the way, if any, propagates.
  virtual void Disconnect();
  // Disconnect, then Connect.
  void Reconnect();

  // --- Transactions ---
  // Opens an explicit transaction (nested ones are counted): allowed in
  // auto-commit mode or inside an explicit transaction, else EDbDatabaseError
  // "Invalid operation in non AutoCommit mode". The first one leaves
  // auto-commit mode (on the open connection too).
  virtual void StartTransaction();
  // Need an open connection ("Connection is not opened yet") and manual
  // commit mode ("Invalid operation in AutoCommit mode"). Inside nested
  // explicit transactions an inner Commit or Rollback only closes one level.
  // The outermost one reaches the server first and then returns to
  // auto-commit mode. When the server's commit or rollback fails there, the
  // connection is closed (so the server discards the transaction and nothing
  // commits it afterwards), the component returns to auto-commit mode and
  // the error propagates.
  virtual void Commit();
  virtual void Rollback();

  // --- For the datasets and the script runner ---
  // The open connection, or null.
  const Ref<IDbConnection>& DbcConnection() const { return activeConnection_; }
  // The driver of the open connection, or of the URL when disconnected
  // (null when no driver accepts it).
  Ref<IDbDriver> GetConnectionDriver();
  // The character set of the texts the session hands and takes, as its
  // driver says (IDbConnection::GetClientCodePage); while disconnected, the
  // one the driver expects of the properties (empty when it cannot tell, or
  // no driver accepts the URL). The datasets read texts by it.
  std::string ClientCodePage();
  // Whether names in SQL text and filters are read by UTF-8's letters: the
  // session's texts are UTF-8, or, while disconnected, the driver cannot
  // tell yet (every byte above 127 is a letter then, so the names of a
  // cp1250 text are read whole too; the texts are read again once the
  // session tells).
  bool ReadsUtf8Names();
  // The tokenizer that reads SQL text as the session does: the open
  // connection's (its character set and its string rule now); while
  // disconnected, the driver's for ReadsUtf8Names (null when no driver
  // accepts the URL).
  Ref<IDbTokenizer> GetTokenizer();
  // "dbc:<protocol>://<host>:<port>/<database>?UID=<user>;PWD=<password>",
  // without ":<port>" when Port is 0. Nothing is escaped; Connect does not
  // put the login into its URL.
  std::string BuildConnectionUrl(const std::string& AUser, const std::string& APassword) const;
  // Registers a dataset (appended) and unregisters its first registration.
  void AttachDataset(TDataSet* Dataset);
  void DetachDataset(TDataSet* Dataset);
  // EDbDatabaseError "Connection is not opened yet" without a connection.
  void RequireConnection() const;
  // EDbDatabaseError "Invalid operation in AutoCommit mode" in auto-commit
  // mode.
  void RequireManualCommitMode() const;
  // EDbDatabaseError "Invalid operation in non AutoCommit mode" in manual
  // commit mode outside an explicit transaction.
  void RequireTransactionStartable() const;
  // The SQL-wait cursor bracket; nothing when SQLHourGlass is false.
  void BeginHourGlass();
  void EndHourGlass();

  // --- Events (called with the component as Sender when assigned) ---
  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TNotifyEvent OnCommit, OnRollback, OnStartTransaction;
  TDbLoginEvent OnLogin;

  void FireBeforeConnect();
  void FireAfterConnect();
  void FireBeforeDisconnect();
  void FireAfterDisconnect();
  void FireCommit();
  void FireRollback();
  void FireStartTransaction();

 protected:
  // Connects when the form said Connected and either the component is being
  // designed or DesignConnection is false.
  void Loaded() override;
  // A registered dataset that goes away is unregistered.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The outermost Commit or Rollback of a transaction.
  void EndTransaction(bool commit);
  // The connection's list of properties: the login, then Properties.
  std::unique_ptr<TStringList> ConnectionInfo(const std::string& AUser,
                                              const std::string& APassword) const;
  // The URL of BuildConnectionUrl without the login.
  std::string ServerUrl() const;

  std::string protocol_;
  std::string hostName_;
  int32_t port_ = 0;
  std::string database_;
  std::string user_;
  std::string password_;
  std::string catalog_;
  std::unique_ptr<TStringList> properties_;
  bool autoCommit_ = true;
  bool readOnly_ = false;
  TDbTransactIsolationLevel isolationLevel_ = tiNone;
  Ref<IDbConnection> activeConnection_;
  // Not owned; a dataset that is destroyed is unregistered (Notification).
  std::vector<TDataSet*> registeredDatasets_;
  bool loginPrompt_ = false;
  bool connectAfterLoading_ = false;
  int32_t explicitTransactionCounter_ = 0;
  bool sqlHourGlass_ = false;
  bool designConnection_ = false;
};
