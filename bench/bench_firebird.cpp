// Speed and memory of reading a large Firebird result through the driver's
// result set and through the cached result set, against the client
// library's own calls doing the same typed reads in the same run. The
// server is the one named by MX_TEST_FB_HOST, MX_TEST_FB_PORT,
// MX_TEST_FB_USER, MX_TEST_FB_PASSWORD and MX_TEST_FB_NAME (scripts/fb-server
// writes them); the table bench_big of ten mixed columns is made once with
// MX_BENCH_FB_ROWS rows (200,000 unless given; the target is measured with
// 1,000,000).
//
// Every path reads every row once with the same typed reads
// (bench/firebird_reads.h).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/firebird_reads.h"

namespace {

using namespace firebird_reads;

int Rows() { return std::atoi(Env("MX_BENCH_FB_ROWS", "200000").c_str()); }

void EnsureData() {
  static bool done = false;
  if (done) return;
  firebird_reads::EnsureData(Rows());
  done = true;
}

// The three paths in turn, in a rotating order; counters: each path's
// median wall and whole-process CPU time per read of the table, and the
// ratios of the layer's paths to the client's own calls.
void BM_PairedTypedReads(benchmark::State& state) {
  EnsureData();
  RawReader raw;
  Ref<IDbConnection> connection = Connect();
  Ref<IDbStatement> native = NativeStatement(connection);
  Ref<IDbStatement> cached = connection->CreateStatement();
  Sink sink;
  const std::vector<PathTimes> times =
      TimeRotated(state, {[&] { raw.Read(sink); }, [&] { ReadThrough(native, sink); },
                          [&] { ReadThrough(cached, sink); }});
  benchmark::DoNotOptimize(sink);
  const char* names[] = {"raw", "native", "cached"};
  for (int path = 0; path < 3; ++path) {
    state.counters[std::string(names[path]) + "_ms"] = Median(times[path].Wall) * 1000;
    state.counters[std::string(names[path]) + "_cpu_ms"] = Median(times[path].Cpu) * 1000;
  }
  state.counters["native_ratio"] = Median(times[1].Wall) / Median(times[0].Wall);
  state.counters["cached_ratio"] = Median(times[2].Wall) / Median(times[0].Wall);
  state.counters["native_cpu_ratio"] = Median(times[1].Cpu) / Median(times[0].Cpu);
  state.counters["cached_cpu_ratio"] = Median(times[2].Cpu) / Median(times[0].Cpu);
  state.counters["rows"] = Rows();
}

// The growth of the process's peak memory while each path reads the table
// once (the cached result set holds every row).
void BM_PeakMemory(benchmark::State& state) {
  EnsureData();
  Sink sink;
  const int path = static_cast<int>(state.range(0));
  RawReader raw;
  Ref<IDbConnection> connection = Connect();
  Ref<IDbStatement> native = NativeStatement(connection);
  Ref<IDbStatement> cached = connection->CreateStatement();
  const double before = ResetPeakResident();
  for (auto _ : state) {
    if (path == 0) raw.Read(sink);
    if (path == 1) ReadThrough(native, sink);
    if (path == 2) ReadThrough(cached, sink);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
}

}  // namespace

BENCHMARK(BM_PairedTypedReads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_MAIN();
