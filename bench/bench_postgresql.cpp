// Speed and memory of reading a large PostgreSQL result through the
// driver's result set (whole or streamed) and through the cached result
// set, against the client library called directly with the same typed
// reads in the same run. The server is the one named by MX_TEST_PG_HOST, MX_TEST_PG_PORT,
// MX_TEST_PG_USER, MX_TEST_PG_PASSWORD and MX_TEST_PG_NAME; the data
// (1,000,000 rows of ten mixed columns, table bench_big) is made once.
//
// Every path connects with the client encoding of the system (WIN1250),
// reads every row once and converts each value as the layer's typed
// getters would: integers, floats, a time stamp, and texts copied out.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/postgresql_reads.h"
#include "bench/typed_reads.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/row_store.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace {

using namespace typed_reads;
using namespace postgresql_reads;

// Makes the table once.
void EnsureData() {
  static bool done = false;
  if (done) return;
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT count(*) FROM pg_catalog.pg_tables WHERE tablename = 'bench_big'");
  rs->Next();
  if (rs->GetInt(1) == 1) {
    rs = statement->ExecuteQuery("SELECT count(*) FROM bench_big");
    rs->Next();
    if (rs->GetInt(1) == kRows) {
      done = true;
      return;
    }
    statement->ExecuteUpdate("DROP TABLE bench_big");
  }
  statement->ExecuteUpdate(
      "CREATE TABLE bench_big (id INT PRIMARY KEY, qty INT, name VARCHAR(40), price "
      "NUMERIC(10,2), made TIMESTAMP, note TEXT, ratio DOUBLE PRECISION, big BIGINT, small "
      "SMALLINT, code CHAR(10))");
  statement->ExecuteUpdate(
      "INSERT INTO bench_big SELECT g, g % 1000, 'name ' || g, (g % 10000) / 100.0, "
      "TIMESTAMP '2005-03-15 12:30:45' + (g % 100000) * INTERVAL '1 minute', repeat('x', g % "
      "50), g / 7.0, g::bigint * 1000003, g % 30000, lpad((g % 999)::text, 10, '0') FROM "
      "generate_series(1, 1000000) g");
  statement->ExecuteUpdate("VACUUM ANALYZE bench_big");
  done = true;
}

