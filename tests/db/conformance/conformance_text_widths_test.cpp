// Texts and the width of their column, through the cached result set and
// through the dataset, in an edit and in a new row: a text that fits (in
// characters, whatever bytes the connection's encoding gives it) is stored
// whole; one longer than its column is handed whole to the server, whose
// own rule decides (MariaDB in strict mode, PostgreSQL and Firebird refuse
// it, SQLite keeps it), or refused by the layer at once. The layer never
// cuts a text, never inside a character. The engine's own client makes the
// table and reads it after each post.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/client_judge.h"

namespace text_widths {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

struct TWidthCase {
  const char* Name;
  int Width;
  std::string Text;  // cp1250
  // The text has at most Width characters: it must be stored.
  bool Fits;
};

const std::vector<TWidthCase>& WidthCases() {
  static const std::vector<TWidthCase> cases = {
      {"eight letters into five", 5, "abcdefgh", false},
      {"Czech letters that fit", 20, kCzech.substr(0, 16), true},
      {"five Czech letters into five", 5, "žluťo", true},
      {"six Czech letters into five", 5, "žluťou", false},
      // (cp1250 bytes 0x80 to 0xBF, which no UTF-8 character begins with.)
      {"Š Ť Ž š ť into five", 5, "ŠŤŽšť", true},
      {"Š Ť Ž š ť ž into five", 5, "ŠŤŽšťž", false},
  };
  return cases;
}

class TextWidthsTest : public JudgedTest {
 protected:
  void TearDown() override {
    if (Judge) Judge->Exec(DropTable("cf_tw"));
  }

  // The column type of a text of `width` characters that holds Czech
  // letters on the engine.
  std::string TextType(int width) {
    const std::string type = "VARCHAR(" + std::to_string(width) + ")";
    return FamilyOf(GetParam()) == "MariaDB" ? type + " CHARACTER SET utf8mb4" : type;
  }

  // The table anew, row 1 holding 'ab'.
  void Fill(int width) {
    ASSERT_TRUE(Judge->Exec(DropTable("cf_tw"))) << Judge->Error;
    ASSERT_TRUE(Judge->Exec("CREATE TABLE cf_tw (id INTEGER NOT NULL PRIMARY KEY, t " +
                            TextType(width) + ")"))
        << Judge->Error;
    ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tw VALUES (1, 'ab')")) << Judge->Error;
  }

  // The rows as the client reads them (cp1250).
  std::vector<std::string> Rows(const std::string& table = "cf_tw",
                                const std::vector<std::string>& columns = {"id", "t"}) {
    std::vector<std::string> rows = Judge->Rows(table, columns);
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    return rows;
  }

