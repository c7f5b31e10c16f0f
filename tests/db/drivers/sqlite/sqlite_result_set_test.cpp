// The SQLite result set and resolver against real database files: the
// getters' readings of value texts, the maximum row count, the native
// forward-only reading, and a key the engine numbers read back through a
// cached result set.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"
#include "tests/db/drivers/sqlite/sqlite_fixture.h"

namespace {

class SQLiteResultSetTest : public SQLiteFixture {
 protected:
  void SetUp() override {
    SQLiteFixture::SetUp();
    Connection = Connect();
  }
  // The one row of a SELECT of `expression` from a table of one column of
  // the declared type holding `value`, on a forward-only (native) result.
  // The result before is released first: its machine, still running, keeps
  // the table from being dropped.
  Ref<IDbResultSet> Row(const char* type, const std::string& value) {
    if (Current) Current->Close();
    Exec(Connection, {"DROP TABLE IF EXISTS v"});
    Connection->CreateStatement()->ExecuteUpdate(std::string("CREATE TABLE v (x ") + type + ")");
    Connection->CreateStatement()->ExecuteUpdate("INSERT INTO v VALUES (" + value + ")");
    Ref<IDbStatement> statement = Connection->CreateStatement();
    statement->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT x FROM v");
    EXPECT_TRUE(rs->Next());
    Current = rs;
    return rs;
  }

  Ref<IDbConnection> Connection;
  Ref<IDbResultSet> Current;
};

TEST_F(SQLiteResultSetTest, DatesAndTimes) {
  const TDateTime day = EncodeDate(2004, 2, 29);
  const TDateTime time = EncodeTime(10, 11, 12, 0);
  Ref<IDbResultSet> rs = Row("TIMESTAMP", "'2004-02-29 10:11:12'");
  EXPECT_EQ(rs->GetDate(1), day);
  EXPECT_NEAR(rs->GetTime(1), time, 1e-9);
  EXPECT_NEAR(rs->GetTimestamp(1), day + time, 1e-9);
  // The compact form of 14 digits, year first.
  rs = Row("TIMESTAMP", "'20040229101112'");
  EXPECT_NEAR(rs->GetTimestamp(1), day + time, 1e-9);
  EXPECT_EQ(rs->GetDate(1), day);
  rs = Row("TIME", "'10:11:12'");
  EXPECT_NEAR(rs->GetTime(1), time, 1e-9);
  // No date: 0, read as null.
  rs = Row("DATE", "'no date'");
  EXPECT_EQ(rs->GetDate(1), 0);
  EXPECT_TRUE(rs->WasNull());
}

TEST_F(SQLiteResultSetTest, BooleansNumbersAndTexts) {
  struct Case {
    const char* Value;
    bool Boolean;
  };
  for (const Case& c : {Case{"'yes'", true}, Case{"'2'", true}, Case{"'no'", false},
                        Case{"'Y'", true}, Case{"'T'", true}, Case{"'0'", false}}) {
    EXPECT_EQ(Row("BOOLEAN", c.Value)->GetBoolean(1), c.Boolean) << c.Value;
  }
  // A text that is no number is never read as one.
  EXPECT_THROW(Row("INTEGER", "'abc'")->GetInt(1), EDbSQLException);
  EXPECT_EQ(Row("BIGINT", "9223372036854775807")->GetLong(1), INT64_MAX);
  EXPECT_EQ(Row("INTEGER", "-7")->GetInt(1), -7);
  // Doubles come back exactly, beyond the engine's own 15-digit texts.
  EXPECT_EQ(Row("DOUBLE", "0.30000000000000004")->GetDouble(1), 0.1 + 0.2);
  EXPECT_EQ(Row("DOUBLE", "1e300")->GetDouble(1), 1e300);
  EXPECT_EQ(Row("VARCHAR(20)", "'Čáp'")->GetString(1), "Čáp");
  Ref<IDbResultSet> rs = Row("TEXT", "NULL");
  EXPECT_TRUE(rs->IsNull(1));
  EXPECT_EQ(rs->GetPChar(1), nullptr);
  EXPECT_TRUE(rs->WasNull());
}

// An expression has no declared type: a text of 255 characters.
TEST_F(SQLiteResultSetTest, ExpressionColumnsAndNoRows) {
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT 1 + 1 AS two");
  EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stString);
  EXPECT_EQ(rs->GetMetadata()->GetPrecision(1), 255);
  EXPECT_THROW(rs->GetString(1), EDbSQLException);  // before the first row
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_FALSE(rs->Next());
  try {
    rs->GetString(1);
    FAIL() << "a value after the last row";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Row data is not available");
  }
  Exec(Connection, {"CREATE TABLE e (n INT)"});
  rs = statement->ExecuteQuery("SELECT n FROM e");
  EXPECT_FALSE(rs->Next());
  EXPECT_FALSE(rs->Next());
}

