// Speed of reading a large MySQL result through the driver's result set and
// through the fields of a read-only query dataset, against the client
// library called directly with the same typed reads, and
// the cost of moving to a row near the start and near the end of a stored
// result. The server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the data (1,000,000 rows of ten
// mixed columns) is made once in the database mxt_mysql_bench.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/mysql_reads.h"
#include "db/dbc/row_store.h"

namespace {

using namespace mysql_reads;

Ref<IDbConnection> Connect(const std::string& database) { return ConnectThroughTheLayer(database); }

// Makes the table once.
void EnsureData() {
  static bool done = false;
  if (done) return;
  Connect(Env("MX_TEST_DB_NAME"))
      ->CreateStatement()
      ->ExecuteUpdate(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
  EnsureMariaDbTable(*Connect(kDatabase));
  done = true;
}

void BM_RawClientTypedReads(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Connect();
  Sink sink;
  for (auto _ : state) ReadRaw(client, handle, sink);
  benchmark::DoNotOptimize(sink);
  client.Close(handle);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// --- The driver's result set ---------------------------------------------------

void BM_DriverResultSetTypedReads(benchmark::State& state) {
  EnsureData();
  Ref<IDbConnection> connection = Connect(kDatabase);
  Ref<IDbStatement> statement = connection->CreateStatement();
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
  Ref<IDbConnection> connection = Connect(kDatabase);
  Ref<IDbStatement> statement = connection->CreateStatement();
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

// --- The read-only query dataset ---------------------------------------------------

void BM_ReadOnlyQueryFieldReads(benchmark::State& state) {
  EnsureData();
  QueryDataset query;
  Sink sink;
  for (auto _ : state) query.Read(sink);
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The dataset and the raw client in turns (which goes first alternates), so
// that both see the same load of the machine; reports the median of each
// and the median of the pairs' ratios (dataset / raw).
void BM_ReadOnlyQueryAgainstRaw(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Connect();
  QueryDataset query;
  Sink sink;
  auto raw = [&] { ReadRaw(client, handle, sink); };
  auto dataset = [&] { query.Read(sink); };
  auto seconds = [](const auto& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  dataset();  // the catalog is read once per connection: not measured
  std::vector<double> rawTimes, datasetTimes, ratios;
  for (auto _ : state) {
    double r, d;
    if (rawTimes.size() % 2 == 0) {
      r = seconds(raw);
      d = seconds(dataset);
    } else {
      d = seconds(dataset);
      r = seconds(raw);
    }
    rawTimes.push_back(r);
    datasetTimes.push_back(d);
    ratios.push_back(d / r);
  }
  benchmark::DoNotOptimize(sink);
  client.Close(handle);
  state.counters["raw_ms"] = Median(rawTimes) * 1000;
  state.counters["query_ms"] = Median(datasetTimes) * 1000;
  state.counters["ratio"] = Median(ratios);
}

// Each path of the layer and the raw client's matching path read in turn,
// in a rotating order, so that the machine's changing load weighs on all
// alike. Counters per path: median wall and whole-process CPU time per read
// of the table (ms), and the medians' ratios against the raw path:
//   native, cached, query against the client's stored result,
//   streamed against the client's streamed result (mysql_use_result).
void BM_PairedPaths(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Connect();
  Ref<IDbStatement> native = Connect(kDatabase)->CreateStatement();
  Ref<IDbStatement> cached = Connect(kDatabase)->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> streamed = Connect(kDatabase)->CreateStatementWithParams(&options);
  streamed->SetResultSetType(rkForwardOnly);
  QueryDataset query;
  Sink sink;
  auto through = [&](Ref<IDbStatement>& statement) {
    return [&] {
      Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
      ReadAll(*rs, sink);
      rs->Close();
    };
  };
  const char* names[] = {"raw", "native", "cached", "query", "raw_streamed", "streamed"};
  constexpr int kPaths = 6;
  query.Read(sink);  // the catalog is read once per connection: not measured
  const std::vector<PathTimes> times =
      TimeRotated(state, {[&] { ReadRaw(client, handle, sink); }, through(native),
                          through(cached), [&] { query.Read(sink); },
                          [&] { ReadRaw(client, handle, sink, true); }, through(streamed)});
  benchmark::DoNotOptimize(sink);
  client.Close(handle);
  for (int path = 0; path < kPaths; ++path) {
    const int base = path == 5 ? 4 : 0;
    const std::string name = names[path];
    const double wall = Median(times[path].Wall), cpu = Median(times[path].Cpu);
    state.counters[name + "_ms"] = wall * 1000;
    state.counters[name + "_cpu_ms"] = cpu * 1000;
    if (path != 0 && path != 4) {
      state.counters[name + "_wall_x"] = wall / Median(times[base].Wall);
      state.counters[name + "_cpu_x"] = cpu / Median(times[base].Cpu);
    }
  }
}

// One-row SELECTs by key: the raw client's text query against a prepared
// statement of the layer executed again, in turns of 1,000 calls; counters:
// the median whole-process CPU per call of each and the difference (us).
void BM_PreparedOneRowAgainstRaw(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Connect();
  Ref<IDbPreparedStatement> prepared =
      Connect(kDatabase)->PrepareStatement(std::string(kOneRowQuery) + "?");
  Sink sink;
  constexpr int kCalls = 1000;
  int key = 1;
  auto raw = [&] {
    for (int n = 0; n < kCalls; ++n) ReadOneRowRaw(client, handle, key++ % kRows + 1, sink);
  };
  auto layer = [&] {
    for (int n = 0; n < kCalls; ++n) ReadOneRowPrepared(*prepared, key++ % kRows + 1, sink);
  };
  layer();  // the first execution learns the columns: not measured
  std::vector<double> rawCpu, layerCpu, rawWall, layerWall;
  auto measure = [&](const auto& pass, std::vector<double>& cpu, std::vector<double>& wall) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    pass();
    cpu.push_back((ProcessCpuSeconds() - cpuStart) / kCalls * 1e6);
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   kCalls * 1e6);
  };
  for (auto _ : state) {
    if (rawCpu.size() % 2 == 0) {
      measure(raw, rawCpu, rawWall);
      measure(layer, layerCpu, layerWall);
    } else {
      measure(layer, layerCpu, layerWall);
      measure(raw, rawCpu, rawWall);
    }
  }
  benchmark::DoNotOptimize(sink);
  client.Close(handle);
  state.counters["raw_cpu_us"] = Median(rawCpu);
  state.counters["prepared_cpu_us"] = Median(layerCpu);
  state.counters["cpu_over_raw_us"] = Median(layerCpu) - Median(rawCpu);
  state.counters["raw_wall_us"] = Median(rawWall);
  state.counters["prepared_wall_us"] = Median(layerWall);
}

// Holds a whole result in memory (raw stored result or cached rows) and
// reports the process's peak memory.
void BM_PeakMemoryRawStored(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Connect();
  const double before = ResetPeakResident();
  for (auto _ : state) {
    client.Query(handle, kQuery);
    MYSQL_RES* result = client.StoreResult(handle);
    client.FreeResult(result);
  }
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
  client.Close(handle);
}

void BM_PeakMemoryCached(benchmark::State& state) {
  EnsureData();
  Ref<IDbConnection> connection = Connect(kDatabase);
  Ref<IDbStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  const double before = ResetPeakResident();
  for (auto _ : state) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    rs->Last();  // every row in the cache
    rs->Close();
  }
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
}

// Opens the dataset and walks it to its end, holding the stored result.
void BM_PeakMemoryReadOnlyQuery(benchmark::State& state) {
  EnsureData();
  QueryDataset query;
  query.Connection.Connect();
  Sink sink;
  const double before = ResetPeakResident();
  for (auto _ : state) query.Read(sink);
  benchmark::DoNotOptimize(sink);
  state.counters["peak_mb_growth"] = PeakResidentMB() - before;
}

// --- Moving to a row of a stored result ------------------------------------------

void BM_MoveToRow(benchmark::State& state) {
  EnsureData();
  static Ref<IDbConnection> connection = Connect(kDatabase);
  static Ref<IDbResultSet> rs;
  if (!rs) {
    rs = connection->CreateStatement()->ExecuteQuery("SELECT id, name FROM big ORDER BY id");
    rs->Last();  // every row's position is known from here on
  }
  const int32_t target = static_cast<int32_t>(state.range(0));
  int64_t sum = 0;
  for (auto _ : state) {
    rs->MoveAbsolute(target);
    rs->MoveAbsolute(target - 1);
    sum += rs->GetInt(1);
  }
  benchmark::DoNotOptimize(sum);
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
BENCHMARK(BM_ReadOnlyQueryFieldReads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadOnlyQueryAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_PairedPaths)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();
BENCHMARK(BM_PreparedOneRowAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_PeakMemoryRawStored)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryCached)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryReadOnlyQuery)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveToRow)->Arg(11)->Arg(kRows)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
