// The layer as a program that links it uses it: only the public headers,
// the explicit registration of the MySQL driver and the driver manager,
// against the test server. Each case runs in a process of its own, so the
// program starts with no driver registered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_driver.h"
#include "tests/db/mysql/test_server.h"

namespace {

std::string Url() {
  const TestServer& s = TestServer::Get();
  return "dbc:mysql-4.1://" + s.Host + ":" + std::to_string(s.Port) + "/" + s.Database +
         "?UID=" + s.User + ";PWD=" + s.Password;
}

TEST(PublicApi, TheDriverIsThereOnceTheProgramRegistersIt) {
  MX_REQUIRE_TEST_SERVER();
  EXPECT_TRUE(DriverManager->GetProtocols().empty());
  try {
    DriverManager->GetConnection(Url());
    FAIL() << "connected without a registered driver";
  } catch (const EDbSQLException& e) {
    EXPECT_STREQ(e.what(), "Requested database driver was not found");
  }

  RegisterMySQLDriver();
  RegisterMySQLDriver();
  EXPECT_EQ(
      DriverManager->GetProtocols(),
      (std::vector<std::string>{"mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1"}));
  Ref<IDbConnection> connection = DriverManager->GetConnection(Url());
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery("SELECT 40 + 2");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 42);
}

}  // namespace
