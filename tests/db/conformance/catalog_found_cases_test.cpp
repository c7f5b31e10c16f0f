// Scenarios the catalog generator found failing, shrunk (its "as a case"
// output with the path's prefix left out of the names), run on the paths
// each names: tables whose names hold the engines' escapes beside tables
// their names match.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/conformance/catalog_generator.h"
#include "tests/db/conformance/client_judge.h"

namespace catalog_generator {
namespace {

using client_judge::FamilyOf;
using client_judge::JudgedTest;

struct TFoundCatalog {
  const char* Name;
  std::vector<std::string> Engines;
  TCatScenario Scenario;
};

const std::vector<TFoundCatalog>& FoundCatalogs() {
  static const std::vector<TFoundCatalog> cases = {
      // A keyless table in another schema whose name holds the escape
      // before a letter: its query's table is found by its very name.
      {"a backslash before a letter, in another schema",
       {"PostgreSQL", "AdoPostgreSQL"},
       {.Columns = {"Key", "N\341zev", "c%d"},
        .Tables = {{.Name = "1B\\\370%", .Elsewhere = true, .Key = {}, .Refers = -1}},
        .Distinct = 0,
        .Edited = 2}},
      // A name that ends in the escape is no LIKE pattern at all.
      {"a name ending in the escape",
       {"PostgreSQL", "AdoPostgreSQL", "Firebird", "SQLite", "AdoSQLite", "MySQL", "AdoMariaDB"},
       {.Columns = {"id", "order", "a_b"},
        .Tables = {{.Name = "x_\\", .Key = {}, .Refers = 1}, {.Name = "xx\\", .Key = {0}}},
        .Distinct = 0,
        .Edited = 1}},
      // A key read by the name escaped where the data source reads a
      // name's escapes, beside a table the name matches.
      {"a backslash and a wildcard with a key",
       {"SQLite", "AdoSQLite", "Firebird", "PostgreSQL", "AdoPostgreSQL"},
       {.Columns = {"N\341zev", "id", "x\\y"},
        .Tables = {{.Name = "\\\\\350_\341", .Key = {1}, .Refers = 0},
                   {.Name = "\\\\\350x\341", .Key = {0, 2}}},
        .Distinct = 1,
        .Edited = 0,
        .Dataset = true}},
      // An escaped escape in the exact pattern of a table in another
      // schema.
      {"an escaped escape in another schema",
       {"AdoPostgreSQL", "PostgreSQL"},
       {.Columns = {"N\341zev", "a_b", "\310\355slo"},
        .Tables = {{.Name = "%\\_\370", .Elsewhere = true, .Key = {}, .Refers = -1}},
        .Distinct = 0,
        .Edited = 1}}};
  return cases;
}

class CatalogCasesTest : public JudgedTest {};

TEST_P(CatalogCasesTest, FoundCatalogsNameTheirTables) {
  const TEngineProfile& engine = GetParam();
  const std::string family = FamilyOf(engine);
  const std::string tag = generator::PathTag(engine.Name);
  const bool schemas = family == "MariaDB" || family == "PostgreSQL";
  TCatalogRunner runner(engine, *Judge, "cf" + tag, schemas ? "cy_" + tag : "");
  for (const TFoundCatalog& found : FoundCatalogs()) {
    bool runs = false;
    for (const std::string& name : found.Engines) runs = runs || name == engine.Name;
    if (!runs) continue;
    SCOPED_TRACE(found.Name);
    TCatScenario scenario = found.Scenario;
    for (TCatTable& table : scenario.Tables) table.Name = "cf" + tag + table.Name;
    const generator::TVerdict verdict = runner.Run(scenario);
    EXPECT_FALSE(verdict.Failed) << verdict.Class << "\n" << verdict.Detail;
    EXPECT_TRUE(verdict.Class.empty()) << verdict.Detail;
  }
  runner.CleanUp();
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogCasesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace
}  // namespace catalog_generator
