// Edited cached results written back to the server with generated
// statements, and the MySQL catalog of the live server.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/abstract_database_metadata.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"

namespace {

class MySQLWriteBackTest : public MySQLServerTest {
 protected:
  Ref<IDbResultSet> OpenUpdatable(const std::string& sql) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    statement->SetResultSetConcurrency(raUpdatable);
    return statement->ExecuteQuery(sql);
  }
  // One text value of a query on a second connection.
  std::string Seen(const std::string& sql) {
    if (!Other) Other = ConnectTo(Database());
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                      : std::string("<none>");
  }
  Ref<IDbConnection> Other;
};

TEST_F(MySQLWriteBackTest, InsertUpdateAndDeleteReachTheServer) {
  Exec({"DROP TABLE IF EXISTS wb",
        "CREATE TABLE wb (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
        "qty INT DEFAULT 7, flag ENUM('Y','N') DEFAULT 'N')",
        "INSERT INTO wb (name) VALUES ('first')"});
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT id, name, qty, flag FROM wb");
  ASSERT_TRUE(Supports<IDbCachedResultSet>(rs));
  ASSERT_TRUE(rs->Next());

  rs->MoveToInsertRow();
  rs->UpdateString(2, "second");
  rs->InsertRow();
  // The server's key is learned; the defaults are filled in.
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_EQ(Seen("SELECT CONCAT(name, qty, flag) FROM wb WHERE id = 2"), "second7N");

  // A NULL chosen for a new row is written as NULL, not as the default.
  rs->MoveToInsertRow();
  rs->UpdateString(2, "third");
  rs->UpdateNull(3);
  rs->InsertRow();
  EXPECT_EQ(Seen("SELECT CONCAT_WS('/', name, IFNULL(qty, 'null'), flag) FROM wb WHERE id = 3"),
            "third/null/N");
  Exec({"DELETE FROM wb WHERE id = 3"});

  ASSERT_TRUE(rs->First());
  rs->UpdateString(2, "renamed");
  rs->UpdateNull(3);  // an explicit null stays null
  rs->UpdateBoolean(4, true);
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT CONCAT_WS('/', name, IFNULL(qty, 'null'), flag) FROM wb WHERE id = 1"),
            "renamed/null/Y");

  rs->DeleteRow();
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM wb"), "1");
  EXPECT_EQ(Seen("SELECT name FROM wb"), "second");
}

// With cached updates, a row deleted while its image before the changes is
// shown (MoveToInitialRow) is deleted on the server, not updated.
TEST_F(MySQLWriteBackTest, DeletingWhileTheInitialImageIsShownDeletesTheRow) {
  Exec({"DROP TABLE IF EXISTS wb", "CREATE TABLE wb (id INT PRIMARY KEY, name VARCHAR(20))",
        "INSERT INTO wb VALUES (1, 'one'), (2, 'two')"});
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT id, name FROM wb ORDER BY id");
  Ref<IDbCachedResultSet> cached = RefCast<IDbCachedResultSet>(rs);
  cached->SetCachedUpdates(true);
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "changed");
  rs->UpdateRow();
  cached->MoveToInitialRow();
  EXPECT_EQ(rs->GetString(2), "one");
  rs->DeleteRow();
  cached->PostUpdates();
  EXPECT_EQ(Seen("SELECT GROUP_CONCAT(name) FROM wb"), "two");
}

// Catalog defaults of every kind of text and byte column are written as
// literals: a new row that leaves them unset gets them, in the cache (also
// the first row of an empty table) and on the server.
TEST_F(MySQLWriteBackTest, DefaultsOfTextAndByteColumnsAreLiterals) {
  Exec({"DROP TABLE IF EXISTS dq",
        "CREATE TABLE dq (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(5) DEFAULT 'v', "
        "vb VARBINARY(10) DEFAULT 'v b', bn BINARY(4) DEFAULT 'b-n', tx TEXT DEFAULT 'it''s', "
        "bl BLOB DEFAULT 'b''l', ch CHAR(4) DEFAULT 'a''b')"});
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT id, v, vb, bn, tx, bl, ch FROM dq");
  rs->MoveToInsertRow();
  rs->InsertRow();
  const std::string bn("b-n\0", 4);
  EXPECT_EQ(rs->GetString(2), "v");
  EXPECT_EQ(rs->GetString(3), "v b");
  EXPECT_EQ(rs->GetString(4), bn);
  EXPECT_EQ(rs->GetString(5), "it's");
  EXPECT_EQ(rs->GetString(6), "b'l");
  EXPECT_EQ(rs->GetString(7), "a'b");
  EXPECT_EQ(Seen("SELECT CONCAT_WS('/', v, vb, HEX(bn), tx, bl, ch) FROM dq"),
            "v/v b/622D6E00/it's/b'l/a'b");
}

