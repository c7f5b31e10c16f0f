// Speed of reading a large MySQL result through the driver's result set and
// through the fields of a read-only query dataset, against the client
// library called directly with the same typed reads, and
// the cost of moving to a row near the start and near the end of a stored
// result. The server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the data (1,000,000 rows of ten
// mixed columns) is made once in the database mxt_mysql_bench.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
  Ref<IDbConnection> connection = Connect(kDatabase);
  Ref<IDbStatement> statement = connection->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT COUNT(*) FROM information_schema.tables "
      "WHERE table_schema = DATABASE() AND "
      "table_name = 'big'");
  rs->Next();
  if (rs->GetInt(1) == 1) {
    rs = statement->ExecuteQuery("SELECT COUNT(*) FROM big");
    rs->Next();
    if (rs->GetInt(1) == kRows) {
      done = true;
      return;
    }
    statement->ExecuteUpdate("DROP TABLE big");
  }
  statement->ExecuteUpdate(
      "CREATE TABLE big (id INT PRIMARY KEY, qty INT, name VARCHAR(40), price DECIMAL(10,2), "
      "made DATETIME, note TEXT, ratio DOUBLE, big BIGINT, small SMALLINT, code CHAR(10))");
  statement->ExecuteUpdate(
      "INSERT INTO big SELECT seq, seq % 1000, CONCAT('name ', seq), (seq % 10000) / 100, "
      "'2005-03-15 12:30:45' + INTERVAL (seq % 100000) MINUTE, REPEAT('x', seq % 50), seq / 7, "
      "seq * 1000003, seq % 30000, LPAD(seq % 999, 10, '0') FROM seq_1_to_1000000");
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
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

// Peak resident memory of the process since the last ResetPeakResident, in
// MB.
double PeakResidentMB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb / 1024;
}

// Gives freed heap memory and the caches' kept blocks back to the system and restarts the peak at
// the current resident size, so that a case measures its own growth whatever ran before it in the
// process; answers the new starting point.
double ResetPeakResident() {
  malloc_trim(0);
  ReleaseRetainedRowStoreMemory();
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  return PeakResidentMB();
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
BENCHMARK(BM_PeakMemoryRawStored)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryCached)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryReadOnlyQuery)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveToRow)->Arg(11)->Arg(kRows)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
