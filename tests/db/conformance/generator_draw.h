#pragma once
// Drawing scenarios from a seed: a table of the shapes an engine path can
// have (its profile's TGeneratorShapes), rows, a query and an edit script.
// The same seed and profile always give the same scenario.
//
// The shapes have names; a profile's TGeneratorShapes::Skipped names those
// the path leaves out ("<shape>", or "dataset: <shape>" / "result set:
// <shape>" for one path of the layer):
//   keys:    "keyless table", "keyless table with an inexact column"
//            (a column that cannot locate a row), "integer key", "bigint key", "text key",
//            "composite key", "float key", "date key", "moment key",
//            "offset moment key", "key filled by <fill>" (KeyFillName
//            without its "k": "key filled by PlusTrigger")
//   columns: "default constant", "default now", "computed column",
//            "computed column in a keyless table",
//            "long text", "binary value", "decimal", "collation" (any),
//            "case-insensitive collation", "accent-insensitive collation",
//            "exact collation",
//            "text with a zero byte", "text past its width",
//            "trailing blanks in a CHAR" (typed by the user),
//            "text past its width in a row located by values" (no key,
//            or a key the query does not read),
//            "empty bytes" (typed by the user), "stored empty bytes",
//            "text with a control byte",
//            "text over the whole code page", "text past its width by blanks",
//            "moment far from today" (typed by the user), "day zero"
//            (1899-12-30),
//            "text beyond the code page" (UTF-8 sessions), "odd double"
//            (NaN, infinities, minus zero), "money past a double's digits",
//            "date before Christ" (and the endless dates, stored)
//   kinds:   "unsigned integer", "wide decimal", "time past a day",
//            "moment with a fraction", "uuid", "boolean", "bit", "enum",
//            "set", "json", "interval", "money", "array"
//   tables:  "MyISAM", "log trigger", "zero dates", "nullable unique key"
//            (a keyless table's), "without rowid", "value the server
//            fills in a table without rowid" (a default, a computed column),
//            "quoted names" (table and columns in mixed case, with spaces,
//            reserved words), "czech names" (of them), "updatable view",
//            "computed column in an updatable view", "numbered key in an
//            updatable view", "qualified table"
//   shown:   "computed column shown after an insert" (what the layer shows
//            of it is not judged)
//   session: "strict mode", "session time zone", "code page"
//   queries: "subset select", "aliased query", "expression column",
//            "subquery", "not null filter", "order and limit", "with query",
//            "self-join", "second table"
//   steps:   "insert", "edit", "key edit", "delete", "cancel", "refresh",
//            "edit of a filled key", "insert of a filled key" (a value the
//            user types into a key the server fills), "insert of no value",
//            "null into not null", "other program's change",
//            "other program's delete", "edit of a new row", "other
//            program's change beside a key the path cannot locate by"
//   modes:   "update all", "where all", "isolation level" (tiReadCommitted),
//            "transaction", "auto-commit off", "rollback", "cached updates",
//            "cancel updates"

#include <cstdint>
#include <string>

#include "tests/db/conformance/generator_scenario.h"

struct TEngineProfile;

namespace generator {

// A deterministic source of choices (splitmix64).
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. count - 1 (0 when count <= 0).
  int Below(int count);
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  uint64_t state_;
};

// The seed of a run's index-th scenario.
uint64_t ScenarioSeed(uint64_t runSeed, uint64_t index);

// Whether the engine path leaves the shape out (for the dataset or the
// cached result set path); the reason in `reason`. With MX_GEN_OPEN_FAULTS=1
// in the environment the shapes left out for a known open fault are drawn
// too (to see whether the fault is still there).
bool ShapeSkipped(const TEngineProfile& engine, bool dataset, const std::string& shape,
                  std::string* reason = nullptr);

// A scenario for the engine path, named after the seed.
TScenario DrawScenario(uint64_t seed, const TEngineProfile& engine);

// Draws the layer's modes into a scenario drawn from the seed
// (generator_modes.cpp): its steps are put in transactions or held as
// cached updates.
// Whether scenarios draw the modes (unless MX_GEN_MODES is "0").
bool ModesDrawn();
void DrawModes(uint64_t seed, const TEngineProfile& engine, TScenario& scenario);
// The blocks of posts of a scenario drawn from the seed (where the profile
// allows them): transactions, cached updates held until an apply or a
// cancel, or none. The drawing of the steps knows it already.
enum class TBlocks : uint8_t { kNone, kTransactions, kCached };
TBlocks DrawBlocks(uint64_t seed, const TEngineProfile& engine, bool dataset);

}  // namespace generator