TEST_F(MySQLWriteBackTest, GeneratedStatementsFollowTheOptions) {
  Exec({"DROP TABLE IF EXISTS gen",
        "CREATE TABLE gen (id INT PRIMARY KEY, a VARCHAR(10), b INT, c INT)",
        "INSERT INTO gen VALUES (1, 'x', NULL, 3)"});
  struct Case {
    const char* Update;
    const char* Where;
    const char* Sent;
  };
  const Case cases[] = {
      {"changed", "keyonly", "UPDATE mxt_mysql_driver.gen SET a='y' WHERE id=1"},
      {"all", "keyonly", "UPDATE mxt_mysql_driver.gen SET id=1,a='y',b=NULL,c=3 WHERE id=1"},
      // The generated text goes out as written (" IS NULL " ends in a blank).
      {"changed", "all",
       "UPDATE mxt_mysql_driver.gen SET a='y' WHERE id=1 AND a='x' AND b IS NULL  AND c=3"},
  };
  for (const Case& c : cases) {
    Exec({"UPDATE gen SET a='x'"});
    TStringList options;
    options.Add(std::string("update=") + c.Update);
    options.Add(std::string("where=") + c.Where);
    Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&options);
    statement->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, a, b, c FROM gen");
    ASSERT_TRUE(rs->Next());
    ScopedLogRecorder log;
    rs->UpdateString(2, "y");
    rs->UpdateRow();
    std::vector<std::string> updates;
    for (const RecordedEvent& e : log.Events())
      if (e.Message.rfind("UPDATE", 0) == 0) updates.push_back(e.Message);
    EXPECT_EQ(updates, std::vector<std::string>{c.Sent}) << c.Update << "/" << c.Where;
    // Nothing changed: nothing is sent.
    log.Events().clear();
    rs->UpdateString(2, "y");
    rs->UpdateRow();
    if (std::string(c.Update) == "changed") {
      EXPECT_TRUE(log.Events().empty());
    }
  }
}

TEST_F(MySQLWriteBackTest, AnUpdateThatMissesItsRowFailsAndKeepsTheRow) {
  Exec({"DROP TABLE IF EXISTS miss", "CREATE TABLE miss (id INT PRIMARY KEY, name VARCHAR(20))",
        "INSERT INTO miss VALUES (1, 'one'), (2, 'two')"});
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT id, name FROM miss ORDER BY id");
  ASSERT_TRUE(rs->Next());
  Seen("SELECT 1");
  Other->CreateStatement()->ExecuteUpdate("DELETE FROM miss WHERE id = 1");

  rs->UpdateString(2, "changed");
  EXPECT_THROW(rs->UpdateRow(), EDbSQLException);
  EXPECT_EQ(rs->GetString(2), "one");
  EXPECT_THROW(rs->DeleteRow(), EDbSQLException);

  // An unchanged value still matches its row: matched rows count.
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "two");
  EXPECT_NO_THROW(rs->UpdateRow());
}

TEST_F(MySQLWriteBackTest, ARowThatCannotBeNamedIsNeverWritten) {
  Exec({"DROP TABLE IF EXISTS nokey", "CREATE TABLE nokey (b BLOB, t TEXT)",
        "INSERT INTO nokey VALUES ('x', 'a'), ('x', 'a')"});
  Ref<IDbResultSet> rs = OpenUpdatable("SELECT b, t FROM nokey");
  ASSERT_TRUE(rs->Next());
  EXPECT_THROW(rs->DeleteRow(), EDbSQLException);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM nokey"), "2");
}

