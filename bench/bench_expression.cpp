// Expression evaluation, parsed once and evaluated per record as a record
// filter is: the engine against the same test written directly in C++.
//
//   filter   price > 10 AND name LIKE 'A*'   (variables set per record)
//   grade    stupen = 'K'                     (the program's own filter)
//   formula  ROUND(price * 1.21) + SUBSTR(name, 1, 2)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "db/core/expression.h"
#include "db/core/wildcard.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/text.h"

namespace {

struct Record {
  int64_t Price;
  std::string Name;
  std::string Grade;
};

// The records are built on the first call and shared by every case after that, so the engine and
// the direct C++ run over identical data. The returned reference stays valid until the program
// ends.
const std::vector<Record>& Records() {
  static const std::vector<Record> records = [] {
    std::vector<Record> r;
    const char* names[] = {"Alfa", "Bravo", "Amanda", "Charlie", "Arnika", "Delta"};
    const char* grades[] = {"K", "E", "C1", "K"};
    // The three cycles have different lengths, so prices run from 0 to 22 while names and grades
    // repeat every 6 and 4 records. With "K" listed twice, half of the records have that grade.
    // Record 12 has price 12 and name "Alfa" and passes the filter; record 11 has price 11 but
    // name "Delta" and fails.
    for (int i = 0; i < 1000; ++i) r.push_back({i % 23, names[i % 6], grades[i % 4]});
    return r;
  }();
  return records;
}

void BM_EngineFilter(benchmark::State& state) {
  Ref<IDbExpression> expression(new TDbExpression);
  // Nothing here adds price or name to the variable list, so the expression must be set before
  // their positions are looked up.
  expression->SetExpression("price > 10 AND name LIKE 'A*'");
  const Ref<IDbVariablesList> variables = expression->GetDefaultVariables();
  const Ref<IDbVariantManager> manager = expression->GetVariantManager();
  const Ref<IDbFunctionsList> functions = expression->GetDefaultFunctions();
  TDbExecutionStack stack;
  // The positions are found once, outside the timed loop, so the loop pays for setting values by
  // index and not for searching by name.
  const int price = variables->IndexOf("price");
  const int name = variables->IndexOf("name");
  int shown = 0;
  for (auto _ : state) {
    for (const Record& r : Records()) {
      variables->SetValueAt(price, DbInteger(r.Price));
      variables->SetValueAt(name, DbString(r.Name));
      shown += manager->ToBoolean(expression->EvaluateOnStack(variables, functions, stack));
    }
  }
  benchmark::DoNotOptimize(shown);
  // One iteration covers the whole record set, so the reported rate is in records, not passes.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_EngineFilter);

void BM_DirectFilter(benchmark::State& state) {
  int shown = 0;
  for (auto _ : state) {
    // The wildcard match runs only for prices above 10, and each record adds 0 or 1.
    for (const Record& r : Records()) shown += r.Price > 10 && MatchWildcard("A*", r.Name);
  }
  benchmark::DoNotOptimize(shown);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_DirectFilter);

void BM_EngineGrade(benchmark::State& state) {
  Ref<IDbExpression> expression(new TDbExpression);
  expression->SetExpression("stupen = 'K'");
  const Ref<IDbVariablesList> variables = expression->GetDefaultVariables();
  const Ref<IDbVariantManager> manager = expression->GetVariantManager();
  const Ref<IDbFunctionsList> functions = expression->GetDefaultFunctions();
  TDbExecutionStack stack;
  int shown = 0;
  for (auto _ : state) {
    for (const Record& r : Records()) {
      // Index 0 relies on stupen being the only variable of the expression; with a second one,
      // look the position up by name as the filter case does.
      variables->SetValueAt(0, DbString(r.Grade));
      shown += manager->ToBoolean(expression->EvaluateOnStack(variables, functions, stack));
    }
  }
  benchmark::DoNotOptimize(shown);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_EngineGrade);

void BM_DirectGrade(benchmark::State& state) {
  int shown = 0;
  for (auto _ : state) {
    for (const Record& r : Records()) shown += AnsiCompareStr(r.Grade, "K") == 0;
  }
  benchmark::DoNotOptimize(shown);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_DirectGrade);

void BM_EngineFormula(benchmark::State& state) {
  Ref<IDbExpression> expression(new TDbExpression);
  expression->SetExpression("ROUND(price * 1.21) + SUBSTR(name, 1, 2)");
  const Ref<IDbVariablesList> variables = expression->GetDefaultVariables();
  const Ref<IDbFunctionsList> functions = expression->GetDefaultFunctions();
  TDbExecutionStack stack;
  const int price = variables->IndexOf("price");
  const int name = variables->IndexOf("name");
  int64_t sum = 0;
  for (auto _ : state) {
    for (const Record& r : Records()) {
      variables->SetValueAt(price, DbInteger(r.Price));
      variables->SetValueAt(name, DbString(r.Name));
      // The result's Integer member is read directly, without a conversion through the variant
      // manager.
      sum += expression->EvaluateOnStack(variables, functions, stack).Integer;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_EngineFormula);

void BM_DirectFormula(benchmark::State& state) {
  int64_t sum = 0;
  for (auto _ : state) {
    // No name starts with digits, so the text part falls back to 0: price 10 with "Arnika" gives
    // 12.1, rounded to 12, plus 0. No price from 0 to 22 times 1.21 ends in exactly one half, so
    // the rule for rounding halves cannot affect the sum.
    for (const Record& r : Records())
      sum += Round(static_cast<long double>(r.Price) * 1.21L) + StrToIntDef(Copy(r.Name, 1, 2), 0);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_DirectFormula);

}  // namespace

BENCHMARK_MAIN();
