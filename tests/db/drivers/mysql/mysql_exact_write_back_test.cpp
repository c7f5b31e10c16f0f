// Edits of cached rows reach exactly the row the user edited: pairs of rows
// that differ only beyond what a rounded value would tell apart, located by
// every column and by a primary key; a WHERE that matches two rows changes
// none. Texts in a session without backslash escapes and names with the
// quote character, and the catalog of a table its connection defines anew.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"
#include "tests/db/drivers/mysql/raw_client.h"

namespace {

class ExactWriteBackTest : public MySQLServerTest {
 protected:
  void SetUp() override {
    MySQLServerTest::SetUp();
    if (!Connection) return;
    Exec({"SET SESSION sql_mode=''"});
    Raw = std::make_unique<TRawClient>(Database());
  }

  Ref<IDbResultSet> OpenUpdatable(const std::string& sql) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    statement->SetResultSetConcurrency(raUpdatable);
    return statement->ExecuteQuery(sql);
  }

  std::unique_ptr<TRawClient> Raw;
};

// What the server holds of the pair, read by the client library: each
// row's value in HEX and its tag, in the order of the values' HEX.
std::vector<std::string> PairRows(TRawClient& raw) {
  std::vector<std::string> rows;
  for (const std::vector<TRawValue>& row : raw.Rows("SELECT HEX(v), tag FROM pair ORDER BY HEX(v)"))
    rows.push_back((row[0] ? *row[0] : "NULL") + "=" + (row[1] ? *row[1] : "NULL"));
  return rows;
}

std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return "no error";
}

// Each pair of values the server tells apart (the first one sorts first by
// its HEX), in a table without a key (the rows are located by every column)
// and with the value as its primary key. The first row is edited through a
// cache in another column, so that the WHERE must name the row by the
// value, and then deleted: the second row stays as it was.
TEST_F(ExactWriteBackTest, AnEditChangesOnlyItsRow) {
  struct Case {
    const char* Type;
    const char* First;  // SQL literals
    const char* Second;
    bool Key = true;  // also as a primary key
  };
  const Case cases[] = {
      {"BIGINT UNSIGNED", "18446744073709551614", "18446744073709551615"},
      {"DECIMAL(30,25)", "1.0000000000000000000000001", "1.0000000000000000000000002"},
      {"DECIMAL(20,0)", "99999999999999999998", "99999999999999999999"},
      {"DATETIME(6)", "'2004-05-06 07:08:09.000001'", "'2004-05-06 07:08:09.000002'"},
      {"DATETIME(6)", "'9999-12-31 23:59:59.999998'", "'9999-12-31 23:59:59.999999'"},
      {"TIMESTAMP(6)", "'2030-01-01 00:00:00'", "'2030-01-01 00:00:00.000001'"},
      {"TIME", "'00:00:00'", "'24:00:00'"},
      {"TIME(6)", "'-00:00:00.000001'", "'00:00:00.000001'"},
      {"TIME", "'-838:59:59'", "'838:59:59'"},
      {"DOUBLE", "0.1e0", "0.10000000000000002e0"},
      {"DOUBLE", "1.7976931348623155e308", "1.7976931348623157e308"},
      {"VARCHAR(10)", "'a'", "'a\\0b'"},
      {"VARBINARY(10)", "'a'", "'a\\0'"},
      {"VARBINARY(10)", "NULL", "''", false},
      {"BINARY(3)", "X'FF'", "X'FF0001'"},
      {"BIT(64)", "18446744073709551614", "18446744073709551615"},
      {"DATE", "NULL", "'0000-00-00'", false},  // the zero date reads as null
      {"DATE", "'2004-00-00'", "'2004-01-00'"},
      {"DATETIME(6)", "'0000-00-00 00:00:00'", "'0000-00-00 00:00:00.000001'"},
  };
  for (const Case& c : cases) {
    for (bool key : {false, true}) {
      if (key && !c.Key) continue;
      SCOPED_TRACE(std::string(c.Type) + " " + c.First +
                   (key ? " as the key" : " by every column"));
      // Defined through the layer's connection, whose catalog follows it.
      Statement->ExecuteUpdate("DROP TABLE IF EXISTS pair");
      Statement->ExecuteUpdate(std::string("CREATE TABLE pair (v ") + c.Type +
                               (key ? " PRIMARY KEY" : "") + ", tag VARCHAR(10))");
      Raw->Exec(std::string("INSERT INTO pair VALUES (") + c.First + ", 'same'), (" + c.Second +
                ", 'same')");
      const std::vector<std::string> before = PairRows(*Raw);
      ASSERT_EQ(before.size(), 2u);
      const std::string second = before[1];
      const std::string firstValue = before[0].substr(0, before[0].find('='));

      Ref<IDbResultSet> rs = OpenUpdatable("SELECT v, tag FROM pair ORDER BY HEX(v)");
      ASSERT_TRUE(rs->Next());
      rs->UpdateString(2, "edited");
      EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), "no error");
      EXPECT_EQ(PairRows(*Raw), (std::vector<std::string>{firstValue + "=edited", second}));
      EXPECT_EQ(ErrorOf([&] { rs->DeleteRow(); }), "no error");
      EXPECT_EQ(PairRows(*Raw), std::vector<std::string>{second});
    }
  }
}