TEST_F(SQLiteResultSetTest, MaximumRows) {
  Exec(Connection, {"CREATE TABLE m (n INT)",
                    "INSERT INTO m VALUES (1), (2), (3), (4), (5)"});
  for (TDbResultSetKind kind : {rkForwardOnly, rkScrollInsensitive}) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    statement->SetResultSetType(kind);
    statement->SetMaxRows(3);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT n FROM m ORDER BY n");
    int rows = 0;
    while (rs->Next()) EXPECT_EQ(rs->GetInt(1), ++rows);
    EXPECT_EQ(rows, 3) << kind;
  }
  // A result left unread holds no lock that keeps others from writing.
  Ref<IDbStatement> open = Connection->CreateStatement();
  open->SetMaxRows(1);
  Ref<IDbResultSet> rs = open->ExecuteQuery("SELECT n FROM m");
  Exec(Connect(), {"DELETE FROM m WHERE n = 5"});
  EXPECT_EQ(Value(Connection, "SELECT COUNT(*) FROM m"), "4");
}

// A row inserted through a cached result set with its INTEGER PRIMARY KEY
// left null gets the number the engine gave it; the key column is
// nullable and auto-increment.
TEST_F(SQLiteResultSetTest, IntegerPrimaryKeyReadBackAfterInsert) {
  Exec(Connection, {"CREATE TABLE k (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, "
                    "data BLOB)",
                    "INSERT INTO k (id, name) VALUES (40, 'first')"});
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, name, data FROM k");
  EXPECT_TRUE(rs->GetMetadata()->IsAutoIncrement(1));
  EXPECT_EQ(rs->GetMetadata()->IsNullable(1), nlNullable);
  EXPECT_EQ(rs->GetMetadata()->IsNullable(2), nlNoNulls);
  rs->MoveToInsertRow();
  rs->UpdateString(2, "second");
  const std::string bytes("a\0%b'", 5);
  rs->UpdateBytes(3, TByteDynArray(bytes.begin(), bytes.end()));
  rs->InsertRow();
  EXPECT_EQ(rs->GetLong(1), 41);
  EXPECT_EQ(Value(Connect(), "SELECT name FROM k WHERE id = 41"), "second");
  rs->UpdateString(2, "renamed");
  rs->UpdateRow();
  Ref<IDbResultSet> again = Connect()->CreateStatement()->ExecuteQuery(
      "SELECT name, data FROM k WHERE id = 41");
  ASSERT_TRUE(again->Next());
  EXPECT_EQ(again->GetString(1), "renamed");
  EXPECT_EQ(BytesToString(again->GetBytes(2)), bytes);
  EXPECT_EQ(again->GetBlob(2)->GetString(), bytes);
}

// Another connection re-creates a table this connection has read: the
// next result types the columns by the new table and edits its rows (a
// description kept from before read the new text column as a timestamp and
// refused every edit).
TEST_F(SQLiteResultSetTest, ATableReCreatedByAnotherConnectionIsReadAsItIsNow) {
  Exec(Connection, {"CREATE TABLE s (v TIMESTAMP, note VARCHAR(10))",
                    "INSERT INTO s VALUES ('2005-03-15 10:00:00', 'x')"});
  auto editFirst = [this] {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    statement->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT v, note FROM s");
    EXPECT_TRUE(rs->Next());
    const TDbSQLType type = rs->GetMetadata()->GetColumnType(1);
    rs->UpdateString(2, "y");
    rs->UpdateRow();
    return type;
  };
  EXPECT_EQ(editFirst(), stTimestamp);
  Exec(Connect(), {"DROP TABLE s", "CREATE TABLE s (v VARCHAR(10), note VARCHAR(10))",
                   "INSERT INTO s VALUES ('ab', 'x')"});
  EXPECT_EQ(editFirst(), stString);
  EXPECT_EQ(Value(Connect(), "SELECT note FROM s WHERE v = 'ab'"), "y");
}

}  // namespace
