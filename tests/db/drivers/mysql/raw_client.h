#pragma once
// The client library called directly, without the layer: the reference the
// layer's reading is compared with. Values come exactly as the client hands
// them out (with their byte lengths), NULL as no value.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/drivers/mysql/mysql_plain_driver.h"
#include "tests/db/drivers/mysql/test_server.h"

using TRawValue = std::optional<std::string>;
using TRawRows = std::vector<std::vector<TRawValue>>;

class TRawClient {
 public:
  // A connection to `database` in the layer's code page and with an empty
  // sql_mode (the shared server's).
  explicit TRawClient(const std::string& database) : driver_(new TDbMySQL41PlainDriver) {
    driver_->Initialize();
    const TestServer& server = TestServer::Get();
    driver_->Init(handle_);
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    driver_->SetOptions(handle_, MYSQL_OPT_PROTOCOL, &protocol);
    if (!driver_->RealConnect(handle_, server.Host.c_str(), server.User.c_str(),
                              server.Password.c_str(), database.c_str(), server.Port, nullptr, 0)) {
      ADD_FAILURE() << "raw connect: " << driver_->GetLastError(handle_);
      return;
    }
    Exec("SET CHARACTER SET cp1250");
    Exec("SET SESSION sql_mode=''");
  }
  ~TRawClient() {
    driver_->Close(handle_);
    driver_->Despose(handle_);
  }
  TRawClient(const TRawClient&) = delete;
  TRawClient& operator=(const TRawClient&) = delete;

  void Exec(const std::string& sql) {
    if (driver_->ExecQuery(handle_, sql.c_str()) != 0)
      ADD_FAILURE() << sql << ": " << driver_->GetLastError(handle_);
  }

  // Every row of the query's stored result.
  TRawRows Rows(const std::string& sql) {
    TRawRows rows;
    Exec(sql);
    MYSQL_RES* result = driver_->StoreResult(handle_);
    if (!result) return rows;
    const uint32_t columns = driver_->GetResultFieldCount(result);
    while (MYSQL_ROW row = driver_->FetchRow(result)) {
      const unsigned long* lengths = driver_->FetchLengths(result);
      rows.emplace_back();
      for (uint32_t i = 0; i < columns; ++i)
        rows.back().push_back(row[i] ? TRawValue(std::string(row[i], lengths[i])) : std::nullopt);
    }
    driver_->FreeResult(result);
    return rows;
  }

  // The first value of the query, "NULL" for none.
  std::string Value(const std::string& sql) {
    const TRawRows rows = Rows(sql);
    if (rows.empty() || rows[0].empty()) return "<no row>";
    return rows[0][0] ? *rows[0][0] : "NULL";
  }

  unsigned long ThreadId() { return driver_->GetThreadId(handle_); }

 private:
  Ref<IDbMySQLPlainDriver> driver_;
  MYSQL* handle_ = nullptr;
};

// Runs `operation` while a second connection sends `command` (with the
// thread id of `connection`'s session appended) once the session's slow
// statement (one that calls SLEEP) has run on the server for 150 ms, so
// that the command meets the statement while it runs (and its rows are on
// their way), however late the statement starts. The wait is bounded
// (20 s).
inline void WhileKilling(const Ref<IDbConnection>& connection, const std::string& command,
                         const std::function<void()>& operation) {
  Ref<IDbResultSet> id = connection->CreateStatement()->ExecuteQuery("SELECT CONNECTION_ID()");
  ASSERT_TRUE(id->Next());
  const std::string thread = id->GetString(1);
  id = nullptr;
  TRawClient killer(TestServer::Get().Database);
  std::thread kill([&] {
    const std::string running =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + thread +
        " AND INFO LIKE '%SLEEP(%' AND TIME_MS >= 150";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (killer.Value(running) != "1" && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    killer.Exec(command + " " + thread);
  });
  operation();
  kill.join();
}
