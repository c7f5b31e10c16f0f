// The driver manager: registration by identity, driver look-up by URL,
// connection requests and log dispatch to listeners.

#include "db/dbc/driver_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/core/collection_interfaces.h"
#include "db/dbc/abstract_driver.h"
#include "db/dbc/logging_event.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

namespace {

// A driver that serves the given protocols and records what Connect got.
class TRecordingDriver : public TDbAbstractDriver {
 public:
  explicit TRecordingDriver(std::vector<std::string> protocols)
      : protocols_(std::move(protocols)) {}
  std::vector<std::string> GetSupportedProtocols() override { return protocols_; }
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override {
    ConnectedUrl = url;
    InfoText = info ? info->Text() : "<none>";
    // No connection is made. The tests that use this driver look only at what reached it.
    return nullptr;
  }
  std::string ConnectedUrl;
  std::string InfoText;

 private:
  std::vector<std::string> protocols_;
};

class TRecordingListener : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  // The listener only borrows the log, so the vector must outlive every event sent to it.
  explicit TRecordingListener(std::vector<std::string>* log, bool fail = false)
      : log_(log), fail_(fail) {}
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    // One event becomes one text of protocol, message, error code, error text and category number,
    // so a whole run can be compared as a list.
    log_->push_back(event.Protocol() + "|" + event.Message() + "|" +
                    std::to_string(event.ErrorCode()) + "|" + event.Error() + "|" +
                    std::to_string(static_cast<int>(event.Category())));
    // Thrown after the event is recorded, so the log shows the delivery even when the listener
    // fails.
    if (fail_) throw Exception("listener failed");
  }

 private:
  std::vector<std::string>* log_;
  bool fail_;
};

class DriverManagerTest : public ::testing::Test {
 protected:
  // A manager of its own for each test, so registrations do not reach the global DriverManager or
  // another test.
  Ref<IDbDriverManager> manager{new TDbDriverManager};
  // Held by the concrete type so that tests can read ConnectedUrl and InfoText. They convert it to
  // the interface when registering.
  Ref<TRecordingDriver> mysql{new TRecordingDriver({"mysql", "mysql-4.1"})};
  Ref<TRecordingDriver> sqlite{new TRecordingDriver({"sqlite"})};
};

TEST_F(DriverManagerTest, RegistersEachDriverOnceInOrder) {
  manager->RegisterDriver(Ref<IDbDriver>(sqlite));
  manager->RegisterDriver(Ref<IDbDriver>(mysql));
  // The same object again: it is neither added twice nor moved, so sqlite stays at index 0.
  manager->RegisterDriver(Ref<IDbDriver>(sqlite));
  Ref<IDbCollection> drivers = manager->GetDrivers();
  ASSERT_EQ(drivers->GetCount(), 2);
  EXPECT_TRUE(drivers->Get(0) == sqlite);
  EXPECT_TRUE(drivers->Get(1) == mysql);
  // The list handed out is read-only.
  EXPECT_THROW(drivers->Delete(0), EInvalidOperation);
  EXPECT_EQ(manager->GetDrivers()->GetCount(), 2);

  // Protocols follow the order of registration and, within a driver, the order the driver lists
  // them.
  EXPECT_EQ(manager->GetProtocols(), (std::vector<std::string>{"sqlite", "mysql", "mysql-4.1"}));

  // Removing a driver that was not registered is no error and leaves the list as it was.
  manager->DeregisterDriver(Ref<IDbDriver>(new TRecordingDriver({"other"})));
  EXPECT_EQ(manager->GetDrivers()->GetCount(), 2);
  manager->DeregisterDriver(Ref<IDbDriver>(sqlite));
  ASSERT_EQ(manager->GetDrivers()->GetCount(), 1);
  EXPECT_TRUE(manager->GetDrivers()->Get(0) == mysql);
  EXPECT_EQ(manager->GetProtocols(), (std::vector<std::string>{"mysql", "mysql-4.1"}));
}

TEST_F(DriverManagerTest, FindsTheDriverThatAcceptsTheUrl) {
  manager->RegisterDriver(Ref<IDbDriver>(sqlite));
  manager->RegisterDriver(Ref<IDbDriver>(mysql));
  EXPECT_TRUE(manager->GetDriver("dbc:mysql-4.1://localhost/sales") == mysql);
  EXPECT_TRUE(manager->GetDriver("dbc:sqlite:file.db") == sqlite);
  // The look-up itself returns an empty reference when no driver accepts the URL. GetConnection
  // turns that case into an exception, as the next test shows.
  EXPECT_FALSE(manager->GetDriver("dbc:postgresql://host/db"));
}

