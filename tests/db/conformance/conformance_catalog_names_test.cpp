// A table's name is no pattern: beside tables its name matches as a LIKE
// pattern ("cte_1" beside "ctex1" and "cte%1"), the catalog calls that
// take a table's name give that table's primary key and foreign keys
// alone, and the pattern that names the table exactly (its "_" and "%"
// after the catalog's search escape) gives that table alone and its
// columns; the engine's system tables, read by its own client, judge. A
// keyless table among them is written by the values of its row, not by
// the key of a table its name matches: an edit or a delete reaches its
// row alone.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/db/conformance/catalog_judge.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace catalog_names {

using catalog_judge::Quoted;
using catalog_judge::TCatalogJudge;
using client_judge::FamilyOf;
using client_judge::JudgedPostTest;
using client_judge::TJudgedCase;

const std::vector<std::string> kNames = {"cte_1", "ctex1", "cte%1"};

class CatalogNamesTest : public JudgedPostTest {
 protected:
  std::string Q(const std::string& name) { return Quoted(FamilyOf(GetParam()), name); }
  // The parent ctp and the three tables: "cte_1" without a key, the others
  // keyed by id; each refers to ctp by a column of its own.
  std::vector<std::string> MakeTables() {
    std::vector<std::string> sql;
    const std::string family = FamilyOf(GetParam());
    for (const std::string& name : kNames) sql.push_back(catalog_judge::DropQuoted(family, name));
    sql.push_back(catalog_judge::DropQuoted(family, "ctp"));
    sql.push_back("CREATE TABLE " + Q("ctp") + " (id INT NOT NULL PRIMARY KEY)");
    sql.push_back("INSERT INTO " + Q("ctp") + " VALUES (1)");
    const char* refers[] = {"r1", "r2", "r3"};
    for (size_t i = 0; i < kNames.size(); ++i) {
      const std::string key = i == 0 ? "" : " NOT NULL PRIMARY KEY";
      sql.push_back("CREATE TABLE " + Q(kNames[i]) + " (id INT" + key +
                    ", note VARCHAR(10), " + refers[i] + " INT REFERENCES " + Q("ctp") + " (id))");
    }
    sql.push_back(InsertRows(Q("cte_1"), {"1, 'a', 1", "1, 'b', 1"}));
    sql.push_back(InsertRows(Q("ctex1"), {"1, 'a', 1", "2, 'b', 1"}));
    sql.push_back(InsertRows(Q("cte%1"), {"1, 'a', 1", "2, 'b', 1"}));
    return sql;
  }
};

TEST_P(CatalogNamesTest, ANameIsNoPattern) {
  for (const std::string& sql : MakeTables()) Judge->Run(sql);
  TCatalogJudge judge(*Judge, FamilyOf(GetParam()));
  Ref<IDbDatabaseMetadata> catalog = Connection->GetMetadata();
  const std::string escape = catalog->GetSearchStringEscape();
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    try {
      EXPECT_EQ(catalog_judge::LayerPrimaryKey(*catalog, name), judge.PrimaryKey(name));
      EXPECT_EQ(catalog_judge::LayerForeignKeys(*catalog, name), judge.ForeignKeys(name));
      const std::string pattern = catalog_judge::ExactPattern(name, escape);
      EXPECT_EQ(catalog_judge::LayerTables(*catalog, pattern), std::vector<std::string>{name})
          << pattern;
      EXPECT_EQ(catalog_judge::LayerColumns(*catalog, pattern), judge.Columns(name)) << pattern;
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
  }
}

