// Components on a form: a form gets `n` named panels (each inserted into
// the form as owner and parent) and is then destroyed, which removes them
// all again. Insertion and removal notify every component the form owns,
// and a new name is checked against the others; the time per component
// must stay nearly the same from a hundred to ten thousand panels.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/memo.h"

namespace {

void EnsureApplication() {
  static bool made = false;
  if (made) return;
  made = true;
  SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
  new TApplication(nullptr);
  Application->Initialize();
}

void BM_PanelsInsertedAndRemoved(benchmark::State& state) {
  EnsureApplication();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto form = std::make_unique<TForm>(nullptr);
    for (int i = 0; i < n; ++i) {
      auto* panel = new TPanel(form.get());
      panel->SetName("Panel" + std::to_string(i));
      panel->SetParent(form.get());
    }
    form.reset();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PanelsInsertedAndRemoved)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Lines added to a memo one at a time: linear in the number of lines.
void BM_MemoLinesAdded(benchmark::State& state) {
  EnsureApplication();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    for (int i = 0; i < n; ++i) memo->Lines()->Add("line " + std::to_string(i));
    benchmark::DoNotOptimize(memo->Lines()->Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MemoLinesAdded)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same inside BeginUpdate and EndUpdate: the text is rebuilt once.
void BM_MemoLinesAddedInOneUpdate(benchmark::State& state) {
  EnsureApplication();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->Lines()->BeginUpdate();
    for (int i = 0; i < n; ++i) memo->Lines()->Add("line " + std::to_string(i));
    memo->Lines()->EndUpdate();
    int total = 0;
    for (int i = 0; i < memo->Lines()->Count(); ++i) total += memo->Lines()->Strings(i).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MemoLinesAddedInOneUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
