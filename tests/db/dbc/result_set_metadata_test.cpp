// The result-set metadata: reading the driver's descriptions, labels,
// completion on demand and its retry, and the per-table catalog reading.

#include <gtest/gtest.h>

#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/sql_exception.h"
#include "test_driver.h"

namespace {

// Opens the catalog reading of the metadata to the tests.
class TExposedMetadata : public TDbAbstractResultSetMetadata {
 public:
  using TDbAbstractResultSetMetadata::GetTableColumns;
  using TDbAbstractResultSetMetadata::ReadColumnByRef;
  using TDbAbstractResultSetMetadata::TDbAbstractResultSetMetadata;
};

class TExposedResultSet : public TTestResultSet {
 public:
  TExposedResultSet(const Ref<IDbConnection>& connection, const TTestTable& table,
                    std::shared_ptr<TTestLog> log)
      : TTestResultSet(nullptr, "select", table, std::move(log)) {
    exposed = new TExposedMetadata(connection->GetMetadata(), "select", this);
    SetMetadata(exposed);
  }
  TExposedMetadata* exposed;
};

class ResultSetMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver->WithCatalog = true;
    driver->Catalog["t"] = {
        {"ID", stInteger, nlNoNulls, VNull(), true, false},
        {"name", stString, nlNullable, VStr("abc"), false, false},
        {"Name", stUnicodeString, nlNullable, VNull(), false, true},
    };
    driver->Tables["show tables"] = TTestTable{
        {{"ID", stInteger}, {"NAME", stString}, {"ID", stLong}, {"", stDouble}, {"", stBoolean}},
        {}};
    connection = driver->Connect("dbc:test:db", nullptr);
    statement = connection->CreateStatement();
  }

  Ref<IDbResultSetMetadata> MetadataOf(const std::string& sql) {
    resultSet = statement->ExecuteQuery(sql);
    return resultSet->GetMetadata();
  }

  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection;
  Ref<IDbStatement> statement;
  Ref<IDbResultSet> resultSet;
};

TEST_F(ResultSetMetadataTest, ReadsTheDriversDescriptions) {
  Ref<IDbResultSetMetadata> metadata = MetadataOf("show tables");
  EXPECT_EQ(metadata->GetColumnCount(), 5);
  EXPECT_EQ(metadata->GetColumnType(3), stLong);
  EXPECT_EQ(metadata->GetColumnTypeName(1), "Integer");
  EXPECT_EQ(metadata->IsNullable(1), nlUnknown);
  EXPECT_TRUE(metadata->IsReadOnly(1));
  EXPECT_FALSE(metadata->IsWritable(1));
  EXPECT_THROW(metadata->GetColumnType(0), EListError);
  EXPECT_THROW(metadata->GetColumnName(6), EListError);
}

TEST_F(ResultSetMetadataTest, LabelsAreMadeUnique) {
  Ref<IDbResultSetMetadata> metadata = MetadataOf("show tables");
  const char* expected[] = {"ID", "NAME", "ID_1", "Column", "Column_1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(metadata->GetColumnLabel(i + 1), expected[i]);
}

TEST_F(ResultSetMetadataTest, WithoutCatalogNothingIsCompleted) {
  driver->WithCatalog = false;
  connection = driver->Connect("dbc:test:db", nullptr);
  statement = connection->CreateStatement();
  driver->CatalogFailures = 1;  // would fail if the catalog were asked
  Ref<IDbResultSetMetadata> metadata = MetadataOf("show tables");
  EXPECT_EQ(metadata->GetTableName(1), "driver_table");
  EXPECT_EQ(metadata->GetColumnName(1), "");
}

TEST_F(ResultSetMetadataTest, CompletionRetriesAfterAnError) {
  Ref<IDbResultSetMetadata> metadata = MetadataOf("show tables");
  driver->CatalogFailures = 1;
  // Getters that do not complete never touch the catalog.
  EXPECT_EQ(metadata->GetColumnType(1), stInteger);
  EXPECT_EQ(metadata->GetColumnLabel(2), "NAME");
  EXPECT_EQ(metadata->GetPrecision(1), 0);
  try {
    metadata->GetTableName(1);
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Catalog is not available");
  }
  // The next completing getter tries again; a text without a SELECT schema
  // leaves the driver's descriptions as they are.
  EXPECT_EQ(metadata->GetTableName(1), "driver_table");
  EXPECT_EQ(driver->CatalogFailures, 0);
}

TEST_F(ResultSetMetadataTest, ReadsColumnsFromTheTablesCatalog) {
  Ref<TExposedResultSet> owner(new TExposedResultSet(connection, TTestTable{}, log));
  TExposedMetadata& metadata = *owner->exposed;

  TDbColumnInfo column;
  column.DefaultValue = "kept";
  ASSERT_TRUE(metadata.ReadColumnByRef("id", "t", "", "", "t", column));
  EXPECT_EQ(column.ColumnName, "id");  // as the caller wrote it
  EXPECT_EQ(column.TableName, "t");
  EXPECT_EQ(column.CatalogName, "cat");
  EXPECT_EQ(column.ColumnType, stInteger);
  EXPECT_EQ(column.Nullable, nlNoNulls);
  EXPECT_TRUE(column.AutoIncrement);
  EXPECT_FALSE(column.ReadOnly);
  EXPECT_TRUE(column.Writable);
  EXPECT_EQ(column.DefaultValue, "kept");  // the catalog has no default

  // The exact spelling wins over an earlier case-insensitive match.
  TDbColumnInfo name;
  ASSERT_TRUE(metadata.ReadColumnByRef("Name", "t", "", "", "t", name));
  EXPECT_EQ(name.ColumnType, stUnicodeString);
  EXPECT_TRUE(name.ReadOnly);
  ASSERT_TRUE(metadata.ReadColumnByRef("NAME", "t", "", "", "t", name));
  EXPECT_EQ(name.ColumnType, stString);
  EXPECT_EQ(name.DefaultValue, "abc");

  TDbColumnInfo missing;
  EXPECT_FALSE(metadata.ReadColumnByRef("other", "t", "", "", "t", missing));
  EXPECT_EQ(missing.TableName, "");
  EXPECT_FALSE(metadata.ReadColumnByRef("id", "nothing", "", "", "nothing", missing));

  // Each table's catalog is asked once.
  EXPECT_EQ(driver->ColumnsQueries, 2);
}

}  // namespace
