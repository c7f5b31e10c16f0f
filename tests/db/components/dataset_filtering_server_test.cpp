// Choosing and ordering the shown rows of a query dataset against the test
// server: filter text and event, Locate and Lookup, the find operations,
// sorting and client-side master/detail, over a small table with Czech
// text, NULLs and repeated values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/data_classes.h"
#include "platform/data/data_source.h"
#include "platform/data/field_defs.h"
#include "platform/rtl/format.h"
#include "tests/db/components/updatable_query_support.h"

namespace {

TEST_F(UpdatableQueryTest, FilterTextsChooseRowsWithoutANewQuery) {
  const struct {
    const char* Filter;
    Texts Ids;
  } cases[] = {
      {"stupen = 'K'", {"1", "3", "5"}},
      {"cena > 9", {"1", "2"}},
      {"odruda = 'Čára' OR druh = 'oves'", {"4", "6"}},
      {"stupen IS NULL", {"4"}},
      {"druh LIKE 'p*'", {"1", "2"}},
      // A quote inside a constant is part of the text, never SQL.
      {"stupen = 'K'' OR ''1''=''1'", {}},
      // A name that is no field stays null: nothing passes.
      {"stupne = 'K'", {}},
  };
  Open();
  const auto log = ScopedStatementLog::Start();
  for (const auto& c : cases) {
    query_.SetFilter(c.Filter);
    query_.SetFiltered(true);
    EXPECT_EQ(Column(), c.Ids) << c.Filter;
    EXPECT_EQ(query_.RecordCount(), static_cast<int>(c.Ids.size())) << c.Filter;
    EXPECT_FALSE(query_.IsSequenced());
    query_.SetFiltered(false);
    EXPECT_EQ(query_.RecordCount(), 6) << c.Filter;
  }
  log->Stop();
  EXPECT_TRUE(log->Statements.empty());
  EXPECT_THROW(query_.SetFilter("stupen = "), Exception);
  EXPECT_EQ(query_.Filter(), "stupne = 'K'");
}

TEST_F(UpdatableQueryTest, FilteredRecordNumbersAndEditsFollowTheFilter) {
  Open();
  query_.SetFilter("stupen = 'K'");
  query_.SetFiltered(true);
  query_.Last();
  EXPECT_EQ(query_.RecNo(), 3);
  // An edit that fails the filter takes the record out of view.
  query_.SetRecNo(2);
  query_.Edit();
  query_.FieldByName("stupen")->SetAsString("E");
  query_.Post();
  EXPECT_EQ(Column(), (Texts{"1", "5"}));
  EXPECT_EQ(Server("stupen")[2], "E");
  // The filter event works beside the text.
  query_.OnFilterRecord = [](TDataSet* dataset, bool& accept) {
    accept = dataset->FieldByName("cena")->AsFloat() > 10;
  };
  query_.SetFilter("");
  query_.SetFiltered(false);
  query_.SetFiltered(true);
  EXPECT_EQ(Column(), (Texts{"1", "2"}));
}

TEST_F(UpdatableQueryTest, LocateAndLookupFindRowsAndLeaveTheCursorWhenNot) {
  const struct {
    const char* Fields;
    Variant Values;
    TLocateOptions Options;
    const char* Found;  // the id found, "" for none
  } cases[] = {
      {"odruda", Variant(std::string("Žatecký")), {}, "3"},
      {"odruda", Variant(std::string("žatecký")), {}, ""},
      {"odruda", Variant(std::string("žatecký")), {loCaseInsensitive}, "3"},
      {"odruda", Variant(std::string("Bo")), {}, ""},
      {"odruda", Variant(std::string("Bo")), {loPartialKey}, "1"},
      {"odruda", Variant(std::string("ťAP")), {loPartialKey, loCaseInsensitive}, "4"},
      {"druh;stupen", VarArrayOf({std::string("ječmen"), std::string("K")}), {}, "3"},
      {"druh,odruda", VarArrayOf({std::string("ječmen"), std::string("Bojos")}), {}, "5"},
      {"cena", Variant(9.0), {}, "5"},
      {"stupen", Null(), {}, "4"},
      {"odruda", Variant(std::string("Bohemia' OR '1'='1")), {}, ""},
  };
  Open("select * from u_odrudy order by id");
  for (const auto& c : cases) {
    query_.SetRecNo(6);
    const bool found = query_.Locate(c.Fields, c.Values, c.Options);
    EXPECT_EQ(found, *c.Found != 0) << c.Fields << " " << VarToStr(c.Values);
    EXPECT_EQ(Id(), *c.Found ? c.Found : "6") << c.Fields;
    query_.SetRecNo(2);
    const Variant looked = query_.Lookup(c.Fields, c.Values, "id");
    if (c.Options.Empty()) {
      EXPECT_EQ(VarIsNull(looked) ? "" : VarToStr(looked), c.Found) << c.Fields;
    }
    EXPECT_EQ(Id(), "2");
  }
  const Variant both = query_.Lookup("id", Variant(4), "druh;odruda");
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(VarToStr(VarArrayGet(both, {1})), "Ťapka");
  EXPECT_THROW(query_.Locate("druh;odruda", Variant(std::string("oves")), {}), EDbDatabaseError);
}

TEST_F(UpdatableQueryTest, LocateFetchesOnlyUntilItFinds) {
  Execute(observer_, "DROP TABLE IF EXISTS u_many");
  Execute(observer_, "CREATE TABLE u_many (id INT PRIMARY KEY, name VARCHAR(10))");
  std::string values;
  for (int i = 1; i <= 300; ++i) values += (i > 1 ? "," : "") + Format("(%d,'r%d')", {i, i});
  Execute(observer_, "INSERT INTO u_many VALUES " + values);
  Open("select * from u_many order by id");
  EXPECT_TRUE(query_.Locate("name", Variant(std::string("r120")), {}));
  EXPECT_EQ(query_.RecNo(), 120);
  const Variant name = query_.Lookup("id", Variant(130), "name");
  EXPECT_EQ(VarToStr(name), "r130");
  EXPECT_EQ(query_.RecNo(), 120);
  EXPECT_FALSE(query_.Locate("name", Variant(std::string("r999")), {}));
  EXPECT_EQ(query_.RecNo(), 120);
  EXPECT_EQ(query_.RecordCount(), 300);
}

TEST_F(UpdatableQueryTest, FindHonoursTheFilterEvenWhenItIsOff) {
  Open();
  query_.SetFilter("stupen = 'E'");
  EXPECT_TRUE(query_.FindFirst());
  EXPECT_EQ(Id(), "2");
  EXPECT_TRUE(query_.FindNext());
  EXPECT_EQ(Id(), "6");
  EXPECT_FALSE(query_.FindNext());
  EXPECT_FALSE(query_.Found());
  EXPECT_EQ(Id(), "6");
  EXPECT_TRUE(query_.FindPrior());
  EXPECT_EQ(Id(), "2");
  EXPECT_TRUE(query_.FindLast());
  EXPECT_EQ(Id(), "6");
  // Rows that did not pass are still shown: the filter is off.
  EXPECT_EQ(query_.RecordCount(), 6);
}

TEST_F(UpdatableQueryTest, SortingKeepsTheCurrentRow) {
  const struct {
    const char* Sort;
    Texts Ids;
  } cases[] = {
      {"druh DESC, odruda", {"6", "1", "2", "4", "5", "3"}},
      {"cena, id", {"3", "6", "4", "5", "1", "2"}},
      {"stupen desc; id desc", {"5", "3", "1", "6", "2", "4"}},
      {"", {"1", "2", "3", "4", "5", "6"}},
  };
  Open("select * from u_odrudy");
  for (const auto& c : cases) {
    query_.SetRecNo(1);
    query_.Locate("id", Variant(4), {});
    query_.SetSortedFields(c.Sort);
    EXPECT_EQ(Id(), "4") << c.Sort;
    EXPECT_EQ(Column(), c.Ids) << c.Sort;
  }
  EXPECT_THROW(query_.SetSortedFields("druh + odruda"), EDbDatabaseError);
}

// The master's key is a double: 1234.56 must find its details, and a
// detail without a key belongs to no master.
TEST_F(UpdatableQueryTest, DetailRowsFollowTheMasterRecord) {
  Execute(observer_, "DROP TABLE IF EXISTS u_mistr");
  Execute(observer_, "DROP TABLE IF EXISTS u_detail");
  Execute(observer_, "CREATE TABLE u_mistr (klic DOUBLE PRIMARY KEY, nazev VARCHAR(10))");
  Execute(observer_, "CREATE TABLE u_detail (id INT PRIMARY KEY, klic DOUBLE, text VARCHAR(10))");
  Execute(observer_, "INSERT INTO u_mistr VALUES (1234.56, 'první'), (0, 'nula'), (7, 'sedm')");
  Execute(observer_,
          "INSERT INTO u_detail VALUES (1, 1234.56, 'a'), (2, 7, 'b'), (3, 1234.56, 'c'), "
          "(4, NULL, 'd'), (5, 0, 'e')");
  TDbQuery master(nullptr);
  master.SetConnection(&connection_);
  master.SQL()->SetText("select * from u_mistr order by nazev");
  master.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  Open("select * from u_detail order by id");
  query_.SetMasterSource(&source);
  query_.SetMasterFields("klic");
  query_.SetIndexFieldNames("klic");
  const struct {
    const char* Master;
    Texts Details;
  } cases[] = {{"nula", {"5"}}, {"první", {"1", "3"}}, {"sedm", {"2"}}};
  const auto log = ScopedStatementLog::Start();
  for (const auto& c : cases) {
    ASSERT_TRUE(master.Locate("nazev", Variant(std::string(c.Master)), {}));
    EXPECT_EQ(Column(), c.Details) << c.Master;
  }
  log->Stop();
  EXPECT_TRUE(log->Statements.empty());

  // A new detail takes the master's key; the server gets it whole.
  master.Locate("nazev", Variant(std::string("první")), {});
  query_.Append();
  EXPECT_EQ(query_.FieldByName("klic")->AsFloat(), 1234.56);
  query_.FieldByName("id")->SetAsInteger(6);
  query_.Post();
  EXPECT_EQ(Column(), (Texts{"1", "3", "6"}));
  EXPECT_EQ(QueryValue(observer_, "select count(*) from u_detail where klic = 1234.56"), "3");

  // While the master is edited the detail keeps its rows.
  master.Edit();
  master.FieldByName("klic")->SetAsFloat(7);
  EXPECT_EQ(Column(), (Texts{"1", "3", "6"}));
  master.Cancel();
  query_.SetMasterSource(nullptr);
  EXPECT_EQ(query_.RecordCount(), 6);
  // A master that takes its values from its own detail is refused.
  TDataSource detailSource(nullptr);
  detailSource.SetDataSet(&query_);
  query_.SetMasterSource(&source);
  EXPECT_THROW(master.SetMasterSource(&detailSource), EDbDatabaseError);
  query_.SetMasterSource(nullptr);
}

// A parameter data source re-opens the dataset with the source's values.
TEST_F(UpdatableQueryTest, ParameterSourceReopensOnScroll) {
  TDbQuery source(nullptr);
  source.SetConnection(&connection_);
  source.SQL()->SetText("select distinct druh from u_odrudy order by druh");
  source.Open();
  TDataSource link(nullptr);
  link.SetDataSet(&source);
  query_.SQL()->SetText("select id from u_odrudy where druh = :druh order by id");
  query_.SetDataSource(&link);
  query_.Open();
  EXPECT_EQ(Column(), (Texts{"3", "5"}));
  source.Next();
  EXPECT_EQ(Column(), (Texts{"4"}));
  source.Last();
  EXPECT_EQ(Column(), (Texts{"6"}));
  query_.SetDataSource(nullptr);
}

}  // namespace