// A table pattern that is a table's very name, and the calls that take a
// table's name, give that table's rows alone: its columns, its indexes and
// the columns that identify its rows (its key; columns of its own for the
// keyless one).
TEST_P(CatalogNamesTest, ATablesOwnNameGivesThatTableAlone) {
  for (const std::string& sql : MakeTables()) Judge->Run(sql);
  TCatalogJudge judge(*Judge, FamilyOf(GetParam()));
  Ref<IDbDatabaseMetadata> catalog = Connection->GetMetadata();
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    try {
      std::vector<std::string> columns;
      for (const std::string& column : judge.Columns(name)) columns.push_back(name + "." + column);
      EXPECT_EQ(catalog_judge::LayerColumns(*catalog, name, {}, true), columns);
      Ref<IDbResultSet> indexes = catalog->GetIndexInfo("", "", name, false, true);
      while (indexes->Next()) EXPECT_EQ(indexes->GetStringByName("TABLE_NAME"), name);
      std::vector<std::string> identifying;
      Ref<IDbResultSet> best = catalog->GetBestRowIdentifier("", "", name, 0, true);
      while (best->Next()) identifying.push_back(best->GetStringByName("COLUMN_NAME"));
      std::sort(identifying.begin(), identifying.end());
      if (name != "cte_1") {
        EXPECT_EQ(identifying, judge.PrimaryKey(name));
      } else {
        // (Which of its columns an engine takes depends on its indexes.)
        const std::vector<std::string> own = judge.Columns(name);
        EXPECT_FALSE(identifying.empty());
        EXPECT_EQ(std::adjacent_find(identifying.begin(), identifying.end()), identifying.end());
        for (const std::string& column : identifying)
          EXPECT_NE(std::find(own.begin(), own.end(), column), own.end()) << column;
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
  }
}

TEST_P(CatalogNamesTest, AKeylessTableIsWrittenByItsRow) {
  TJudgedCase c;
  c.Name = "keyless table beside tables its name matches";
  c.Setup = MakeTables();
  c.Select = "SELECT id, note FROM " + Q("cte_1") + " ORDER BY note";
  c.Row = 2;
  for (const std::string& name : kNames)
    c.Watched.push_back("SELECT id, note FROM " + Q(name) + " ORDER BY note");
  c.Before = "1|b";
  c.Edited = "1|y";
  RunCases({c});
}

// The indexes asked for as unique are those the system tables mark unique:
// not the index of "ctn" on k, nor that of "ctq" on note. So the rows of
// the keyless ctn, whose only index is not unique, are identified by all
// its columns, and an edit of one of two rows equal in k writes that row
// alone.
TEST_P(CatalogNamesTest, UniqueIndexesAreTheUniqueOnes) {
  TJudgedCase c;
  c.Name = "keyless table with a non-unique index";
  for (const char* name : {"ctn", "ctq"}) {
    c.Setup.push_back(catalog_judge::DropQuoted(FamilyOf(GetParam()), name));
    c.Setup.push_back("CREATE TABLE " + Q(name) + " (k INT, note VARCHAR(10))");
  }
  c.Setup.push_back("CREATE INDEX " + Q("ctn_k") + " ON " + Q("ctn") + " (k)");
  c.Setup.push_back("CREATE UNIQUE INDEX " + Q("ctq_u") + " ON " + Q("ctq") + " (k)");
  c.Setup.push_back("CREATE INDEX " + Q("ctq_n") + " ON " + Q("ctq") + " (note)");
  c.Setup.push_back(InsertRows(Q("ctn"), {"1, 'a'", "1, 'b'"}));
  for (const std::string& sql : c.Setup) Judge->Run(sql);
  TCatalogJudge judge(*Judge, FamilyOf(GetParam()));
  Ref<IDbDatabaseMetadata> catalog = Connection->GetMetadata();
  try {
    for (const std::string name : {"ctn", "ctq"}) {
      SCOPED_TRACE(name);
      // Asked before the layer's connection read anything of the tables
      // the engine's client made: the catalog answers by the schema as it
      // is now.
      EXPECT_EQ(catalog_judge::LayerIndexes(*catalog, name, true), judge.UniqueIndexes(name));
      EXPECT_EQ(catalog_judge::LayerIndexes(*catalog, name, false).size(), name == "ctq" ? 2u : 1u);
    }
    EXPECT_EQ(judge.UniqueIndexes("ctq").size(), 1u);
    std::vector<std::string> identifying;
    Ref<IDbResultSet> best = catalog->GetBestRowIdentifier("", "", "ctn", 0, true);
    while (best->Next()) identifying.push_back(best->GetStringByName("COLUMN_NAME"));
    std::sort(identifying.begin(), identifying.end());
    EXPECT_EQ(identifying, judge.Columns("ctn"));
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  c.Select = "SELECT k, note FROM " + Q("ctn") + " ORDER BY note";
  c.Row = 2;
  c.Watched.push_back(c.Select);
  c.Before = "1|b";
  c.Edited = "1|y";
  RunCases({c});
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogNamesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace catalog_names
