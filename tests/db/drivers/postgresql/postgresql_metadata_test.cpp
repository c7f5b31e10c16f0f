// The PostgreSQL catalog against a PostgreSQL 15 server: tables, columns
// with their defaults, keys, indexes, privileges, sequences, procedures and
// the answers that depend on the server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

// The values of one column of every row, as texts ("<null>" for null).
std::vector<std::string> ColumnOf(const Ref<IDbResultSet>& rs, const std::string& name) {
  std::vector<std::string> values;
  // Rewinds first, so a result whose cursor has already moved still yields all its rows.
  rs->BeforeFirst();
  while (rs->Next()) {
    // WasNull answers for the getter called last, so the text must be read into a variable before
    // the null test. The text alone couldn't tell a null from an empty string.
    const std::string value = rs->GetStringByName(name);
    values.push_back(rs->WasNull() ? std::string("<null>") : value);
  }
  return values;
}

// The rows of a result as texts of the named columns joined by "|".
std::vector<std::string> RowsOf(const Ref<IDbResultSet>& rs, std::vector<std::string> names) {
  std::vector<std::string> rows;
  // Rewinding here too makes the outcome independent of where an earlier reader left the cursor.
  rs->BeforeFirst();
  while (rs->Next()) {
    std::string row;
    for (const std::string& name : names) {
      const std::string value = rs->GetStringByName(name);
      // The null test belongs to the read just above, so no other getter may come between them. A
      // null keeps its place in the row as "<null>": a numeric column without digits gives
      // "numeric|7|0|<null>", not a shorter row.
      row += (row.empty() ? "" : "|") + (rs->WasNull() ? std::string("<null>") : value);
    }
    rows.push_back(row);
  }
  return rows;
}

// Builds one set of catalog objects before each test and asks the connection's metadata about
// them. The expected lists in the tests name these objects exactly, and some searches run over the
// whole "md%" prefix. A new table, index or sequence whose name starts with md therefore changes
// the results of existing tests.
class PostgreSQLMetadataTest : public PostgreSQLServerTest {
 protected:
  void SetUp() override {
    PostgreSQLServerTest::SetUp();
    // A skip raised in the base SetUp ends only that method, so it has to be asked for here.
    // Without this return the statements below would run on a null Statement.
    if (IsSkipped()) return;
    // The drops clear what an earlier run left behind. The tables go before the role, because the
    // server refuses to drop a role that still holds privileges on them. The view mdv isn't named:
    // CASCADE on mdp removes it. The second mdp in schema mdo tests the schema filter, and a_b
    // beside axb tests whether "_" is taken as a wildcard.
    Exec({"DROP SCHEMA IF EXISTS mdo CASCADE",
          "DROP TABLE IF EXISTS mdc, mdp, a_b, axb CASCADE",
          "DROP TABLE IF EXISTS \"md'q\"",
          "DROP SEQUENCE IF EXISTS \"md's seq\"",
          "DROP FUNCTION IF EXISTS md_add(integer, integer)",
          "DROP ROLE IF EXISTS md_reader",
          "CREATE TABLE mdp (a INT, b VARCHAR(20) NOT NULL DEFAULT 'x''y', "
          "c NUMERIC(10,2) DEFAULT 1.5, d NUMERIC, e TEXT, PRIMARY KEY (a, b))",
          "CREATE TABLE mdc (id SERIAL PRIMARY KEY, pa INT, pb VARCHAR(20), FOREIGN KEY (pa, pb) "
          "REFERENCES mdp ON DELETE CASCADE ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED)",
          "CREATE UNIQUE INDEX mdc_u ON mdc (pb)",
          "CREATE INDEX mdc_h ON mdc USING hash (pa)",
          "CREATE VIEW mdv AS SELECT a, b FROM mdp",
          "CREATE TABLE \"md'q\" (x INT)",
          "CREATE TABLE a_b (ab INT)",
          "CREATE TABLE axb (xb INT)",
          "CREATE SCHEMA mdo",
          "CREATE TABLE mdo.mdp (other INT)",
          "CREATE SEQUENCE \"md's seq\"",
          "CREATE FUNCTION md_add(integer, integer) RETURNS integer AS 'select $1 + $2' "
          "LANGUAGE sql",
          "CREATE ROLE md_reader",
          "GRANT SELECT, UPDATE ON mdp TO md_reader",
          "GRANT INSERT ON mdp TO md_reader WITH GRANT OPTION",
          "GRANT SELECT ON mdp TO PUBLIC"});
    // Fetched once the objects exist, since the answers are cached and later changes don't show
    // until ClearCache.
    Metadata = Connection->GetMetadata();
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp as well, when there is no statement to run the drops on.
    // Dropping mdp takes its grants along, which frees the role to be dropped. Objects not listed
    // here, such as a_b, axb and the function, stay until the next SetUp removes them.
    if (Statement)
      Exec({"DROP SCHEMA IF EXISTS mdo CASCADE", "DROP TABLE IF EXISTS mdc, mdp CASCADE",
            "DROP ROLE IF EXISTS md_reader"});
    // Let go before the base class releases the connection the metadata came from.
    Metadata = nullptr;
    PostgreSQLServerTest::TearDown();
  }

