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

void DrawModes(uint64_t seed, const TEngineProfile& engine, TScenario& s) {
  if (!ModesDrawn()) return;
  TRandom random(seed ^ 0x6D6F6465735F5F31ULL);
  auto allowed = [&](const std::string& shape) { return !ShapeSkipped(engine, s.Dataset, shape); };
  TGenModes& m = s.Modes;
  if (allowed("update all") && random.Chance(40)) m.Update = TUpdateMode::kAll;
  // (Beside a key the server fills more often: such a key, which the
  // result may not write, must still name its row among every column.)
  if (allowed("where all") && random.Chance(s.Table.Fill != TKeyFill::kNone ? 75 : 40))
    m.Where = TWhereMode::kAll;
  if (allowed("isolation level") && random.Chance(40)) m.Level = TLevel::kReadCommitted;
  const bool transactions = allowed("transaction");
  const bool cached = allowed("cached updates");
  const int choice = random.Below(100);
  std::vector<TGenStep> steps;
  auto posts = [](const TGenStep& step) {
    return step.Kind == TStepKind::kEdit || step.Kind == TStepKind::kInsert ||
           step.Kind == TStepKind::kDelete;
  };
  if (transactions && choice < 40) {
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
  } else if (cached && choice >= 40 && choice < 70) {
    m.Cached = true;
    const bool cancel = allowed("cancel updates");
    auto end = [&] {
      steps.push_back({.Kind = cancel && random.Chance(35) ? TStepKind::kCancelUpdates
                                                            : TStepKind::kApplyUpdates});
    };
    for (const TGenStep& step : s.Steps) {
      steps.push_back(step);
      if (posts(step) && random.Chance(35)) end();
    }
    if (random.Chance(90)) end();
  } else {
    return;
  }
  s.Steps = steps;
}

}  // namespace generator
