// Speed of reading a large MySQL result through the driver's result set,
// against the client library called directly with the same typed reads, and
// the cost of moving to a row near the start and near the end of a stored
// result. The server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the data (1,000,000 rows of ten
// mixed columns) is made once in the database mxt_mysql_bench.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <mysql.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/core/text_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/row_store.h"
#include "db/mysql/mysql_driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace {

constexpr int kRows = 1000000;
constexpr char kDatabase[] = "mxt_mysql_bench";
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Url(const std::string& database) {
  return "dbc:mysql-4.1://" + Env("MX_TEST_DB_HOST") + ":" + Env("MX_TEST_DB_PORT") + "/" +
         database + "?UID=" + Env("MX_TEST_DB_USER") + ";PWD=" + Env("MX_TEST_DB_PASSWORD");
}

Ref<IDbConnection> Connect(const std::string& database) {
  RegisterMySQLDriver();
  TStringList properties;
  properties.Add("codepage=cp1250");
  return DriverManager->GetConnectionWithParams(Url(database), &properties);
}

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

// The typed values of one row, summed so that nothing is optimised away.
struct Sink {
  int64_t Integers = 0;
  double Floats = 0;
  size_t Bytes = 0;
};

// --- The client library, called directly ------------------------------------

// Looks up an entry point of the client library with its declared type.
template <class F>
F Entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

struct RawClient {
  void* Library = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_LOCAL);
  decltype(&mysql_init) Init = Entry<decltype(&mysql_init)>(Library, "mysql_init");
  decltype(&mysql_real_connect) RealConnect =
      Entry<decltype(&mysql_real_connect)>(Library, "mysql_real_connect");
  decltype(&mysql_query) Query = Entry<decltype(&mysql_query)>(Library, "mysql_query");
  decltype(&mysql_store_result) StoreResult =
      Entry<decltype(&mysql_store_result)>(Library, "mysql_store_result");
  decltype(&mysql_fetch_row) FetchRow =
      Entry<decltype(&mysql_fetch_row)>(Library, "mysql_fetch_row");
  decltype(&mysql_fetch_lengths) FetchLengths =
      Entry<decltype(&mysql_fetch_lengths)>(Library, "mysql_fetch_lengths");
  decltype(&mysql_free_result) FreeResult =
      Entry<decltype(&mysql_free_result)>(Library, "mysql_free_result");
  decltype(&mysql_close) Close = Entry<decltype(&mysql_close)>(Library, "mysql_close");
  decltype(&mysql_options) Options = Entry<decltype(&mysql_options)>(Library, "mysql_options");
};

int64_t ParseInt(const char* text, unsigned long length) {
  int64_t value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

double ParseDouble(const char* text, unsigned long length) {
  double value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

// "yyyy-mm-dd hh:nn:ss" to a date-time.
TDateTime ParseDateTime(const char* text) {
  if (!text) return 0;
  auto number = [&](int pos, int count) {
    int value = 0;
    std::from_chars(text + pos, text + pos + count, value);
    return value;
  };
  TDateTime date = 0, time = 0;
  TryEncodeDate(number(0, 4), number(5, 2), number(8, 2), date);
  TryEncodeTime(number(11, 2), number(14, 2), number(17, 2), 0, time);
  return date + time;
}

void BM_RawClientTypedReads(benchmark::State& state) {
  EnsureData();
  RawClient client;
  MYSQL* handle = client.Init(nullptr);
  const unsigned int port = static_cast<unsigned int>(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  client.RealConnect(handle, Env("MX_TEST_DB_HOST").c_str(), Env("MX_TEST_DB_USER").c_str(),
                     Env("MX_TEST_DB_PASSWORD").c_str(), kDatabase, port, nullptr, 0);
  client.Query(handle, "SET CHARACTER SET cp1250");
  Sink sink;
  for (auto _ : state) {
    client.Query(handle, kQuery);
    MYSQL_RES* result = client.StoreResult(handle);
    while (MYSQL_ROW row = client.FetchRow(result)) {
      unsigned long* lengths = client.FetchLengths(result);
      sink.Integers += ParseInt(row[0], lengths[0]) + ParseInt(row[1], lengths[1]);
      sink.Bytes += std::string(row[2], lengths[2]).size();
      sink.Floats += ParseDouble(row[3], lengths[3]);
      sink.Floats += ParseDateTime(row[4]);
      sink.Bytes += std::string(row[5], lengths[5]).size();
      sink.Floats += ParseDouble(row[6], lengths[6]);
      sink.Integers += ParseInt(row[7], lengths[7]) + ParseInt(row[8], lengths[8]);
      sink.Bytes += std::string(row[9], lengths[9]).size();
    }
    client.FreeResult(result);
  }
  benchmark::DoNotOptimize(sink);
  client.Close(handle);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// --- The driver's result set ---------------------------------------------------

void ReadAll(const Ref<IDbResultSet>& rs, Sink& sink) {
  while (rs->Next()) {
    sink.Integers += rs->GetInt(1) + rs->GetInt(2);
    sink.Bytes += rs->GetString(3).size();
    sink.Floats += rs->GetDouble(4);
    sink.Floats += rs->GetTimestamp(5);
    sink.Bytes += rs->GetString(6).size();
    sink.Floats += rs->GetDouble(7);
    sink.Integers += rs->GetLong(8) + rs->GetShort(9);
    sink.Bytes += rs->GetString(10).size();
  }
}

void BM_DriverResultSetTypedReads(benchmark::State& state) {
  EnsureData();
  Ref<IDbConnection> connection = Connect(kDatabase);
  Ref<IDbStatement> statement = connection->CreateStatement();
  Sink sink;
  for (auto _ : state) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
    ReadAll(rs, sink);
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
    ReadAll(rs, sink);
    rs->Close();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kRows);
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
  MYSQL* handle = client.Init(nullptr);
  const unsigned int port = static_cast<unsigned int>(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  client.RealConnect(handle, Env("MX_TEST_DB_HOST").c_str(), Env("MX_TEST_DB_USER").c_str(),
                     Env("MX_TEST_DB_PASSWORD").c_str(), kDatabase, port, nullptr, 0);
  client.Query(handle, "SET CHARACTER SET cp1250");  // as the driver's connection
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
BENCHMARK(BM_PeakMemoryRawStored)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryCached)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveToRow)->Arg(11)->Arg(kRows)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