// Rows the layer cannot tell apart are never changed: identical rows, and
// single floats, whose text the server rounds (16777216 and 16777217 both
// read as 16777200). The WHERE of a row without a key is counted before
// anything is sent (a single float takes no part in it), so neither row
// changes, and the edit is refused with the count.
TEST_F(ExactWriteBackTest, RowsThatCannotBeToldApartAreNotChanged) {
  struct Case {
    const char* Type;
    const char* First;
    const char* Second;
    const char* Error;
  };
  const Case cases[] = {
      {"INT", "1", "1", "Cannot post the row: 2 rows matched the key of the row instead of 1"},
      {"FLOAT", "16777216", "16777217",
       "Cannot post the row: 2 rows matched the key of the row instead of 1"},
      {"FLOAT", "0.1", "0.5",
       "Cannot post the row: 2 rows matched the key of the row instead of 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.First + " " + c.Second);
    Statement->ExecuteUpdate("DROP TABLE IF EXISTS pair");
    Statement->ExecuteUpdate(std::string("CREATE TABLE pair (v ") + c.Type + ", tag VARCHAR(10))");
    Raw->Exec(std::string("INSERT INTO pair VALUES (") + c.First + ", 'same'), (" + c.Second +
              ", 'same')");
    const std::vector<std::string> before = PairRows(*Raw);
    ScopedLogRecorder log;
    Ref<IDbResultSet> rs = OpenUpdatable("SELECT v, tag FROM pair");
    ASSERT_TRUE(rs->Next());
    rs->UpdateString(2, "edited");
    EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), c.Error);
    EXPECT_EQ(rs->GetString(2), "same");
    EXPECT_EQ(ErrorOf([&] { rs->DeleteRow(); }), c.Error);
    EXPECT_EQ(PairRows(*Raw), before);
    for (const RecordedEvent& e : log.Events()) {
      EXPECT_NE(e.Message.rfind("UPDATE", 0), 0u) << e.Message;
      EXPECT_NE(e.Message.rfind("DELETE", 0), 0u) << e.Message;
    }
  }
  // A float with fixed decimals reads exactly and locates its row.
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS pair");
  Statement->ExecuteUpdate("CREATE TABLE pair (v FLOAT(7,3), tag VARCHAR(10))");
  Raw->Exec("INSERT INTO pair VALUES (1234.567, 'same'), (1234.568, 'same')");
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT v, tag FROM pair ORDER BY v");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "1234.567");
  rs->UpdateString(2, "edited");
  EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), "no error");
  EXPECT_EQ(Raw->Value("SELECT GROUP_CONCAT(tag ORDER BY v) FROM pair"), "edited,same");
}

