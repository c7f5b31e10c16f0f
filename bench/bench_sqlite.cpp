// Speed of reading a large SQLite table through the driver's result set
// (forward-only, read-only) and through the cached result set, against the
// SQLite 3 C API doing the same typed reads in the same run, and against
// the driver's 2.8 interface library called directly (the values as texts,
// converted by the reader): the difference between the C API and that is
// what the interface's text form costs.
//
// The table (1,000,000 rows of ten mixed columns, bench_big) is made once in
// $MX_BENCH_SQLITE_DIR/bench.db (default /tmp/mx_bench_sqlite) and kept.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/sqlite_reads.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_driver.h"

namespace {

using namespace sqlite_reads;

// The 2.8 interface library through the driver's plain driver: every value
// a text, converted as a raw client of that interface would.
struct TextInterfaceReader {
  TextInterfaceReader() : Connection(Connect()) {
    SQLite = RefCast<IDbSQLiteConnection>(Connection);
  }
  void Read(Sink& sink) {
    Ref<IDbSQLitePlainDriver> plain = SQLite->GetPlainDriver();
    TSQLiteMachine vm = nullptr;
    char* error = nullptr;
    plain->sqlite_compile(SQLite->GetConnectionHandle(), kQuery, nullptr, &vm, &error);
    int columns = 0;
    const char** values = nullptr;
    const char** names = nullptr;
    auto length = [&](int i) { return values[i] ? std::strlen(values[i]) : 0; };
    while (plain->sqlite_step(vm, &columns, &values, &names) == 100) {
      sink.Integers += ParseInt(values[0], length(0)) + ParseInt(values[1], length(1));
      sink.Bytes += std::string(values[2], length(2)).size();
      sink.Floats += ParseDouble(values[3], length(3));
      sink.Floats += ParseDateTime(values[4]);
      sink.Bytes += std::string(values[5], length(5)).size();
      sink.Floats += ParseDouble(values[6], length(6));
      sink.Integers += ParseInt(values[7], length(7)) + ParseInt(values[8], length(8));
      sink.Bytes += std::string(values[9], length(9)).size();
    }
    plain->sqlite_finalize(vm, &error);
  }
  Ref<IDbConnection> Connection;
  Ref<IDbSQLiteConnection> SQLite;
};

// The four paths read in turn, in a rotating order, so that a changing load
// of the machine weighs on all alike; the counters give each path's median
// wall and process CPU time per read of the table, and the ratios to the C
// API.
void BM_PairedTypedReads(benchmark::State& state) {
  EnsureData();
  RawReader raw;
  TextInterfaceReader text;
  Ref<IDbStatement> native = Connect()->CreateStatement();
  native->SetResultSetType(rkForwardOnly);
  Ref<IDbStatement> cached = Connect()->CreateStatement();
  Sink sink;
  auto readLayer = [&](const Ref<IDbStatement>& statement) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  };
  const std::vector<PathTimes> times =
      TimeRotated(state, {[&] { raw.Read(sink); }, [&] { text.Read(sink); },
                          [&] { readLayer(native); }, [&] { readLayer(cached); }});
  constexpr int kPaths = 4;
  benchmark::DoNotOptimize(sink);
  const char* names[] = {"capi", "text_interface", "native", "cached"};
  for (int path = 0; path < kPaths; ++path) {
    const double wall = Median(times[path].Wall), cpu = Median(times[path].Cpu);
    state.counters[std::string(names[path]) + "_ms"] = wall * 1000;
    state.counters[std::string(names[path]) + "_cpu_ms"] = cpu * 1000;
    if (path > 0) {
      state.counters[std::string(names[path]) + "_ratio"] = wall / Median(times[0].Wall);
      state.counters[std::string(names[path]) + "_cpu_ratio"] = cpu / Median(times[0].Cpu);
    }
  }
}

BENCHMARK(BM_PairedTypedReads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One row by its key, 10,000 times: a statement per call through the
// driver's forward-only result against the C API compiling and stepping the
// same text. (A cached result also looks first whether the file's schema
// changed, one statement more; the forward-only cursor does not.)
constexpr int kCalls = 10000;

void BM_OneRowQueries(benchmark::State& state) {
  EnsureData();
  RawReader raw;
  Ref<IDbStatement> native = Connect()->CreateStatement();
  native->SetResultSetType(rkForwardOnly);
  std::string query;
  Sink sink;
  const std::vector<PathTimes> times = TimeRotated(
      state, {
      [&] {
        for (int i = 1; i <= kCalls; ++i) {
          query = "SELECT name FROM bench_big WHERE id = " + std::to_string(i);
          sqlite3_stmt* statement = nullptr;
          sqlite3_prepare_v2(raw.Db, query.c_str(), -1, &statement, nullptr);
          if (sqlite3_step(statement) == SQLITE_ROW)
            sink.Bytes += static_cast<size_t>(sqlite3_column_bytes(statement, 0));
          sqlite3_finalize(statement);
        }
      },
      [&] {
        for (int i = 1; i <= kCalls; ++i) {
          query = "SELECT name FROM bench_big WHERE id = " + std::to_string(i);
          Ref<IDbResultSet> rs = native->ExecuteQuery(query);
          if (rs->Next()) sink.Bytes += rs->GetString(1).size();
          rs->Close();
        }
      }});
  benchmark::DoNotOptimize(sink);
  state.counters["capi_us_per_call"] = Median(times[0].Wall) * 1e6 / kCalls;
  state.counters["driver_us_per_call"] = Median(times[1].Wall) * 1e6 / kCalls;
  state.counters["driver_ratio"] = Median(times[1].Wall) / Median(times[0].Wall);
  state.counters["driver_cpu_ratio"] = Median(times[1].Cpu) / Median(times[0].Cpu);
}

BENCHMARK(BM_OneRowQueries)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
