#pragma once
// The catalog generator: random tables whose names the layer must take as
// names, not patterns. Each scenario draws a target table named in mixed
// case, with "_", "%", "\", Czech letters and reserved words, beside
// tables its name matches as a LIKE pattern (and, where the engine has
// schemas, beside a table of its very name in another schema, or kept in
// that other schema itself), all with columns of the same names and keys
// and foreign keys of their own. The judge: the engine's system tables,
// read by its client, against the layer's catalog calls for every table
// (its primary key and foreign keys by name, the pattern naming it exactly
// after the catalog's search escape: that table alone and its columns);
// then one row of the target edited or deleted through the layer (cached
// result set or dataset) must change that row alone, in no other table.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/engine_profile.h"
#include "tests/db/conformance/generator_runner.h"

namespace catalog_generator {

struct TCatTable {
  std::string Name;          // the system's text (cp1250)
  bool Elsewhere = false;    // in the other schema (database)
  std::vector<int> Key;      // its primary key's columns
  int Refers = -1;           // the column that refers to the parent's key
};

struct TCatScenario {
  std::vector<std::string> Columns;  // three, the same in every table
  std::vector<TCatTable> Tables;     // [0] the target
  int Distinct = 0;  // the column whose values tell the target's two rows apart
  int Edited = 1;    // the column the edit sets (-1: the row is deleted)
  bool Dataset = false;
};

// The scenario a seed draws for an engine family ("MariaDB", ...); names
// begin with `prefix` (ASCII letters), and `schemas` says whether the
// engine path can name another schema.
TCatScenario DrawCatalogScenario(uint64_t seed, const std::string& family,
                                 const std::string& prefix, bool schemas);
// The scenario as a C++ initializer of TCatScenario (for a found case).
std::string CatalogScenarioAsCase(const TCatScenario& s);

// Draws and runs scenarios on the engine path for `seconds` from the seed
// (printed first), each failure shrunk and reported as a test failure
// with its case; at most `faults` of them. In tables and a database of
// the path's own (TEngineProfile::Apart "catalogs").
void RunRandomCatalogs(const TEngineProfile& engine, uint64_t seed, int seconds, int faults);

class TCatalogRunner {
 public:
  // The layer's connections come from the profile; the parent table's
  // name begins with `prefix`; `otherSchema` names the other schema
  // (database) for the engines that have one ("": none).
  TCatalogRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
                 std::string prefix, std::string otherSchema);
  generator::TVerdict Run(const TCatScenario& scenario);
  // The smallest scenario within `runs` runs and the deadline that fails
  // with the verdict's class: tables, keys and references left out.
  TCatScenario Shrink(const TCatScenario& failing, const generator::TVerdict& verdict, int runs,
                      std::chrono::steady_clock::time_point deadline);
  // Drops what the runs made.
  void CleanUp();

 private:
  std::string Qualified(const TCatTable& t) const;
  void Drop(const TCatScenario& s);
  bool Make(const TCatScenario& s, std::string& error);
  const TEngineProfile& engine_;
  client_judge::TClientJudge& judge_;
  std::string family_;
  std::string prefix_;
  std::string other_;
  std::string own_;  // the connection's own schema (database), read once
  TCatScenario last_;
};

}  // namespace catalog_generator