TEST_F(MySQLWriteBackTest, AStreamedResultScrollsWithoutCatalogQueriesInTheWay) {
  Exec({"DROP TABLE IF EXISTS st", "CREATE TABLE st (id INT PRIMARY KEY, d DATE)",
        "INSERT INTO st VALUES (1, '2004-03-05'), (2, NULL), (3, '2005-01-01')"});
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&options);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, d FROM st ORDER BY id");
  ASSERT_TRUE(Supports<IDbCachedResultSet>(rs));
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 1);
  EXPECT_FALSE(rs->IsNull(2));
  ASSERT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetInt(1), 3);
  ASSERT_TRUE(rs->MoveAbsolute(2));
  EXPECT_TRUE(rs->IsNull(2));
  EXPECT_EQ(rs->GetMetadata()->GetColumnName(1), "id");  // completed once the rows are read
}

// A streamed result that may change rows reads the rest of its rows before
// it posts (nothing else can run on the connection meanwhile), and then
// writes the change: it reaches the server and the rows read later stay in
// the cache.
TEST_F(MySQLWriteBackTest, AStreamedUpdatableResultPostsItsChanges) {
  Exec({"DROP TABLE IF EXISTS st", "CREATE TABLE st (id INT PRIMARY KEY, name VARCHAR(10))",
        "INSERT INTO st VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&options);
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, name FROM st ORDER BY id");
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "changed");
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT name FROM st WHERE id = 1"), "changed");
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 4);
  rs->UpdateString(2, "new");
  rs->InsertRow();
  EXPECT_EQ(Seen("SELECT name FROM st WHERE id = 4"), "new");
  ASSERT_TRUE(rs->MoveAbsolute(3));
  EXPECT_EQ(rs->GetString(2), "c");
  EXPECT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetInt(1), 4);
}

class MySQLCatalogTest : public MySQLServerTest {
 protected:
  TDbAbstractDatabaseMetadata& Catalog() {
    return *dynamic_cast<TDbAbstractDatabaseMetadata*>(Connection->GetMetadata().Get());
  }
};

TEST_F(MySQLCatalogTest, ReadsDatabasesTablesAndColumns) {
  Exec({"DROP TABLE IF EXISTS cat1", "DROP TABLE IF EXISTS `a_b`", "DROP TABLE IF EXISTS axb",
        "CREATE TABLE cat1 (u INT(11) UNSIGNED, d DECIMAL(10,2) DEFAULT 1.50, t TEXT, "
        "e ENUM('Y','N') DEFAULT 'Y', s SET('a','b'), v VARCHAR(10) NOT NULL DEFAULT 'abc', "
        "ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, n INT)",
        "CREATE TABLE `a_b` (only_here INT)", "CREATE TABLE axb (other INT)"});
  bool found = false;
  Ref<IDbResultSet> catalogs = Catalog().GetCatalogs();
  while (catalogs->Next()) found = found || catalogs->GetString(1) == Database();
  EXPECT_TRUE(found);

  Ref<IDbResultSet> tables = Catalog().GetTables("", "", "cat%", {});
  ASSERT_TRUE(tables->Next());
  EXPECT_EQ(tables->GetStringByName("TABLE_NAME"), "cat1");
  EXPECT_EQ(tables->GetStringByName("TABLE_TYPE"), "TABLE");
  EXPECT_EQ(tables->GetStringByName("TABLE_CAT"), Database());

  struct Case {
    const char* Column;
    TDbSQLType Type;
    const char* TypeName;
    int Size;
    int Digits;
    const char* Default;  // null: no default
  };
  const Case cases[] = {
      {"u", stLong, "int", 11, 0, nullptr},
      {"d", stDouble, "decimal", 10, 2, "1.50"},
      {"t", stAsciiStream, "text", 65535, 0, nullptr},
      {"e", stBoolean, "enum", 3, 0, "'Y'"},
      {"s", stString, "set", 0, 0, nullptr},
      {"v", stString, "varchar", 10, 0, "'abc'"},
      {"ts", stTimestamp, "timestamp", 19, 0, "CURRENT_TIMESTAMP"},
      {"n", stInteger, "int", 11, 0, nullptr},
  };
  Ref<IDbResultSet> columns = Catalog().GetColumns("", "", "cat1", "");
  int ordinal = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(columns->Next()) << c.Column;
    EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), c.Column);
    EXPECT_EQ(columns->GetIntByName("DATA_TYPE"), c.Type) << c.Column;
    EXPECT_EQ(columns->GetStringByName("TYPE_NAME"), c.TypeName) << c.Column;
    EXPECT_EQ(columns->GetIntByName("COLUMN_SIZE"), c.Size) << c.Column;
    EXPECT_EQ(columns->GetIntByName("DECIMAL_DIGITS"), c.Digits) << c.Column;
    EXPECT_EQ(columns->GetIntByName("ORDINAL_POSITION"), ++ordinal);
    if (c.Default)
      EXPECT_EQ(columns->GetStringByName("COLUMN_DEF"), c.Default) << c.Column;
    else
      EXPECT_TRUE(columns->IsNullByName("COLUMN_DEF")) << c.Column;
  }
  EXPECT_FALSE(columns->Next());

  // An exact name with "_" reads that table only.
  Ref<IDbResultSet> exact = Catalog().GetColumns("", "", "a_b", "");
  ASSERT_TRUE(exact->Next());
  EXPECT_EQ(exact->GetStringByName("COLUMN_NAME"), "only_here");
  EXPECT_FALSE(exact->Next());
  // A name with a quote is escaped, not broken.
  EXPECT_FALSE(Catalog().GetTables("", "", "x'y", {})->Next());
}

