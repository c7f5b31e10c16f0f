#pragma once
// Shared by the PostgreSQL driver's server tests: connections to the test
// database, a log listener that records the driver manager's events, and a
// fixture with an open connection.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "db/dbc/driver_manager.h"
#include "db/dbc/logging_event.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/drivers/postgresql/pg_test_server.h"

struct PgRecordedEvent {
  TDbLogCategory Category;
  std::string Protocol;
  std::string Message;
  std::string Error;
};

class TPgRecordingListener : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    Events.push_back({event.Category(), event.Protocol(), event.Message(), event.Error()});
  }
  std::vector<PgRecordedEvent> Events;
};

// Registers a recording listener for the life of the object.
class PgLogRecorder {
 public:
  PgLogRecorder() : listener_(new TPgRecordingListener) {
    DriverManager->AddLoggingListener(Ref<IDbLoggingListener>(listener_.Get()));
  }
  ~PgLogRecorder() {
    DriverManager->RemoveLoggingListener(Ref<IDbLoggingListener>(listener_.Get()));
  }
  std::vector<PgRecordedEvent>& Events() { return listener_->Events; }
  // The messages of the events of one category, in order.
  std::vector<std::string> Messages(TDbLogCategory category) const {
    std::vector<std::string> result;
    for (const PgRecordedEvent& e : listener_->Events)
      if (e.Category == category) result.push_back(e.Message);
    return result;
  }
  void Clear() { listener_->Events.clear(); }

 private:
  Ref<TPgRecordingListener> listener_;
};

// A connection to the test database with the given extra properties
// ("name=value"); the client encoding is the system's own.
inline Ref<IDbConnection> PgConnect(std::initializer_list<const char*> properties = {},
                                    const std::string& protocol = "postgresql") {
  RegisterPostgreSQLDriver();
  TStringList info;
  info.Add("codepage=WIN1250");
  for (const char* property : properties) info.Add(property);
  return DriverManager->GetConnectionWithParams(
      PgTestServer::Get().Url(PgTestServer::Get().Database, protocol), &info);
}

// The three ways a query's rows reach the caller: the client's whole
// result, the row cache of an updatable result, and the rows one by one as
// the server sends them (useresult on a forward-only statement).
enum TReadPath { kStored, kCached, kStreamed };
inline constexpr const char* kPathNames[] = {"stored", "cached", "streamed"};

// The result of `sql` read by `path`.
inline Ref<IDbResultSet> OpenOn(IDbConnection& connection, TReadPath path, const std::string& sql) {
  TStringList info;
  if (path == kStreamed) info.Add("useresult=true");
  Ref<IDbStatement> statement = connection.CreateStatementWithParams(&info);
  if (path == kCached) statement->SetResultSetConcurrency(raUpdatable);
  if (path == kStreamed) statement->SetResultSetType(rkForwardOnly);
  return statement->ExecuteQuery(sql);
}

// A fixture with an open connection and a statement on it.
class PostgreSQLServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_PG_SERVER();
    Connection = PgConnect();
    Statement = Connection->CreateStatement();
  }

  void TearDown() override {
    Statement = nullptr;
    Connection = nullptr;
    Other = nullptr;
  }

  // Runs statements one by one.
  void Exec(std::initializer_list<const char*> sqls) {
    for (const char* sql : sqls) Statement->ExecuteUpdate(sql);
  }
  // One text value of a query on a second connection ("<null>", "<none>").
  std::string Seen(const std::string& sql) {
    if (!Other) Other = PgConnect();
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                      : std::string("<none>");
  }

  Ref<IDbConnection> Connection;
  Ref<IDbStatement> Statement;
  Ref<IDbConnection> Other;
};