namespace {

// A calculated field sorts and looks up like a data field: both rows are
// computed for every comparison.
TEST_F(UpdatableQueryTest, CalculatedFieldsSortAndLookUp) {
  query_.SQL()->SetText("select id, druh, cena from u_odrudy");
  query_.FieldDefs()->Update();
  for (const char* name : {"id", "druh", "cena"})
    query_.FieldDefs()->Find(name)->CreateField(&query_);
  TField* rank = CreateFieldOfType(ftInteger, &query_);
  rank->SetFieldName("rank");
  rank->SetFieldKind(fkCalculated);
  rank->SetDataSet(&query_);
  query_.OnCalcFields = [](TDataSet* dataset) {
    // Odd ids first, then by id descending.
    const int id = dataset->FieldByName("id")->AsInteger();
    dataset->FieldByName("rank")->SetAsInteger((id % 2) * 100 - id);
  };
  query_.Open();
  query_.SetSortedFields("rank desc");
  EXPECT_EQ(Column(), (Texts{"1", "3", "5", "2", "4", "6"}));
  query_.First();
  EXPECT_EQ(VarToStr(VarArrayGet(query_.Lookup("rank", Variant(-4), "druh;id"), {0})), "oves");
  EXPECT_EQ(Id(), "1");
}

}  // namespace
