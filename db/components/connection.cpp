/*
 * Turns the component's settings into a live database connection and manages what depends on it.
 * Connect gathers the login, asks the driver manager for a connection, applies the settings, opens
 * it and only then keeps it in activeConnection_, which the other methods test to see whether
 * there is a session. Disconnect closes the registered datasets while that connection is still
 * held, then lets it go. Explicit transactions are a counter laid over the auto-commit flag: the
 * first start switches the flag off, and the outermost end switches it back on. Work that may
 * reach the server runs inside an hourglass bracket, which user events are mostly kept out of.
 */
#include "db/components/connection.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "db/components/abstract_ro_dataset.h"
#include "db/components/database_error.h"
#include "db/core/messages.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "platform/data/data_set.h"
#include "platform/rtl/hour_glass.h"
#include "platform/rtl/text.h"

namespace {

// Sets the "Connection" property of a dataset class that publishes one.
void ReleaseDataset(TDataSet* dataset) {
  const TPropertyInfo* property = GetPropInfo(dataset, "Connection");
  // Goes through the property registry because TDataSet itself is not asked for a connection. A
  // class without the property, or without a setter for it, is left as it is.
  if (property && property->SetObject) property->SetObject(dataset, nullptr);
}

}  // namespace

// The pointer is kept for the destructor, so the component has to outlive the bracket. The end
// also runs when an exception leaves the scope.
TDbHourGlassBracket::TDbHourGlassBracket(TDbConnection* Connection) : connection_(Connection) {
  if (connection_) connection_->BeginHourGlass();
}

TDbHourGlassBracket::~TDbHourGlassBracket() {
  if (connection_) connection_->EndHourGlass();
}

TDbLoginDialogProc& DefaultLoginDialog() {
  // Created at the first call, so it can be assigned through the returned reference even during
  // static initialization.
  static TDbLoginDialogProc dialog;
  return dialog;
}

TDbConnection::TDbConnection(TComponent* AOwner)
    : TComponent(AOwner), properties_(std::make_unique<TStringList>()) {}

TDbConnection::~TDbConnection() {
  // Datasets with pending changes cannot keep a component that goes.
  Destroying();
  // Inside a destructor the virtual call reaches this class's Disconnect, not an override in a
  // derived class.
  try {
    Disconnect();
  } catch (...) {
    // A component that goes cannot report; the connection is let go anyway.
  }
  while (!registeredDatasets_.empty()) {
    TDataSet* dataset = registeredDatasets_.back();
    // The entry is removed before the dataset is released, so the loop shrinks and ends even when
    // the release raises or the dataset calls DetachDataset in turn.
    registeredDatasets_.pop_back();
    RemoveFreeNotification(dataset);
    try {
      ReleaseDataset(dataset);
    } catch (...) {
    }
  }
}

// --- Settings ----------------------------------------------------------------

void TDbConnection::SetProperties(TStrings* Value) {
  // Only the text is copied: the caller keeps its list, and later changes to it do not show here.
  if (Value)
    properties_->SetText(Value->Text());
  else
    properties_->Clear();
}

void TDbConnection::SetAutoCommit(bool Value) {
  // An equal value returns before the transaction check. Inside an explicit transaction the flag
  // is false, so setting false again is accepted and only true raises.
  if (Value == autoCommit_) return;
  if (explicitTransactionCounter_ > 0) throw Exception(SInvalidOpInExplicitTransaction);
  autoCommit_ = Value;
  TDbHourGlassBracket bracket(this);
  if (activeConnection_) activeConnection_->SetAutoCommit(Value);
}

void TDbConnection::SetTransactIsolationLevel(TDbTransactIsolationLevel Value) {
  if (Value == isolationLevel_) return;
  isolationLevel_ = Value;
  TDbHourGlassBracket bracket(this);
  if (activeConnection_) activeConnection_->SetTransactionIsolation(Value);
}

// --- Connecting --------------------------------------------------------------

bool TDbConnection::GetConnected() const {
  return activeConnection_ && !activeConnection_->IsClosed();
}

