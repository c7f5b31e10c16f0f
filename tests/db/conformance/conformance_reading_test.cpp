// Reading a dataset on every engine path, under each "codepage" the path
// takes (none, the engine's UTF-8 name, its cp1250 name), whose texts the
// driver hands in cp1250 or in UTF-8 (the profile says which): a filter finds a text with a doubled quote, Locate and Lookup follow
// the letters' case, SortedFields puts the rows in Czech order (c < č < d,
// h < ch < i, s < š, z < ž; accents and case only after the letters), and
// each of them names fields in Czech letters. The engine's own client makes
// the table; what the dataset shows is compared with the answers the Czech
// rules give. The texts stand twice, under a plain name (jmeno) and under a
// Czech one (název), so that the order and case are seen apart from the
// names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "tests/db/conformance/client_judge.h"

namespace reading {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

// The rows: id, jmeno and název (the same text, cp1250), čís.
struct TRow {
  int Id;
  std::string Name;
  int Number;
};

const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows = {
      {1, "Žába", 30},       {2, "Cena", 10},    {3, "Dub", 70},    {4, "Čert", 20},
      {5, "Ano", 50},        {6, "Tis", 40},     {7, "Šíp", 60},    {8, "Zebra", 80},
      {9, "O'Neil", 90},     {10, "Čáp", 15},    {11, "chata", 25}, {12, "hrad", 35},
      {13, "Žluťoučký", 45}, {14, "Šťastný", 55}};
  return rows;
}

class ReadingTest : public JudgedTest {
 protected:
  void TearDown() override {
    if (Judge) Judge->Exec(DropTable("cf_rd"));
  }

  // A name of the table as the engine takes it unquoted, or quoted where
  // its unquoted names are ASCII only (Firebird).
  std::string Name(const std::string& name) {
    return FamilyOf(GetParam()) == "Firebird" ? "\"" + name + "\"" : name;
  }

