// Parameter markers as each engine counts them. A table of hostile
// statements (comments holding markers and quotes, nested and non-nested
// block comments, line comments at the end or ended by a lone carriage
// return, strings with escaped quotes, dollar-quoted bodies, markers inside
// quoted names) is run on every engine it is valid for. The engine's own
// client library, called directly in the same process, is the judge: the
// layer's tokenizer must find as many markers as the engine counts, and
// running the statement through the layer's prepared statement must leave
// the table exactly as running it through the client does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/core/tokenizer.h"
#include "tests/db/conformance/client_judge.h"

namespace marker_conformance {

using client_judge::JudgedTest;

enum TEngineSet : unsigned { kMySQL = 1, kPostgreSQL = 2, kSQLite = 4, kFirebird = 8, kAll = 15 };

unsigned EngineBit(const std::string& engine) {
  if (engine == "MySQL") return kMySQL;
  if (engine == "PostgreSQL") return kPostgreSQL;
  if (engine == "SQLite") return kSQLite;
  if (engine == "Firebird") return kFirebird;
  return 0;
}

// A statement on the table {t} (id, name, a and a column named "c?", {c?}
// in the engine's quoting) with its real markers written {?}: the layer
// gets "?" for each, the engine's client its own marker ($1, $2... for
// PostgreSQL, "?" elsewhere). Every other "?" is text the engine does not
// count.
struct TMarkerCase {
  const char* Name;
  unsigned Engines;
  const char* Sql;
  std::vector<std::string> Params;
};

const std::vector<TMarkerCase>& MarkerCases() {
  static const std::vector<TMarkerCase> cases = {
      {"line comment keeps its line end",
       kAll,
       "UPDATE {t} SET a = {?} -- it's a = ?\nWHERE id = {?}",
       {"7", "1"}},
      {"line comment at the end of the text",
       kAll,
       "UPDATE {t} SET a = {?} WHERE id = {?} -- or ?",
       {"7", "3"}},
      {"line comment runs past a lone carriage return",
       kMySQL | kSQLite,
       "UPDATE {t} SET a = {?} -- a\r, a = ?\nWHERE id = {?}",
       {"7", "1"}},
      {"line comment ends at a lone carriage return",
       kPostgreSQL | kFirebird,
       "UPDATE {t} SET a = {?} -- a\rWHERE id = {?}",
       {"7", "1"}},
      {"block comment holding a marker and a quote",
       kAll,
       "DELETE FROM {t} /* by id = ? it's */ WHERE name = {?}",
       {"two"}},
      {"block comments nest",
       kPostgreSQL,
       "DELETE FROM {t} /* was: /* by id */ WHERE id = ? */ WHERE name = {?}",
       {"two"}},
      {"block comments do not nest",
       kMySQL | kSQLite | kFirebird,
       "DELETE FROM {t} /* was: /* by id */ WHERE name = {?}",
       {"two"}},
      {"string with a doubled quote",
       kAll,
       "UPDATE {t} SET a = {?} WHERE name = 'it''s ?' OR id = {?}",
       {"7", "1"}},
      {"backslash ends no standard string",
       kPostgreSQL | kSQLite | kFirebird,
       "UPDATE {t} SET a = {?} WHERE name = 'a\\' OR id = {?} -- '",
       {"7", "2"}},
      {"backslash escapes a quote",
       kMySQL,
       "UPDATE {t} SET a = {?} WHERE name = 'a\\' OR id = ? -- ' OR id = {?}",
       {"7", "2"}},
      {"escape string",
       kPostgreSQL,
       "UPDATE {t} SET a = {?} WHERE name = E'a\\' OR id = ? -- ' OR id = {?}",
       {"7", "2"}},
      {"dollar-quoted strings",
       kPostgreSQL,
       "UPDATE {t} SET a = {?} WHERE name = $q$it's ? $$ $q$ OR name = $$ ? ' $$ OR id = {?}",
       {"7", "3"}},
      {"dollar inside a name",
       kPostgreSQL,
       "UPDATE {t} AS x$q$ SET a = {?} WHERE x$q$.id = {?} -- $q$",
       {"7", "1"}},
      {"marker inside a quoted name", kAll, "UPDATE {t} SET {c?} = {?} WHERE id = {?}", {"7", "2"}},
      {"marker inside a bracketed or backquoted name",
       kSQLite,
       "UPDATE {t} SET [c?] = {?}, `c?` = `c?` + 1 WHERE id = {?}",
       {"7", "2"}},
      {"backquoted name ending in a backslash",
       kMySQL,
       "UPDATE {t} AS `w\\` SET a = {?} WHERE `w\\`.id = {?}",
       {"7", "2"}},
      {"alternative quoting",
       kFirebird,
       "UPDATE {t} SET a = {?} WHERE name = q'{it's ?}' OR name = Q'!?'!' OR id = {?}",
       {"7", "1"}},
      {"hash comment", kMySQL, "UPDATE {t} SET a = {?} # a = ?\nWHERE id = {?}", {"7", "1"}},
      {"two dashes without a blank are two minus signs",
       kMySQL,
       "UPDATE {t} SET a = 5--{?}\nWHERE id = {?}",
       {"2", "1"}},
      {"comment whose text runs as SQL",
       kMySQL,
       "UPDATE {t} SET a = {?} /*!, name = {?} */ /*M!100000 , a = a + {?}*/ WHERE id = {?}",
       {"7", "x", "1", "2"}},
      {"comment for MySQL versions only",
       kMySQL,
       "UPDATE {t} SET a = {?} /*!80000 , name = ? */ WHERE id = {?}",
       {"7", "2"}},
  };
  return cases;
}

class ConformanceMarkersTest : public JudgedTest {
 protected:
  void SetUp() override {
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!EngineBit(GetParam().Name)) GTEST_SKIP() << "the ODBC driver places the markers itself";
    Quote = GetParam().Name == "MySQL" ? "`" : "\"";
    Exec({DropTable("mxt_markers"),
          "CREATE TABLE mxt_markers (id INTEGER NOT NULL PRIMARY KEY, "
          "name VARCHAR(40), a INTEGER, " +
              Quote + "c?" + Quote + " INTEGER)"});
  }
  void TearDown() override {
    Judge.reset();
    if (!Quote.empty()) Statement->ExecuteUpdate(DropTable("mxt_markers"));
  }