void TDbConnection::SetConnected(bool Value) {
  // The other settings may not have been read yet, so connecting waits for Loaded. A false read
  // here is ignored.
  if (ComponentState().Contains(csReading)) {
    if (Value) connectAfterLoading_ = true;
    return;
  }
  if (Value == GetConnected()) return;
  if (Value)
    Connect();
  else
    Disconnect();
}

std::string TDbConnection::BuildConnectionUrl(const std::string& AUser,
                                              const std::string& APassword) const {
  if (port_ != 0)
    return Format("dbc:%s://%s:%d/%s?UID=%s;PWD=%s",
                  {protocol_, hostName_, port_, database_, AUser, APassword});
  return Format("dbc:%s://%s/%s?UID=%s;PWD=%s",
                {protocol_, hostName_, database_, AUser, APassword});
}

std::string TDbConnection::ServerUrl() const {
  if (port_ != 0) return Format("dbc:%s://%s:%d/%s", {protocol_, hostName_, port_, database_});
  return Format("dbc:%s://%s/%s", {protocol_, hostName_, database_});
}

// A user or password inside the URL would be cut at ";" and read as further
// property lines, so the login travels as the first lines beside the URL,
// where the URL reader finds it before any line of Properties.
std::unique_ptr<TStringList> TDbConnection::ConnectionInfo(const std::string& AUser,
                                                           const std::string& APassword) const {
  auto info = std::make_unique<TStringList>();
  info->Add("UID=" + AUser);
  info->Add("PWD=" + APassword);
  // Properties comes last so that a UID or PWD line in it stands behind the login chosen by
  // Connect.
  info->AddStrings(properties_.get());
  return info;
}

Ref<IDbDriver> TDbConnection::GetConnectionDriver() {
  // A connection that is held but already closed still answers for its driver; only without one is
  // the driver looked up by URL.
  if (activeConnection_) return activeConnection_->GetDriver();
  return DriverManager->GetDriver(BuildConnectionUrl(std::string(), std::string()));
}

std::string TDbConnection::ClientCodePage() {
  // Only an open session can tell its character set. A closed one falls through to what the driver
  // expects from Properties.
  if (activeConnection_ && !activeConnection_->IsClosed())
    return activeConnection_->GetClientCodePage();
  Ref<IDbDriver> driver = GetConnectionDriver();
  return driver ? driver->GetClientCodePage(properties_.get()) : std::string();
}

bool TDbConnection::ReadsUtf8Names() {
  const std::string codePage = ClientCodePage();
  // An empty answer counts as UTF-8 only while disconnected; an open session that names no code
  // page is judged by that empty name.
  if (activeConnection_ && !activeConnection_->IsClosed()) return IsUtf8CodePage(codePage);
  return codePage.empty() || IsUtf8CodePage(codePage);
}

Ref<IDbTokenizer> TDbConnection::GetTokenizer() {
  if (activeConnection_ && !activeConnection_->IsClosed()) return activeConnection_->GetTokenizer();
  Ref<IDbDriver> driver = GetConnectionDriver();
  if (!driver) return nullptr;
  TDbTextRules rules;
  rules.Utf8 = ReadsUtf8Names();
  return driver->GetTokenizerFor(rules);
}