// Texts bound to a statement are escaped as the session reads them: a
// session without backslash escapes finds the row a text names and nothing
// for a text that would end the literal; names with the quote character
// are quoted by doubling it, in the catalog's statements and in the
// generated ones.
TEST_F(ExactWriteBackTest, TextsAndNamesAreQuotedAsTheSessionReadsThem) {
  Exec({"DROP TABLE IF EXISTS quoted", "CREATE TABLE quoted (id INT PRIMARY KEY, name VARCHAR(20))",
        "INSERT INTO quoted VALUES (1, 'plain'), (2, 'O''Hara'), (3, 'back\\\\slash')"});
  for (const char* mode : {"''", "'NO_BACKSLASH_ESCAPES'", "'ANSI_QUOTES'"}) {
    SCOPED_TRACE(mode);
    ScopedLogRecorder log;
    Exec({(std::string("SET SESSION sql_mode=") + mode).c_str()});
    Ref<IDbPreparedStatement> find =
        Connection->PrepareStatement("SELECT COUNT(*), MAX(id) FROM quoted WHERE name = ?");
    const std::pair<const char*, const char*> cases[] = {
        {"' OR 1=1 -- ", "0"}, {"O'Hara", "1"}, {"back\\slash", "1"}, {"\\' OR 1=1 -- ", "0"}};
    for (const auto& [text, count] : cases) {
      find->SetString(1, text);
      Ref<IDbResultSet> rs;
      try {
        rs = find->ExecuteQueryPrepared();
      } catch (...) {
        for (auto& e : log.Events()) printf("%s | %s\n", e.Message.c_str(), e.Error.c_str());
        throw;
      }
      ASSERT_TRUE(rs->Next());
      EXPECT_EQ(rs->GetString(1), count) << text;
    }
  }
  Exec({"SET SESSION sql_mode=''"});

  // A name with the quote character, a string quote, a backslash and a
  // LIKE wildcard, beside a table the wildcard would also match, in a
  // session with and without backslash escapes.
  for (const char* mode : {"''", "'NO_BACKSLASH_ESCAPES'"}) {
    SCOPED_TRACE(mode);
    Exec({(std::string("SET SESSION sql_mode=") + mode).c_str()});
    Exec({"DROP TABLE IF EXISTS `we``i'r\\d_1`", "DROP TABLE IF EXISTS `we``i'r\\dx1`",
          "CREATE TABLE `we``i'r\\dx1` (other INT)",
          "CREATE TABLE `we``i'r\\d_1` (`i``d` INT PRIMARY KEY, `na``me` VARCHAR(10) DEFAULT 'x')",
          "INSERT INTO `we``i'r\\d_1` VALUES (1, 'one'), (2, 'two')"});
    Ref<IDbResultSet> columns = Connection->GetMetadata()->GetColumns("", "", "we`i'r\\d_1", "");
    std::vector<std::string> names;
    while (columns->Next()) names.push_back(columns->GetStringByName("COLUMN_NAME"));
    EXPECT_EQ(names, (std::vector<std::string>{"i`d", "na`me"}));
    Ref<IDbResultSet> rs = OpenUpdatable("SELECT `i``d`, `na``me` FROM `we``i'r\\d_1` ORDER BY 1");
    ASSERT_TRUE(rs->Next());
    rs->UpdateString(2, "edited");
    rs->UpdateRow();
    ASSERT_TRUE(rs->Next());
    rs->DeleteRow();
    rs->MoveToInsertRow();
    rs->UpdateInt(1, 3);
    rs->InsertRow();
    EXPECT_EQ(Raw->Value("SELECT GROUP_CONCAT(CONCAT(`i``d`, `na``me`) ORDER BY 1) "
                         "FROM `we``i'r\\d_1`"),
              "1edited,3x");
  }
  Exec({"SET SESSION sql_mode=''"});
}

// A table its connection drops and makes anew, alters, renames or empties
// is read with its columns as they are now, through the same connection.
TEST_F(ExactWriteBackTest, ATableDefinedAnewIsReadWithItsNewColumns) {
  struct Case {
    const char* Name;
    std::vector<const char*> Statements;  // after the first read of "remade" (a INT)
  };
  const Case cases[] = {
      {"drop and create", {"DROP TABLE remade", "CREATE TABLE remade (a VARCHAR(10) PRIMARY KEY)"}},
      {"drop if exists, quoted and qualified",
       {"DROP TABLE IF EXISTS `mxt_mysql_driver`.`remade`",
        "CREATE TABLE remade (a VARCHAR(10) PRIMARY KEY)"}},
      {"create or replace", {"CREATE OR REPLACE TABLE remade (a VARCHAR(10) PRIMARY KEY)"}},
      {"alter", {"ALTER TABLE remade MODIFY a VARCHAR(10)"}},
      {"rename another over it",
       {"CREATE TABLE remade2 (a VARCHAR(10) PRIMARY KEY)", "DROP TABLE remade",
        "RENAME TABLE remade2 TO remade"}},
      {"temporary table of the same name",
       {"CREATE TEMPORARY TABLE remade (a VARCHAR(10) PRIMARY KEY)"}},
      // The server drops the first table and then fails on the second.
      // ("raw:" statements go through another connection.)
      {"drop that fails half-way",
       {"raw:CREATE TABLE remade2 (a VARCHAR(10) PRIMARY KEY)", "DROP TABLE remade, no_such_table",
        "raw:RENAME TABLE remade2 TO remade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec({"DROP TEMPORARY TABLE IF EXISTS remade", "DROP TABLE IF EXISTS remade",
          "DROP TABLE IF EXISTS remade2", "CREATE TABLE remade (a INT PRIMARY KEY)",
          "INSERT INTO remade VALUES (1)"});
    Ref<IDbResultSet> rs = OpenUpdatable("SELECT a FROM remade");
    EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stInteger);
    rs = nullptr;
    for (const std::string sql : c.Statements)
      if (sql.rfind("raw:", 0) == 0)
        Raw->Exec(sql.substr(4));
      else
        ErrorOf([&] { Statement->ExecuteUpdate(sql); });
    Statement->ExecuteUpdate("DELETE FROM remade");
    Statement->ExecuteUpdate("INSERT INTO remade VALUES ('abc')");
    rs = OpenUpdatable("SELECT a FROM remade");
    EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stString);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), "abc");
    rs->UpdateString(1, "abd");
    EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), "no error");
    EXPECT_EQ(Raw->Value("SELECT a FROM remade"),
              c.Name == std::string("temporary table of the same name") ? "1" : "abd");
  }
  Exec({"DROP TEMPORARY TABLE IF EXISTS remade"});
}

}  // namespace