  Ref<IDbDatabaseMetadata> Metadata;
};

TEST_F(PostgreSQLMetadataTest, TablesByTypeAndPattern) {
  // The name is a LIKE pattern and the schema narrows it: mdo.mdp is left out by its schema, mdv
  // by its type.
  EXPECT_EQ(ColumnOf(Metadata->GetTables("", "public", "md%", {"TABLE"}), "TABLE_NAME"),
            (std::vector<std::string>{"md'q", "mdc", "mdp"}));
  // An empty catalog or schema sets no filter; the row itself tells which schema the view was
  // found in.
  EXPECT_EQ(RowsOf(Metadata->GetTables("", "", "mdv", {"VIEW"}), {"TABLE_SCHEM", "TABLE_TYPE"}),
            (std::vector<std::string>{"public|VIEW"}));
  // Without types: tables, views, indexes, sequences and temporary tables,
  // by type, schema and name.
  EXPECT_EQ(
      RowsOf(Metadata->GetTables("", "", "md%", {}), {"TABLE_TYPE", "TABLE_SCHEM", "TABLE_NAME"}),
      (std::vector<std::string>{"INDEX|public|mdc_h", "INDEX|public|mdc_pkey", "INDEX|public|mdc_u",
                                "INDEX|public|mdp_pkey", "SEQUENCE|public|md's seq",
                                "SEQUENCE|public|mdc_id_seq", "TABLE|mdo|mdp", "TABLE|public|md'q",
                                "TABLE|public|mdc", "TABLE|public|mdp", "VIEW|public|mdv"}));
  // An unknown type beside a known one is passed over without an error and adds no rows.
  EXPECT_EQ(ColumnOf(Metadata->GetTables("", "", "pg_class", {"SYSTEM TABLE", "NO SUCH TYPE"}),
                     "TABLE_SCHEM"),
            (std::vector<std::string>{"pg_catalog"}));
  EXPECT_EQ(ColumnOf(Metadata->GetTableTypes(), "TABLE_TYPE").size(), 11u);
  const std::vector<std::string> schemas = ColumnOf(Metadata->GetSchemas(), "TABLE_SCHEM");
  // Only membership is tested, because the server may hold further schemas that these tests didn't
  // create.
  for (const char* schema : {"information_schema", "mdo", "pg_catalog", "public"})
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), schema), schemas.end()) << schema;
  const std::vector<std::string> catalogs = ColumnOf(Metadata->GetCatalogs(), "TABLE_CAT");
  EXPECT_NE(std::find(catalogs.begin(), catalogs.end(), "mxtest"), catalogs.end());
}

TEST_F(PostgreSQLMetadataTest, ColumnsWithSizesAndDefaults) {
  Ref<IDbResultSet> columns = Metadata->GetColumns("", "", "mdp", "");
  // The default is the server's own expression text: 'x''y' comes back with its quote still
  // doubled and a cast added. Column a is not nullable through the primary key alone.
  // NUMERIC(10,2) gives size 10 and 2 digits, while a bare NUMERIC gives size 0 and null digits.
  EXPECT_EQ(
      RowsOf(columns,
             {"TABLE_SCHEM", "COLUMN_NAME", "TYPE_NAME", "DATA_TYPE", "COLUMN_SIZE",
              "DECIMAL_DIGITS", "NUM_PREC_RADIX", "IS_NULLABLE", "COLUMN_DEF", "ORDINAL_POSITION"}),
      (std::vector<std::string>{
          "public|a|int4|4|4|<null>|2|NO|<null>|1",
          "public|b|varchar|9|20|<null>|<null>|NO|'x''y'::character varying|2",
          "public|c|numeric|7|10|2|10|YES|1.5|3", "public|d|numeric|7|0|<null>|10|YES|<null>|4",
          "public|e|text|15|-1|<null>|2|YES|<null>|5"}));
  // A table of another schema shows only when asked for by its schema.
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "mdo", "mdp", ""), "COLUMN_NAME"),
            (std::vector<std::string>{"other"}));
  // An exact name does not match other names through its "_".
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "", "a_b", ""), "COLUMN_NAME"),
            (std::vector<std::string>{"ab"}));
  // With a "%" the name is a pattern: "a%b" finds both a_b and axb, and "%b" then picks ab from
  // the first and xb from the second.
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "", "a%b", "%b"), "COLUMN_NAME"),
            (std::vector<std::string>{"ab", "xb"}));
  // A quote in a name is safe.
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "", "md'q", ""), "COLUMN_NAME"),
            (std::vector<std::string>{"x"}));
  // The results are cached until the cache is cleared.
  Exec({"ALTER TABLE a_b ADD COLUMN ab2 INT"});
  // The table has two columns by now, but the same arguments were asked before the ALTER, so the
  // cached answer with one column comes back.
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "", "a_b", ""), "COLUMN_NAME").size(), 1u);
  Metadata->ClearCache();
  EXPECT_EQ(ColumnOf(Metadata->GetColumns("", "", "a_b", ""), "COLUMN_NAME").size(), 2u);
}