void TDbConnection::Connect() {
  if (activeConnection_) {
    if (!activeConnection_->IsClosed()) return;
    // The connection was closed underneath the component. Disconnect also closes the datasets
    // still attached to it and fires its events before a new one is made.
    Disconnect();
  }
  try {
    FireBeforeConnect();
  } catch (const EAbort&) {
    return;
  }

  // Work on copies: what a login dialog changes is used for this connect only and is not written
  // back to User and Password.
  std::string user = user_;
  std::string password = password_;
  if (loginPrompt_) {
    // With a login prompt, blanks are filled before anyone is asked: first from User, then from
    // the "UID" line, then from "username". The password follows the same pattern.
    if (user.empty()) user = properties_->Values("UID");
    if (user.empty()) user = properties_->Values("username");
    if (password.empty()) password = properties_->Values("PWD");
    if (password.empty()) password = properties_->Values("password");
    // An assigned OnLogin takes the place of the dialog. Without either the connect raises, and a
    // dialog that is cancelled ends it quietly with no connection.
    if (OnLogin) {
      OnLogin(this, user, password);
    } else if (!DefaultLoginDialog()) {
      throw Exception(SLoginPromptIsNotFound);
    } else if (!DefaultLoginDialog()(database_, user, password)) {
      return;
    }
  }

  {
    // The inner scope starts after the login and ends before AfterConnect, so the wait cursor
    // covers neither the dialog nor the handler.
    TDbHourGlassBracket bracket(this);
    const std::unique_ptr<TStringList> info = ConnectionInfo(user, password);
    Ref<IDbConnection> connection = DriverManager->GetConnectionWithParams(ServerUrl(), info.get());
    // A failure of a setting lets the new connection go with the exception.
    connection->SetAutoCommit(autoCommit_);
    connection->SetReadOnly(readOnly_);
    connection->SetCatalog(catalog_);
    connection->SetTransactionIsolation(isolationLevel_);
    connection->Open();
    // Stored only after Open has succeeded, so a failure in any step above leaves the component
    // without a connection.
    activeConnection_ = std::move(connection);
  }
  if (!activeConnection_->IsClosed()) FireAfterConnect();
}

void TDbConnection::Disconnect() {
  if (!activeConnection_) return;
  // A dataset holding changes not yet written refuses before anything is
  // closed (a component that goes away discards them).
  if (!ComponentState().Contains(csDestroying))
    for (TDataSet* dataset : registeredDatasets_)
      if (auto* query = dynamic_cast<TDbAbstractRODataset*>(dataset))
        query->RequireNoPendingUpdates();
  FireBeforeDisconnect();
  std::exception_ptr firstError;
  {
    TDbHourGlassBracket bracket(this);
    // Closing one dataset may unregister others; each is closed only while
    // it is still registered.
    const std::vector<TDataSet*> datasets = registeredDatasets_;
    // The loop runs over a copy because closing a dataset may change the registered list, which
    // would invalidate iterators into it.
    for (TDataSet* dataset : datasets) {
      if (std::find(registeredDatasets_.begin(), registeredDatasets_.end(), dataset) ==
          registeredDatasets_.end())
        continue;
      try {
        dataset->Close();
      } catch (...) {
        if (!firstError) firstError = std::current_exception();
      }
    }
    // Moved out before Close, so the component counts as disconnected even if closing raises. The
    // datasets above were closed while it was still in place.
    const Ref<IDbConnection> connection = std::move(activeConnection_);
    try {
      connection->Close();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  FireAfterDisconnect();
  // Raised last, so that an error in a dataset or in Close skips neither the remaining steps nor
  // AfterDisconnect.
  if (firstError) std::rethrow_exception(firstError);
}

void TDbConnection::Reconnect() {
  Disconnect();
  Connect();
}

void TDbConnection::Loaded() {
  TComponent::Loaded();
  if (!connectAfterLoading_) return;
  // Cleared before connecting, so a failed attempt is not repeated by a later call.
  connectAfterLoading_ = false;
  const bool designing = ComponentState().Contains(csDesigning);
  if (!designing && designConnection_) return;
  try {
    SetConnected(true);
  } catch (const Exception& e) {
    if (!designing) throw;
    // The designer shows the error and goes on loading the form.
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8(e.Message()).c_str());
  }
}

// --- Transactions ------------------------------------------------------------

void TDbConnection::StartTransaction() {
  RequireTransactionStartable();
  // Done only at the outermost level and before the counter rises, because SetAutoCommit refuses a
  // change while the counter is above zero.
  if (explicitTransactionCounter_ == 0) SetAutoCommit(false);
  FireStartTransaction();
  ++explicitTransactionCounter_;
}

void TDbConnection::Commit() { EndTransaction(true); }

void TDbConnection::Rollback() { EndTransaction(false); }

void TDbConnection::EndTransaction(bool commit) {
  RequireConnection();
  RequireManualCommitMode();
  // Remembered now because the counter is reset before it is needed. False means the program
  // itself had chosen manual commit mode, which then stays in force.
  const bool explicitTransaction = explicitTransactionCounter_ > 0;
  // With two levels open, an inner Rollback only lowers the counter from 2 to 1 and undoes
  // nothing. The outer call decides for all the work.
  if (explicitTransactionCounter_ >= 2) {
    --explicitTransactionCounter_;
    return;
  }
  {
    TDbHourGlassBracket bracket(this);
    try {
      if (commit)
        activeConnection_->Commit();
      else
        activeConnection_->Rollback();
    } catch (...) {
      explicitTransactionCounter_ = 0;
      // In plain manual commit mode a failure leaves the connection open and the mode unchanged;
      // the caller only gets the exception.
      if (explicitTransaction) {
        // Switching the open connection to auto-commit now would commit what
        // is pending. Closed, the server discards it; the connection takes
        // the auto-commit mode with it when it is opened again.
        autoCommit_ = true;
        try {
          activeConnection_->Close();
          activeConnection_->SetAutoCommit(true);
        } catch (...) {
        }
      }
      // Passes on the server's original error; failures while closing were dropped above.
      throw;
    }
    // Has to come before SetAutoCommit, which raises while the counter is above zero.
    explicitTransactionCounter_ = 0;
    if (explicitTransaction) SetAutoCommit(true);
  }
  if (commit)
    FireCommit();
  else
    FireRollback();
}

// --- Datasets and checks -----------------------------------------------------

void TDbConnection::AttachDataset(TDataSet* Dataset) {
  if (!Dataset) return;
  registeredDatasets_.push_back(Dataset);
  FreeNotification(Dataset);
}

void TDbConnection::DetachDataset(TDataSet* Dataset) {
  auto it = std::find(registeredDatasets_.begin(), registeredDatasets_.end(), Dataset);
  if (it == registeredDatasets_.end()) return;
  registeredDatasets_.erase(it);
  // A dataset may be registered more than once, so the notification is kept until its last entry
  // is gone.
  if (std::find(registeredDatasets_.begin(), registeredDatasets_.end(), Dataset) ==
      registeredDatasets_.end())
    RemoveFreeNotification(Dataset);
}

void TDbConnection::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The component may be partly destroyed already: compare addresses only.
  std::erase_if(registeredDatasets_, [AComponent](TDataSet* dataset) {
    return static_cast<TComponent*>(dataset) == AComponent;
  });
}

