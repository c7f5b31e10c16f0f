// The catalog base: base answers, the catalog-result cache and its copies,
// the best-row computation and the fixed column layouts.

#include "db/dbc/abstract_database_metadata.h"

#include <gtest/gtest.h>

#include <map>

#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/virtual_result_set.h"
#include "platform/rtl/string_list.h"
#include "test_driver.h"

namespace {

// Tests the catalog base class through small subclasses that answer from maps in memory, so
// caching, copying and the choice of best-row columns can be seen without a real database. A
// column request goes to the base's cache, which runs the filling code on a miss and hands out a
// copy on a hit; a counter in the filling code tells the two apart. The fixture builds a new
// catalog for each test, so cached results do not leak between tests. A parameterized suite at the
// end checks the fixed column layouts by themselves.
std::string ErrorOfUpdate(const Ref<IDbResultSet>& rs) {
  try {
    rs->UpdateInt(2, 1);
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return "no error";
}

struct TTestColumn {
  std::string Name;
  TDbSQLType Type;
};

// A catalog of the tests' own that fills primary keys, indexes and columns
// from maps, its columns in the base's catalog cache frame, and counts the
// queries it runs.
class TFakeCatalog : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;

  Ref<IDbResultSet> GetColumns(const std::string& Catalog, const std::string& SchemaPattern,
                               const std::string& TableNamePattern,
                               const std::string& ColumnNamePattern) override {
    // All four arguments are part of the key, so requests that differ in one of them get separate
    // entries. A request for table t with the rest empty has the key "get-columns:::t:".
    const std::string key = "get-columns:" + Catalog + ":" + SchemaPattern + ":" +
                            TableNamePattern + ":" + ColumnNamePattern;
    return CachedCatalog(key, ColumnsColumnDefs(), [&](const Ref<IDbVirtualResultSet>& result) {
      // Counted inside the filling code, so a cache hit leaves the number unchanged.
      ++ColumnQueries;
      int position = 0;
      // The pattern is looked up as an exact map key and its wildcards are not expanded. An
      // unknown name gives an empty list, and so a result without rows.
      for (const TTestColumn& column : Columns[TableNamePattern]) {
        result->MoveToInsertRow();
        result->UpdateString(3, TableNamePattern);
        result->UpdateString(4, column.Name);
        result->UpdateInt(5, column.Type);
        result->UpdateString(6, "T" + std::to_string(column.Type));
        // The size uses the position before it is raised and the ordinal uses it after: the first
        // column gets size 10 and ordinal 1, the second 11 and 2.
        result->UpdateInt(7, 10 + position);
        result->UpdateInt(17, ++position);
        result->InsertRow();
      }
    });
  }

  Ref<IDbResultSet> GetPrimaryKeys(const std::string&, const std::string&,
                                   const std::string& Table) override {
    // Column 4 of this layout takes the name of the key column. This answer is built anew on each
    // call and bypasses the cache.
    return Rows(PrimaryKeysColumnDefs(), Keys[Table], 4);
  }

  Ref<IDbResultSet> GetIndexInfo(const std::string&, const std::string&, const std::string& Table,
                                 bool, bool) override {
    Ref<IDbVirtualResultSet> result = CreateVirtualResultSet(IndexInfoColumnDefs());
    // Rows keep the order of the vector, which matters because the best-row choice depends on
    // which index comes first.
    for (const auto& [index, column] : Indexes[Table]) {
      result->MoveToInsertRow();
      result->UpdateString(6, index);
      result->UpdateString(9, column);
      result->InsertRow();
    }
    // Inserting leaves the cursor on a row, so it is moved back for the caller's first Next to
    // reach the first row.
    result->BeforeFirst();
    return Ref<IDbResultSet>(result.Get());
  }

  // Exposes the copy operations.
  using TDbAbstractDatabaseMetadata::CloneCachedResultSet;
  using TDbAbstractDatabaseMetadata::CreateVirtualResultSet;

  // The three maps are keyed by the exact table name, and a test may change them at any time;
  // results already cached do not follow.
  std::map<std::string, std::vector<TTestColumn>> Columns;
  std::map<std::string, std::vector<std::string>> Keys;
  // Each pair is an index name and one of its columns, so an index over two columns takes two
  // pairs with the same name.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> Indexes;
  int ColumnQueries = 0;

 private:
  // Makes one row per text with just the given column set; the other columns are left unset.
  Ref<IDbResultSet> Rows(const TDbMetadataColumnDefs& defs, const std::vector<std::string>& texts,
                         int32_t column) {
    Ref<IDbVirtualResultSet> result = CreateVirtualResultSet(defs);
    for (const std::string& text : texts) {
      result->MoveToInsertRow();
      result->UpdateString(column, text);
      result->InsertRow();
    }
    result->BeforeFirst();
    return Ref<IDbResultSet>(result.Get());
  }
};

// A catalog that overrides only the minor driver version.
class TMinorCatalog : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;
  // The base builds its version text from the major and minor numbers, so this override alone
  // turns "1.0" into "1.1".
  int32_t GetDriverMinorVersion() override { return 1; }
};

