// Connections and catalogs against a real Firebird server: logging in,
// creating a database, isolation levels, retaining commits and rollbacks,
// closing with and without auto-commit, and the catalog of tables, columns,
// keys, indexes and generators.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace {

class FbConnectionTest : public FbFixture {
 protected:
  int Count(const std::string& table) {
    return std::stoi(Seen("SELECT COUNT(*) FROM " + table));
  }
};

TEST_F(FbConnectionTest, WrongPasswordIsRefusedWithTheServersWord) {
  RegisterInterbaseDriver();
  const FbTestServer& server = FbTestServer::Get();
  try {
    DriverManager->GetConnection(server.Url(server.Database, "surely wrong"));
    FAIL() << "logged in with a wrong password";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message().rfind("SQL Error: ", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find("password"), std::string::npos) << e.Message();
  }
}

// "createNewDatabase" creates the database before attaching to it.
TEST_F(FbConnectionTest, CreatesANewDatabase) {
  const FbTestServer& server = FbTestServer::Get();
  if (server.Dir.empty()) GTEST_SKIP() << "no folder for new databases";
  const std::string path = server.Dir + "/created.fdb";
  std::filesystem::remove(path);
  TStringList properties;
  properties.Add("createNewDatabase=CREATE DATABASE '" + server.Host + "/" +
                 std::to_string(server.Port) + ":" + path + "' USER '" + server.User +
                 "' PASSWORD '" + server.Password + "'");
  Ref<IDbConnection> created =
      DriverManager->GetConnectionWithParams(server.Url(path, server.Password), &properties);
  Ref<IDbResultSet> rs = created->CreateStatement()->ExecuteQuery(
      "SELECT MON$DATABASE_NAME FROM MON$DATABASE");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), path);
  rs->Close();
  created->Close();
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

// Commit and rollback keep the connection's one transaction (retaining);
// each isolation level starts its own kind of server transaction.
TEST_F(FbConnectionTest, RetainingCommitsRollbacksAndIsolation) {
  Recreate("fb_levels", "n INT");
  Connection->SetAutoCommit(false);
  Statement->ExecuteUpdate("INSERT INTO fb_levels VALUES (1)");
  EXPECT_EQ(Count("fb_levels"), 0);
  Connection->Rollback();
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT n FROM fb_levels"), 0);
  Statement->ExecuteUpdate("INSERT INTO fb_levels VALUES (2)");
  Connection->Commit();
  EXPECT_EQ(Count("fb_levels"), 1);
  // The statement goes on in the same (retained) transaction.
  Statement->ExecuteUpdate("INSERT INTO fb_levels VALUES (3)");
  Connection->Commit();
  EXPECT_EQ(Count("fb_levels"), 2);

  // Each level starts the server transaction it names (as the server's
  // monitoring tables report it: 0 consistency, 1 snapshot, 2 read
  // committed with record versions; no waiting, or waiting a bounded time:
  // 60 s by default).
  struct Level {
    TDbTransactIsolationLevel Level;
    int Mode;
    int Timeout;
  };
  for (const Level& level : {Level{tiRepeatableRead, 1, 0}, Level{tiReadCommitted, 2, 0},
                             Level{tiSerializable, 0, 60}}) {
    Connection->SetTransactionIsolation(level.Level);
    Ref<IDbResultSet> mode = Statement->ExecuteQuery(
        "SELECT MON$ISOLATION_MODE, MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS WHERE "
        "MON$TRANSACTION_ID = CURRENT_TRANSACTION");
    ASSERT_TRUE(mode->Next());
    EXPECT_EQ(mode->GetInt(1), level.Mode) << level.Level;
    EXPECT_EQ(mode->GetInt(2), level.Timeout) << level.Level;
  }
  EXPECT_THROW(Connection->SetTransactionIsolation(tiReadUncommitted), EDbSQLException);
}

// Closing ends the transaction: committed with auto-commit, rolled back
// without; the connection opens again with a new transaction.
TEST_F(FbConnectionTest, CloseWithAndWithoutAutoCommit) {
  Recreate("fb_close", "n INT");
  struct Case {
    bool AutoCommit;
    int Kept;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.AutoCommit ? "auto-commit" : "no auto-commit");
    Statement->ExecuteUpdate("DELETE FROM fb_close");
    Connection->Commit();
    Connection->SetAutoCommit(c.AutoCommit);
    // An update through a second transaction-spanning statement, its
    // commit left to the close.
    Connection->SetAutoCommit(false);
    Statement->ExecuteUpdate("INSERT INTO fb_close VALUES (1)");
    Connection->SetAutoCommit(c.AutoCommit);
    if (!c.AutoCommit) Statement->ExecuteUpdate("INSERT INTO fb_close VALUES (2)");
    Connection->Close();
    EXPECT_TRUE(Connection->IsClosed());
    EXPECT_EQ(Count("fb_close"), c.Kept);
    Connection->Open();
    Statement = Connection->CreateStatement();
  }
}

// A result set that outlives its connection's close does not touch the
// freed server statement.
TEST_F(FbConnectionTest, ResultSetsOutlivingTheirAttachment) {
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
  ASSERT_TRUE(rs->Next());
  Connection->Close();
  rs->Close();
  Connection->Open();
  EXPECT_EQ(Connection->CreateStatement()->ExecuteUpdate("SELECT 1 FROM RDB$DATABASE"), 1);
}

