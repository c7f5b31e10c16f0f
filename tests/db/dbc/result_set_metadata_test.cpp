// The result-set metadata: reading the driver's descriptions, labels,
// completion on demand and its retry, and the per-table catalog reading.

#include <gtest/gtest.h>

#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/column_info.h"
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
        {"ID", stInteger, nlNoNulls, TDbVariant(), true, false},
        {"name", stString, nlNullable, DbString("abc"), false, false},
        {"Name", stUnicodeString, nlNullable, TDbVariant(), false, true},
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

TEST_F(ResultSetMetadataTest, CaseInsensitiveMatchKnowsCentralEuropeanLetters) {
  driver->Catalog["mista"] = {{"Čára", stString, nlNullable, TDbVariant(), false, false},
                              {"ŠÍŘE", stInteger, nlNullable, TDbVariant(), false, false}};
  Ref<TExposedResultSet> owner(new TExposedResultSet(connection, TTestTable{}, log));
  TExposedMetadata& metadata = *owner->exposed;
  TDbColumnInfo line;
  ASSERT_TRUE(metadata.ReadColumnByRef("čÁRA", "mista", "", "", "mista", line));
  EXPECT_EQ(line.ColumnName, "čÁRA");
  EXPECT_EQ(line.ColumnType, stString);
  TDbColumnInfo width;
  ASSERT_TRUE(metadata.ReadColumnByRef("šíře", "mista", "", "", "mista", width));
  EXPECT_EQ(width.ColumnType, stInteger);
  TDbColumnInfo other;
  EXPECT_FALSE(metadata.ReadColumnByRef("cara", "mista", "", "", "mista", other));
}

// --- Completion from the analysed SELECT -------------------------------------

// What completion made of one result column: "table.column", or "-" when
// it was traced to no table column.
struct TCompletionCase {
  const char* sql;
  std::vector<const char*> labels;  // the result's columns, as the driver reports them
  std::vector<const char*> traced;  // per column: "table.column" or "-"
};

class ResultSetCompletionTest : public ResultSetMetadataTest {
 protected:
  void SetUp() override {
    ResultSetMetadataTest::SetUp();
    driver->Catalog["u"] = {
        {"ID", stLong, nlNoNulls, TDbVariant(), true, false},
        {"code", stString, nlNullable, DbString("x"), false, false},
        {"t_id", stInteger, nlNullable, TDbVariant(), false, false},
    };
  }

  // The metadata of a result labelled so (every column a string as far as
  // the driver knows) for the query text.
  Ref<IDbResultSetMetadata> Query(const std::string& sql, const std::vector<const char*>& labels) {
    TTestTable table;
    for (const char* label : labels) table.Columns.emplace_back(label, stString);
    driver->Tables[sql] = table;
    return MetadataOf(sql);
  }

  static std::string Traced(const Ref<IDbResultSetMetadata>& metadata, int32_t column) {
    const std::string table = metadata->GetTableName(column);
    const std::string name = metadata->GetColumnName(column);
    if (table.empty() && name.empty()) return "-";
    return table + "." + name;
  }
};