class DatabaseMetadataTest : public ::testing::Test {
 protected:
  // The column values of every row: "name:type:scope:pseudo".
  static std::vector<std::string> BestRows(const Ref<IDbResultSet>& rs) {
    std::vector<std::string> rows;
    // Reads forward from where the cursor stands, so the result must arrive before its first row
    // and can be read this way once.
    while (rs->Next())
      rows.push_back(rs->GetStringByName("COLUMN_NAME") + ":" + rs->GetString(3) + ":" +
                     rs->GetString(1) + ":" + rs->GetString(8));
    return rows;
  }

  // Members are built in this order and destroyed in reverse: the driver needs the log, the
  // connection needs the driver, and the catalog needs both the connection and the info list.
  // Reordering them would hand out objects that are not built yet.
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  // The catalog gets a pointer to this list, so values a test sets later are seen by it.
  TStringList info;
  std::unique_ptr<TFakeCatalog> catalog =
      std::make_unique<TFakeCatalog>(connection.Get(), "dbc:test:db", &info);
};

TEST_F(DatabaseMetadataTest, BaseAnswers) {
  EXPECT_EQ(catalog->GetURL(), "dbc:test:db");
  EXPECT_EQ(catalog->GetDriverName(), "Korvane Database Connectivity Driver");
  EXPECT_EQ(catalog->GetDriverVersion(), "1.0");
  EXPECT_EQ(catalog->GetIdentifierQuoteString(), "\"");
  EXPECT_EQ(catalog->GetSearchStringEscape(), "%");
  EXPECT_EQ(catalog->GetDefaultTransactionIsolation(), tiReadCommitted);
  EXPECT_TRUE(catalog->StoresMixedCaseIdentifiers());
  EXPECT_FALSE(catalog->StoresMixedCaseQuotedIdentifiers());
  EXPECT_TRUE(catalog->GetConnection() == connection);
  Ref<IDbDatabaseMetadata> asInterface(catalog.get());
  EXPECT_TRUE(Supports<IDbDatabaseMetadata>(asInterface));

  // A null info list is accepted, and the user name is then empty.
  TMinorCatalog minor(connection.Get(), "", nullptr);
  EXPECT_EQ(minor.GetDriverVersion(), "1.1");
  EXPECT_EQ(minor.GetUserName(), "");
}