TEST_F(DriverManagerTest, UnknownProtocolFailsAndChangesNothing) {
  manager->RegisterDriver(Ref<IDbDriver>(mysql));
  try {
    manager->GetConnection("dbc:oracle://host/db");
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Requested database driver was not found");
    EXPECT_EQ(e.ErrorCode(), -1);
  }
  EXPECT_EQ(manager->GetDrivers()->GetCount(), 1);
  // Still empty, so the registered driver was not asked to connect to a URL it does not accept.
  EXPECT_EQ(mysql->ConnectedUrl, "");
}

TEST_F(DriverManagerTest, ConnectionRequestsReachTheDriver) {
  manager->RegisterDriver(Ref<IDbDriver>(mysql));
  manager->GetConnection("dbc:mysql://h/db");
  EXPECT_EQ(mysql->ConnectedUrl, "dbc:mysql://h/db");
  // Without login or parameters the driver receives a null list, so a driver has to cope with
  // that.
  EXPECT_EQ(mysql->InfoText, "<none>");

  manager->GetConnectionWithLogin("dbc:mysql://h/db", "jana", "");
  // The login is passed on as two list lines. An empty password still gets its line, so the driver
  // can see that it was given.
  EXPECT_EQ(mysql->InfoText, "username=jana\r\npassword=\r\n");

  TStringList info;
  info.Add("compress=true");
  manager->GetConnectionWithParams("dbc:mysql://h/db", &info);
  EXPECT_EQ(mysql->InfoText, "compress=true\r\n");
}

TEST_F(DriverManagerTest, LoginTimeoutIsStored) {
  EXPECT_EQ(manager->GetLoginTimeout(), 0);
  manager->SetLoginTimeout(30);
  EXPECT_EQ(manager->GetLoginTimeout(), 30);
}

TEST_F(DriverManagerTest, LogEventsReachEveryListenerInOrder) {
  std::vector<std::string> log;
  Ref<IDbLoggingListener> failing(new TRecordingListener(&log, true));
  Ref<IDbLoggingListener> second(new TRecordingListener(&log));
  // The failing listener is added first, so its exception comes before the second one's turn. If
  // it stopped the dispatch, the second would miss the event.
  manager->AddLoggingListener(failing);
  manager->AddLoggingListener(second);

  manager->LogMessage(lgExecute, "mysql", "select 1");
  manager->LogError(lgConnect, "mysql", "connect", 2003, "refused");
  // Each event appears twice, once for each listener, and no exception leaves the log calls.
  // LogMessage supplies code 0 and an empty error text, which gives "mysql|select 1|0||3"; the
  // last number is the category, 3 for lgExecute and 0 for lgConnect.
  EXPECT_EQ(log, (std::vector<std::string>{"mysql|select 1|0||3", "mysql|select 1|0||3",
                                           "mysql|connect|2003|refused|0",
                                           "mysql|connect|2003|refused|0"}));

  log.clear();
  manager->RemoveLoggingListener(failing);
  manager->LogMessage(lgDisconnect, "mysql", "bye");
  EXPECT_EQ(log, (std::vector<std::string>{"mysql|bye|0||1"}));
}

TEST_F(DriverManagerTest, SameListenerTwiceIsToldTwice) {
  std::vector<std::string> log;
  Ref<IDbLoggingListener> listener(new TRecordingListener(&log));
  manager->AddLoggingListener(listener);
  // Unlike drivers, listeners are not checked for duplicates: each registration brings its own
  // call.
  manager->AddLoggingListener(listener);
  manager->LogMessage(lgOther, "p", "m");
  EXPECT_EQ(log.size(), 2u);
  // Removes one registration only, so the listener is still told once.
  manager->RemoveLoggingListener(listener);
  log.clear();
  manager->LogMessage(lgOther, "p", "m");
  EXPECT_EQ(log.size(), 1u);
}

TEST(LoggingEventTest, TakesItsTimeStampWhenMade) {
  // The clock is read before and after the event is made. Both comparisons allow equality, because
  // the readings may fall on the same clock tick.
  TDateTime before = Now();
  TDbLoggingEvent event(lgTransaction, "mysql", "COMMIT", 0, "");
  EXPECT_GE(event.Timestamp(), before);
  EXPECT_LE(event.Timestamp(), Now());
}

TEST(SqlExceptionTest, MessageAloneGivesErrorCodeMinusOne) {
  EXPECT_EQ(EDbSQLException("x").ErrorCode(), -1);
  EDbSQLException withCode(1045, "Access denied");
  EXPECT_EQ(withCode.ErrorCode(), 1045);
  EXPECT_EQ(withCode.Message(), "Access denied");
}

// The test sets nothing up, so the global manager has to exist by the time the tests run.
TEST(GlobalDriverManagerTest, ExistsAtStart) { EXPECT_TRUE(DriverManager); }

}  // namespace