void BM_RawClientTypedReads(benchmark::State& state) {
  EnsureData();
  RawClient client;
  PGconn* conn = client.Connect();
  Sink sink;
  for (auto _ : state) ReadRaw(client, conn, sink);
  benchmark::DoNotOptimize(sink);
  client.Finish(conn);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DriverResultSetTypedReads(benchmark::State& state) {
  EnsureData();
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  Sink sink;
  for (auto _ : state) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CachedResultSetTypedReads(benchmark::State& state) {
  EnsureData();
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Sink sink;
  for (auto _ : state) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The three paths read in turn, in a rotating order, so that a changing
// load of the machine weighs on all of them alike; the counters give each
// path's median wall and whole-process CPU time per read of the table, and the
// ratios of the layer's paths to the raw client.
void BM_PairedTypedReads(benchmark::State& state) {
  EnsureData();
  RawClient client;
  PGconn* conn = client.Connect();
  Ref<IDbStatement> native = Connect()->CreateStatement();
  Ref<IDbStatement> cached = Connect()->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  Sink sink;
  auto readRaw = [&] { ReadRaw(client, conn, sink); };
  auto readNative = [&] {
    Ref<IDbResultSet> rs = native->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  };
  auto readCached = [&] {
    Ref<IDbResultSet> rs = cached->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  };
  const std::vector<PathTimes> times = TimeRotated(state, {readRaw, readNative, readCached});
  benchmark::DoNotOptimize(sink);
  client.Finish(conn);
  const char* names[] = {"raw", "native", "cached"};
  for (int path = 0; path < 3; ++path) {
    state.counters[std::string(names[path]) + "_ms"] = Median(times[path].Wall) * 1000;
    state.counters[std::string(names[path]) + "_cpu_ms"] = Median(times[path].Cpu) * 1000;
  }
  state.counters["native_ratio"] = Median(times[1].Wall) / Median(times[0].Wall);
  state.counters["cached_ratio"] = Median(times[2].Wall) / Median(times[0].Wall);
  state.counters["native_cpu_ratio"] = Median(times[1].Cpu) / Median(times[0].Cpu);
  state.counters["cached_cpu_ratio"] = Median(times[2].Cpu) / Median(times[0].Cpu);
}

// The rows as the server sends them: the client's single-row mode against
// the driver's result set of a forward-only statement with useresult=true,
// read in turns; the counters give each path's median wall and
// whole-process CPU time per read of the table and the ratios of the
// stream to the single-row mode.
void BM_PairedStreamedReads(benchmark::State& state) {
  EnsureData();
  RawClient client;
  PGconn* conn = client.Connect();
  TStringList info;
  info.Add("useresult=true");
  Ref<IDbStatement> streamed = Connect()->CreateStatementWithParams(&info);
  streamed->SetResultSetType(rkForwardOnly);
  Sink sink;
  auto readSingle = [&] { ReadSingleRows(client, conn, sink); };
  auto readStream = [&] {
    Ref<IDbResultSet> rs = streamed->ExecuteQuery(kQuery);
    ReadAll(*rs, sink);
    rs->Close();
  };
  const std::vector<PathTimes> times = TimeRotated(state, {readSingle, readStream});
  benchmark::DoNotOptimize(sink);
  client.Finish(conn);
  const char* names[] = {"single", "stream"};
  for (int path = 0; path < 2; ++path) {
    state.counters[std::string(names[path]) + "_ms"] = Median(times[path].Wall) * 1000;
    state.counters[std::string(names[path]) + "_cpu_ms"] = Median(times[path].Cpu) * 1000;
  }
  // Each ratio is the median of the rounds' own ratios: a round reads both
  // ways within seconds, so a slow spell of the machine weighs on both.
  std::vector<double> wallRatios, cpuRatios;
  for (size_t round = 0; round < times[0].Wall.size(); ++round) {
    wallRatios.push_back(times[1].Wall[round] / times[0].Wall[round]);
    cpuRatios.push_back(times[1].Cpu[round] / times[0].Cpu[round]);
  }
  state.counters["stream_ratio"] = Median(wallRatios);
  state.counters["stream_cpu_ratio"] = Median(cpuRatios);
}

// One-row SELECTs by key: the raw client's prepared statement against a
// prepared statement of the layer executed again, in turns of 1,000 calls;
// counters: the median whole-process CPU per call of each and the
// difference (us).
void BM_PreparedOneRowAgainstRaw(benchmark::State& state) {
  EnsureData();
  RawClient client;
  PGconn* conn = client.Connect();
  client.Clear(
      client.Prepare(conn, "one_row", (std::string(kOneRowQuery) + "$1").c_str(), 1, nullptr));
  Ref<IDbPreparedStatement> prepared = Connect()->PrepareStatement(std::string(kOneRowQuery) + "?");
  Sink sink;
  constexpr int kCalls = 1000;
  int key = 1;
  auto raw = [&] {
    for (int n = 0; n < kCalls; ++n) {
      const std::string text = std::to_string(key++ % kRows + 1);
      const char* values[] = {text.c_str()};
      PGresult* result = client.ExecPrepared(conn, "one_row", 1, values, nullptr, nullptr, 0);
      ReadRows(client, result, sink);
      client.Clear(result);
    }
  };
  auto layer = [&] {
    for (int n = 0; n < kCalls; ++n) {
      prepared->SetInt(1, key++ % kRows + 1);
      Ref<IDbResultSet> rs = prepared->ExecuteQueryPrepared();
      ReadAll(*rs, sink);
      rs->Close();
    }
  };
  layer();  // the first execution learns the columns: not measured
  std::vector<double> rawCpu, layerCpu;
  auto measure = [&](const auto& pass, std::vector<double>& cpu) {
    const double start = ProcessCpuSeconds();
    pass();
    cpu.push_back((ProcessCpuSeconds() - start) / kCalls * 1e6);
  };
  for (auto _ : state) {
    if (rawCpu.size() % 2 == 0) {
      measure(raw, rawCpu);
      measure(layer, layerCpu);
    } else {
      measure(layer, layerCpu);
      measure(raw, rawCpu);
    }
  }
  benchmark::DoNotOptimize(sink);
  client.Finish(conn);
  state.counters["raw_cpu_us"] = Median(rawCpu);
  state.counters["prepared_cpu_us"] = Median(layerCpu);
  state.counters["cpu_over_raw_us"] = Median(layerCpu) - Median(rawCpu);
}

// Holds a whole result in memory and reports the growth of the process's
// peak memory.
void BM_PeakMemoryRawResult(benchmark::State& state) {
  EnsureData();
  RawClient client;
  PGconn* conn = client.Connect();
  const double before = ResetPeakResident();
  for (auto _ : state) client.Clear(client.Exec(conn, kQuery));
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
  client.Finish(conn);
}

void BM_PeakMemoryNative(benchmark::State& state) {
  EnsureData();
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  const double before = ResetPeakResident();
  for (auto _ : state) statement->ExecuteQuery(kQuery)->Close();
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
}

void BM_PeakMemoryCached(benchmark::State& state) {
  EnsureData();
  Ref<IDbStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  const double before = ResetPeakResident();
  for (auto _ : state) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    rs->Last();
    rs->Close();
  }
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
}

}  // namespace

BENCHMARK(BM_RawClientTypedReads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DriverResultSetTypedReads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_CachedResultSetTypedReads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_PairedTypedReads)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();
BENCHMARK(BM_PairedStreamedReads)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_PreparedOneRowAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_PeakMemoryRawResult)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryNative)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryCached)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