// A view's columns show nothing of the columns its table computes: the
// view's definition names the table's column each of its columns is,
// through a view over it too. Expressions (a literal with a comma and
// "from", a subquery) are passed over.
TEST_F(MySQLCatalogTest, ViewColumnsTheTableComputes) {
  Exec({"DROP VIEW IF EXISTS vgen2, `vgen v``1`", "DROP TABLE IF EXISTS vgen",
        "CREATE TABLE vgen (id INT AUTO_INCREMENT PRIMARY KEY, a INT, g INT AS (a - 1) VIRTUAL, "
        "s INT AS (a * 2) STORED)",
        "CREATE VIEW `vgen v``1` AS SELECT 'x, y from' AS lit, a + 1 AS e, g AS `g``x`, id, "
        "(SELECT MAX(g) FROM vgen) AS sub, a, s FROM vgen",
        "CREATE VIEW vgen2 AS SELECT s AS s2, `g``x` AS g2, a FROM `vgen v``1`"});
  const auto writable = [&](const std::string& view) {
    std::string shown;
    Ref<IDbResultSet> columns = Catalog().GetColumns("", "", view, "");
    while (columns->Next())
      shown += columns->GetStringByName("COLUMN_NAME") + "=" +
               (columns->GetBooleanByName("WRITABLE") ? "1 " : "0 ");
    return shown;
  };
  EXPECT_EQ(writable("vgen v`1"), "lit=1 e=1 g`x=0 id=1 sub=1 a=1 s=0 ");
  EXPECT_EQ(writable("vgen2"), "s2=0 g2=0 a=1 ");
  Exec({"DROP VIEW vgen2, `vgen v``1`", "DROP TABLE vgen"});
}