// A view's catalog tells nothing of the columns its table computes or
// numbers: the view's stored query names the table's column each of its
// columns is, through a view over it too. An expression (beside a
// subquery of the WHERE that reads a computed column) is none of them.
TEST_F(PostgreSQLMetadataTest, ViewColumnsTheTableComputesOrNumbers) {
  // The fixture's drops don't cover vgen, so the test removes it before and after. The second view
  // reads the first under new names: g2 leads through "g x" to g, and i2 leads to id.
  Exec({"DROP TABLE IF EXISTS vgen CASCADE",
        "CREATE TABLE vgen (id INT GENERATED ALWAYS AS IDENTITY, a INT, g INT GENERATED ALWAYS "
        "AS (a - 1) STORED, n INT GENERATED BY DEFAULT AS IDENTITY)",
        "CREATE VIEW \"vgen v\" AS SELECT a + 1 AS e, g AS \"g x\", id, a, n FROM vgen WHERE a "
        "IN (SELECT g FROM vgen)",
        "CREATE VIEW vgen2 AS SELECT \"g x\" AS g2, id AS i2, a, n FROM \"vgen v\""});
  const std::vector<std::string> names = {"COLUMN_NAME", "WRITABLE", "AUTO_INCREMENT",
                                          "COLUMN_DEF"};
  // The expression e counts as writable, since it is no computed column of the table. Of the two
  // identity columns, id is GENERATED ALWAYS and refuses values, while n is BY DEFAULT and takes
  // them; both are reported as auto-increment.
  EXPECT_EQ(RowsOf(Metadata->GetColumns("", "", "vgen v", ""), names),
            (std::vector<std::string>{"e|True|<null>|<null>", "g x|False|<null>|<null>",
                                      "id|False|True|<null>", "a|True|<null>|<null>",
                                      "n|True|True|<null>"}));
  // The same answers must survive a second level of views and renaming.
  EXPECT_EQ(RowsOf(Metadata->GetColumns("", "", "vgen2", ""), names),
            (std::vector<std::string>{"g2|False|<null>|<null>", "i2|False|True|<null>",
                                      "a|True|<null>|<null>", "n|True|True|<null>"}));
  Exec({"DROP TABLE vgen CASCADE"});
}

TEST_F(PostgreSQLMetadataTest, PrimaryAndForeignKeys) {
  EXPECT_EQ(RowsOf(Metadata->GetPrimaryKeys("", "", "mdp"),
                   {"TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"}),
            (std::vector<std::string>{"public|mdp|a|1|mdp_pkey", "public|mdp|b|2|mdp_pkey"}));
  const std::vector<std::string> names = {
      "PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_NAME", "FKCOLUMN_NAME", "KEY_SEQ",
      "UPDATE_RULE",   "DELETE_RULE",  "FK_NAME",       "PK_NAME",      "DEFERRABILITY"};
  // The rules follow the fixture's DDL: ON UPDATE SET NULL gives 2, ON DELETE CASCADE gives 0 and
  // INITIALLY DEFERRED gives 5. The foreign key names no target columns, so it refers to the
  // primary key, pairing pa with a and pb with b.
  const std::vector<std::string> expected = {"public|mdp|a|mdc|pa|1|2|0|mdc_pa_pb_fkey|mdp_pkey|5",
                                             "public|mdp|b|mdc|pb|2|2|0|mdc_pa_pb_fkey|mdp_pkey|5"};
  // The same key is asked for from the referencing table, from the referenced one and from both at
  // once; all three must return identical rows.
  EXPECT_EQ(RowsOf(Metadata->GetImportedKeys("", "", "mdc"), names), expected);
  EXPECT_EQ(RowsOf(Metadata->GetExportedKeys("", "", "mdp"), names), expected);
  EXPECT_EQ(RowsOf(Metadata->GetCrossReference("", "public", "mdp", "", "public", "mdc"), names),
            expected);
  EXPECT_TRUE(RowsOf(Metadata->GetImportedKeys("", "", "mdp"), names).empty());
}

