// The SQLite catalog against a real database file: tables and views,
// columns with their defaults and NOT NULL, keys, indexes without the
// engine's own, the type list, and names with quotes written safely.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/sqlite/sqlite_fixture.h"

namespace {

// Builds one small schema in a fresh fixture database and asks the connection's metadata object
// about it, comparing the rows of each answer with what the CREATE statements imply. SetUp runs
// before each test, so a table one test adds is not there for the next. Most answers pass through
// Column, which reads a result set to its end and keeps one named column in row order. The tests
// share the connection as well as the catalog, since one of them changes the schema through it and
// expects the catalog to notice.
class SQLiteMetadataTest : public SQLiteFixture {
 protected:
  void SetUp() override {
    SQLiteFixture::SetUp();
    Connection = Connect();
    // Each statement feeds a later check: UNIQUE (code) makes an index of the engine's own,
    // item_note spans two columns, and the last table has a quote in both its name and its key
    // column.
    Exec(
        Connection,
        {"CREATE TABLE item (id INTEGER PRIMARY KEY, code VARCHAR(30) NOT NULL DEFAULT x, "
         "qty NUMERIC(10,2) DEFAULT 7, note TEXT, UNIQUE (code))",
         "CREATE INDEX item_note ON item (note, qty)", "CREATE UNIQUE INDEX item_qty ON item (qty)",
         "CREATE VIEW item_view AS SELECT id FROM item",
         "CREATE TABLE \"it's\" (\"a'b\" INT PRIMARY KEY, c INT)"});
    Catalog = Connection->GetMetadata();
  }
  // The values of one column over all rows.
  static std::vector<std::string> Column(const Ref<IDbResultSet>& rs, const char* name) {
    std::vector<std::string> values;
    while (rs->Next()) values.push_back(rs->GetStringByName(name));
    return values;
  }

  Ref<IDbConnection> Connection;
  // Declared after Connection, so this reference is released first when the fixture is destroyed.
  Ref<IDbDatabaseMetadata> Catalog;
};

using Names = std::vector<std::string>;

TEST_F(SQLiteMetadataTest, TablesAndViews) {
  // Empty names and an empty type list filter nothing, so both tables and the view come back.
  Ref<IDbResultSet> rs = Catalog->GetTables("", "", "", {});
  // A set, because the order of the rows is not part of this check.
  std::set<std::string> seen;
  while (rs->Next())
    seen.insert(rs->GetStringByName("TABLE_NAME") + ":" + rs->GetStringByName("TABLE_TYPE"));
  EXPECT_EQ(seen, (std::set<std::string>{"item:TABLE", "item_view:VIEW", "it's:TABLE"}));
  EXPECT_EQ(Column(Catalog->GetTables("", "", "", {"VIEW"}), "TABLE_NAME"), Names{"item_view"});
  // The type is given in lower case here and still matches TABLE.
  EXPECT_EQ(Column(Catalog->GetTables("", "", "it's", {"table"}), "TABLE_NAME"), Names{"it's"});
  // The pattern alone would also match item_view; the type filter leaves just item.
  EXPECT_EQ(Column(Catalog->GetTables("", "", "item%", {"TABLE"}), "TABLE_NAME"), Names{"item"});
  EXPECT_EQ(Column(Catalog->GetTables("", "", "", {"SYNONYM"}), "TABLE_NAME"), Names{});
  // The main database by its name; a name with a quote is no injection.
  EXPECT_EQ(Column(Catalog->GetTables("main", "", "item", {}), "TABLE_CAT"), Names{"main"});
  EXPECT_THROW(Catalog->GetTables("x\".y", "", "", {}), EDbSQLException);

  // Cached, but forgotten when this connection changes the catalog: a table
  // it made since is seen at once.
  EXPECT_EQ(Column(Catalog->GetTables("", "", "later", {}), "TABLE_NAME"), Names{});
  Exec(Connection, {"CREATE TABLE later (n INT)"});
  EXPECT_EQ(Column(Catalog->GetTables("", "", "later", {}), "TABLE_NAME"), Names{"later"});
}

TEST_F(SQLiteMetadataTest, ColumnsWithDefaultsAndNotNull) {
  Ref<IDbResultSet> rs = Catalog->GetColumns("", "", "item", "");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetStringByName("COLUMN_NAME"), "id");
  EXPECT_EQ(rs->GetStringByName("TYPE_NAME"), "INTEGER");
  // In SQLite an INTEGER PRIMARY KEY column is an alias of the rowid, so the engine numbers it
  // without an AUTOINCREMENT keyword.
  EXPECT_TRUE(rs->GetBooleanByName("AUTO_INCREMENT"));
  EXPECT_EQ(rs->GetIntByName("ORDINAL_POSITION"), 1);
  ASSERT_TRUE(rs->Next());
  // VARCHAR(30) is split: the bare name arrives here and the 30 in COLUMN_SIZE.
  EXPECT_EQ(rs->GetStringByName("TYPE_NAME"), "VARCHAR");
  EXPECT_EQ(rs->GetIntByName("DATA_TYPE"), stString);
  EXPECT_EQ(rs->GetIntByName("COLUMN_SIZE"), 30);
  EXPECT_EQ(rs->GetIntByName("NULLABLE"), 0);
  EXPECT_EQ(rs->GetStringByName("IS_NULLABLE"), "NO");
  // The bare word x of the DEFAULT clause comes back as a quoted text literal, while the number 7
  // of qty stays unquoted.
  EXPECT_EQ(rs->GetStringByName("COLUMN_DEF"), "'x'");
  EXPECT_FALSE(rs->GetBooleanByName("AUTO_INCREMENT"));
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetIntByName("DATA_TYPE"), stBigDecimal);
  EXPECT_EQ(rs->GetIntByName("DECIMAL_DIGITS"), 2);
  EXPECT_EQ(rs->GetStringByName("COLUMN_DEF"), "7");
  EXPECT_EQ(rs->GetStringByName("IS_NULLABLE"), "YES");
  ASSERT_TRUE(rs->Next());
  // The note column declares no default, which reads as null and not as an empty text.
  EXPECT_TRUE(rs->IsNull(rs->FindColumn("COLUMN_DEF")));
  EXPECT_FALSE(rs->Next());
  // The column pattern is applied; the table name is a name, not a pattern.
  EXPECT_EQ(Column(Catalog->GetColumns("", "", "item", "q%"), "COLUMN_NAME"), Names{"qty"});
  EXPECT_EQ(Column(Catalog->GetColumns("", "", "%", ""), "COLUMN_NAME"), Names{});
  EXPECT_EQ(Column(Catalog->GetColumns("", "", "it's", ""), "COLUMN_NAME"), (Names{"a'b", "c"}));
}

