// Reading the 1,000,000-row table of the MySQL benchmarks (database
// mxt_mysql_bench, table big: ten mixed columns; made here when missing)
// from the private MariaDB server through the same ODBC driver twice:
//
//   BM_OdbcBoundColumns  the ODBC driver called directly: SQLFetch with every
//                        column bound to a buffer of its type
//   BM_AdoDriver         the ADO driver through the layer's public API (a
//                        forward-only result set over a forward-only record
//                        set), with the same typed reads of every value
//
// Each case reads every value of every row once and reports the rows and
// the peak memory it grew by. For whole-process CPU and memory:
// bench_ado_process.

#include <benchmark/benchmark.h>

#include "bench/ado_reads.h"

using namespace ado_reads;

namespace {

int64_t ReadRaw(Sink& sink) { return ReadOdbc(sink); }
int64_t ReadLayer(Sink& sink) { return ReadAdo(sink); }

template <int64_t (*Read)(Sink&)>
void Case(benchmark::State& state) {
  if (!odbc_sources::MariaDBAvailable()) {
    state.SkipWithError("no MariaDB through ODBC (MX_TEST_DB_*, ODBCSYSINI)");
    return;
  }
  EnsureTable();
  const double base = ResetPeakResident();
  int64_t rows = 0;
  Sink sink;
  for (auto _ : state) {
    rows = Read(sink);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MB"] = PeakResidentMB() - base;
}

}  // namespace

BENCHMARK(Case<ReadRaw>)->Name("BM_OdbcBoundColumns")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Case<ReadLayer>)->Name("BM_AdoDriver")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