TEST_F(PostgreSQLMetadataTest, Indexes) {
  const std::vector<std::string> names = {"INDEX_NAME", "NON_UNIQUE", "TYPE", "ORDINAL_POSITION",
                                          "COLUMN_NAME"};
  // The fourth argument asks for unique indexes only, which leaves out mdc_h.
  EXPECT_EQ(RowsOf(Metadata->GetIndexInfo("", "", "mdc", true, false), names),
            (std::vector<std::string>{"mdc_pkey|False|3|1|id", "mdc_u|False|3|1|pb"}));
  // Unique indexes come first, so mdc_h is last although its name sorts before mdc_pkey. Its type
  // is 2 because it was created USING hash; the other two have the default btree and show 3.
  EXPECT_EQ(RowsOf(Metadata->GetIndexInfo("", "", "mdc", false, false), names),
            (std::vector<std::string>{"mdc_pkey|False|3|1|id", "mdc_u|False|3|1|pb",
                                      "mdc_h|True|2|1|pa"}));
}

// Key and index columns carry the table's current names (a renamed column
// leaves its old name in the index); an expression is reported as the
// server writes it.
TEST_F(PostgreSQLMetadataTest, RenamedKeyColumnsAndExpressionIndexes) {
  Exec({"DROP TABLE IF EXISTS rkx", "CREATE TABLE rkx (k INT, j INT, v TEXT, PRIMARY KEY (k, j))",
        "CREATE INDEX rkx_lower ON rkx (lower(v), j)", "ALTER TABLE rkx RENAME COLUMN k TO kk"});
  EXPECT_EQ(RowsOf(Metadata->GetPrimaryKeys("", "", "rkx"), {"COLUMN_NAME", "KEY_SEQ"}),
            (std::vector<std::string>{"kk|1", "j|2"}));
  EXPECT_EQ(RowsOf(Metadata->GetIndexInfo("", "", "rkx", false, false),
                   {"INDEX_NAME", "ORDINAL_POSITION", "COLUMN_NAME"}),
            (std::vector<std::string>{"rkx_pkey|1|kk", "rkx_pkey|2|j", "rkx_lower|1|lower(v)",
                                      "rkx_lower|2|j"}));
  // Written back through the renamed key, exactly one row changes.
  Exec({"INSERT INTO rkx VALUES (1, 1, 'a'), (1, 2, 'b')"});
  // Both rows have kk = 1 and differ only in j, so the write-back has to use the whole key to hit
  // one of them.
  Ref<IDbStatement> cached = Connection->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = cached->ExecuteQuery("SELECT kk, j, v FROM rkx ORDER BY j");
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(3, "changed");
  rs->UpdateRow();
  // Read over the second connection, which sees committed changes only. The untouched "b" shows
  // that the other row was left alone.
  EXPECT_EQ(Seen("SELECT string_agg(v, ',' ORDER BY j) FROM rkx"), "changed,b");
  rs->Close();
  Exec({"DROP TABLE rkx"});
}

// The grantor that ends each access-control item is no privilege; a "*"
// lets the grantee pass the privilege on.
TEST_F(PostgreSQLMetadataTest, PrivilegesReadTheGrantorApart) {
  const std::vector<std::string> rows =
      RowsOf(Metadata->GetTablePrivileges("", "public", "mdp"),
             {"TABLE_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE", "IS_GRANTABLE"});
  std::vector<std::string> others;
  // Rows with mx as both grantor and grantee are the owner's own. The filter depends on the tests
  // connecting as the role mx.
  for (const std::string& row : rows)
    if (row.find("|mx|mx|") == std::string::npos) others.push_back(row);
  // Each privilege has its own row, even when one GRANT gave several. Only INSERT was granted WITH
  // GRANT OPTION, so it alone says YES.
  EXPECT_EQ(others,
            (std::vector<std::string>{"mdp|mx|PUBLIC|SELECT|NO", "mdp|mx|md_reader|INSERT|YES",
                                      "mdp|mx|md_reader|SELECT|NO", "mdp|mx|md_reader|UPDATE|NO"}));
  // The owner holds every privilege and may pass each on.
  for (const std::string& row : rows)
    if (row.find("|mx|mx|") != std::string::npos) {
      // IS_GRANTABLE is the last column, so the final three characters are "YES", or "|NO" when
      // the privilege can't be passed on.
      EXPECT_EQ(row.substr(row.size() - 3), "YES");
    }

  const std::vector<std::string> columns =
      RowsOf(Metadata->GetColumnPrivileges("", "public", "mdp", "c"),
             {"COLUMN_NAME", "GRANTEE", "PRIVILEGE"});
  // No privilege was granted on the column itself; this one comes from the grant on the whole
  // table.
  EXPECT_NE(std::find(columns.begin(), columns.end(), "c|PUBLIC|SELECT"), columns.end());
  for (const std::string& row : columns) EXPECT_EQ(row.substr(0, 2), "c|");
}

