// What a statement does, told from its first words: whether it can return
// rows, and which tables a definition statement changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/drivers/mysql/mysql_statement_analyser.h"

namespace {

TEST(MySQLStatementScan, StatementsThatReturnNoRows) {
  const std::pair<const char*, bool> cases[] = {
      {"UPDATE t SET a = 1", true},
      {"  /* note */ insert into t values (1)", true},
      {"# note\n-- more\nDELETE FROM t", true},
      {"DELETE FROM t RETURNING a", false},
      {"INSERT INTO t VALUES ('RETURNING')", true},  // a word in a string
      {"REPLACE INTO t SELECT * FROM u RETURNING *", false},
      {"create table t (a int)", true},
      {"SET @a = (SELECT 1)", true},
      {"SET STATEMENT max_statement_time=1 FOR SELECT 1", false},
      {"SET STATEMENT max_statement_time=1 FOR UPDATE t SET a = 1", true},
      {"SELECT 1", false},
      {"(SELECT 1)", false},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false},
      {"SHOW TABLES", false},
      {"CALL p()", false},
      {"/*!40101 SET NAMES utf8 */", false},  // a versioned comment is not looked into
      {"--1", false},
      {"", false},
  };
  for (const auto& [sql, noRows] : cases)
    EXPECT_EQ(MySqlStatementReturnsNoRows(sql), noRows) << sql;
  // A session without backslash escapes: a backslash before a quote is a
  // character of the string, and the string ends at that quote.
  const char* returning = "INSERT INTO t VALUES ('a\\') RETURNING id";
  EXPECT_FALSE(MySqlStatementReturnsNoRows(returning, false));
}

TEST(MySQLStatementScan, DefinitionsNameTheTablesTheyChange) {
  struct Case {
    const char* Sql;
    TDbMySQLCatalogChange Change;
    std::vector<std::string> Tables;  // database.table
  };
  const Case cases[] = {
      {"SELECT * FROM t", ccNone, {}},
      {"INSERT INTO t VALUES (1)", ccNone, {}},
      {"CREATE TABLE t (a INT)", ccTables, {".t"}},
      {"create or replace temporary table if not exists `d`.`we``ird` (a int)",
       ccTables,
       {"d.we`ird"}},
      {"DROP TABLE IF EXISTS a, db.b , `c`", ccTables, {".a", "db.b", ".c"}},
      {"DROP TEMPORARY TABLE _01_psmes", ccTables, {"._01_psmes"}},
      {"ALTER ONLINE IGNORE TABLE t ADD COLUMN b INT", ccTables, {".t"}},
      {"ALTER TABLE t RENAME TO u", ccEverything, {}},
      {"RENAME TABLE a TO b, db.c TO db.d", ccTables, {".a", ".b", "db.c", "db.d"}},
      {"TRUNCATE TABLE t", ccTables, {".t"}},
      {"TRUNCATE t2", ccTables, {".t2"}},
      {"CREATE UNIQUE INDEX i ON t (a)", ccTables, {".t"}},
      {"DROP INDEX i ON db.t", ccTables, {"db.t"}},
      {"CREATE VIEW v AS SELECT 1", ccEverything, {}},
      {"DROP DATABASE d", ccEverything, {}},
      {"CREATE USER u", ccNone, {}},
      {"SET STATEMENT lock_wait_timeout=1 FOR DROP TABLE t", ccTables, {".t"}},
  };
  for (const Case& c : cases) {
    std::vector<TDbMySQLTableName> tables;
    EXPECT_EQ(MySqlCatalogChange(c.Sql, tables), c.Change) << c.Sql;
    std::vector<std::string> names;
    for (const TDbMySQLTableName& table : tables)
      names.push_back(table.Database + "." + table.Table);
    EXPECT_EQ(names, c.Tables) << c.Sql;
  }
}

}  // namespace
