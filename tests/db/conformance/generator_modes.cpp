// Drawing the layer's modes into a scenario: the UPDATE and WHERE a post
// sends, the connection's isolation level, transactions around some of
// the steps, and cached updates. They are drawn from a stream of their own
// (the seed's other draws stay as they were), after the steps.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/db/conformance/engine_profile.h"
#include "tests/db/conformance/generator_draw.h"

namespace generator {

bool ModesDrawn() {
  const char* text = std::getenv("MX_GEN_MODES");
  return !text || std::string(text) != "0";
}

TBlocks DrawBlocks(uint64_t seed, const TEngineProfile& engine, bool dataset) {
  if (!ModesDrawn()) return TBlocks::kNone;
  // (A stream of its own, so that the steps drawn before the other modes
  // can follow it.)
  const int choice = TRandom(seed ^ 0x626C6F636B735F31ULL).Below(100);
  if (choice < 40 && !ShapeSkipped(engine, dataset, "transaction")) return TBlocks::kTransactions;
  if (choice >= 40 && choice < 70 && !ShapeSkipped(engine, dataset, "cached updates"))
    return TBlocks::kCached;
  return TBlocks::kNone;
}

void DrawModes(uint64_t seed, const TEngineProfile& engine, TScenario& s) {
  if (!ModesDrawn()) return;
  TRandom random(seed ^ 0x6D6F6465735F5F31ULL);
  auto allowed = [&](const std::string& shape) { return !ShapeSkipped(engine, s.Dataset, shape); };
  TGenModes& m = s.Modes;
  if (allowed("update all") && random.Chance(40)) m.Update = TUpdateMode::kAll;
  // (The WHERE of every column is drawn with the steps, generator_draw.cpp.)
  if (allowed("isolation level") && random.Chance(40)) m.Level = TLevel::kReadCommitted;
  const TBlocks blocks = DrawBlocks(seed, engine, s.Dataset);
  std::vector<TGenStep> steps;
  auto posts = [](const TGenStep& step) {
    return step.Kind == TStepKind::kEdit || step.Kind == TStepKind::kInsert ||
           step.Kind == TStepKind::kDelete;
  };
  if (blocks == TBlocks::kTransactions) {
    // Blocks of one to four steps, each in a transaction; another
    // program's change would wait for the transaction's locks.
    bool open = false;
    int left = 0;
    const bool rollback = allowed("rollback");
    const bool autoCommitOff = allowed("auto-commit off");
    auto end = [&] {
      steps.push_back(
          {.Kind = rollback && random.Chance(50) ? TStepKind::kRollback : TStepKind::kCommit});
      open = false;
    };
    for (TGenStep step : s.Steps) {
      if (!open && random.Chance(50)) {
        steps.push_back({.Kind = autoCommitOff && random.Chance(30) ? TStepKind::kAutoCommitOff
                                                                     : TStepKind::kStartTransaction});
        open = true;
        left = 1 + random.Below(4);
      }
      if (open) {
        if (step.Kind == TStepKind::kRefresh) continue;
        step.Other = TOther::kNone;
      }
      steps.push_back(step);
      if (open && --left == 0) end();
    }
    if (open && random.Chance(90)) end();
  } else if (blocks == TBlocks::kCached) {
    m.Cached = true;
    const bool cancel = allowed("cancel updates");
    auto end = [&] {
      steps.push_back({.Kind = cancel && random.Chance(25) ? TStepKind::kCancelUpdates
                                                            : TStepKind::kApplyUpdates});
    };
    // (Mostly after two posts held or more: an apply writes each of them.)
    int held = 0;
    for (const TGenStep& step : s.Steps) {
      steps.push_back(step);
      if (!posts(step)) continue;
      if (random.Chance(++held >= 2 ? 35 : 8)) {
        end();
        held = 0;
      }
    }
    if (random.Chance(90)) end();
  } else {
    return;
  }
  s.Steps = steps;
}

}  // namespace generator