TEST_F(DatabaseMetadataTest, TheInterfaceReachesTheOverrides) {
  TMinorCatalog minor(connection.Get(), "dbc:test:db", nullptr);
  // The catalog lives on the stack and the Ref is declared after it, so the Ref is released first
  // when the test ends.
  Ref<IDbDatabaseMetadata> metadata(&minor);
  EXPECT_EQ(metadata->GetDriverMinorVersion(), 1);
  EXPECT_EQ(metadata->GetDriverVersion(), "1.1");
  EXPECT_EQ(metadata->GetURL(), "dbc:test:db");
  EXPECT_EQ(metadata->GetDefaultTransactionIsolation(), tiReadCommitted);
  EXPECT_EQ(metadata->GetIdentifierConvertor()->Quote("select"), "\"select\"");
  Ref<IDbResultSet> columns = metadata->GetColumns("", "", "t", "");
  ASSERT_TRUE(columns);
  // The base answers a column request with an empty result that still has its full layout, and not
  // with a null reference.
  EXPECT_EQ(columns->GetMetadata()->GetColumnCount(), 24);
  EXPECT_FALSE(columns->Next());
}

TEST_F(DatabaseMetadataTest, UserNamePrefersUid) {
  info.SetValues("username", "bob");
  EXPECT_EQ(catalog->GetUserName(), "bob");
  // Both entries are present now, and UID wins over username.
  info.SetValues("UID", "ann");
  EXPECT_EQ(catalog->GetUserName(), "ann");
}

// A table defined anew loses the cached results that may describe it: those
// naming it (in any letter case), patterns matching it and table lists;
// those of other tables stay.
TEST_F(DatabaseMetadataTest, ClearingATableForgetsWhatMayDescribeIt) {
  // The names cover the table itself, another letter case, a name that a_b would match only if its
  // underscore were a wildcard, a pattern matching a_b, the escaped form of a_b, and an unrelated
  // table.
  for (const char* table : {"a_b", "A_B", "axb", "a%", "a\\_b", "other"}) {
    catalog->Columns[table] = {{"id", stInteger}};
    catalog->GetColumns("", "", table, "");
  }
  catalog->GetTables("", "", "zzz", {});
  catalog->GetPrimaryKeys("db", "", "other");
  // The loop has already run one query for each of its six names, so later checks count from here.
  const int before = catalog->ColumnQueries;
  // The name given here is taken literally while the cached requests count as patterns. That is
  // why a% is dropped and axb stays, although a_b read as a pattern would match axb.
  catalog->ClearCacheOfTable("a_b");
  for (const char* table : {"a_b", "A_B", "axb", "a%", "a\\_b", "other"})
    catalog->GetColumns("", "", table, "");
  // a_b, A_B, a% and a\_b are read again; axb and other come from the cache.
  EXPECT_EQ(catalog->ColumnQueries - before, 4);

  // A name with a colon of its own.
  catalog->Columns["x:y"] = {{"id", stInteger}};
  catalog->GetColumns("", "", "x:y", "");
  // The colon also separates the parts of a cache key, so a name containing one must still be
  // found in it.
  catalog->ClearCacheOfTable("x:y");
  catalog->GetColumns("", "", "x:y", "");
  // Four queries from before, one for the first read of x:y and one for the read after clearing
  // make six.
  EXPECT_EQ(catalog->ColumnQueries - before, 6);
}

TEST_F(DatabaseMetadataTest, CacheHitsAreIndependentCopies) {
  catalog->Columns["t"] = {{"id", stInteger}, {"name", stString}};
  Ref<IDbResultSet> first = catalog->GetColumns("", "", "t", "");
  Ref<IDbResultSet> second = catalog->GetColumns("", "", "t", "");
  EXPECT_EQ(catalog->ColumnQueries, 1);
  // The first caller gets the result that was filled and the second gets a copy, which is why the
  // two differ in concurrency below.
  EXPECT_FALSE(first == second);
  EXPECT_EQ(second->GetConcurrency(), raReadOnly);
  EXPECT_EQ(first->GetConcurrency(), raUpdatable);
  ASSERT_TRUE(second->Last());
  EXPECT_EQ(second->GetStringByName("COLUMN_NAME"), "name");
  // Moving and closing one copy must disturb neither the other result nor the stored one, as the
  // reads that follow show.
  second->Close();
  ASSERT_TRUE(first->Next());
  EXPECT_EQ(first->GetString(4), "id");
  Ref<IDbResultSet> third = catalog->GetColumns("", "", "t", "");
  // Each copy has its own cursor, so the earlier move to the last row does not carry over.
  EXPECT_TRUE(third->IsBeforeFirst());
  ASSERT_TRUE(third->Next());
  EXPECT_EQ(third->GetInt(17), 1);
  EXPECT_EQ(third->GetString(4), "id");

  // Keys differ by case; ClearCache forgets everything.
  catalog->GetColumns("", "", "T", "");
  // T has no columns in the map, but asking for it still counts as a query because its key is new.
  EXPECT_EQ(catalog->ColumnQueries, 2);
  catalog->ClearCache();
  catalog->GetColumns("", "", "t", "");
  EXPECT_EQ(catalog->ColumnQueries, 3);
}

