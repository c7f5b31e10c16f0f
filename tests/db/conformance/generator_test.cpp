// The generator on every engine path: random tables, queries and edit
// scripts for a bounded time, each judged by the engine's own client. The
// run's seed is printed first; a failing scenario is shrunk and printed as
// a case of generator_found_cases_test.cpp.
//
//   MX_GEN_SECONDS  how long each engine path runs (default 20)
//   MX_GEN_SEED     the run's seed (default a fresh one): the same seed
//                   draws the same scenarios in the same order
//   MX_GEN_FIRST    the first scenario drawn (default 0): a failure at
//                   scenario N of a seed is replayed at once from N
//   MX_GEN_FAULTS   how many failing scenarios a run reports before it
//                   stops (default 1)
//   MX_GEN_OPEN_FAULTS=1  draws the shapes the profiles leave out for a
//                   known open fault too
//   MX_GEN_MODES=0  leaves out the layer's modes, drawn otherwise (update
//                   and where modes, isolation level, transactions, cached
//                   updates)
//   MX_GEN_SHRINK=0 reports a failing scenario as drawn, not shrunk (for
//                   scripts/mutants, which needs only whether one fails)

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/db/conformance/catalog_generator.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/generator_draw.h"
#include "tests/db/conformance/generator_runner.h"

namespace generator {
namespace {

using client_judge::JudgedTest;

class GeneratorTest : public JudgedTest {};

INSTANTIATE_TEST_SUITE_P(Engines, GeneratorTest, testing::ValuesIn(ProfilesApart("generator")),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(GeneratorTest, RandomScriptsKeepTheModel) {
  using Clock = std::chrono::steady_clock;
  const TEngineProfile& engine = GetParam();
  const uint64_t seed = GeneratorSeed();
  const int seconds = EnvCount("MX_GEN_SECONDS", 20);
  int faults = EnvCount("MX_GEN_FAULTS", 1);
  std::cout << "generator seed: " << seed << " (" << engine.Name << ", " << seconds
            << " s; MX_GEN_SEED=" << seed << " replays it)" << std::endl;
  for (const auto& [shape, reason] : engine.Generator.Skipped)
    std::cout << "[ skipped  ] " << engine.Name << " " << shape << ": " << reason << "\n";
  TGenRunner runner(engine, *Judge, PathTag(engine.Name) + "r");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  const char* first = std::getenv("MX_GEN_FIRST");
  const uint64_t start = first ? std::strtoull(first, nullptr, 10) : 0;
  uint64_t index = start;
  for (; index < start + 1000000 && Clock::now() < deadline; ++index) {
    const TScenario scenario = DrawScenario(ScenarioSeed(seed, index), engine);
    const TVerdict verdict = runner.Run(scenario);
    if (!verdict.Failed) continue;
    TScenario reported = scenario;
    std::string shrunk;
    if (GeneratorShrinks()) {
      reported = runner.Shrink(scenario, verdict, 200, Clock::now() + std::chrono::seconds(120));
      const TVerdict again = runner.Run(reported);
      shrunk = "\n\nshrunk (" + again.Class + "):\n" + again.Detail;
    }
    ADD_FAILURE() << "scenario " << index << " of MX_GEN_SEED=" << seed << " on " << engine.Name
                  << ": " << verdict.Class << "\n"
                  << verdict.Detail << shrunk << "\n\nas a case:\n"
                  << ScenarioAsCase(reported);
    if (--faults == 0) break;
  }
  std::cout << index - start << " scenarios on " << engine.Name << std::endl;
  runner.CleanUp();
}

// Random catalogs: tables named beside tables their names match as
// patterns, each judged by the engine's system tables and by an edit
// (catalog_generator.h). MX_GEN_CATALOG_SECONDS is each path's time
// (default 4); MX_GEN_SEED, MX_GEN_FAULTS and MX_GEN_SHRINK as above.
TEST_P(GeneratorTest, RandomCatalogsNameTheirTables) {
  catalog_generator::RunRandomCatalogs(GetParam(), GeneratorSeed(), EnvCount("MX_GEN_CATALOG_SECONDS", 4),
                                       EnvCount("MX_GEN_FAULTS", 1));
}

// A seed draws one scenario (a failure is replayed from its seed), and a
// path's profile keeps the shapes it leaves out from every scenario.
TEST(GeneratorDrawTest, ASeedDrawsOneScenarioWithoutTheShapesLeftOut) {
  EXPECT_EQ(ScenarioAsCase(DrawScenario(7, EngineProfiles().front())),
            ScenarioAsCase(DrawScenario(7, EngineProfiles().front())));
  EXPECT_NE(ScenarioAsCase(DrawScenario(7, EngineProfiles().front())),
            ScenarioAsCase(DrawScenario(8, EngineProfiles().front())));
  ASSERT_EQ(setenv("MX_GEN_MODES", "1", 1), 0);
  for (TEngineProfile engine : EngineProfiles()) {
    SCOPED_TRACE(engine.Name);
    // Every mode is drawn that the profile does not leave out.
    int every = 0;
    const char* modeNames[] = {"transaction", "cached updates", "where all", "update all",
                               "isolation level"};
    for (int bit = 0; bit < 5; ++bit)
      if (!ShapeSkipped(engine, false, modeNames[bit])) every |= 1 << bit;
    int modes = 0;
    for (uint64_t seed = 0; seed < 300 && modes != every; ++seed) {
      const TScenario s = DrawScenario(ScenarioSeed(1, seed), engine);
      const bool transaction = std::any_of(s.Steps.begin(), s.Steps.end(), [](const TGenStep& step) {
        return step.Kind == TStepKind::kStartTransaction || step.Kind == TStepKind::kAutoCommitOff;
      });
      modes |= (transaction ? 1 : 0) | (s.Modes.Cached ? 2 : 0) |
               (s.Modes.Where == TWhereMode::kAll ? 4 : 0) |
               (s.Modes.Update == TUpdateMode::kAll ? 8 : 0) |
               (s.Modes.Level == TLevel::kReadCommitted ? 16 : 0);
    }
    EXPECT_EQ(modes, every);
    engine.Generator.Skipped = {{"insert", ""},         {"keyless table", ""},
                                {"MyISAM", ""},         {"dataset: edit", ""},
                                {"transaction", ""},    {"dataset: cached updates", ""},
                                {"where all", ""}};
    int drawn = 0;  // scenarios drawn with a shape left out
    for (uint64_t seed = 0; seed < 300; ++seed) {
      const TScenario s = DrawScenario(ScenarioSeed(1, seed), engine);
      bool leftOut = s.Table.Key.empty() || s.Table.MyISAM;
      for (const TGenStep& step : s.Steps) {
        const bool editOfAColumn = step.Kind == TStepKind::kEdit && !step.Sets.empty() &&
                                   std::find(s.Table.Key.begin(), s.Table.Key.end(),
                                             step.Sets.front().first) == s.Table.Key.end();
        leftOut = leftOut || step.Kind == TStepKind::kInsert || (s.Dataset && editOfAColumn) ||
                  step.Kind == TStepKind::kStartTransaction ||
                  step.Kind == TStepKind::kAutoCommitOff;
      }
      leftOut = leftOut || (s.Dataset && s.Modes.Cached) || s.Modes.Where == TWhereMode::kAll;
      drawn += leftOut ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0);
  }
}

}  // namespace
}  // namespace generator
