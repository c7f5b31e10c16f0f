#pragma once
// The generator of reading scenarios: a table of Czech texts (both cases,
// accents, "ch", quotes, blanks, the wildcards of every dialect as plain
// characters, NULL), numbers and dates, made by the engine's own client, 2 to
// 10 rows or, in one scenario of three, 17 to 40 rows of few distinct values
// (many equal keys), read by a dataset under one of the path's code pages
// (its texts in cp1250 or in UTF-8, as the driver hands them), and a script
// of filters (=, <>, <, >=, LIKE with "*", "?" and sets, patterns beginning
// and ending with wildcards in every combination, IS NULL, AND, OR, NOT,
// doubled quotes, backslashes), SortedFields (ASC and DESC over several
// fields), Locate (each option, partial keys, several fields) and Lookup. A
// model of its own, with the Czech rules of case, accents and order, knows
// which rows each step must show or find (ties keep the rows' order); the
// dataset must agree with it after every step.
//
// The model's Czech order: letters a á b c č d ď e é ě f g h ch i í j k l m n
// ň o ó p q r ř s š t ť u ú ů v w x y ý z ž, where č, ch, ř, š and ž are
// letters of their own and the accented forms of the others are their base
// letter, ordered after it only when all letters agree (acute before caron
// before ring); lower case before upper case only when letters and accents
// agree; blanks and marks before digits, digits before letters. Null sorts
// before every value, and a filter compares it as less than any value.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/engine_profile.h"

namespace reading_generator {

// A row of the table: id, název and druh (texts, cp1250), čís (0..99), datum
// ("YYYY-MM-DD"). Every column but id may be null.
struct TReadRow {
  int Id = 0;
  std::optional<std::string> Name;
  std::optional<std::string> Kind;
  std::optional<int> Number;
  std::optional<std::string> Date;
};

enum class TReadStepKind { kFilter, kUnfilter, kSort, kLocate, kLookup };

struct TReadStep {
  TReadStepKind Kind = TReadStepKind::kFilter;
  // kFilter: the filter text; kSort: the sort list; kLocate and kLookup:
  // the key fields (";" between them). Texts in cp1250.
  std::string Text;
  // kLocate and kLookup: one value per key field (cp1250 texts; čís as its
  // digits), none for null.
  std::vector<std::optional<std::string>> Values;
  bool CaseInsensitive = false;
  bool PartialKey = false;
};

struct TReadScenario {
  bool Utf8 = false;  // the session's texts are UTF-8
  std::vector<TReadRow> Rows;
  std::vector<TReadStep> Steps;
  // The connection's "codepage" (one of the path's code pages; none: the
  // path's first whose texts are as Utf8 says). A path that does not take
  // it runs the scenario under its first code page of the same texts.
  std::optional<std::string> CodePage = std::nullopt;
};

struct TReadVerdict {
  bool Failed = false;
  int Step = -1;  // the failing step; -1: the table or the opening
  std::string Detail;
};

// The scenario a seed draws for the engine path.
TReadScenario DrawReadScenario(uint64_t seed, const TEngineProfile& engine);
// The scenario as a C++ initializer for reading_found_cases_test.cpp.
std::string ReadScenarioAsCase(const TReadScenario& scenario);

class TReadRunner {
 public:
  // `tag` names the runner's table (runs with different tags never meet).
  TReadRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
              const std::string& tag);
  ~TReadRunner();

  TReadVerdict Run(const TReadScenario& scenario);
  // The smallest scenario found within the runs and the deadline that still
  // fails: steps before the failing one and rows left out one by one.
  TReadScenario Shrink(const TReadScenario& failing, const TReadVerdict& verdict, int runs,
                       std::chrono::steady_clock::time_point deadline);

 private:
  // The path's code page a scenario runs under.
  const generator::TCodePage& CodePage(const TReadScenario& s) const;
  // The layer's connection under a code page, made on first use and kept
  // for the runs that follow.
  TDbConnection& Connection(const generator::TCodePage& page);

  const TEngineProfile& engine_;
  client_judge::TClientJudge& judge_;
  std::string table_;
  bool made_ = false;
  std::map<std::string, std::unique_ptr<TDbConnection>> connections_;
};

}  // namespace reading_generator
