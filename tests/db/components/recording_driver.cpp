/*
 * Stands in for a database by journalling calls, with no server involved. The scoped object makes
 * one journal and hands it to the driver, which passes it on to each connection it opens. Since
 * all of them share ownership, a connection that outlives the scope can still write to it.
 */
#include "tests/db/components/recording_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

namespace {

class TRecordingConnection : public TDbAbstractConnection {
 public:
  TRecordingConnection(const Ref<IDbDriver>& driver, const std::string& url,
                       std::shared_ptr<TRecordingJournal> journal, const std::string& host,
                       int32_t port, const std::string& database, const std::string& user,
                       const std::string& password, TStrings* info)
      : TDbAbstractConnection(driver, url, host, port, database, user, password, info, nullptr),
        journal_(std::move(journal)) {}
  // Written straight to the journal, not through Record, which may throw: an exception leaving a
  // destructor ends the process.
  ~TRecordingConnection() override { journal_->Calls.push_back("Destroy"); }

  void SetAutoCommit(bool value) override {
    Record("SetAutoCommit", value ? "1" : "0");
    TDbAbstractConnection::SetAutoCommit(value);
  }
  void SetReadOnly(bool value) override {
    Record("SetReadOnly", value ? "1" : "0");
    TDbAbstractConnection::SetReadOnly(value);
  }
  void SetCatalog(const std::string& name) override { Record("SetCatalog", name); }
  void SetTransactionIsolation(TDbTransactIsolationLevel level) override {
    Record("SetTransactionIsolation", std::to_string(level));
    TDbAbstractConnection::SetTransactionIsolation(level);
  }
  void Open() override {
    Record("Open", "");
    // With OpenLeavesClosed set, the call returns normally although the base class was never
    // opened.
    if (!journal_->OpenLeavesClosed) TDbAbstractConnection::Open();
  }
  void Close() override {
    Record("Close", "");
    TDbAbstractConnection::Close();
  }
  void Commit() override { Record("Commit", ""); }
  void Rollback() override { Record("Rollback", ""); }

 private:
  // Journals before it throws, so a failed call is still listed, and the caller's base class step
  // is then skipped. Failing is matched on the operation alone: "SetAutoCommit" there fails both
  // "SetAutoCommit 0" and "SetAutoCommit 1".
  void Record(const std::string& operation, const std::string& argument) {
    journal_->Calls.push_back(argument.empty() ? operation : operation + " " + argument);
    if (journal_->Failing.count(operation)) throw EDbSQLException(77, operation + " failed");
  }

  std::shared_ptr<TRecordingJournal> journal_;
};

}  // namespace

Ref<IDbConnection> TRecordingDriver::Connect(const std::string& url, TStrings* info) {
  journal_->Calls.push_back("Connect " + url);
  std::string host, database, user, password;
  int32_t port = 0;
  TStringList properties;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // Info is replaced on each connect, while Calls keeps growing.
  journal_->Info.clear();
  for (int i = 0; i < properties.Count(); ++i) journal_->Info.push_back(properties.Strings(i));
  return Ref<IDbConnection>(new TRecordingConnection(Ref<IDbDriver>(this), url, journal_, host,
                                                     port, database, user, password, &properties));
}

// journal_ must stay declared before driver_, as members are initialised in that order and the
// driver copies the pointer.
ScopedRecordingDriver::ScopedRecordingDriver()
    : journal_(std::make_shared<TRecordingJournal>()), driver_(new TRecordingDriver(journal_)) {
  DriverManager->RegisterDriver(driver_);
}

ScopedRecordingDriver::~ScopedRecordingDriver() { DriverManager->DeregisterDriver(driver_); }