TEST_F(DatabaseMetadataTest, BaseQueriesAnswerEmptyResultsOfTheirLayout) {
  Ref<IDbResultSet> tables = catalog->GetTables("shop", "", "%", {"TABLE", "VIEW"});
  EXPECT_FALSE(tables->Next());
  EXPECT_EQ(tables->GetMetadata()->GetColumnCount(), 5);
  EXPECT_EQ(tables->GetMetadata()->GetColumnLabel(3), "TABLE_NAME");
  EXPECT_EQ(catalog->GetTypeInfo()->GetMetadata()->GetColumnCount(), 18);
  EXPECT_EQ(catalog->GetUDTs("", "", "", {1, 2})->GetMetadata()->GetColumnCount(), 6);
  EXPECT_EQ(catalog->GetCrossReference("", "", "a", "", "", "b")->GetMetadata()->GetColumnCount(),
            14);
}

TEST_F(DatabaseMetadataTest, BestRowIdentifierPrefersKeysThenFirstIndexThenColumns) {
  catalog->Columns["t"] = {
      {"id", stInteger}, {"code", stString}, {"pic", stBinaryStream}, {"raw", stBytes}};
  // With neither keys nor indexes, the columns themselves are used, and the binary stream and the
  // byte column are left out.
  EXPECT_EQ(BestRows(catalog->GetBestRowIdentifier("", "", "t", 0, false)),
            (std::vector<std::string>{"id:4:2:1", "code:9:2:1"}));

  // The first index named is ux, so both its columns are taken, even though a row of another index
  // lies between them. Here pic is accepted despite its stream type, because the index names it.
  catalog->Indexes["t"] = {{"ux", "code"}, {"other", "id"}, {"ux", "pic"}};
  EXPECT_EQ(BestRows(catalog->GetBestRowIdentifier("", "", "t", 1, false)),
            (std::vector<std::string>{"code:9:2:1", "pic:17:2:1"}));

  // A primary key goes before any index. The scope argument differs from the earlier calls, so the
  // answer is worked out again instead of coming from the cache.
  catalog->Keys["t"] = {"id"};
  EXPECT_EQ(BestRows(catalog->GetBestRowIdentifier("", "", "t", 2, true)),
            (std::vector<std::string>{"id:4:2:1"}));
  // The first call's key is cached: its answer stays.
  EXPECT_EQ(BestRows(catalog->GetBestRowIdentifier("", "", "t", 0, false)),
            (std::vector<std::string>{"id:4:2:1", "code:9:2:1"}));
}