// Tables, columns (NUMERIC(9,2), defaults, NOT NULL, case-sensitive names),
// keys with ON DELETE CASCADE, unique indexes and generators in the
// catalog.
TEST_F(FbConnectionTest, Catalogs) {
  Statement->ExecuteUpdate("RECREATE TABLE fb_child (id INT)");
  Recreate("fb_parent",
           "id INT NOT NULL PRIMARY KEY, price NUMERIC(9,2) DEFAULT 0, \"lower\" VARCHAR(10), "
           "code VARCHAR(8) NOT NULL UNIQUE");
  Recreate("fb_child",
           "id INT NOT NULL PRIMARY KEY, parent INT REFERENCES fb_parent (id) ON DELETE "
           "CASCADE");
  Statement->ExecuteUpdate("RECREATE SEQUENCE fb_catalog_gen");
  Ref<IDbDatabaseMetadata> catalog = Connection->GetMetadata();

  Ref<IDbResultSet> tables = catalog->GetTables("", "", "FB_PARENT", {"TABLE"});
  ASSERT_TRUE(tables->Next());
  EXPECT_EQ(tables->GetStringByName("TABLE_NAME"), "FB_PARENT");
  EXPECT_EQ(tables->GetStringByName("TABLE_TYPE"), "TABLE");
  EXPECT_FALSE(tables->Next());
  Ref<IDbResultSet> system = catalog->GetTables("", "", "RDB$RELATIONS", {"TABLE"});
  EXPECT_FALSE(system->Next());
  Ref<IDbResultSet> pattern = catalog->GetTables("", "", "FB\\_PAR%", {});
  ASSERT_TRUE(pattern->Next());
  EXPECT_EQ(pattern->GetStringByName("TABLE_NAME"), "FB_PARENT");

  Ref<IDbResultSet> columns = catalog->GetColumns("", "", "FB_PARENT", "");
  struct Expected {
    const char* Name;
    int Digits;
    int Nullable;
    const char* Default;
    bool CaseSensitive;
  };
  const Expected expected[] = {{"ID", 0, 0, "", false},
                               {"PRICE", 2, 1, "0", false},
                               {"lower", 0, 1, "", true},
                               {"CODE", 0, 0, "", false}};
  for (const Expected& e : expected) {
    ASSERT_TRUE(columns->Next()) << e.Name;
    EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), e.Name);
    EXPECT_EQ(columns->GetIntByName("DECIMAL_DIGITS"), e.Digits) << e.Name;
    EXPECT_EQ(columns->GetIntByName("NULLABLE"), e.Nullable) << e.Name;
    EXPECT_EQ(columns->GetStringByName("IS_NULLABLE"), e.Nullable ? "YES" : "NO") << e.Name;
    EXPECT_EQ(columns->GetStringByName("COLUMN_DEF"), e.Default) << e.Name;
    EXPECT_EQ(columns->GetBooleanByName("CASE_SENSITIVE"), e.CaseSensitive) << e.Name;
  }
  EXPECT_FALSE(columns->Next());

  Ref<IDbResultSet> keys = catalog->GetPrimaryKeys("", "", "FB_PARENT");
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), "ID");
  EXPECT_FALSE(keys->Next());

  Ref<IDbResultSet> imported = catalog->GetImportedKeys("", "", "FB_CHILD");
  ASSERT_TRUE(imported->Next());
  EXPECT_EQ(imported->GetStringByName("PKTABLE_NAME"), "FB_PARENT");
  EXPECT_EQ(imported->GetStringByName("FKCOLUMN_NAME"), "PARENT");
  EXPECT_EQ(imported->GetIntByName("DELETE_RULE"), 0);
  EXPECT_EQ(imported->GetIntByName("KEY_SEQ"), 1);
  Ref<IDbResultSet> exported = catalog->GetExportedKeys("", "", "FB_PARENT");
  ASSERT_TRUE(exported->Next());
  EXPECT_EQ(exported->GetStringByName("FKTABLE_NAME"), "FB_CHILD");

  Ref<IDbResultSet> unique = catalog->GetIndexInfo("", "", "FB_PARENT", true, false);
  int uniqueIndexes = 0;
  bool codeFound = false;
  while (unique->Next()) {
    ++uniqueIndexes;
    EXPECT_FALSE(unique->GetBooleanByName("NON_UNIQUE"));
    codeFound = codeFound || unique->GetStringByName("COLUMN_NAME") == "CODE";
  }
  EXPECT_EQ(uniqueIndexes, 2);  // the primary key and the unique code
  EXPECT_TRUE(codeFound);
  Ref<IDbResultSet> quoteInName = catalog->GetIndexInfo("", "", "O'NAME", false, false);
  EXPECT_FALSE(quoteInName->Next());

  Ref<IDbResultSet> sequences = catalog->GetSequences("", "", "FB_CATALOG_GEN");
  ASSERT_TRUE(sequences->Next());
  EXPECT_EQ(sequences->GetStringByName("SEQUENCE_NAME"), "FB_CATALOG_GEN");
  EXPECT_THROW(catalog->GetTables("", "", std::string(63, 'A'), {}), EDbSQLException);
}

}  // namespace
