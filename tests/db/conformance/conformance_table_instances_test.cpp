// Which stored row a result row's column comes from. A table read twice
// (a self-join, either instance's key in the result), a WITH query or a
// derived table that shadows its table, renamed columns in the FROM list
// and a union all show rows whose columns the name of their table does not
// pin: an edit or a delete there changes exactly the row the values came
// from, or is refused with nothing changed. A plain SELECT of one table
// (aliased, "*", expressions beside its columns) stays editable, and a join
// of two tables stays refused. The engine's own client makes the tables
// and reads every row before and after each post.

#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/conformance_fixture.h"

namespace table_instances {

using client_judge::JudgedTest;

enum TOutcome {
  kPosts,           // the post succeeds, with exactly the rows expected
  kPostsOrRefuses,  // that, or a refusal with nothing changed
  kRefused          // a refusal with nothing changed
};

// A post to row `Row` (from 1) of `Select`: setting its column "note" to
// "y", or deleting it. The rows of the table after an edit and after a
// delete, each "id|v|note" (empty: only a refusal is right).
struct TInstanceCase {
  const char* Name;
  const char* Table;
  const char* Select;
  int Row;
  TOutcome Outcome;
  std::vector<std::string> Edited;
  std::vector<std::string> Deleted;
  // Only on the PostgreSQL engines (the syntax is theirs).
  bool PostgreSQLOnly = false;
};

const std::vector<std::string> kRowsW = {"1|a|-", "2|b|-", "3|c|-"};
// Keys and values that read as each other's once the FROM list swaps the
// names of its columns.
const std::vector<std::string> kRowsT = {"1|2|-", "2|3|-", "3|1|-"};

const std::vector<TInstanceCase>& InstanceCases() {
  static const std::vector<TInstanceCase> cases = {
      {"self-join, the edited column of the second instance",
       "ti_w",
       "SELECT a.id, a.v, b.v AS note FROM ti_w a JOIN ti_w b ON b.id = a.id + 1 ORDER BY a.id",
       1,
       kPostsOrRefuses,
       {"1|a|-", "2|y|-", "3|c|-"},
       {}},
      {"self-join, the key of the second instance",
       "ti_w",
       "SELECT b.id, a.v AS note, b.v AS nv FROM ti_w a JOIN ti_w b ON b.id = a.id + 1 "
       "ORDER BY b.id",
       1,
       kPostsOrRefuses,
       {"1|y|-", "2|b|-", "3|c|-"},
       {}},
      {"WITH query shadowing its table",
       "ti_w",
       "WITH ti_w AS (SELECT id + 1 AS id, v, note FROM ti_w) SELECT id, v, note FROM ti_w "
       "ORDER BY id",
       1,
       kPostsOrRefuses,
       {"1|a|y", "2|b|-", "3|c|-"},
       {"2|b|-", "3|c|-"}},
      {"derived table shadowing its table",
       "ti_w",
       "SELECT id, v, note FROM (SELECT id + 1 AS id, v, note FROM ti_w) ti_w ORDER BY id",
       1,
       kPostsOrRefuses,
       {"1|a|y", "2|b|-", "3|c|-"},
       {"2|b|-", "3|c|-"}},
      {"column names swapped in the FROM list",
       "ti_t",
       "SELECT id, v AS note FROM ti_t AS x(v, id) ORDER BY id",
       1,
       kPostsOrRefuses,
       {"1|2|-", "2|3|-", "y|1|-"},
       {"1|2|-", "2|3|-"},
       true},
      {"union of two SELECTs of the table",
       "ti_w",
       "SELECT id, v, note FROM ti_w WHERE id = 1 UNION ALL "
       "SELECT id - 1, v, note FROM ti_w WHERE id = 3 ORDER BY 1",
       2,
       kPostsOrRefuses,
       {"1|a|-", "2|b|-", "3|c|y"},
       {"1|a|-", "2|b|-"}},
      {"join of two tables",
       "ti_w",
       "SELECT a.id, a.note, z.x FROM ti_w a JOIN ti_z z ON z.id = a.id ORDER BY a.id",
       1,
       kRefused,
       {},
       {}},
      {"all columns",
       "ti_w",
       "SELECT * FROM ti_w ORDER BY id",
       2,
       kPosts,
       {"1|a|-", "2|b|y", "3|c|-"},
       {"1|a|-", "3|c|-"}},
      {"aliased table",
       "ti_w",
       "SELECT t.id, t.note FROM ti_w t ORDER BY t.id",
       2,
       kPosts,
       {"1|a|-", "2|b|y", "3|c|-"},
       {"1|a|-", "3|c|-"}},
      {"expression beside the columns",
       "ti_w",
       "SELECT id, id + 1 AS n, note FROM ti_w AS t ORDER BY id",
       3,
       kPosts,
       {"1|a|-", "2|b|-", "3|c|y"},
       {"1|a|-", "2|b|-"}},
  };
  return cases;
}

bool IsPostgreSQL(const std::string& engine) {
  return engine == "PostgreSQL" || engine == "AdoPostgreSQL";
}

class TableInstancesTest : public JudgedTest {
 protected:
  void SetUp() override {
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* table : {"ti_w", "ti_t", "ti_z"})
      ASSERT_TRUE(Judge->Exec(DropTable(table))) << Judge->Error;
    ASSERT_TRUE(
        Judge->Exec("CREATE TABLE ti_w (id INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10), "
                    "note VARCHAR(10))"))
        << Judge->Error;
    ASSERT_TRUE(
        Judge->Exec("CREATE TABLE ti_t (id VARCHAR(10) NOT NULL PRIMARY KEY, v VARCHAR(10), "
                    "note VARCHAR(10))"))
        << Judge->Error;
    ASSERT_TRUE(Judge->Exec("CREATE TABLE ti_z (id INTEGER NOT NULL PRIMARY KEY, x VARCHAR(10))"))
        << Judge->Error;
    ASSERT_TRUE(Judge->Exec(InsertRows("ti_z", {"1, 'p'", "2, 'q'"}))) << Judge->Error;
  }
  void TearDown() override {
    if (Judge)
      for (const char* table : {"ti_w", "ti_t", "ti_z"}) Judge->Exec(DropTable(table));
  }