TEST_F(MySQLCatalogTest, ReadsKeysIndexesAndPrivileges) {
  Exec({"DROP TABLE IF EXISTS keyed",
        "CREATE TABLE keyed (a INT, b INT, c INT, PRIMARY KEY (a, b), KEY by_c (c))"});
  Ref<IDbResultSet> keys = Catalog().GetPrimaryKeys("", "", "keyed");
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), "a");
  EXPECT_EQ(keys->GetIntByName("KEY_SEQ"), 1);
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), "b");
  EXPECT_FALSE(keys->Next());

  Ref<IDbResultSet> indexes = Catalog().GetIndexInfo("", "", "keyed", false, false);
  int primary = 0, byC = 0;
  while (indexes->Next()) {
    if (indexes->GetStringByName("INDEX_NAME") == "PRIMARY") {
      ++primary;
      EXPECT_FALSE(indexes->GetBooleanByName("NON_UNIQUE"));
    } else if (indexes->GetStringByName("INDEX_NAME") == "by_c") {
      ++byC;
      EXPECT_TRUE(indexes->GetBooleanByName("NON_UNIQUE"));
    }
  }
  EXPECT_EQ(primary, 2);
  EXPECT_EQ(byC, 1);
  try {
    Catalog().GetPrimaryKeys("", "", "");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Table is not specified");
  }

  Exec({"CREATE USER IF NOT EXISTS 'mxt_reader'@'localhost'",
        "GRANT SELECT, INSERT ON mxt_mysql_driver.keyed TO 'mxt_reader'@'localhost'"});
  Ref<IDbResultSet> privileges = Catalog().GetTablePrivileges("", "", "keyed");
  std::vector<std::string> seen;
  while (privileges->Next())
    if (privileges->GetStringByName("GRANTEE") == "mxt_reader@localhost")
      seen.push_back(privileges->GetStringByName("PRIVILEGE"));
  EXPECT_EQ(seen, (std::vector<std::string>{"Select", "Insert"}));
  EXPECT_EQ(Catalog().GetTypeInfo()->GetMetadata()->GetColumnCount(), 18);
  EXPECT_TRUE(Catalog().SupportsUnionAll());
}

}  // namespace

namespace {

// Another workstation changes a table after this connection read its
// catalog: the values of every later result are read by the types the
// server gives them, never by the stale catalog's; a column whose types
// disagree is not written, and the next result reads the catalog anew.
TEST_F(MySQLWriteBackTest, ATableChangedElsewhereIsReadByTheServersTypes) {
  Exec({"SET SESSION sql_mode=''", "DROP TABLE IF EXISTS moved",
        "CREATE TABLE moved (id INT PRIMARY KEY, d DATE, x VARCHAR(30), n INT)",
        "INSERT INTO moved VALUES (1, '0000-00-00', 'text', 5)"});
  const std::string sql = "SELECT id, d, x, n FROM moved ORDER BY id";
  OpenUpdatable(sql)->Close();  // the catalog is read and kept
  Seen("SELECT 1");
  Ref<IDbStatement> other = Other->CreateStatement();
  other->ExecuteUpdate("SET SESSION sql_mode=''");
  other->ExecuteUpdate("DROP TABLE moved");
  other->ExecuteUpdate("CREATE TABLE moved (id INT PRIMARY KEY, d TIME, x DATETIME, n INT)");
  other->ExecuteUpdate("INSERT INTO moved VALUES (1, '00:00:00', '2005-03-15 12:30:45', 5)");
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);

  Ref<IDbStatement> stored = Connection->CreateStatement();
  bool first = true;
  for (Ref<IDbResultSet> rs : {OpenUpdatable(sql), stored->ExecuteQuery(sql)}) {
    ASSERT_TRUE(rs->Next());
    Ref<IDbResultSetMetadata> m = rs->GetMetadata();
    // The stale catalog cannot say how to write the changed columns.
    EXPECT_EQ(m->IsReadOnly(2), first);
    EXPECT_EQ(m->IsWritable(3), !first);
    first = false;
    EXPECT_EQ(m->GetColumnType(2), stTime);
    EXPECT_EQ(m->GetColumnType(3), stTimestamp);
    EXPECT_EQ(rs->GetTime(2), 0);
    EXPECT_FALSE(rs->WasNull());
    EXPECT_EQ(rs->GetTimestamp(3), moment);
    EXPECT_FALSE(rs->WasNull());
    EXPECT_EQ(rs->GetInt(4), 5);
    rs->Close();
  }
  // The catalog has been read anew: the columns are written again.
  Ref<IDbResultSet> rs = OpenUpdatable(sql);
  ASSERT_TRUE(rs->Next());
  EXPECT_FALSE(rs->GetMetadata()->IsReadOnly(2));
  rs->UpdateTime(2, EncodeTime(10, 11, 12, 0));
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT d FROM moved WHERE id = 1"), "10:11:12");
}

}  // namespace
