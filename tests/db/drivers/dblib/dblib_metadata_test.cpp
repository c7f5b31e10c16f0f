// The catalogs of both protocols: the SQL texts the server receives, the
// rows mapped into the layer's layouts, the cache, and the flags of
// GetColumns taken from the system tables by column name.

#include <gtest/gtest.h>

#include "dblib_fixture.h"

namespace {

using MetadataTexts = std::vector<std::string>;

// Adds nothing to the fixture. It only gives these tests a name of their own, and each of them
// starts with a fresh responder and an empty log.
class DBLibMetadataTest : public DBLibFixture {};

// Three GetTables calls must leave only two batches: the second call repeats the arguments of the
// first and is answered without the server.
TEST_F(DBLibMetadataTest, MsSqlTablesAreAskedForAndCached) {
  Ref<IDbConnection> connection = Open("mssql");
  Ref<IDbDatabaseMetadata> catalog = connection->GetMetadata();
  EXPECT_EQ(catalog->GetDatabaseProductName(), "MS SQL");
  EXPECT_EQ(catalog->GetIdentifierQuoteString(), "\"");
  // Opening the connection is logged too. Clearing here leaves only what the catalog calls send,
  // so the batches can be compared as a whole list.
  ClearLog();
  // These rows are read only after another catalog batch has run on the same connection, so they
  // must not depend on the connection's current result.
  Ref<IDbResultSet> tables = catalog->GetTables("", "", "goods", {});
  catalog->GetTables("", "", "goods", {});  // from the cache
  // The arguments are catalog, schema, name and types, while sp_tables takes name, owner, database
  // and types, so the first three go out in reverse. The quote in o'view is doubled, and the types
  // are quoted singly, joined with a comma and wrapped in double quotes. In the call above, empty
  // arguments became a bare null instead of ''.
  catalog->GetTables("shop", "dbo", "o'view", {"TABLE", "VIEW"});
  EXPECT_EQ(Batches(), (MetadataTexts{"exec sp_tables 'goods', null, null, null",
                              "exec sp_tables 'o''view', 'dbo', 'shop', \"'TABLE','VIEW'\""}));
  ASSERT_TRUE(tables->Next());
  EXPECT_EQ(tables->GetStringByName("TABLE_CAT"), "shop");
  EXPECT_EQ(tables->GetStringByName("TABLE_SCHEM"), "dbo");
  EXPECT_EQ(tables->GetStringByName("TABLE_NAME"), "goods");
  EXPECT_EQ(tables->GetStringByName("TABLE_TYPE"), "TABLE");
  // A null remark must stay null in the mapped row. The second row carries text, which shows that
  // the column is really filled.
  EXPECT_TRUE(tables->IsNullByName("REMARKS"));
  ASSERT_TRUE(tables->Next());
  EXPECT_EQ(tables->GetStringByName("REMARKS"), "seen");
  EXPECT_FALSE(tables->Next());

  ClearLog();
  Ref<IDbResultSet> keys = catalog->GetPrimaryKeys("", "", "goods");
  EXPECT_EQ(Batches(), MetadataTexts{"exec sp_pkeys 'goods', null, null"});
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("PK_NAME"), "pk_goods");
  EXPECT_EQ(keys->GetIntByName("KEY_SEQ"), 1);
  // User types are always empty on this server: nothing is asked.
  ClearLog();
  EXPECT_FALSE(catalog->GetUDTs("", "", "", {})->Next());
  // An empty result alone could also have come from the server. The empty log shows that it was
  // made on the client.
  EXPECT_TRUE(Batches().empty());
}

// GetColumns joins two answers: sp_columns lists the columns, and syscolumns supplies the flags,
// matched by column name. Both batches have been sent by the time the call returns.
TEST_F(DBLibMetadataTest, MsSqlColumnsTakeTheirFlagsFromTheSystemTablesByName) {
  Ref<IDbConnection> connection = Open("mssql");
  Ref<IDbDatabaseMetadata> catalog = connection->GetMetadata();
  ClearLog();
  Ref<IDbResultSet> columns = catalog->GetColumns("", "", "goods", "");
  EXPECT_EQ(Batches(),
            (MetadataTexts{"exec sp_columns 'goods', null, null, null",
                   "select c.colid, c.name, c.type, c.prec, c.scale, c.colstat, c.status, "
                   "c.iscomputed from syscolumns c inner join sysobjects o on (o.id = c.id) where "
                   "o.name = 'goods' order by colid"}));
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "id");
  EXPECT_TRUE(columns->IsNullByName("DATA_TYPE"));
  // The flags of id and name are opposites here: id is automatic and read-only, name is neither. A
  // row given its neighbour's flags would therefore fail.
  EXPECT_TRUE(columns->GetBooleanByName("AUTO_INCREMENT"));
  EXPECT_EQ(columns->GetIntByName("NULLABLE"), 1);
  EXPECT_EQ(columns->GetStringByName("IS_NULLABLE"), "YES");
  EXPECT_TRUE(columns->GetBooleanByName("READONLY"));
  EXPECT_EQ(columns->GetIntByName("COLUMN_SIZE"), 4);
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "name");
  EXPECT_FALSE(columns->GetBooleanByName("AUTO_INCREMENT"));
  EXPECT_TRUE(columns->GetBooleanByName("WRITABLE"));
  EXPECT_TRUE(columns->GetBooleanByName("SEARCHABLE"));
  ASSERT_TRUE(columns->Next());
  EXPECT_FALSE(columns->GetBooleanByName("SEARCHABLE"));  // a text column
  EXPECT_FALSE(columns->Next());

  // One column by pattern keeps its own flags, not the first listed column's.
  Ref<IDbResultSet> one = catalog->GetColumns("", "", "goods", "name");
  ASSERT_TRUE(one->Next());
  EXPECT_EQ(one->GetStringByName("COLUMN_NAME"), "name");
  // Matching by position would have paired this single row with the flags of id, where
  // AUTO_INCREMENT is true, so false tells the two ways apart.
  EXPECT_FALSE(one->GetBooleanByName("AUTO_INCREMENT"));
  EXPECT_EQ(one->GetIntByName("NULLABLE"), 1);
  EXPECT_TRUE(one->GetBooleanByName("WRITABLE"));
  EXPECT_FALSE(one->Next());
}