  // The table filled anew with `rows` ("id|v|note", all three as texts).
  void Fill(const std::string& table, const std::vector<std::string>& rows) {
    ASSERT_TRUE(Judge->Exec("DELETE FROM " + table)) << Judge->Error;
    std::vector<std::string> values;
    for (const std::string& row : rows) {
      std::string value = "'";
      for (char c : row) value += c == '|' ? std::string("', '") : std::string(1, c);
      values.push_back(value + "'");
    }
    ASSERT_TRUE(Judge->Exec(InsertRows(table, values))) << Judge->Error;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, TableInstancesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(TableInstancesTest, PostChangesTheRowItsValuesCameFromOrNothing) {
  const TEngineProfile& engine = GetParam();
  for (const TInstanceCase& c : InstanceCases()) {
    if (c.PostgreSQLOnly && !IsPostgreSQL(engine.Name)) continue;
    const std::vector<std::string>& initial = std::string(c.Table) == "ti_t" ? kRowsT : kRowsW;
    // A text the engine itself does not run is no case for it.
    std::vector<std::string> shown;
    if (!Judge->Query(c.Select, &shown)) {
      NoCase("does not run \"" + std::string(c.Name) + "\"");
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ForEachPost(c.Name, [&](bool dataset, bool remove) {
      Fill(c.Table, initial);
      ASSERT_EQ(Judge->Rows(c.Table, {"id", "v", "note"}), initial);
      const std::string error = PostToRow(c.Select, c.Row, remove, dataset);
      const std::vector<std::string> after = Judge->Rows(c.Table, {"id", "v", "note"});
      const std::vector<std::string>& expected = remove ? c.Deleted : c.Edited;
      if (!error.empty()) {
        EXPECT_NE(c.Outcome, kPosts) << error;
        EXPECT_EQ(after, initial) << "refused (" << error << "), yet rows changed";
      } else {
        EXPECT_NE(c.Outcome, kRefused) << "posted";
        EXPECT_FALSE(expected.empty()) << "posted, where only a refusal is right";
        if (!expected.empty()) {
          EXPECT_EQ(after, expected) << "posted to another row";
        }
      }
    }));
  }
}

}  // namespace table_instances
