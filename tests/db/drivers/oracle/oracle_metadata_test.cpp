// The "oracle" driver's catalog against the stand-in's data-dictionary
// views: tables in the order of their types, columns, keys and indexes.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_database_metadata.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

using OracleMetadataTest = OracleFixture;

class OracleCatalogTest : public OracleFixture {
 protected:
  void SetUp() override {
    OracleFixture::SetUp();
    connection = Connect();
    // SEQ_ORDERS is created as a table but comes back from the catalog as the sequence ORDERS, so
    // the sequence part of the union has a row to show.
    Exec(connection,
         {"CREATE TABLE ITEMS (ID NUMBER(9) NOT NULL, CODE VARCHAR2(20), "
          "PRICE NUMBER(8,2) DEFAULT 0, CONSTRAINT ITEMS_KEY PRIMARY KEY (ID))",
          "CREATE UNIQUE INDEX ITEMS_CODE ON ITEMS (CODE)",
          "CREATE INDEX ITEMS_PRICE ON ITEMS (PRICE DESC)",
          "CREATE VIEW CHEAP AS SELECT * FROM ITEMS", "CREATE TABLE SEQ_ORDERS (N NUMBER(9))"});
    metadata = connection->GetMetadata();
  }
  void TearDown() override {
    // Both references go before the base's TearDown, which expects no live client handle; members
    // would otherwise last until the fixture object is destroyed.
    metadata = nullptr;
    connection = nullptr;
    OracleFixture::TearDown();
  }

  Ref<IDbConnection> connection;
  Ref<IDbDatabaseMetadata> metadata;
};

TEST_F(OracleCatalogTest, TablesOfEveryType) {
  Standin().ClearJournal();
  // Empty names and an empty list of types set no limit, so every type is asked for.
  Ref<IDbResultSet> tables = metadata->GetTables("", "", "", {});
  std::set<std::string> seen;
  while (tables->Next())
    seen.insert(tables->GetStringByName("TABLE_SCHEM") + "." +
                tables->GetStringByName("TABLE_NAME") + ":" +
                tables->GetStringByName("TABLE_TYPE"));
  EXPECT_EQ(seen, (std::set<std::string>{"MIXER.ITEMS:TABLE", "MIXER.CHEAP:VIEW",
                                         "MIXER.ORDERS:SEQUENCE"}));
  // The parts of the union in the order of the types.
  const std::vector<std::string> prepared = Standin().Calls("OCIStmtPrepare");
  // One prepared statement covers all four types.
  ASSERT_EQ(prepared.size(), 1u);
  const std::string& sql = prepared[0];
  const size_t table = sql.find("'TABLE'"), synonym = sql.find("'SYNONYM'"),
               view = sql.find("'VIEW'"), sequence = sql.find("'SEQUENCE'");
  EXPECT_TRUE(table < synonym && synonym < view && view < sequence) << sql;

  // Cached: the same question runs no SQL.
  Standin().ClearJournal();
  tables = metadata->GetTables("", "", "", {});
  EXPECT_TRUE(Standin().Calls("OCIStmtPrepare").empty());

  // A pattern with a quote is a literal, not SQL.
  Ref<IDbResultSet> none = metadata->GetTables("", "", "O'BRIEN", {"table"});
  EXPECT_FALSE(none->Next());
  // MIX% matches the schema MIXER, and the type then leaves only the view.
  Ref<IDbResultSet> views = metadata->GetTables("", "MIX%", "", {"VIEW"});
  ASSERT_TRUE(views->Next());
  EXPECT_EQ(views->GetStringByName("TABLE_NAME"), "CHEAP");
  EXPECT_FALSE(views->Next());

  Ref<IDbResultSet> types = metadata->GetTableTypes();
  std::vector<std::string> typeNames;
  while (types->Next()) typeNames.push_back(types->GetString(1));
  EXPECT_EQ(typeNames, (std::vector<std::string>{"TABLE", "SYNONYM", "VIEW", "SEQUENCE"}));
}

TEST_F(OracleCatalogTest, Columns) {
  // The rows come in the order of the table's definition, so each Next below moves on to a known
  // column.
  Ref<IDbResultSet> columns = metadata->GetColumns("", "", "ITEMS", "");
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "ID");
  // NUMBER(9) has no decimals and reads as an integer, while PRICE, a NUMBER(8,2), reads as a
  // double with size 8 and 2 digits.
  EXPECT_EQ(columns->GetIntByName("DATA_TYPE"), stInteger);
  EXPECT_EQ(columns->GetIntByName("NULLABLE"), 0);
  EXPECT_EQ(columns->GetStringByName("IS_NULLABLE"), "NO");
  EXPECT_EQ(columns->GetIntByName("ORDINAL_POSITION"), 1);
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "CODE");
  EXPECT_EQ(columns->GetIntByName("DATA_TYPE"), stString);
  EXPECT_EQ(columns->GetIntByName("COLUMN_SIZE"), 20);
  EXPECT_EQ(columns->GetStringByName("IS_NULLABLE"), "YES");
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "PRICE");
  EXPECT_EQ(columns->GetIntByName("DATA_TYPE"), stDouble);
  EXPECT_EQ(columns->GetIntByName("COLUMN_SIZE"), 8);
  EXPECT_EQ(columns->GetIntByName("DECIMAL_DIGITS"), 2);
  EXPECT_EQ(columns->GetIntByName("NUM_PREC_RADIX"), 10);
  // The default comes back as the text of its expression.
  EXPECT_EQ(columns->GetStringByName("COLUMN_DEF"), "0");
  EXPECT_FALSE(columns->Next());
}