  // The case's text for the layer (native false) or the engine's client.
  std::string Spell(const std::string& sql, bool native) {
    std::string text;
    int marker = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
      if (sql.compare(i, 3, "{t}") == 0) {
        text += "mxt_markers";
        i += 2;
      } else if (sql.compare(i, 4, "{c?}") == 0) {
        text += Quote + "c?" + Quote;
        i += 3;
      } else if (sql.compare(i, 3, "{?}") == 0) {
        ++marker;
        text += native && GetParam().Name == "PostgreSQL" ? "$" + std::to_string(marker) : "?";
        i += 2;
      } else {
        text += sql[i];
      }
    }
    return text;
  }
  void Reset() {
    Exec({"DELETE FROM mxt_markers",
          InsertRows("mxt_markers", {"1, 'one', 0, 0", "2, 'two', 0, 0", "3, '*/ --', 0, 0"})});
  }
  // Every row of the table, in key order.
  std::string Rows() {
    Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT id, name, a, " + Quote + "c?" + Quote +
                                                   " FROM mxt_markers ORDER BY id");
    std::string rows;
    while (rs->Next())
      rows += rs->GetString(1) + "|" + rs->GetString(2) + "|" + rs->GetString(3) + "|" +
              rs->GetString(4) + ";";
    return rows;
  }
  // The markers the layer's tokenizer for the engine finds in `sql`.
  int LayerMarkers(const std::string& sql) {
    Ref<IDbTokenizer> tokenizer = Connection->GetDriver()->GetTokenizer();
    return static_cast<int>(SplitAtParameterMarkers(tokenizer.Get(), sql).size()) - 1;
  }

  std::string Quote;  // of names; set once the table is made
};

INSTANTIATE_TEST_SUITE_P(Engines, ConformanceMarkersTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(ConformanceMarkersTest, MarkersAndRowsAsTheEngineCounts) {
  const unsigned engine = EngineBit(GetParam().Name);
  for (const TMarkerCase& c : MarkerCases()) {
    if (!(c.Engines & engine)) continue;
    SCOPED_TRACE(c.Name);
    const std::string layerSql = Spell(c.Sql, false);
    const std::string nativeSql = Spell(c.Sql, true);
    const int expected = static_cast<int>(c.Params.size());
    ASSERT_EQ(Judge->ParamCount(nativeSql), expected) << nativeSql << ": " << Judge->Error;
    EXPECT_EQ(LayerMarkers(layerSql), expected) << layerSql;

    Reset();
    ASSERT_TRUE(Judge->ExecWith(nativeSql, c.Params)) << nativeSql << ": " << Judge->Error;
    const std::string judged = Rows();
    Reset();
    try {
      Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(layerSql);
      // Numbers as numbers: not every driver converts a text parameter.
      for (size_t i = 0; i < c.Params.size(); ++i) {
        const std::string& param = c.Params[i];
        if (param.find_first_not_of("0123456789") == std::string::npos)
          statement->SetInt(static_cast<int32_t>(i + 1), std::stoi(param));
        else
          statement->SetString(static_cast<int32_t>(i + 1), param);
      }
      statement->ExecuteUpdatePrepared();
    } catch (const std::exception& e) {
      ADD_FAILURE() << layerSql << ": " << e.what();
    }
    EXPECT_EQ(Rows(), judged) << layerSql;
  }
}

// The statement of the report: a marker inside a nested comment is no
// marker, so a second parameter has nowhere to go and cannot close the
// comment early: no row is deleted.
TEST_P(ConformanceMarkersTest, SurplusParameterReopensNoComment) {
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "block comments nest only here";
  Reset();
  Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(
      "DELETE FROM mxt_markers /* was: /* by id */ WHERE id = ? */ WHERE name = ?");
  statement->SetString(1, "nobody");
  statement->SetString(2, "*/ --");
  EXPECT_EQ(statement->ExecuteUpdatePrepared(), 0);
  EXPECT_EQ(Rows(), "1|one|0|0;2|two|0|0;3|*/ --|0|0;");
}

}  // namespace marker_conformance
