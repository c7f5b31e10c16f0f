// Values as the server stores them: a text holding a zero byte is one
// value, whole on every path, on every engine whose texts can hold one.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "db/dbc/abstract_cached_result_set.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

namespace {

// A text with a zero byte and the text before it are two values: each reads
// whole on the native and on the cached result, and with the text as the
// row's key an edit or a delete of the longer one reaches its row only.
TEST_P(ConformanceTest, TextWithZeroByteIsOneWholeValue) {
  if (!GetParam().TextHoldsZeroByte) GTEST_SKIP() << "texts cannot hold a zero byte";
  const std::string zero("ab\0cd", 5);
  Exec({DropTable("cf_zero"),
        "CREATE TABLE cf_zero (v VARCHAR(20) NOT NULL PRIMARY KEY, note VARCHAR(10))"});
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_zero VALUES (?, 'x')");
  for (const std::string& value : {std::string("ab"), zero}) {
    insert->SetString(1, value);
    ASSERT_EQ(insert->ExecuteUpdatePrepared(), 1);
  }
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT v, note FROM cf_zero", updatable);
    std::set<std::string> seen;
    while (rs->Next()) seen.insert(rs->GetString(1));
    EXPECT_EQ(seen, (std::set<std::string>{"ab", zero}));
  }
  auto notes = [&] { return Seen("SELECT COUNT(*) FROM cf_zero WHERE note = 'y'"); };
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "delete" : "edit");
    Ref<IDbResultSet> rs = Open("SELECT v, note FROM cf_zero", true);
    bool found = false;
    while (!found && rs->Next()) found = rs->GetString(1) == zero;
    ASSERT_TRUE(found);
    if (remove) {
      rs->DeleteRow();
    } else {
      rs->UpdateString(2, "y");
      rs->UpdateRow();
    }
    EXPECT_EQ(Seen("SELECT note FROM cf_zero WHERE v = 'ab'"), "x");
    EXPECT_EQ(notes(), remove ? "0" : "1");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_zero"), remove ? "1" : "2");
  }
}

}  // namespace
