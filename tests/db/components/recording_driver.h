#pragma once
// A driver of the tests' own for the protocol "rec": its connections write
// every call the connection component makes into a shared journal, and can
// be told to fail in a chosen operation. Made for checking the order of the
// component's calls and its handling of failures that a real server does
// not produce on demand.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/dbc/abstract_connection.h"
#include "db/dbc/abstract_driver.h"

struct TRecordingJournal {
  // "Connect <url>", "SetAutoCommit 0", "SetReadOnly 1", "SetCatalog c",
  // "SetTransactionIsolation 2", "Open", "Commit", "Rollback", "Close",
  // "Destroy", in call order.
  std::vector<std::string> Calls;
  // Operations (the first word of a call) that raise EDbSQLException
  // "<operation> failed" with code 77.
  std::set<std::string> Failing;
  // The properties the last connection was given.
  std::vector<std::string> Info;
  // Whether Open leaves the connection closed.
  bool OpenLeavesClosed = false;
};

class TRecordingDriver : public TDbAbstractDriver {
 public:
  explicit TRecordingDriver(std::shared_ptr<TRecordingJournal> journal)
      : journal_(std::move(journal)) {}
  std::vector<std::string> GetSupportedProtocols() override { return {"rec"}; }
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;

 private:
  std::shared_ptr<TRecordingJournal> journal_;
};

// Registers a recording driver with the driver manager for the life of the
// object.
class ScopedRecordingDriver {
 public:
  ScopedRecordingDriver();
  ~ScopedRecordingDriver();
  TRecordingJournal& Journal() { return *journal_; }

 private:
  std::shared_ptr<TRecordingJournal> journal_;
  Ref<IDbDriver> driver_;
};
