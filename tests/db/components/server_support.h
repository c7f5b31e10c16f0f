#pragma once
// Shared by the connection component's server tests: the one place that
// makes the layer's drivers known to the driver manager, a component set up
// for the test server as the program sets up its own, SQL helpers and a
// recorder of the statements the driver manager logs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/logging_event.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "tests/db/drivers/mysql/test_server.h"

// Registers the drivers the tests use.
inline void RegisterTestDrivers() { RegisterMySQLDriver(); }

inline const char* kComponentsDatabase = "mxt_components";

// The program's settings, aimed at the test server.
inline void SetUpForTestServer(TDbConnection& connection,
                               const std::string& database = kComponentsDatabase) {
  const TestServer& server = TestServer::Get();
  connection.SetProtocol("mysql-4.1");
  connection.SetHostName(server.Host);
  connection.SetPort(static_cast<int32_t>(server.Port));
  connection.SetDatabase(database);
  connection.SetUser(server.User);
  connection.SetPassword(server.Password);
  connection.Properties()->Clear();
  connection.Properties()->Add("Codepage=cp1250");
  connection.Properties()->Add("Compress=yes");
  connection.SetSQLHourGlass(true);
}

inline int32_t Execute(TDbConnection& connection, const std::string& sql);

// Makes the database of the components' tests once per process.
inline void CreateComponentsDatabase() {
  static bool created = false;
  if (created) return;
  TDbConnection setup(nullptr);
  SetUpForTestServer(setup, TestServer::Get().Database);
  setup.Connect();
  Execute(setup, std::string("CREATE DATABASE IF NOT EXISTS ") + kComponentsDatabase);
  created = true;
}

inline int32_t Execute(TDbConnection& connection, const std::string& sql) {
  return connection.DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
}

// The first column of the first row, as text.
inline std::string QueryValue(TDbConnection& connection, const std::string& sql) {
  Ref<IDbResultSet> result = connection.DbcConnection()->CreateStatement()->ExecuteQuery(sql);
  return result->Next() ? result->GetString(1) : "(no row)";
}

// Records the statements the driver manager logs while it lives.
class ScopedStatementLog : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  static Ref<ScopedStatementLog> Start() {
    Ref<ScopedStatementLog> log(new ScopedStatementLog);
    DriverManager->AddLoggingListener(Ref<IDbLoggingListener>(log.Get()));
    return log;
  }
  void Stop() { DriverManager->RemoveLoggingListener(Ref<IDbLoggingListener>(this)); }
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    if (event.Category() == lgExecute) Statements.push_back(event.Message());
  }
  std::vector<std::string> Statements;
};

// A component set up for the test server (not yet connected) and a second,
// connected one through which a test sees what reached the server. A
// derived SetUp returns when the test was skipped (no server).
class ComponentsServerTest : public testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    RegisterTestDrivers();
    CreateComponentsDatabase();
    SetUpForTestServer(connection_);
    SetUpForTestServer(observer_);
    observer_.Connect();
  }

  TDbConnection connection_{nullptr};
  TDbConnection observer_{nullptr};
};