TEST_F(PostgreSQLMetadataTest, SequencesProceduresAndTypes) {
  EXPECT_EQ(RowsOf(Metadata->GetSequences("", "public", "md's seq"),
                   {"SEQUENCE_CAT", "SEQUENCE_SCHEM", "SEQUENCE_NAME"}),
            (std::vector<std::string>{"<null>|public|md's seq"}));
  EXPECT_EQ(RowsOf(Metadata->GetProcedures("", "public", "md_add"),
                   {"PROCEDURE_SCHEM", "PROCEDURE_NAME", "PROCEDURE_TYPE"}),
            (std::vector<std::string>{"public|md_add|2"}));
  // The return value comes first, then the arguments. Unnamed arguments are numbered from zero, so
  // the function body's $1 is listed as "$0".
  EXPECT_EQ(RowsOf(Metadata->GetProcedureColumns("", "public", "md_add", ""),
                   {"COLUMN_NAME", "COLUMN_TYPE", "DATA_TYPE", "TYPE_NAME", "NULLABLE"}),
            (std::vector<std::string>{"returnValue|4|4|int4|2", "$0|1|4|int4|2", "$1|1|4|int4|2"}));
  // No such table exists, yet the row is returned: the answer doesn't depend on the table name.
  EXPECT_EQ(RowsOf(Metadata->GetVersionColumns("", "", "no table at all"),
                   {"COLUMN_NAME", "TYPE_NAME", "DATA_TYPE", "PSEUDO_COLUMN"}),
            (std::vector<std::string>{"ctid|tid|0|2"}));
  const std::vector<std::string> types =
      RowsOf(Metadata->GetTypeInfo(), {"TYPE_NAME", "DATA_TYPE", "PRECISION"});
  EXPECT_NE(std::find(types.begin(), types.end(), "int4|4|9"), types.end());
}

TEST_F(PostgreSQLMetadataTest, AnswersOfTheServer) {
  EXPECT_EQ(Metadata->GetDatabaseProductName(), "PostgreSQL");
  EXPECT_EQ(Metadata->GetDriverName(), "Korvane Database Connectivity Driver for PostgreSQL");
  // Name and version are compared literally, so a change to either in the driver has to be
  // repeated here.
  EXPECT_EQ(Metadata->GetDriverVersion(), "1.1");
  EXPECT_EQ(Metadata->GetMaxColumnNameLength(), 64);
  EXPECT_EQ(Metadata->GetMaxColumnsInIndex(), 32);
  EXPECT_EQ(Metadata->GetMaxRowSize(), 1073741824);
  EXPECT_EQ(Metadata->GetMaxStatementLength(), 0);
  EXPECT_TRUE(Metadata->SupportsSchemasInDataManipulation());
  EXPECT_TRUE(Metadata->SupportsUnionAll());
  EXPECT_TRUE(Metadata->StoresLowerCaseIdentifiers());
  EXPECT_EQ(Metadata->GetSearchStringEscape(), "\\");
  EXPECT_TRUE(Metadata->SupportsTransactionIsolationLevel(tiSerializable));
  EXPECT_FALSE(Metadata->SupportsTransactionIsolationLevel(tiRepeatableRead));
  // Quotes are added only where the name needs them. The server folds unquoted names to lower
  // case, so "Mixed Case" would be lost without them, while "lower" stays as it is.
  EXPECT_EQ(Metadata->GetIdentifierConvertor()->Quote("Mixed Case"), "\"Mixed Case\"");
  EXPECT_EQ(Metadata->GetIdentifierConvertor()->Quote("lower"), "lower");
}

}  // namespace