TEST_F(OracleCatalogTest, KeysAndIndexes) {
  Ref<IDbResultSet> keys = metadata->GetPrimaryKeys("", "", "ITEMS");
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), "ID");
  EXPECT_EQ(keys->GetIntByName("KEY_SEQ"), 1);
  EXPECT_FALSE(keys->Next());

  Ref<IDbResultSet> indexes = metadata->GetIndexInfo("", "", "ITEMS", false, false);
  std::vector<std::string> seen;
  while (indexes->Next())
    seen.push_back(
        std::string(indexes->GetBooleanByName("NON_UNIQUE") ? "non-unique " : "unique ") +
        indexes->GetStringByName("COLUMN_NAME") + " " + indexes->GetStringByName("ASC_OR_DESC"));
  // Unique indexes first (the key's and CODE's), then the others.
  ASSERT_EQ(seen.size(), 3u);
  // The D comes from the DESC in the definition of ITEMS_PRICE.
  EXPECT_EQ(seen[2], "non-unique PRICE D");
  // Compared as a set, because the order of the two unique indexes between themselves is left
  // open.
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.begin() + 2),
            (std::set<std::string>{"unique ID A", "unique CODE A"}));
  // With the fourth argument true the index on PRICE drops out, leaving 2 of the 3 rows.
  Ref<IDbResultSet> unique = metadata->GetIndexInfo("", "", "ITEMS", true, false);
  int count = 0;
  while (unique->Next()) ++count;
  EXPECT_EQ(count, 2);
}

// Beside tables a name matches as a pattern, the pattern that escapes its
// "_" and "%" by the catalog's search escape names that table alone, and so
// does the table's very name given as the pattern of its columns.
TEST_F(OracleCatalogTest, PatternsNamingOneTable) {
  // Read as a pattern, E_1 matches all four names, and so does E%1. The quotes let the names hold
  // characters a plain identifier may not.
  Exec(connection, {"CREATE TABLE \"E_1\" (A NUMBER(9))", "CREATE TABLE EX1 (B NUMBER(9))",
                    "CREATE TABLE \"E%1\" (C NUMBER(9))", "CREATE TABLE \"E/1\" (D NUMBER(9))"});
  const std::string escape = metadata->GetSearchStringEscape();
  auto escaped = [&](const std::string& name) {
    std::string pattern;
    for (char c : name) {
      // A character of the escape itself is escaped too, or it would be read as the start of an
      // escape. With "/" as the escape, E_1 becomes E/_1 and E/1 becomes E//1.
      if (c == '_' || c == '%' || escape.find(c) != std::string::npos) pattern += escape;
      pattern += c;
    }
    return pattern;
  };
  auto names = [](Ref<IDbResultSet> rows, const char* column) {
    std::set<std::string> seen;
    while (rows->Next()) seen.insert(rows->GetStringByName(column));
    return seen;
  };
  // Each table has a column name of its own, so the names found tell which tables the pattern
  // reached.
  const std::pair<std::string, std::string> tables[] = {
      {"E_1", "A"}, {"EX1", "B"}, {"E%1", "C"}, {"E/1", "D"}};
  for (const auto& [table, column] : tables) {
    SCOPED_TRACE(table);
    const std::string pattern = escaped(table);
    EXPECT_EQ(names(metadata->GetTables("", "", pattern, {"TABLE"}), "TABLE_NAME"),
              std::set<std::string>{table});
    EXPECT_EQ(names(metadata->GetColumns("", "", pattern, ""), "COLUMN_NAME"),
              std::set<std::string>{column});
    // The unescaped name is given here. As a mere pattern E_1 would bring A, B, C and D; the exact
    // name of an existing table has to win and bring A alone.
    EXPECT_EQ(names(metadata->GetColumns("", "", table, ""), "COLUMN_NAME"),
              std::set<std::string>{column});
  }
  // An escaped wildcard in a column pattern too.
  EXPECT_TRUE(names(metadata->GetColumns("", "", "E_1", escaped("A_")), "COLUMN_NAME").empty());
}

TEST_F(OracleMetadataTest, Answers) {
  // These locals are released when the test body ends, ahead of the handle count in TearDown, so
  // nothing has to be cleared by hand.
  Ref<IDbConnection> connection = Connect();
  Ref<IDbDatabaseMetadata> metadata = connection->GetMetadata();
  EXPECT_EQ(metadata->GetDatabaseProductName(), "Oracle");
  EXPECT_TRUE(metadata->StoresUpperCaseIdentifiers());
  EXPECT_EQ(metadata->GetDefaultTransactionIsolation(), tiReadCommitted);
  EXPECT_TRUE(metadata->SupportsResultSetType(rkForwardOnly));
  EXPECT_FALSE(metadata->SupportsResultSetType(rkScrollInsensitive));
  EXPECT_EQ(metadata->GetExtraNameCharacters(), "$#");
  Ref<IDbResultSet> schemas = metadata->GetSchemas();
  ASSERT_TRUE(schemas->Next());
  // The user in the URL is mixer; its schema is listed in upper case.
  EXPECT_EQ(schemas->GetString(1), "MIXER");
}

}  // namespace
