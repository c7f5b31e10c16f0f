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
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/typed_reads.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_driver.h"

namespace {

using namespace typed_reads;

constexpr int kRows = 1000000;
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM bench_big";

std::string DatabaseFile() {
  const char* dir = std::getenv("MX_BENCH_SQLITE_DIR");
  const std::string folder = dir && *dir ? dir : "/tmp/mx_bench_sqlite";
  std::filesystem::create_directories(folder);
  return folder + "/bench.db";
}

Ref<IDbConnection> Connect() {
  RegisterSQLiteDriver();
  return DriverManager->GetConnection("dbc:sqlite:" + DatabaseFile());
}

// Makes the table once, with the C API.
void EnsureData() {
  static bool done = false;
  if (done) return;
  sqlite3* db = nullptr;
  sqlite3_open(DatabaseFile().c_str(), &db);
  sqlite3_stmt* count = nullptr;
  int rows = 0;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM bench_big", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW)
    rows = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  if (rows != kRows) {
    sqlite3_exec(db,
                 "DROP TABLE IF EXISTS bench_big;"
                 "CREATE TABLE bench_big (id INTEGER PRIMARY KEY, qty INT, name VARCHAR(40), "
                 "price NUMERIC(10,2), made TIMESTAMP, note TEXT, ratio DOUBLE, big BIGINT, "
                 "small SMALLINT, code CHAR(10));"
                 "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < "
                 "1000000) INSERT INTO bench_big SELECT n, n % 1000, 'name ' || n, "
                 "(n % 10000) / 100.0, datetime('2005-03-15 12:30:45', '+' || (n % 100000) || "
                 "' minutes'), substr('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', 1, "
                 "n % 50), n / 7.0, n * 1000003, n % 30000, substr('0000000000' || (n % 999), "
                 "-10, 10) FROM g;",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  done = true;
}

// The C API: each value read by its own type.
struct RawReader {
  RawReader() { sqlite3_open_v2(DatabaseFile().c_str(), &Db, SQLITE_OPEN_READONLY, nullptr); }
  ~RawReader() { sqlite3_close(Db); }
  void Read(Sink& sink) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(Db, kQuery, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sink.Integers += sqlite3_column_int(statement, 0) + sqlite3_column_int(statement, 1);
      sink.Bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)),
                                static_cast<size_t>(sqlite3_column_bytes(statement, 2)))
                        .size();
      sink.Floats += sqlite3_column_double(statement, 3);
      sink.Floats += ParseDateTime(reinterpret_cast<const char*>(sqlite3_column_text(statement, 4)));
      sink.Bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 5)),
                                static_cast<size_t>(sqlite3_column_bytes(statement, 5)))
                        .size();
      sink.Floats += sqlite3_column_double(statement, 6);
      sink.Integers += sqlite3_column_int64(statement, 7) + sqlite3_column_int(statement, 8);
      sink.Bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 9)),
                                static_cast<size_t>(sqlite3_column_bytes(statement, 9)))
                        .size();
    }
    sqlite3_finalize(statement);
  }
  sqlite3* Db = nullptr;
};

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