  void Fill() {
    const std::string text = std::string(" VARCHAR(20)") +
                             (FamilyOf(GetParam()) == "MariaDB" ? " CHARACTER SET utf8mb4" : "");
    ASSERT_TRUE(Judge->Exec(DropTable("cf_rd"))) << Judge->Error;
    ASSERT_TRUE(Judge->Exec(Cp1250ToUtf8(
        std::string("CREATE TABLE cf_rd (id INTEGER NOT NULL PRIMARY KEY, ") + "jmeno" + text +
        ", " + Name("název") + text + ", " + Name("čís") + " INTEGER)")))
        << Judge->Error;
    for (const TRow& row : Rows()) {
      std::string quoted;
      for (char c : row.Name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      ASSERT_TRUE(Judge->Exec(Cp1250ToUtf8("INSERT INTO cf_rd VALUES (" + std::to_string(row.Id) +
                                           ", '" + quoted + "', '" + quoted + "', " +
                                           std::to_string(row.Number) + ")")))
          << Judge->Error;
    }
  }

  // Runs `check` on a dataset over the table under each code page of the
  // path: `text` turns a cp1250 text into the session's.
  void ForEachSession(
      const std::function<void(TDbQuery&, const std::function<std::string(const std::string&)>&)>&
          check) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    for (const generator::TCodePage& page : GetParam().Generator.CodePages) {
      SCOPED_TRACE(CodePageText(page) + (page.Utf8 ? ", UTF-8 texts" : ", cp1250 texts"));
      const bool utf8 = page.Utf8;
      auto text = [utf8](const std::string& cp1250) {
        return utf8 ? Cp1250ToUtf8(cp1250) : cp1250;
      };
      try {
        TDbConnection connection(nullptr);
        GetParam().SetUpComponent(connection);
        SetCodePage(connection, page);
        connection.Connect();
        TDbQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(text("SELECT id, jmeno, " + Name("název") + ", " + Name("čís") +
                                  " FROM cf_rd ORDER BY id"));
        query.Open();
        check(query, text);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
    }
  }

  // The ids of the rows the dataset shows, in its order.
  static std::vector<int> Ids(TDbQuery& query) {
    std::vector<int> ids;
    for (query.First(); !query.Eof(); query.Next())
      ids.push_back(query.Fields()->Fields(0)->AsInteger());
    return ids;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, ReadingTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// A filter's doubled quote stands for one quote, and a filter names a field
// in Czech letters of the session's encoding.
TEST_P(ReadingTest, FiltersFindTheTextsTheyName) {
  ForEachSession([](TDbQuery& query, const auto& text) {
    const struct {
      const char* Filter;
      std::vector<int> Ids;
    } cases[] = {
        {"jmeno = 'O''Neil'", {9}},
        {"název = 'Dub'", {3}},
        {"jmeno <> 'O''Neil' AND čís > 75", {8}},
        {"jmeno LIKE 'O''*'", {9}},
        {"jmeno < 'Čert' AND jmeno >= 'Cena'", {2, 10}},
        {"jmeno LIKE 'č*'", {4, 10}},
        {"název = 'O''Neil' OR název = 'Žába'", {1, 9}},
    };
    for (const auto& c : cases) {
      query.SetFilter(text(c.Filter));
      query.SetFiltered(true);
      EXPECT_EQ(Ids(query), c.Ids) << c.Filter;
      query.SetFiltered(false);
    }
  });
}

// SortedFields puts the texts in Czech order, ascending and descending, by
// a field named in Czech.
TEST_P(ReadingTest, SortedFieldsFollowTheCzechOrder) {
  ForEachSession([](TDbQuery& query, const auto& text) {
    const std::vector<int> czech = {5, 2, 10, 4, 3, 12, 11, 9, 7, 14, 6, 8, 1, 13};
    query.SetSortedFields("jmeno");
    EXPECT_EQ(Ids(query), czech);
    query.SetSortedFields("jmeno DESC");
    EXPECT_EQ(Ids(query), std::vector<int>(czech.rbegin(), czech.rend()));
    query.SetSortedFields(text("název"));
    EXPECT_EQ(Ids(query), czech);
    query.SetSortedFields(text("čís DESC"));
    EXPECT_EQ(Ids(query), (std::vector<int>{9, 8, 3, 7, 14, 5, 13, 6, 12, 1, 11, 4, 10, 2}));
  });
}

// Locate and Lookup compare the letters: without case where asked, a
// partial key by its first letters.
TEST_P(ReadingTest, LocateAndLookupFollowTheLetters) {
  ForEachSession([](TDbQuery& query, const auto& text) {
    const struct {
      const char* Key;
      TLocateOptions Options;
      int Found;  // 0: none
    } cases[] = {
        {"ČÁP", {loCaseInsensitive}, 10},
        {"ŠŤASTNÝ", {loCaseInsensitive}, 14},
        {"žluťOUČ", {loCaseInsensitive, loPartialKey}, 13},
        {"Žluť", {loPartialKey}, 13},
        {"ČÁP", {}, 0},
        {"žluť", {loPartialKey}, 0},
        {"O'Neil", {}, 9},
    };
    for (const auto& c : cases) {
      query.First();
      const bool found = query.Locate("jmeno", Variant(text(c.Key)), c.Options);
      EXPECT_EQ(found, c.Found != 0) << c.Key;
      if (found) {
        EXPECT_EQ(query.Fields()->Fields(0)->AsInteger(), c.Found) << c.Key;
      }
    }
    const Variant looked = query.Lookup("jmeno", Variant(text("Čert")), "id");
    EXPECT_EQ(VarIsNull(looked) ? std::string("<null>") : VarToStr(looked), "4");
    EXPECT_TRUE(VarIsNull(query.Lookup("jmeno", Variant(text("čert")), "id")));
    EXPECT_TRUE(query.Locate(text("název"), Variant(text("čáp")), {loCaseInsensitive}));
    const Variant named = query.Lookup(text("název"), Variant(text("Čáp")), text("čís"));
    EXPECT_EQ(VarIsNull(named) ? std::string("<null>") : VarToStr(named), "15");
  });
}

}  // namespace reading
