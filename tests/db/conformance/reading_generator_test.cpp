// The reading generator on every engine path: random tables of Czech texts
// read through a dataset with random filters, sorting, Locate and Lookup,
// each step judged by the model of reading_generator.h. The run's seed is
// printed first; a failing scenario is shrunk and printed as a case of
// kFoundCases below, which every run replays on every path.
//
//   MX_READ_SECONDS  how long each engine path runs (default 3)
//   MX_GEN_SEED      the run's seed (default a fresh one), shared with the
//                    write generator: the same seed draws the same scenarios
//   MX_GEN_FAULTS    how many failing scenarios a run reports before it
//                    stops (default 1)
//   MX_GEN_SHRINK=0  reports a failing scenario as drawn, not shrunk

#include "tests/db/conformance/reading_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/generator_draw.h"
#include "tests/db/conformance/generator_runner.h"

namespace reading_generator {
namespace {

using client_judge::JudgedTest;

// Scenarios the generator found, shrunk: each once failed on some path.
// A scenario runs under its code page where the path takes it, else under
// the path's first of the same texts (cp1250 where it has no UTF-8 one).
const std::vector<TReadScenario>& FoundCases() {
  static const std::vector<TReadScenario> cases = {
      // A doubled quote in a filter's text.
      {false,
       {{1, "O'Neil", "a", 1, std::nullopt}, {2, "Dub", std::nullopt, 2, std::nullopt}},
       {{TReadStepKind::kFilter, "název = 'O''Neil'", {}, false, false}}},
      // A field named in Czech on a UTF-8 session.
      {true,
       {{4, "Cena", "Čáp", 19, "2001-12-10"}},
       {{TReadStepKind::kFilter, "název <> 'Cena'", {}, false, false}}},
      // Czech order and case of UTF-8 texts.
      {true,
       {{1, "Čert", "x", 1, std::nullopt},
        {2, "Cena", "y", 2, std::nullopt},
        {3, "chata", "z", 3, std::nullopt},
        {4, "hrad", "w", 4, std::nullopt}},
       {{TReadStepKind::kSort, "název", {}, false, false},
        {TReadStepKind::kLocate, "název", {"ČERT"}, true, false},
        {TReadStepKind::kLocate, "název", {"CHA"}, true, true},
        {TReadStepKind::kFilter, "název LIKE 'čert'", {}, false, false},
        {TReadStepKind::kFilter, "název < 'Čert'", {}, false, false}}},
      // Faults planted in the layer: "_" and "%" are plain characters to a
      // filter (SQL's wildcards are none here), and a pattern that begins
      // with "*?" needs a character before the rest.
      {false,
       {{1, "a_b", "b", 1, std::nullopt},
        {2, "axb", "ab", 2, std::nullopt},
        {3, "a%b", "*?b", 3, std::nullopt},
        {4, "b", "x", 4, std::nullopt}},
       {{TReadStepKind::kFilter, "název LIKE 'a_b'", {}, false, false},
        {TReadStepKind::kFilter, "název LIKE 'a%b'", {}, false, false},
        {TReadStepKind::kFilter, "název LIKE '*?b'", {}, false, false},
        {TReadStepKind::kFilter, "druh LIKE '*?b'", {}, false, false},
        {TReadStepKind::kFilter, "druh LIKE '[*][?]B'", {}, false, false}}},
      // More rows than a sort keeps in order by chance, of two keys: equal
      // keys keep the rows' order.
      {false,
       {{1, "x", "Dub", 1, std::nullopt},
        {2, "x", "Cena", 2, std::nullopt},
        {3, "x", "Dub", 0, std::nullopt},
        {4, "x", "Cena", 1, std::nullopt},
        {5, "x", "Dub", 2, std::nullopt},
        {6, "x", "Cena", 0, std::nullopt},
        {7, "x", "Dub", 1, std::nullopt},
        {8, "x", "Cena", 2, std::nullopt},
        {9, "x", "Dub", 0, std::nullopt},
        {10, "x", "Cena", 1, std::nullopt},
        {11, "x", "Dub", 2, std::nullopt},
        {12, "x", "Cena", 0, std::nullopt},
        {13, "x", "Dub", 1, std::nullopt},
        {14, "x", "Cena", 2, std::nullopt},
        {15, "x", "Dub", 0, std::nullopt},
        {16, "x", "Cena", 1, std::nullopt},
        {17, "x", "Dub", 2, std::nullopt},
        {18, "x", "Cena", 0, std::nullopt},
        {19, "x", "Dub", 1, std::nullopt},
        {20, "x", "Cena", 2, std::nullopt},
        {21, "x", "Dub", 0, std::nullopt},
        {22, "x", "Cena", 1, std::nullopt},
        {23, "x", "Dub", 2, std::nullopt},
        {24, "x", "Cena", 0, std::nullopt}},
       {{TReadStepKind::kSort, "druh", {}, false, false},
        {TReadStepKind::kSort, "čís, druh DESC", {}, false, false}}},
  };
  return cases;
}

class ReadingGeneratorTest : public JudgedTest {};
class ReadingGeneratorCasesTest : public JudgedTest {};

std::string ProfileName(const testing::TestParamInfo<TEngineProfile>& info) {
  return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadingGeneratorTest, testing::ValuesIn(ProfilesApart("reading")),
                         ProfileName);
INSTANTIATE_TEST_SUITE_P(Engines, ReadingGeneratorCasesTest, testing::ValuesIn(EngineProfiles()),
                         ProfileName);

TEST_P(ReadingGeneratorTest, RandomReadsFollowTheCzechRules) {
  using Clock = std::chrono::steady_clock;
  const TEngineProfile& engine = GetParam();
  const uint64_t seed = GeneratorSeed();
  const int seconds = EnvCount("MX_READ_SECONDS", 3);
  int faults = EnvCount("MX_GEN_FAULTS", 1);
  std::cout << "reading generator seed: " << seed << " (" << engine.Name << ", " << seconds
            << " s; MX_GEN_SEED=" << seed << " replays it)" << std::endl;
  TReadRunner runner(engine, *Judge, generator::PathTag(engine.Name) + "r");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  uint64_t index = 0;
  for (; index < 1000000 && Clock::now() < deadline; ++index) {
    const TReadScenario scenario = DrawReadScenario(generator::ScenarioSeed(seed, index), engine);
    const TReadVerdict verdict = runner.Run(scenario);
    if (!verdict.Failed) continue;
    const TReadScenario shrunk =
        GeneratorShrinks() ? runner.Shrink(scenario, verdict, 200, Clock::now() + std::chrono::seconds(60))
                           : scenario;
    const TReadVerdict again = runner.Run(shrunk);
    ADD_FAILURE() << "reading scenario " << index << " of MX_GEN_SEED=" << seed << " on "
                  << engine.Name << ", step " << verdict.Step << ": " << verdict.Detail
                  << "\n\nshrunk (step " << again.Step << ": " << again.Detail << "), as a case:\n"
                  << ReadScenarioAsCase(shrunk);
    if (--faults == 0) break;
  }
  std::cout << index << " reading scenarios on " << engine.Name << std::endl;
}

TEST_P(ReadingGeneratorCasesTest, FoundCasesHold) {
  TReadRunner runner(GetParam(), *Judge, generator::PathTag(GetParam().Name) + "c");
  for (size_t i = 0; i < FoundCases().size(); ++i) {
    const TReadVerdict verdict = runner.Run(FoundCases()[i]);
    EXPECT_FALSE(verdict.Failed) << "found case " << i << ", step " << verdict.Step << ": "
                                 << verdict.Detail;
  }
}

}  // namespace
}  // namespace reading_generator