TEST_F(DBLibMetadataTest, SybaseCatalogsUseTheirOwnProcedures) {
  Ref<IDbConnection> connection = Open("sybase");
  Ref<IDbDatabaseMetadata> catalog = connection->GetMetadata();
  EXPECT_EQ(catalog->GetDatabaseProductName(), "Sybase");
  ClearLog();
  Ref<IDbResultSet> columns = catalog->GetColumns("", "", "goods", "");
  Ref<IDbResultSet> privileges = catalog->GetColumnPrivileges("", "", "goods", "");
  Ref<IDbResultSet> types = catalog->GetUDTs("", "", "", {});
  // Batches appear in the order of the calls. The Sybase query on syscolumns has no colstat or
  // iscomputed, so the automatic flag below is worked out without them. An empty argument is not
  // sent alike everywhere: it is null for sp_jdbc_columns, but '%' for the column of the
  // privileges and for the schema and name of the user types.
  EXPECT_EQ(Batches(),
            (MetadataTexts{"exec sp_jdbc_columns 'goods', null, null, null",
                   "select c.colid, c.name, c.type, c.prec, c.scale, c.status from syscolumns c "
                   "inner join sysobjects o on (o.id = c.id) where o.name = 'goods' order by colid",
                   "exec sp_jdbc_getcolumnprivileges null, null, 'goods', '%'",
                   "exec sp_jdbc_getudts null, '%', '%', null"}));
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("TABLE_CAT"), "");
  EXPECT_EQ(columns->GetStringByName("TABLE_SCHEM"), "");
  EXPECT_TRUE(columns->IsNullByName("DATA_TYPE"));
  EXPECT_TRUE(columns->GetBooleanByName("AUTO_INCREMENT"));
  ASSERT_TRUE(columns->Next());
  EXPECT_FALSE(columns->GetBooleanByName("AUTO_INCREMENT"));
  ASSERT_TRUE(privileges->Next());
  EXPECT_EQ(privileges->GetStringByName("GRANTEE"), "clerk");
  ASSERT_TRUE(types->Next());
  EXPECT_EQ(types->GetStringByName("CLASS_NAME"), "geo.Point");
}

TEST_F(DBLibMetadataTest, SybaseProcedureColumnsTakeTheirKindsFromTheSystemTables) {
  Ref<IDbConnection> connection = Open("sybase");
  Ref<IDbDatabaseMetadata> catalog = connection->GetMetadata();
  ClearLog();
  // The name carries a group number after the semicolon. The catalog procedure gets 'pay;2' whole,
  // while the system table query needs it split into the name 'pay' and the number 2.
  Ref<IDbResultSet> columns = catalog->GetProcedureColumns("", "", "pay;2", "");
  EXPECT_EQ(Batches(),
            (MetadataTexts{"exec sp_jdbc_getprocedurecolumns null, null, 'pay;2', null",
                   "select c.* from syscolumns c inner join sysobjects o on (o.id = c.id) where "
                   "o.name = 'pay' and c.number = 2 order by colid"}));
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "RETURN_VALUE");
  EXPECT_EQ(columns->GetIntByName("COLUMN_TYPE"), 4);
  // DATA_TYPE holds the number of the layer's own type enumeration, so a change in the order of
  // its members changes the stored value.
  EXPECT_EQ(columns->GetShortByName("DATA_TYPE"), static_cast<int16_t>(stInteger));
  // Each parameter gets its own kind, matched by name.
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "@amount");
  EXPECT_EQ(columns->GetIntByName("COLUMN_TYPE"), 1);
  EXPECT_EQ(columns->GetShortByName("DATA_TYPE"), static_cast<int16_t>(stDouble));
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_NAME"), "@left");
  EXPECT_EQ(columns->GetIntByName("COLUMN_TYPE"), 3);
  ClearLog();
  // Without a semicolon the group number falls back to 1. Only the last batch matters here, as the
  // procedure call comes before it.
  catalog->GetProcedureColumns("", "", "pay", "");
  EXPECT_EQ(Batches().back(),
            "select c.* from syscolumns c inner join sysobjects o on (o.id = c.id) where "
            "o.name = 'pay' and c.number = 1 order by colid");
}

}  // namespace
