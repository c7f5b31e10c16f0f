#pragma once
// A folder of database files of its own for each test, removed afterwards,
// and connections to files in it through the driver manager.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/sqlite/sqlite_driver.h"

class SQLiteFixture : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSQLiteDriver();
    std::string pattern = (std::filesystem::temp_directory_path() / "mx_sqlite_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  std::string File(const std::string& name = "test.db") { return Folder + "/" + name; }
  Ref<IDbConnection> Connect(const std::string& name = "test.db",
                             const std::string& protocol = "sqlite") {
    return DriverManager->GetConnection("dbc:" + protocol + ":" + File(name));
  }
  // Runs each text with ExecuteUpdate on a new statement of `connection`.
  static void Exec(const Ref<IDbConnection>& connection, std::initializer_list<const char*> sqls) {
    Ref<IDbStatement> statement = connection->CreateStatement();
    for (const char* sql : sqls) statement->ExecuteUpdate(sql);
  }
  // The first column of the first row as text ("<null>", "<none>").
  static std::string Value(const Ref<IDbConnection>& connection, const std::string& sql) {
    Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                      : std::string("<none>");
  }

  std::string Folder;
};