  // Sets column t of row 1, or of a new row 2, to `text` (in the bytes of
  // the connection's encoding) through the cached result set or the
  // dataset of `connection`; the layer's message when it refused, else "".
  std::string Post(TDbConnection& connection, bool dataset, bool insert, const std::string& text) {
    try {
      if (!dataset) {
        Ref<IDbStatement> statement = connection.DbcConnection()->CreateStatement();
        statement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, t FROM cf_tw");
        if (insert) {
          rs->MoveToInsertRow();
          rs->UpdateInt(1, 2);
          rs->UpdateString(2, text);
          rs->InsertRow();
        } else {
          EXPECT_TRUE(rs->Next());
          rs->UpdateString(2, text);
          rs->UpdateRow();
        }
        return "";
      }
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText("SELECT id, t FROM cf_tw");
      query.Open();
      if (insert) {
        query.Append();
        query.Fields()->Fields(0)->SetAsInteger(2);
      } else {
        query.Edit();
      }
      query.Fields()->Fields(1)->SetAsString(text);
      query.Post();
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }

  // Every case on both paths, edit and new row, on a connection set up by
  // `setUp` whose texts are in UTF-8 (else cp1250); `layerSetup` runs on it.
  // `datasetOnly`: the cases of letters beyond ASCII, through the dataset.
  void RunCases(const std::function<void(TDbConnection&)>& setUp, bool utf8,
                const std::vector<std::string>& layerSetup, bool datasetOnly = false) {
    for (const TWidthCase& c : WidthCases())
      for (bool dataset : {false, true})
        for (bool insert : {false, true}) {
          const bool ascii = std::all_of(c.Text.begin(), c.Text.end(),
                                         [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
          if (datasetOnly && (!dataset || ascii)) continue;
          SCOPED_TRACE(std::string(c.Name) + (dataset ? ", dataset" : ", result set") +
                       (insert ? ", new row" : ", edit"));
          ASSERT_NO_FATAL_FAILURE(Fill(c.Width));
          TDbConnection connection(nullptr);
          setUp(connection);
          connection.Connect();
          for (const std::string& sql : layerSetup)
            connection.DbcConnection()->CreateStatement()->ExecuteUpdate(sql);
          const std::vector<std::string> before = Rows();
          const std::string error =
              Post(connection, dataset, insert, utf8 ? Cp1250ToUtf8(c.Text) : c.Text);
          const std::vector<std::string> after = Rows();
          // The dataset counts the characters of the texts the driver
          // hands and refuses one too long at once.
          if (dataset && !c.Fits) {
            EXPECT_FALSE(error.empty()) << "a text too long was taken";
          }
          if (!error.empty()) {
            EXPECT_FALSE(c.Fits) << "a text that fits was refused: " << error;
            // The dataset refuses at once, naming the field and its width.
            if (dataset) {
              EXPECT_NE(
                  error.find("'" + StoredName("t") + "' holds at most " + std::to_string(c.Width)),
                  std::string::npos)
                  << error;
            }
            EXPECT_EQ(after, before) << "refused (" << error << "), yet rows changed";
            continue;
          }
          const std::vector<std::string> expected =
              insert ? std::vector<std::string>{"1|ab", "2|" + c.Text}
                     : std::vector<std::string>{"1|" + c.Text};
          EXPECT_EQ(after, expected) << "the text was not stored whole";
        }
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, TextWidthsTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// The engine's connection as its profile makes it; a MariaDB session in
// strict mode, so that the server's own rule refuses a text too long.
TEST_P(TextWidthsTest, ATextIsStoredWholeOrRefused) {
  std::vector<std::string> layerSetup;
  if (FamilyOf(GetParam()) == "MariaDB")
    layerSetup = {"SET SESSION sql_mode = 'STRICT_ALL_TABLES'"};
  RunCases(GetParam().SetUpComponent, false, layerSetup);
}

// A MariaDB session without a strict sql_mode cuts a text longer than its
// column and drops a CHAR's trailing blanks; PostgreSQL drops blanks past
// the width: the cache then holds the text as the server stored it, so
// that the next edit of a row without a key finds the row. A text too long
// goes through the cached result set (the dataset refuses it), trailing
// blanks through both.
TEST_P(TextWidthsTest, ATextTheServerChangesIsHeldAsItStoredIt) {
  const std::string family = FamilyOf(GetParam());
  struct Case {
    const char* Family;
    const char* Name;
    const char* Column;
    std::string Text;
    bool Dataset;
    std::string Stored;
  };
  const Case cases[] = {
      {"MariaDB", "a text past its width", "t", "abcdef", false, "abc|a|2"},
      {"MariaDB", "a CHAR with trailing blanks", "c", "x  ", false, "a|x|2"},
      {"MariaDB", "a CHAR with trailing blanks", "c", "x  ", true, "a|x|2"},
      // PostgreSQL cuts a text whose characters past the width are all
      // blanks, without a word.
      {"PostgreSQL", "blanks past the width", "t", "ab    ", false, "ab |a|2"},
      {"PostgreSQL", "a blank past the width", "t", "abc ", false, "abc|a|2"},
      {"PostgreSQL", "blanks past a CHAR's width", "c", "x     ", false, "a|x|2"}};
  if (family != "MariaDB" && family != "PostgreSQL")
    GTEST_SKIP() << "MariaDB without strict mode and PostgreSQL change such texts";
  for (const Case& c : cases) {
    if (c.Family != family) continue;
    SCOPED_TRACE(std::string(c.Name) + (c.Dataset ? ", dataset" : ", result set"));
    ASSERT_TRUE(Judge->Exec(DropTable("cf_tc"))) << Judge->Error;
    const std::string charType =
        family == "MariaDB" ? "CHAR(3) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin" : "CHAR(3)";
    ASSERT_TRUE(
        Judge->Exec("CREATE TABLE cf_tc (t VARCHAR(3), c " + charType + ", n INT)"))
        << Judge->Error;
    ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tc VALUES ('a', 'a', 1)")) << Judge->Error;
    TDbConnection connection(nullptr);
    GetParam().SetUpComponent(connection);
    connection.Connect();
    try {
      if (!c.Dataset) {
        Ref<IDbStatement> statement = connection.DbcConnection()->CreateStatement();
        statement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT t, c, n FROM cf_tc");
        ASSERT_TRUE(rs->Next());
        rs->UpdateString(rs->FindColumn(c.Column), c.Text);
        rs->UpdateRow();
        rs->UpdateInt(3, 2);
        rs->UpdateRow();
      } else {
        TDbQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText("SELECT t, c, n FROM cf_tc");
        query.Open();
        query.Edit();
        query.FieldByName(c.Column)->SetAsString(c.Text);
        query.Post();
        query.Edit();
        query.FieldByName("n")->SetAsInteger(2);
        query.Post();
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(Rows("cf_tc", {"t", "rtrim(c)", "n"}), std::vector<std::string>{c.Stored});
  }
  Judge->Exec(DropTable("cf_tc"));
}

// SQLite keeps a text longer than its column's declared width: another
// program's, or one the layer handed whole. The result set reads it back
// whole, beside rows that fit.
TEST_P(TextWidthsTest, ATextSQLiteKeptPastItsWidthReadsWhole) {
  if (FamilyOf(GetParam()) != "SQLite") GTEST_SKIP() << "SQLite keeps texts past their width";
  const std::string long_text = kCzech + std::string(3000, 'x') + "konec";
  ASSERT_NO_FATAL_FAILURE(Fill(1));
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tw VALUES (2, '" + Cp1250ToUtf8(long_text) + "')"))
      << Judge->Error;
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tw VALUES (3, 'c')")) << Judge->Error;
  const std::vector<std::string> expected = {"1|ab", "2|" + long_text, "3|c"};
  ASSERT_EQ(Rows(), expected);
  TDbConnection connection(nullptr);
  GetParam().SetUpComponent(connection);
  connection.Connect();
  try {
    std::vector<std::string> read;
    Ref<IDbResultSet> rs = connection.DbcConnection()->CreateStatement()->ExecuteQuery(
        "SELECT id, t FROM cf_tw ORDER BY id");
    while (rs->Next()) read.push_back(rs->GetString(1) + "|" + rs->GetString(2));
    EXPECT_EQ(read, expected);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
}

// The path's other code pages, whose texts the driver hands in UTF-8 or in
// cp1250: the widths count the characters of those texts, whatever
// "codepage" names. Every case under the path's first code page of UTF-8
// texts after its own (PostgreSQL's and Firebird's UTF8, MySQL's utf8mb4);
// under the others the cases beyond ASCII through the dataset.
TEST_P(TextWidthsTest, WidthsCountCharactersOfAnyEncoding) {
  std::vector<std::string> layerSetup;
  if (FamilyOf(GetParam()) == "MariaDB")
    layerSetup = {"SET SESSION sql_mode = 'STRICT_ALL_TABLES'"};
  const std::vector<generator::TCodePage>& pages = GetParam().Generator.CodePages;
  bool utf8Whole = false;
  for (size_t i = 1; i < pages.size(); ++i) {
    SCOPED_TRACE(CodePageText(pages[i]));
    const bool whole = pages[i].Utf8 && !utf8Whole;
    utf8Whole = utf8Whole || whole;
    RunCases(
        [&](TDbConnection& connection) {
          GetParam().SetUpComponent(connection);
          SetCodePage(connection, pages[i]);
        },
        pages[i].Utf8, layerSetup, !whole);
  }
}

// SQLite keeps a text longer than its column's declared width (another
// program's, or one the cached result set handed whole). The dataset shows
// every such text whole, and a post of another column of its row leaves it
// as the table holds it.
TEST_P(TextWidthsTest, ATextSQLiteKeptPastItsWidthReadsWholeInTheDataset) {
  if (FamilyOf(GetParam()) != "SQLite") GTEST_SKIP() << "SQLite keeps texts past their width";
  const std::string longText = kCzech + std::string(3000, 'x') + "konec";
  ASSERT_NO_FATAL_FAILURE(Fill(1));
  ASSERT_TRUE(Judge->Exec("ALTER TABLE cf_tw ADD COLUMN n INT")) << Judge->Error;
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tw VALUES (2, '" + Cp1250ToUtf8(longText) + "', 2)"))
      << Judge->Error;
  ASSERT_TRUE(Judge->Exec("INSERT INTO cf_tw VALUES (3, 'c', 3)")) << Judge->Error;
  TDbConnection connection(nullptr);
  GetParam().SetUpComponent(connection);
  connection.Connect();
  try {
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT id, t, n FROM cf_tw ORDER BY id");
    query.Open();
    std::vector<std::string> read;
    for (; !query.Eof(); query.Next())
      read.push_back(query.FieldByName("id")->AsString() + "|" +
                     query.FieldByName("t")->AsString());
    EXPECT_EQ(read, (std::vector<std::string>{"1|ab", "2|" + longText, "3|c"}));
    // Another column of the rows whose texts are past the width.
    for (int row : {1, 2}) {
      query.SetRecNo(row);
      query.Edit();
      query.FieldByName("n")->SetAsInteger(10 * row);
      query.Post();
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(Rows("cf_tw", {"id", "t", "n"}),
            (std::vector<std::string>{"1|ab|10", "2|" + longText + "|20", "3|c|3"}));
}

}  // namespace text_widths