TEST_F(ResultSetCompletionTest, TracesResultColumnsToTheirTables) {
  const TCompletionCase cases[] = {
      // plain names, any letter case; the name is kept as written
      {"SELECT ID, name FROM t", {"ID", "name"}, {"t.ID", "t.name"}},
      {"select id from t", {"id"}, {"t.id"}},
      // aliases of columns and of tables
      {"SELECT name AS x, ID y FROM t", {"x", "y"}, {"t.name", "t.ID"}},
      // with one field per column the position decides, not the first alias
      {"SELECT ID, name AS ID FROM t", {"ID", "ID"}, {"t.ID", "t.name"}},
      {"SELECT a.code FROM u a", {"code"}, {"u.code"}},
      // stars, bare and qualified, in catalog order
      {"SELECT * FROM t", {"ID", "name", "Name"}, {"t.ID", "t.name", "t.Name"}},
      {"SELECT t.* FROM t", {"ID", "name", "Name"}, {"t.ID", "t.name", "t.Name"}},
      {"SELECT u.*, t.name FROM t, u",
       {"ID", "code", "t_id", "name"},
       {"u.ID", "u.code", "u.t_id", "t.name"}},
      {"SELECT * FROM t, u",
       {"ID", "name", "Name", "ID", "code", "t_id"},
       {"t.ID", "t.name", "t.Name", "u.ID", "u.code", "u.t_id"}},
      // joins: equal labels go to the fields in their order
      {"SELECT a.ID, b.ID, b.code FROM t a JOIN u b ON a.ID = b.t_id",
       {"ID", "ID", "code"},
       {"t.ID", "u.ID", "u.code"}},
      {"SELECT b.ID, a.ID FROM t a LEFT OUTER JOIN u b ON a.ID = b.t_id",
       {"ID", "ID"},
       {"u.ID", "t.ID"}},
      // an unqualified name goes to the first table of the SELECT that has it
      {"SELECT ID, code FROM u, t", {"ID", "code"}, {"u.ID", "u.code"}},
      {"SELECT ID FROM t, u", {"ID"}, {"t.ID"}},
      // expressions belong to no table, also under a column's name
      {"SELECT count(*) AS ID, name FROM t", {"ID", "name"}, {"-", "t.name"}},
      {"SELECT 1+2, name FROM t", {"1+2", "name"}, {"-", "t.name"}},
      {"SELECT upper(name) name, ID FROM t", {"name", "ID"}, {"-", "t.ID"}},
      // names no table has, tables the catalog does not know
      {"SELECT other FROM t", {"other"}, {"-"}},
      {"SELECT a FROM nothing", {"a"}, {"-"}},
      {"SELECT * FROM nothing", {"a"}, {"-"}},
      // a column of a named table is not taken from another table
      {"SELECT t.code FROM t, u", {"code"}, {"-"}},
      // a sub-query's tables are not the result's
      {"SELECT name FROM t WHERE ID IN (SELECT t_id FROM u)", {"name"}, {"t.name"}},
  };
  for (const TCompletionCase& c : cases) {
    SCOPED_TRACE(c.sql);
    Ref<IDbResultSetMetadata> metadata = Query(c.sql, c.labels);
    ASSERT_EQ(metadata->GetColumnCount(), static_cast<int32_t>(c.traced.size()));
    for (size_t i = 0; i < c.traced.size(); ++i)
      EXPECT_EQ(Traced(metadata, static_cast<int32_t>(i + 1)), c.traced[i]) << "column " << i + 1;
  }
}

TEST_F(ResultSetCompletionTest, TakesTheCatalogFactsOfTheTracedColumn) {
  Ref<IDbResultSetMetadata> metadata =
      Query("SELECT b.ID AS key, a.Name, name FROM t a, u b", {"key", "Name", "name"});
  EXPECT_EQ(metadata->GetColumnType(1), stString);  // no completion yet: the driver's type
  EXPECT_EQ(metadata->GetCatalogName(1), "cat");
  EXPECT_EQ(metadata->GetColumnType(1), stLong);
  EXPECT_TRUE(metadata->IsAutoIncrement(1));
  EXPECT_EQ(metadata->IsNullable(1), nlNoNulls);
  EXPECT_TRUE(metadata->IsWritable(1));
  EXPECT_FALSE(metadata->IsReadOnly(1));
  // The exact spelling decides between Name and name.
  EXPECT_EQ(metadata->GetColumnType(2), stUnicodeString);
  EXPECT_TRUE(metadata->IsReadOnly(2));
  EXPECT_FALSE(metadata->IsWritable(2));
  EXPECT_EQ(metadata->GetDefaultValue(2), "");
  EXPECT_EQ(metadata->GetColumnType(3), stString);
  EXPECT_EQ(metadata->GetDefaultValue(3), "abc");
  // Labels stay as the driver reported them.
  EXPECT_EQ(metadata->GetColumnLabel(1), "key");
}

