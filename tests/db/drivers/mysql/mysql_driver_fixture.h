#pragma once
// Shared by the MySQL driver's server tests: a connection to a database of
// the suite's own (made on first use), URLs for the test server, and a log
// listener that records the driver manager's events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/driver_manager.h"
#include "db/dbc/logging_event.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/drivers/mysql/test_server.h"

struct RecordedEvent {
  TDbLogCategory Category;
  std::string Protocol;
  std::string Message;
  int32_t ErrorCode;
  std::string Error;
};

class TRecordingListener : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    Events.push_back(
        {event.Category(), event.Protocol(), event.Message(), event.ErrorCode(), event.Error()});
  }
  std::vector<RecordedEvent> Events;
};

// Registers a recording listener for the life of the object.
class ScopedLogRecorder {
 public:
  ScopedLogRecorder() : listener_(new TRecordingListener) {
    DriverManager->AddLoggingListener(Ref<IDbLoggingListener>(listener_.Get()));
  }
  ~ScopedLogRecorder() {
    DriverManager->RemoveLoggingListener(Ref<IDbLoggingListener>(listener_.Get()));
  }
  std::vector<RecordedEvent>& Events() { return listener_->Events; }

 private:
  Ref<TRecordingListener> listener_;
};

// "dbc:<protocol>://127.0.0.1:<port>/<database>?UID=...;PWD=..."
inline std::string TestServerUrl(const std::string& database,
                                 const std::string& protocol = "mysql-4.1",
                                 const std::string& password = TestServer::Get().Password,
                                 unsigned port = TestServer::Get().Port) {
  const TestServer& s = TestServer::Get();
  return "dbc:" + protocol + "://" + s.Host + ":" + std::to_string(port) + "/" + database +
         "?UID=" + s.User + ";PWD=" + password;
}

// The application's connection properties.
inline void AddApplicationProperties(TStringList& properties) {
  properties.Add("codepage=cp1250");
  properties.Add("compress=yes");
  properties.Add("timeout=5");
}

inline Ref<IDbConnection> ConnectTo(const std::string& database) {
  RegisterMySQLDriver();
  TStringList properties;
  AddApplicationProperties(properties);
  return DriverManager->GetConnectionWithParams(TestServerUrl(database), &properties);
}

// A fixture with an open connection to `Database()`, created when missing.
class MySQLServerTest : public ::testing::Test {
 protected:
  static std::string Database() { return "mxt_mysql_driver"; }

  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    static bool created = false;
    if (!created) {
      Ref<IDbConnection> server = ConnectTo(TestServer::Get().Database);
      server->CreateStatement()->ExecuteUpdate("CREATE DATABASE IF NOT EXISTS " + Database());
      created = true;
    }
    Connection = ConnectTo(Database());
    Statement = Connection->CreateStatement();
  }

  void TearDown() override {
    Statement = nullptr;
    Connection = nullptr;
  }

  // Runs statements one by one.
  void Exec(std::initializer_list<const char*> sqls) {
    for (const char* sql : sqls) Statement->ExecuteUpdate(sql);
  }

  Ref<IDbConnection> Connection;
  Ref<IDbStatement> Statement;
};
