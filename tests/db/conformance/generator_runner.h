#pragma once
// Runs the generator's scenarios on one engine path, with the engine's own
// client as the judge. The client makes the table and its rows; the layer
// opens the query (cached result set or dataset) on a connection of its
// own and plays the script. The runner keeps a model of the table: the
// rows as the user's steps make them, with what the server filled (keys,
// defaults, computed columns) read back from the client once stored.
// After every post the client reads the table, and it must equal the
// model, or the post raised and the table is as it was. Each step says
// whether its post must succeed, must be refused, or may do either, from
// the engine's own rules:
//  - a value is stored as the engine stores it when the client writes the
//    same literal into a column of the same type (a MariaDB server without
//    strict mode cuts a long text, SQLite keeps it whole, PostgreSQL and
//    Firebird refuse it); a text past its column's width may also be
//    refused by the layer at once;
//  - a key the engine already holds under its own comparison, a NULL in a
//    NOT NULL column, and a row another program deleted are refused;
//  - a row is located by its key when the result holds every key column
//    and the key's values are exact; without that, by the columns whose
//    values are exact, and the post must succeed when those single the row
//    out (the engine counts them), else it may be refused;
//  - any post over a join is refused;
//  - in the where-all mode a row another program changed in a column the
//    result holds is no longer found; in the update-all mode the layer
//    writes back the values it holds;
//  - inside a transaction (on every path at every level, tiNone too; a
//    table that keeps transactions) and
//    while cached updates are held, the client reads the table as it was;
//    the posts are kept as patterns of the rows they make, and a Commit or
//    an apply must leave the table as they make it (a refused apply of the
//    dataset none of them, of the cached result set those before the
//    refused one), a Rollback or a cancel as it was.
// Every statement of the client and every loop is bounded: the engines'
// lock timeouts of the suite, at most TClientJudge::kMostRows rows read.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/engine_profile.h"
#include "tests/db/conformance/generator_dialect.h"
#include "tests/db/conformance/generator_scenario.h"

namespace generator {

struct TVerdict {
  bool Failed = false;
  // The kind of fault ("refused where the post can work", ...): a shrunk
  // scenario must fail with the same.
  std::string Class;
  // What the judge saw against the model.
  std::string Detail;
  int Step = -1;  // the failing step (-1: before the script)
};

// A few letters naming the engine path ("my" for MySQL, "am" for
// AdoMariaDB), for the names of its objects.
std::string PathTag(const std::string& profileName);

class TGenRunner {
 public:
  // `tag` names the runner's tables (runs with different tags never meet).
  TGenRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
             const std::string& tag);

  TVerdict Run(const TScenario& scenario);
  // The smallest scenario found within `runs` runs and the deadline that
  // fails as `verdict` says `failing` does: steps, rows, columns and parts
  // of the query left out one by one.
  TScenario Shrink(const TScenario& failing, const TVerdict& verdict, int runs,
                   std::chrono::steady_clock::time_point deadline);
  // Drops what the runs made.
  void CleanUp();

 private:
  const TEngineProfile& engine_;
  client_judge::TClientJudge& judge_;
  TGenDialect dialect_;
  TGenNames names_;
};

}  // namespace generator