TEST_F(ResultSetCompletionTest, AnUntracedColumnLosesTheDriversTableName) {
  // Not a SELECT: the driver's table name stands.
  EXPECT_EQ(MetadataOf("show tables")->GetTableName(1), "driver_table");
  // A SELECT: the names are the analysis's, also when it finds none.
  Ref<IDbResultSetMetadata> metadata = Query("SELECT 1 AS one, name FROM t", {"one", "name"});
  EXPECT_EQ(metadata->GetTableName(1), "");
  EXPECT_EQ(metadata->GetTableName(2), "t");
}

TEST_F(ResultSetCompletionTest, QuotedNamesKeepTheirCaseWhereOthersAreFolded) {
  driver->LowerCaseIdentifiers = true;
  connection = driver->Connect("dbc:test:db", nullptr);
  statement = connection->CreateStatement();
  Ref<IDbResultSetMetadata> metadata =
      Query("SELECT \"Name\", Name, X.\"ID\" FROM T X", {"Name", "name", "ID"});
  EXPECT_EQ(Traced(metadata, 1), "t.Name");
  EXPECT_EQ(metadata->GetColumnType(1), stUnicodeString);
  EXPECT_EQ(Traced(metadata, 2), "t.name");
  EXPECT_EQ(metadata->GetColumnType(2), stString);
  EXPECT_EQ(Traced(metadata, 3), "t.ID");
  EXPECT_EQ(driver->ColumnsQueried, std::vector<std::string>{"t"});
}

TEST_F(ResultSetCompletionTest, RunsOnceAndAsksEachTableOnce) {
  Ref<IDbResultSetMetadata> metadata =
      Query("SELECT a.*, b.code, a.name AS n FROM t a, u b", {"ID", "name", "Name", "code", "n"});
  for (int32_t i = 1; i <= 5; ++i) {
    metadata->GetTableName(i);
    metadata->IsWritable(i);
    metadata->GetDefaultValue(i);
  }
  EXPECT_EQ(Traced(metadata, 5), "t.name");
  EXPECT_EQ(driver->ColumnsQueried, (std::vector<std::string>{"t", "u"}));
  // Once complete, the catalog is not reached again.
  driver->CatalogFailures = 1;
  EXPECT_EQ(Traced(metadata, 4), "u.code");
  EXPECT_EQ(driver->CatalogFailures, 1);
}

TEST_F(ResultSetCompletionTest, RetriesAfterAFailedCatalogQuery) {
  Ref<IDbResultSetMetadata> metadata = Query("SELECT a.ID, b.code FROM t a, u b", {"ID", "code"});
  TDbColumnInfoList& columns = dynamic_cast<TTestResultSet&>(*resultSet).Columns();
  driver->ColumnsFailures["u"] = 1;
  try {
    metadata->GetColumnName(1);
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Catalog query failed");
  }
  // What was written before the error stays: the first column is traced,
  // the second was cleared when the error came.
  EXPECT_EQ(columns.Column(0)->TableName, "t");
  EXPECT_EQ(columns.Column(0)->ColumnName, "ID");
  EXPECT_EQ(columns.Column(1)->TableName, "");
  EXPECT_EQ(driver->ColumnsQueried, (std::vector<std::string>{"t", "u"}));
  // The next completing getter tries again; the failed table is asked anew,
  // the one already read is not.
  EXPECT_EQ(Traced(metadata, 2), "u.code");
  EXPECT_EQ(Traced(metadata, 1), "t.ID");
  EXPECT_EQ(driver->ColumnsQueried, (std::vector<std::string>{"t", "u", "u"}));
}

}  // namespace
