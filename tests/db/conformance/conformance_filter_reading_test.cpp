// How a dataset's filter reads its text, on every engine path and in each
// session encoding the path has: two minus signs are two operators (a
// filter has no line comments, so nothing after "--" is lost), a power
// with a negative exponent keeps a result down to the smallest float, and
// a name is made of the letters of the session's character set, so that a
// cp1250 sign (§ « © ° ±) in a name is refused instead of naming no field
// and silently matching nothing, while the cp1250 letters below 0xC0
// (Š Ś Ť Ž Ź š ś ť ž ź Ł Ą Ş Ż ł ą ş Ľ ľ ż) stay letters of a name. The
// engine's own client makes the table.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/client_judge.h"

namespace filter_reading {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

// Two columns named by the cp1250 letters that lie below 0xC0.
const std::string kLetters1 = "ŠŚŤŽŹšśťžź";
const std::string kLetters2 = "ŁĄŞŻłąşĽľż";

class FilterReadingTest : public JudgedTest {
 protected:
  void TearDown() override {
    if (Judge) Judge->Exec(DropTable("cf_fr"));
  }

  // A name as the engine takes it: quoted where its unquoted names are
  // ASCII only (Firebird).
  std::string Name(const std::string& name) {
    return FamilyOf(GetParam()) == "Firebird" ? "\"" + name + "\"" : name;
  }

  // Rows (id, x, jmeno, letters1, letters2): (1, 5, 'a', 1, 10),
  // (2, 6, 'b', 2, 20), (3, -1, 'a', 3, 30).
  void Fill() {
    ASSERT_TRUE(Judge->Exec(DropTable("cf_fr"))) << Judge->Error;
    ASSERT_TRUE(Judge->Exec(Cp1250ToUtf8(
        "CREATE TABLE cf_fr (id INTEGER NOT NULL PRIMARY KEY, x INTEGER, jmeno VARCHAR(10), " +
        Name(kLetters1) + " INTEGER, " + Name(kLetters2) + " INTEGER)")))
        << Judge->Error;
    for (const char* row : {"1, 5, 'a', 1, 10", "2, 6, 'b', 2, 20", "3, -1, 'a', 3, 30"})
      ASSERT_TRUE(Judge->Exec(std::string("INSERT INTO cf_fr VALUES (") + row + ")"))
          << Judge->Error;
  }

  // Runs `check` on a dataset over the table under each code page of the
  // path (whether its texts are UTF-8 or cp1250 is what the driver hands);
  // `text` turns a cp1250 text into the session's.
  void ForEachSession(
      const std::function<void(TDbQuery&, bool utf8,
                               const std::function<std::string(const std::string&)>&)>& check) {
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
        query.SQL()->SetText(text("SELECT id, x, jmeno, " + Name(kLetters1) + ", " +
                                  Name(kLetters2) + " FROM cf_fr ORDER BY id"));
        query.Open();
        check(query, utf8, text);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
    }
  }

  // The ids of the rows the filter shows, or "refused: <message>" when
  // setting it or listing the rows by it raised.
  static std::string Shown(TDbQuery& query, const std::string& filter) {
    std::string ids;
    try {
      query.SetFilter(filter);
      query.SetFiltered(true);
      for (query.First(); !query.Eof(); query.Next())
        ids += (ids.empty() ? "" : ",") + query.Fields()->Fields(0)->AsString();
    } catch (const Exception& e) {
      ids = "refused: " + e.Message();
    }
    query.SetFiltered(false);
    return ids;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, FilterReadingTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

struct TFilterCase {
  const char* Filter;
  const char* Shown;  // as Shown gives it
};

// "--" is a minus and a negative sign, never the start of a comment; a
// block comment stays one.
const TFilterCase kMinusSigns[] = {
    {"x -- 1 = 6", "1"},
    {"x --1 = 6", "1"},
    {"x - -1 = 6", "1"},
    {"x--1=0", "3"},
    {"x -- 1 -- 1 = 7", "1"},
    {"x /* -- */ = 5", "1"},
    // What follows "--" is read: here a negative operand that is no
    // operand, so the filter is refused rather than cut short.
    {"jmeno = 'a' -- and id = 3", "refused: Syntax error"},
    {"jmeno = 'a' --\nAND id = 3", "refused: Syntax error"},
};

// A negative power is the reciprocal of the positive one down to the
// smallest (subnormal) float; below it the power is refused.
const TFilterCase kNegativePowers[] = {
    {"x = 2.0 ^ -16440 * 2.0 ^ 16383 * 2.0 ^ 59 + 1", "1"},
    {"x = 2 ^ -16445 * 2 ^ 16383 * 2 ^ 64 + 1", "1"},
    {"10 ^ -4940 * 10 ^ 4900 * 10 ^ 40 = 1 AND id = 2", "2"},
    {"x = 2 ^ -16446", "refused: Floating point overflow"},
};

// One table and one dataset for every case of the path's session, to keep
// the cases cheap.
TEST_P(FilterReadingTest, FiltersReadTheirText) {
  ForEachSession([](TDbQuery& query, bool utf8, const auto& text) {
    for (const auto& c : kMinusSigns) EXPECT_EQ(Shown(query, c.Filter), c.Shown) << c.Filter;
    for (const auto& c : kNegativePowers) EXPECT_EQ(Shown(query, c.Filter), c.Shown) << c.Filter;

    // A name holds the letters of the session's character set: the cp1250
    // letters below 0xC0 among them, its signs not.
    EXPECT_EQ(Shown(query, text(kLetters1 + " = 2")), "2");
    EXPECT_EQ(Shown(query, text(kLetters2 + " >= 20 AND " + kLetters1 + " <> 3")), "2");
    query.SetSortedFields(text(kLetters2 + " DESC"));
    query.First();
    EXPECT_EQ(query.Fields()->Fields(0)->AsInteger(), 3);
    query.SetSortedFields("");
    if (utf8) return;
    // A sign ends a name and is no operator: the filter is refused (it
    // named no field and matched nothing), and the one set before stays.
    ASSERT_EQ(Shown(query, "x = 5"), "1");
    for (const char* sign : {"§", "«", "©", "°", "±"}) {
      EXPECT_EQ(Shown(query, std::string("id = 1 OR x") + sign + " = 6"),
                std::string("refused: Unknown symbol \"") + sign + "\"")
          << sign;
      query.SetFiltered(true);
      EXPECT_EQ(query.RecordCount(), 1) << sign;
      query.SetFiltered(false);
      // A field list reads its names the same way.
      std::string message;
      try {
        query.SetSortedFields(std::string("x") + sign);
      } catch (const Exception& e) {
        message = e.Message();
      }
      EXPECT_EQ(message, std::string("Incorrect symbol in field list \"") + sign + "\".") << sign;
      query.SetSortedFields("");
    }
  });
}

}  // namespace filter_reading