TEST_F(SQLiteMetadataTest, KeysIndexesAndTypes) {
  EXPECT_EQ(Column(Catalog->GetPrimaryKeys("", "", "item"), "COLUMN_NAME"), Names{"id"});
  EXPECT_EQ(Column(Catalog->GetPrimaryKeys("", "", "it's"), "COLUMN_NAME"), Names{"a'b"});
  // The engine's own indexes of UNIQUE and PRIMARY KEY constraints are left out.
  Ref<IDbResultSet> rs = Catalog->GetIndexInfo("", "", "item", false, false);
  // Each row becomes index:column:position:uniqueness. Positions count from 1 within an index, so
  // item_note on (note, qty) gives note:1 and qty:2.
  std::vector<std::string> rows;
  while (rs->Next())
    rows.push_back(rs->GetStringByName("INDEX_NAME") + ":" + rs->GetStringByName("COLUMN_NAME") +
                   ":" + rs->GetStringByName("ORDINAL_POSITION") + ":" +
                   (rs->GetBooleanByName("NON_UNIQUE") ? "non-unique" : "unique"));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Names{"item_note:note:1:non-unique", "item_note:qty:2:non-unique",
                         "item_qty:qty:1:unique"}));
  // With the fourth argument true the non-unique item_note drops out.
  EXPECT_EQ(Column(Catalog->GetIndexInfo("", "", "item", true, false), "INDEX_NAME"),
            Names{"item_qty"});
  // The key here is INT, not INTEGER, so SQLite backs it with an automatic index; that one must
  // stay hidden, leaving no rows.
  EXPECT_EQ(Column(Catalog->GetIndexInfo("", "", "it's", false, false), "INDEX_NAME"), Names{});

  rs = Catalog->GetTypeInfo();
  int rowsSeen = 0;
  while (rs->Next()) {
    ++rowsSeen;
    const std::string name = rs->GetStringByName("TYPE_NAME");
    EXPECT_EQ(rs->GetBooleanByName("AUTO_INCREMENT"), name == "INTEGER") << name;
    if (name == "VARCHAR") {
      EXPECT_EQ(rs->GetStringByName("LITERAL_PREFIX"), "'");
    }
    if (name == "BIGINT") {
      EXPECT_EQ(rs->GetIntByName("DATA_TYPE"), stLong);
      EXPECT_EQ(rs->GetIntByName("PRECISION"), 16);
    }
  }
  // Without the count, an empty type list would skip the loop and pass every check in it.
  EXPECT_EQ(rowsSeen, 22);
  EXPECT_EQ(Column(Catalog->GetTableTypes(), "TABLE_TYPE"), (Names{"TABLE", "VIEW"}));
  EXPECT_EQ(Catalog->GetDatabaseProductName(), "SQLite");
  EXPECT_TRUE(Catalog->SupportsResultSetType(rkForwardOnly));
  EXPECT_FALSE(Catalog->SupportsResultSetType(rkScrollInsensitive));
}

}  // namespace
