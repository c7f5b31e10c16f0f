// The layer as a program that links it uses it: only the public headers,
// the explicit registration of the MySQL driver and the driver manager,
// against the test server. Each case runs in a process of its own, so the
// program starts with no driver registered. What the server sees is checked
// through a second connection.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/driver_manager.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/rtl/string_list.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

std::string Url(const std::string& user = "", const std::string& password = "") {
  const TestServer& s = TestServer::Get();
  return "dbc:mysql-4.1://" + s.Host + ":" + std::to_string(s.Port) + "/" + s.Database +
         "?UID=" + (user.empty() ? s.User : user) +
         ";PWD=" + (user.empty() ? s.Password : password);
}

Ref<IDbConnection> Connect(const std::string& user = "", const std::string& password = "") {
  TStringList properties;
  properties.Add("codepage=cp1250");
  return DriverManager->GetConnectionWithParams(Url(user, password), &properties);
}

// A login of the lifetime test's own, so that its sessions are counted apart
// from those of suites running beside it on the same server.
const char kOwnUser[] = "mx_lifetimes";
const char kOwnPassword[] = "lifetimes";

// The message of the EDbSQLException `operation` raises, or what went
// otherwise.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "no error";
}

std::string FirstValue(const Ref<IDbConnection>& connection, const std::string& sql) {
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(sql);
  return rs->Next() ? rs->GetString(1) : std::string("<none>");
}

TEST(PublicApi, TheDriverIsThereOnceTheProgramRegistersIt) {
  MX_REQUIRE_TEST_SERVER();
  EXPECT_TRUE(DriverManager->GetProtocols().empty());
  EXPECT_EQ(ErrorOf([] { DriverManager->GetConnection(Url()); }),
            "Requested database driver was not found");

  RegisterMySQLDriver();
  RegisterMySQLDriver();
  EXPECT_EQ(
      DriverManager->GetProtocols(),
      (std::vector<std::string>{"mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1"}));
  EXPECT_EQ(FirstValue(DriverManager->GetConnection(Url()), "SELECT 40 + 2"), "42");
}

class PublicApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    RegisterMySQLDriver();
    Observer = Connect();
    Ref<IDbStatement> statement = Observer->CreateStatement();
    statement->ExecuteUpdate("DROP TABLE IF EXISTS pub_rows");
    statement->ExecuteUpdate("CREATE TABLE pub_rows (id INT PRIMARY KEY, name VARCHAR(20))");
    statement->ExecuteUpdate("INSERT INTO pub_rows SELECT seq, CONCAT('r', seq) FROM seq_1_to_50");
  }

  // Whether the server still runs the session with that thread id (asked
  // through the observer; the server ends a session shortly after the
  // client quits, so this waits up to two seconds for it to go).
  bool SessionRuns(const std::string& id) {
    for (int i = 0; i < 200; ++i) {
      if (FirstValue(Observer,
                     "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id) == "0")
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The sessions of the test's own login on the server.
  int ThreadsConnected() {
    return std::stoi(
        FirstValue(Observer, std::string("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                         "WHERE USER = '") +
                                 kOwnUser + "'"));
  }
  void CreateOwnUser() {
    Ref<IDbStatement> statement = Observer->CreateStatement();
    const std::string database = TestServer::Get().Database;
    for (const char* host : {"127.0.0.1", "localhost"}) {
      const std::string account = std::string("'") + kOwnUser + "'@'" + host + "'";
      statement->ExecuteUpdate("CREATE USER IF NOT EXISTS " + account + " IDENTIFIED BY '" +
                               kOwnPassword + "'");
      statement->ExecuteUpdate("GRANT ALL PRIVILEGES ON `" + database + "`.* TO " + account);
    }
  }

  Ref<IDbConnection> Observer;
};

// Every way of getting a result, of every kind, released in every order:
// each time the objects go and the connection ends (the leak checker of the
// sanitizer build sees no block left, the server no session).
TEST_F(PublicApiTest, ResultsStatementsAndConnectionsGoInAnyOrder) {
  enum Way { kExecute, kExecuteQuery, kExecutePrepared };
  enum Kind { kStored, kStreamedForwardOnly, kStreamedScrollable, kUpdatable };
  enum Order { kResultFirst, kStatementFirst, kConnectionFirst };
  CreateOwnUser();
  const int before = ThreadsConnected();
  for (Way way : {kExecute, kExecuteQuery, kExecutePrepared}) {
    for (Kind kind : {kStored, kStreamedForwardOnly, kStreamedScrollable, kUpdatable}) {
      for (Order order : {kResultFirst, kStatementFirst, kConnectionFirst}) {
        SCOPED_TRACE(testing::Message() << "way " << way << " kind " << kind << " order " << order);
        Ref<IDbConnection> connection = Connect(kOwnUser, kOwnPassword);
        const std::string id = FirstValue(connection, "SELECT CONNECTION_ID()");
        TStringList options;
        options.Add(kind == kStreamedForwardOnly || kind == kStreamedScrollable
                        ? "useresult=true"
                        : "useresult=false");
        const std::string sql = "SELECT id, name FROM pub_rows ORDER BY id";
        Ref<IDbStatement> statement =
            way == kExecutePrepared
                ? Ref<IDbStatement>(connection->PrepareStatementWithParams(sql, &options))
                : connection->CreateStatementWithParams(&options);
        statement->SetResultSetType(kind == kStreamedForwardOnly ? rkForwardOnly
                                                                 : rkScrollInsensitive);
        statement->SetResultSetConcurrency(kind == kUpdatable ? raUpdatable : raReadOnly);
        Ref<IDbResultSet> result;
        switch (way) {
          case kExecute:
            ASSERT_TRUE(statement->Execute(sql));
            result = statement->GetResultSet();
            break;
          case kExecuteQuery:
            result = statement->ExecuteQuery(sql);
            break;
          case kExecutePrepared:
            ASSERT_TRUE(RefCast<IDbPreparedStatement>(statement)->ExecutePrepared());
            result = statement->GetResultSet();
            break;
        }
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->Next());
        EXPECT_EQ(result->GetInt(1), 1);
        switch (order) {
          case kResultFirst:
            result = nullptr;
            statement = nullptr;
            connection = nullptr;
            break;
          case kStatementFirst:
            statement = nullptr;
            EXPECT_EQ(result->GetString(2), "r1");
            connection = nullptr;
            result = nullptr;
            break;
          case kConnectionFirst:
            connection = nullptr;
            EXPECT_EQ(result->GetString(2), "r1");
            result = nullptr;
            statement = nullptr;
            break;
        }
        EXPECT_FALSE(SessionRuns(id));
      }
    }
  }
  for (int i = 0; i < 200 && ThreadsConnected() != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ThreadsConnected(), before);
}

// The threads of the process: a program that reads a query through the
// layer keeps no thread of the layer's.
int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// Reading a big enough updatable query leaves nothing behind once its
// result is closed: no thread and no kept memory, unless the program asks
// the row store to keep some.
TEST_F(PublicApiTest, AClosedCacheLeavesNoThreadAndNoMemoryBehind) {
  const int threads = ThreadCount();
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  const std::string sql =
      "SELECT a.id, a.name, b.id FROM pub_rows a, pub_rows b, pub_rows c ORDER BY 1, 3";
  Ref<IDbResultSet> rs = statement->ExecuteQuery(sql);  // 125,000 rows: mapped blocks
  ASSERT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetRow(), 125000);
  EXPECT_EQ(rs->GetString(2), "r50");
  rs->Close();
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(RetainedRowStoreBytes(), 0u);

  SetRowStoreRetention(size_t{64} << 20);
  rs = statement->ExecuteQuery(sql);
  rs->Close();
  EXPECT_GT(RetainedRowStoreBytes(), 0u);
  SetRowStoreRetention(0);
  EXPECT_EQ(RetainedRowStoreBytes(), 0u);
  EXPECT_EQ(ThreadCount(), threads);
}

// What is left of a connection's session after it is closed, or closed and
// opened again, refuses with the layer's error instead of reaching the
// client library with a handle that is gone.
TEST_F(PublicApiTest, LeftoversOfAnEndedSessionRefuseWithTheLayersError) {
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "closed and opened again" : "closed");
    Ref<IDbConnection> connection = Connect();
    const std::string sql = "SELECT id, name FROM pub_rows ORDER BY id";
    Ref<IDbStatement> statement = connection->CreateStatement();
    Ref<IDbPreparedStatement> prepared =
        connection->PrepareStatement("SELECT name FROM pub_rows WHERE id = ?");
    prepared->SetInt(1, 1);
    Ref<IDbResultSet> stored = statement->ExecuteQuery(sql);
    ASSERT_TRUE(stored->Next());
    Ref<IDbStatement> editor = connection->CreateStatement();
    editor->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> editable = editor->ExecuteQuery(sql);
    ASSERT_TRUE(editable->Next());
    // Last: a streamed result keeps the connection busy until it is read.
    TStringList streaming;
    streaming.Add("useresult=true");
    Ref<IDbStatement> streamer = connection->CreateStatementWithParams(&streaming);
    streamer->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> streamed = streamer->ExecuteQuery(sql);
    ASSERT_TRUE(streamed->Next());

    connection->Close();
    if (reopen) connection->Open();

    const std::string closed = "Connection is not opened yet";
    EXPECT_EQ(ErrorOf([&] { statement->ExecuteQuery(sql); }), closed);
    EXPECT_EQ(ErrorOf([&] { statement->ExecuteUpdate("DO 1"); }), closed);
    EXPECT_EQ(ErrorOf([&] { statement->Execute(sql); }), closed);
    EXPECT_EQ(ErrorOf([&] { prepared->ExecuteQueryPrepared(); }), closed);
    EXPECT_EQ(ErrorOf([&] { stored->GetString(2); }), closed);
    EXPECT_EQ(ErrorOf([&] { stored->Next(); }), closed);
    EXPECT_EQ(ErrorOf([&] { stored->Last(); }), closed);
    EXPECT_EQ(ErrorOf([&] { streamed->Next(); }), closed);
    EXPECT_EQ(ErrorOf([&] { streamed->GetInt(1); }), closed);
    EXPECT_EQ(ErrorOf([&] {
                editable->UpdateString(2, "changed");
                editable->UpdateRow();
              }),
              closed);
    // The connection itself works again once opened; nothing was written.
    EXPECT_EQ(FirstValue(connection, "SELECT name FROM pub_rows WHERE id = 1"), "r1");
  }
}

}  // namespace
