// Rows located by their values: a table without a key whose row holds a
// long text (TEXT, BLOB SUB_TYPE TEXT) or a binary value. The row is read;
// another program deletes it and gives the other row its values but that
// one; the post must then change nothing. A long text the engine compares
// takes part in the WHERE (so such a row still posts, and a long text
// primary key locates its row as a VARCHAR one does); any other column that
// cannot take part refuses the post. The engine's own client makes the
// tables, plays the other program and reads every row before and after.

#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace keyless_where {

using client_judge::JudgedTest;

enum TOutcome {
  kPosts,   // the post succeeds, with exactly the rows expected
  kRefused  // a refusal, the rows as the other program left them
};

// A post to the first row of `Select` on table cf_kw (columns k, v, note):
// setting "note" to "y", or deleting the row. The rows after the edit and
// after the delete ("k|v|note") when the post succeeds.
struct TKeylessCase {
  const char* Name;
  const char* Create;
  const char* Select;
  std::vector<std::string> Rows;
  // The other program's statements, run once the row is read.
  std::vector<std::string> Meanwhile;
  TOutcome Outcome;
  std::vector<std::string> Edited;
  std::vector<std::string> Deleted;
};

const std::vector<std::string> kTakeOver = {"DELETE FROM cf_kw WHERE v = 1",
                                            "UPDATE cf_kw SET v = 1 WHERE v = 2"};

const std::vector<TKeylessCase>& KeylessCases() {
  static const std::vector<TKeylessCase> cases = {
      {"long text, the other row takes the values",
       "CREATE TABLE cf_kw (k {text}, v INTEGER, note VARCHAR(10))",
       "SELECT k, v, note FROM cf_kw ORDER BY v",
       {"'a', 1, 'x'", "'b', 2, 'x'"},
       kTakeOver,
       kRefused,
       {},
       {}},
      {"long text, no other program",
       "CREATE TABLE cf_kw (k {text}, v INTEGER, note VARCHAR(10))",
       "SELECT k, v, note FROM cf_kw ORDER BY v",
       {"'a', 1, 'x'", "'b', 2, 'x'"},
       {},
       kPosts,
       {"a|1|y", "b|2|x"},
       {"b|2|x"}},
      {"long text key, the other values alike",
       "CREATE TABLE cf_kw (k {text} NOT NULL PRIMARY KEY, v INTEGER, note VARCHAR(10))",
       "SELECT k, v, note FROM cf_kw ORDER BY k",
       {"'a', 1, 'x'", "'b', 1, 'x'"},
       {},
       kPosts,
       {"a|1|y", "b|1|x"},
       {"b|1|x"}},
      {"binary value, the other row takes the values",
       "CREATE TABLE cf_kw (k {binary}, v INTEGER, note VARCHAR(10))",
       "SELECT k, v, note FROM cf_kw ORDER BY v",
       {"'a', 1, 'x'", "'b', 2, 'x'"},
       kTakeOver,
       kRefused,
       {},
       {}},
  };
  return cases;
}

class KeylessWhereTest : public JudgedTest {
 protected:
  void TearDown() override {
    if (Judge) Judge->Exec(DropTable("cf_kw"));
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, KeylessWhereTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(KeylessWhereTest, PostMatchesEveryColumnOrRefuses) {
  for (const TKeylessCase& c : KeylessCases()) {
    ASSERT_TRUE(Judge->Exec(DropTable("cf_kw"))) << Judge->Error;
    // A table the engine cannot make (a long text key) is no case for it.
    if (!Judge->Exec(Dialect(c.Create))) {
      NoCase("cannot make the table of \"" + std::string(c.Name) + "\"");
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ForEachPost(c.Name, [&](bool dataset, bool remove) {
      ASSERT_TRUE(Judge->Exec("DELETE FROM cf_kw")) << Judge->Error;
      ASSERT_TRUE(Judge->Exec(InsertRows("cf_kw", c.Rows))) << Judge->Error;
      std::vector<std::string> left = Judge->Rows("cf_kw", {"k", "v", "note"});
      const std::string error = PostToRow(c.Select, 1, remove, dataset, [&] {
        for (const std::string& sql : c.Meanwhile) ASSERT_TRUE(Judge->Exec(sql)) << Judge->Error;
        left = Judge->Rows("cf_kw", {"k", "v", "note"});
      });
      const std::vector<std::string> after = Judge->Rows("cf_kw", {"k", "v", "note"});
      if (c.Outcome == kRefused) {
        EXPECT_NE(error, "") << "posted";
        EXPECT_EQ(after, left) << "rows changed";
      } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(after, remove ? c.Deleted : c.Edited);
      }
    }));
  }
}

}  // namespace keyless_where
