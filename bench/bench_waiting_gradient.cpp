// The busy gradient's cost: one step of the band (move and repaint on the
// user-interface thread) of the busy window's size, and the share of one
// core the whole animation takes (both threads, process CPU time against
// wall time) while it runs at the busy window's interval of 10 ms with the
// loop handling messages. The target is under 5 % of one core. It runs on
// the X display that DISPLAY names, else on the headless screen.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "util/waiting_gradient.h"

namespace {

struct Setup {
  TForm* form = nullptr;
  TWaitingGradient* gradient = nullptr;
  Setup() {
    // On the display DISPLAY names (each step then reaches the X server), or
    // on the headless screen.
    if (!InstallX11BackendIfDisplay())
      SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
    new TApplication(nullptr);
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(100, 100, 229, 63);
    gradient = new TWaitingGradient(form);
    gradient->SetParent(form);
    gradient->SetBounds(20, 42, 191, 10);
    gradient->SetEndColor(0);
    gradient->SetStartColor(static_cast<TColor>(12632256));
    gradient->SetInterval(10);
    form->Show();
    Application->ProcessMessages();
  }
};

Setup& Get() {
  static Setup s;
  return s;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_StepAndRepaint(benchmark::State& state) {
  TWaitingGradient* g = Get().gradient;
  for (auto _ : state) {
    g->StepBand();
    FlushWindows();
  }
}
BENCHMARK(BM_StepAndRepaint);

// Each iteration animates 25 steps (about a quarter of a second).
void BM_AnimationCpuShare(benchmark::State& state) {
  TWaitingGradient* g = Get().gradient;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    const auto steps0 = g->DrawThread().Steps();
    g->SetActive(true);
    while (g->DrawThread().Steps() < steps0 + 25) Application->HandleMessage();
    g->SetActive(false);
    cpu += ProcessCpuSeconds() - cpu0;
    const double w =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    wall += w;
    state.SetIterationTime(w);
  }
  state.counters["cpu_share_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
BENCHMARK(BM_AnimationCpuShare)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