TEST_F(DatabaseMetadataTest, CopiesCarryStreamsAsText) {
  TDbColumnInfoList columns;
  for (TDbSQLType type : {stBinaryStream, stInteger}) {
    auto* column = new TDbColumnInfo;
    column->ColumnType = type;
    column->Precision = 255;
    columns.Add(column);
  }
  Ref<TDbVirtualResultSet> source(new TDbVirtualResultSet(columns, ""));
  source->SetType(rkScrollInsensitive);
  source->SetConcurrency(raUpdatable);
  source->MoveToInsertRow();
  // The explicit length of 3 keeps the zero byte; built from the literal alone, the string would
  // end after the first letter.
  source->UpdateString(1, std::string("a\0b", 3));
  source->InsertRow();
  // Moves the cursor so that the check after the copy shows the source being put back before its
  // first row.
  source->Next();
  Ref<IDbResultSet> copy = catalog->CloneCachedResultSet(Ref<IDbResultSet>(source.Get()));
  EXPECT_TRUE(source->IsBeforeFirst());
  ASSERT_TRUE(copy->Next());
  EXPECT_EQ(copy->GetString(1), std::string("a\0b", 3));
  // Column 2 was never set in the source, and the copy keeps it null instead of turning it into 0
  // or empty text.
  EXPECT_TRUE(copy->IsNull(2));
  EXPECT_EQ(ErrorOfUpdate(copy), "Operation is not allowed in READ ONLY mode");
}

// One layout function with its expected number of columns and the name of its third column. Third
// is not read for layouts with fewer than three columns.
struct LayoutCase {
  const TDbMetadataColumnDefs& (*Layout)();
  size_t Count;
  const char* Third;
};

class MetadataColumnLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MetadataColumnLayouts, TextColumnsHave255AndOthersNoSize) {
  const TDbMetadataColumnDefs& defs = GetParam().Layout();
  // An assertion and not an expectation, so a wrong count ends the test before the columns are
  // looked at.
  ASSERT_EQ(defs.size(), GetParam().Count);
  if (defs.size() >= 3) {
    // The vector counts from 0, so index 2 is the column that result sets address as 3.
    EXPECT_EQ(defs[2].Name, GetParam().Third);
  }
  for (const TDbMetadataColumnDef& def : defs)
    EXPECT_EQ(def.Length, def.SQLType == stString ? 255 : 0) << def.Name;
}

// Each layout becomes a test of its own, so one wrong layout does not hide the others. A new
// layout needs one more entry here.
INSTANTIATE_TEST_SUITE_P(
    Catalog, MetadataColumnLayouts,
    ::testing::Values(LayoutCase{ProceduresColumnDefs, 8, "PROCEDURE_NAME"},
                      LayoutCase{ProcedureColumnsColumnDefs, 13, "PROCEDURE_NAME"},
                      LayoutCase{TablesColumnDefs, 5, "TABLE_NAME"},
                      LayoutCase{SchemasColumnDefs, 1, ""}, LayoutCase{CatalogsColumnDefs, 1, ""},
                      LayoutCase{TableTypesColumnDefs, 1, ""},
                      LayoutCase{ColumnsColumnDefs, 24, "TABLE_NAME"},
                      LayoutCase{ColumnPrivilegesColumnDefs, 8, "TABLE_NAME"},
                      LayoutCase{TablePrivilegesColumnDefs, 7, "TABLE_NAME"},
                      LayoutCase{BestRowIdentifierColumnDefs, 8, "DATA_TYPE"},
                      LayoutCase{VersionColumnsColumnDefs, 8, "DATA_TYPE"},
                      LayoutCase{PrimaryKeysColumnDefs, 6, "TABLE_NAME"},
                      LayoutCase{ImportedKeysColumnDefs, 14, "PKTABLE_NAME"},
                      LayoutCase{ExportedKeysColumnDefs, 14, "PKTABLE_NAME"},
                      LayoutCase{CrossReferenceColumnDefs, 14, "PKTABLE_NAME"},
                      LayoutCase{TypeInfoColumnDefs, 18, "PRECISION"},
                      LayoutCase{IndexInfoColumnDefs, 13, "TABLE_NAME"},
                      LayoutCase{SequencesColumnDefs, 3, "SEQUENCE_NAME"},
                      LayoutCase{UDTsColumnDefs, 6, "TYPE_NAME"}));

}  // namespace
