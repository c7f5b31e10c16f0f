// Row pairs whose two values an engine keeps apart although a normalised
// reading of them is one value (two texts of one moment, a date stored with
// and without its midnight, integers beyond a double's 2^53, the doubles
// 0.3 and 0.1 + 0.2) or lies at the edge of a type (the 64-bit integer
// limits): editing or deleting either row through the cached result set
// and through the dataset reaches that one row, or is refused with nothing
// changed. The engine itself judges: it says whether it tells the two
// values apart (its own comparison of the stored rows), and which rows a
// post changed (by a row number the result does not read).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

namespace {

// Every value of the first column of a query on the second connection.
std::vector<std::string> SeenAll(const Ref<IDbConnection>& connection, const std::string& sql) {
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(sql);
  std::vector<std::string> values;
  for (int guard = 0; guard < 10 && rs->Next(); ++guard)
    values.push_back(rs->IsNull(1) ? "<null>" : rs->GetString(1));
  return values;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The pairs: rows 1 and 2 of a table hold First and Second in column v.
// The profile's RefusedPairs names the pairs an engine tells apart but
// whose edits its driver refuses; UnstorablePairs those whose values the
// engine does not take. A pair of the same value (the engine's own
// comparison) is one row twice: its edits are refused, its key cannot be
// stored twice.
TEST_P(ConformanceTest, StoredFormsEditTheirOwnRowOrNone) {
  const TEngineProfile& engine = GetParam();
  struct Pair {
    const char* Name;
    std::string Column;
    const char* First;
    const char* Second;
    // The column type may be too narrow for the values on some engines
    // (an INTEGER of 32 bits): there the pair is not stored and not run.
    bool MayNotFit = false;
  };
  const Pair pairs[] = {
      {"moment with T", engine.TimestampColumn, "'2024-01-01 10:00:00'",
       "'2024-01-01T10:00:00'"},
      {"moment with zero fraction", engine.TimestampColumn, "'2024-01-01 10:00:00'",
       "'2024-01-01 10:00:00.000'"},
      {"date with midnight", "DATE", "'2024-01-01'", "'2024-01-01 00:00:00'"},
      {"numeric beyond 2^53", "NUMERIC(18,0)", "9007199254740993", "9007199254740992"},
      {"real sum", engine.DoubleColumn, "0.3", "3.0000000000000004E-1"},
      {"bigint limits", "BIGINT", "9223372036854775807", "-9223372036854775807 - 1"},
      {"integer limits", "INTEGER", "9223372036854775807", "-9223372036854775807 - 1", true},
  };
  if (!Other) Other = engine.Connect();
  enum Path { kResultSet, kDataset };
  for (const Pair& pair : pairs) {
    if (Listed(engine.UnstorablePairs, pair.Name)) continue;
    const bool refusedByDriver = Listed(engine.RefusedPairs, pair.Name);
    for (Path path : {kResultSet, kDataset}) {
      if (path == kDataset && !engine.SetUpComponent) continue;
      for (bool key : {false, true}) {
        for (bool remove : {false, true}) {
          for (int target : {1, 2}) {
            SCOPED_TRACE(std::string(pair.Name) +
                         (path == kDataset ? ", dataset" : ", result set") + (key ? ", key" : "") +
                         (remove ? ", delete" : ", edit") + " of row " + std::to_string(target));
            Statement->ExecuteUpdate(DropTable("cf_forms"));
            Statement->ExecuteUpdate("CREATE TABLE cf_forms (id INTEGER NOT NULL, v " +
                                     pair.Column + (key ? " PRIMARY KEY" : "") +
                                     ", note VARCHAR(10))");
            try {
              Statement->ExecuteUpdate(
                  InsertRows("cf_forms", {std::string("1, ") + pair.First + ", 'x'",
                                          std::string("2, ") + pair.Second + ", 'x'"}));
            } catch (const EDbSQLException& e) {
              // One value twice as a key; a type too narrow for the pair.
              if (key || pair.MayNotFit) continue;
              FAIL() << "the pair could not be stored: " << e.Message();
            }
            // The engine's own word: are the two stored values one?
            const std::vector<std::string> same = SeenAll(
                Other,
                "SELECT COUNT(*) FROM cf_forms a, cf_forms b WHERE a.id = 1 AND b.id = 2 AND "
                "a.v = b.v");
            ASSERT_EQ(same.size(), 1u);
            const bool distinct = same[0] == "0";
            const std::string error = PostToRow("SELECT v, note FROM cf_forms ORDER BY id",
                                                target, remove, path == kDataset);
            // The rows the post changed, by their numbers.
            const std::vector<std::string> changed =
                remove ? SeenAll(Other, "SELECT id FROM cf_forms ORDER BY id")
                       : SeenAll(Other, "SELECT id FROM cf_forms WHERE note = 'y' ORDER BY id");
            const std::string other = target == 1 ? "2" : "1";
            if (!error.empty()) {
              // Refused: nothing changed.
              const std::vector<std::string> both = {"1", "2"};
              EXPECT_EQ(changed, remove ? both : std::vector<std::string>()) << error;
            } else {
              // The one row edited, never the other too or instead.
              const std::string edited = remove ? other : std::to_string(target);
              EXPECT_EQ(changed, std::vector<std::string>(1, edited));
            }
            const bool mustRefuse = !distinct || refusedByDriver;
            EXPECT_EQ(!error.empty(), mustRefuse)
                << (error.empty() ? std::string("posted") : error) << " (the engine "
                << (distinct ? "tells the values apart)" : "holds one value twice)");
          }
        }
      }
    }
  }
  Statement->ExecuteUpdate(DropTable("cf_forms"));
}

}  // namespace