void TDbConnection::RequireConnection() const {
  if (!activeConnection_) throw EDbDatabaseError(SConnectionIsNotOpened);
}

void TDbConnection::RequireManualCommitMode() const {
  if (autoCommit_) throw EDbDatabaseError(SInvalidOpInAutoCommit);
}

void TDbConnection::RequireTransactionStartable() const {
  // Manual mode with a counter of zero was set by the program itself; with a counter above zero it
  // comes from an outer StartTransaction, so nesting is allowed.
  if (!autoCommit_ && explicitTransactionCounter_ == 0)
    throw EDbDatabaseError(SInvalidOpInNonAutoCommit);
}

void TDbConnection::BeginHourGlass() {
  if (sqlHourGlass_) BeginSqlHourGlass();
}

void TDbConnection::EndHourGlass() {
  if (sqlHourGlass_) EndSqlHourGlass();
}

// --- Events ------------------------------------------------------------------

void TDbConnection::FireBeforeConnect() {
  if (BeforeConnect) BeforeConnect(this);
}
void TDbConnection::FireAfterConnect() {
  if (AfterConnect) AfterConnect(this);
}
void TDbConnection::FireBeforeDisconnect() {
  if (BeforeDisconnect) BeforeDisconnect(this);
}
void TDbConnection::FireAfterDisconnect() {
  if (AfterDisconnect) AfterDisconnect(this);
}
void TDbConnection::FireCommit() {
  if (OnCommit) OnCommit(this);
}
void TDbConnection::FireRollback() {
  if (OnRollback) OnRollback(this);
}
void TDbConnection::FireStartTransaction() {
  if (OnStartTransaction) OnStartTransaction(this);
}
