// The updatable query dataset against the client library doing the same
// work on the server, in one run: Locate over 100,000 fetched rows against a
// SELECT ... WHERE, sorting 100,000 rows by two fields against an ORDER BY,
// and 10,000 posted single-row edits against 10,000 UPDATE statements. The
// table (upd_bench in database mxt_mysql_bench) is made on first use on the
// server named by MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_USER and
// MX_TEST_DB_PASSWORD.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/mysql_reads.h"
#include "db/components/query.h"
#include "platform/rtl/format.h"

namespace {

using mysql_reads::Env;
using mysql_reads::RawClient;

// The fill loop inserts blocks of 1000 ids, so this must be a multiple of 1000 or the stored count
// never matches and the table is refilled on each run. It must also stay below about 271,000,
// since id * 7919 is computed in int.
constexpr int kRows = 100000;
constexpr int kUpdates = 10000;

RawClient& Client() {
  static RawClient client;
  return client;
}

// The raw connection, with the table made when it is missing.
MYSQL* RawConnection() {
  // Runs once per process and keeps its result, so a failed connection stays null and each later
  // benchmark is skipped without another attempt.
  static MYSQL* handle = [] {
    RawClient& client = Client();
    MYSQL* setup = client.Init(nullptr);
    const auto port = static_cast<unsigned int>(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
    // No database is named here because it may not exist yet; the statement below creates it
    // before the second connection uses it.
    if (!client.RealConnect(setup, Env("MX_TEST_DB_HOST").c_str(), Env("MX_TEST_DB_USER").c_str(),
                            Env("MX_TEST_DB_PASSWORD").c_str(), nullptr, port, nullptr, 0))
      return static_cast<MYSQL*>(nullptr);
    client.Query(setup, "CREATE DATABASE IF NOT EXISTS mxt_mysql_bench");
    client.Close(setup);
    MYSQL* connection = client.Connect();
    if (!connection) return connection;
    client.Query(connection,
                 "CREATE TABLE IF NOT EXISTS upd_bench (id INT PRIMARY KEY, druh VARCHAR(20), "
                 "odruda VARCHAR(30), cena DOUBLE) ENGINE=InnoDB");
    client.Query(connection, "SELECT COUNT(*) FROM upd_bench");
    MYSQL_RES* result = client.StoreResult(connection);
    MYSQL_ROW row = client.FetchRow(result);
    // Only the row count is checked, so prices changed by earlier update runs stay as they are.
    // The comparison must come before FreeResult, which releases the memory row points into.
    const bool filled = row && std::atoi(row[0]) == kRows;
    client.FreeResult(result);
    if (!filled) {
      // A partly filled table is emptied first, since its ids would collide with the primary keys
      // inserted below.
      client.Query(connection, "DELETE FROM upd_bench");
      for (int start = 1; start <= kRows; start += 1000) {
        std::string sql = "INSERT INTO upd_bench VALUES ";
        // Row 38 becomes 'druh 1', 'odrůda 922', 38.25, as 38 * 7919 = 300922. 7919 shares no
        // factor with kRows, so each odruda occurs once, in scattered order.
        for (int id = start; id < start + 1000; ++id)
          sql += Format("%s(%d,'druh %d','odrůda %d',%d.25)",
                        {id > start ? "," : "", id, id % 37, (id * 7919) % kRows, id % 1000});
        client.Query(connection, sql.c_str());
      }
    }
    return connection;
  }();
  return handle;
}

// A connection component and an open updatable query over the table.
struct Dataset {
  // Declared before Query, so it is destroyed after the query that points to it.
  TDbConnection Connection{nullptr};
  TDbQuery Query{nullptr};

  explicit Dataset(const std::string& sql) {
    RegisterMySQLDriver();
    Connection.SetProtocol("mysql-4.1");
    Connection.SetHostName(Env("MX_TEST_DB_HOST"));
    Connection.SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
    Connection.SetDatabase("mxt_mysql_bench");
    Connection.SetUser(Env("MX_TEST_DB_USER"));
    Connection.SetPassword(Env("MX_TEST_DB_PASSWORD"));
    Connection.Properties()->Add("Codepage=cp1250");
    Query.SetConnection(&Connection);
    Query.SQL()->SetText(sql);
    Query.Open();
  }
};

// On false the caller must return at once, before its timing loop. Calling it first also
// guarantees that the table exists before a Dataset opens.
bool Ready(benchmark::State& state) {
  if (RawConnection()) return true;
  state.SkipWithError("no test server (MX_TEST_DB_HOST)");
  return false;
}

// The value searched for stands near the end of the rows.
std::string Wanted(int64_t iteration) {
  // Iteration 0 looks for id 99990: 99990 * 7919 = 791820810, which gives 'odrůda 20810'. The ids
  // run down to 99984 and then repeat.
  return Format("odrůda %d", {static_cast<int>((kRows - 10 - iteration % 7) * 7919 % kRows)});
}

void BM_Locate_Dataset(benchmark::State& state) {
  if (!Ready(state)) return;
  Dataset data("select * from upd_bench order by id");
  data.Query.Last();  // every row fetched before the timing
  int64_t i = 0;
  for (auto _ : state) {
    data.Query.First();
    benchmark::DoNotOptimize(data.Query.Locate("odruda", Variant(Wanted(i++)), TLocateOptions()));
  }
}
BENCHMARK(BM_Locate_Dataset)->Unit(benchmark::kMillisecond);

void BM_Locate_RawSelectWhere(benchmark::State& state) {
  if (!Ready(state)) return;
  RawClient& client = Client();
  int64_t i = 0;
  for (auto _ : state) {
    // The table is created with no index on odruda, so the server has to search the rows too.
    const std::string sql = "SELECT * FROM upd_bench WHERE odruda = '" + Wanted(i++) + "'";
    client.Query(RawConnection(), sql.c_str());
    MYSQL_RES* result = client.StoreResult(RawConnection());
    benchmark::DoNotOptimize(client.FetchRow(result));
    client.FreeResult(result);
  }
}
BENCHMARK(BM_Locate_RawSelectWhere)->Unit(benchmark::kMillisecond);

void BM_Sort_Dataset(benchmark::State& state) {
  if (!Ready(state)) return;
  Dataset data("select * from upd_bench");
  data.Query.Last();
  bool flip = false;
  for (auto _ : state) {
    // The order alternates so that no iteration asks for the one already set. With odruda first
    // its values are all distinct and druh never decides; with druh first, 37 values leave many
    // ties to odruda.
    data.Query.SetSortedFields((flip = !flip) ? "druh DESC, odruda" : "odruda, druh DESC");
  }
}
BENCHMARK(BM_Sort_Dataset)->Unit(benchmark::kMillisecond);

void BM_Sort_RawOrderBy(benchmark::State& state) {
  if (!Ready(state)) return;
  RawClient& client = Client();
  bool flip = false;
  for (auto _ : state) {
    // The same two orders in the same alternation as the dataset's sort, but the time here also
    // includes sending all rows to the client.
    client.Query(RawConnection(), (flip = !flip)
                                      ? "SELECT * FROM upd_bench ORDER BY druh DESC, odruda"
                                      : "SELECT * FROM upd_bench ORDER BY odruda, druh DESC");
    MYSQL_RES* result = client.StoreResult(RawConnection());
    while (MYSQL_ROW row = client.FetchRow(result)) benchmark::DoNotOptimize(row);
    client.FreeResult(result);
  }
}
BENCHMARK(BM_Sort_RawOrderBy)->Unit(benchmark::kMillisecond);

void BM_PostUpdates_Dataset(benchmark::State& state) {
  if (!Ready(state)) return;
  Dataset data(Format("select * from upd_bench where id <= %d order by id", {kUpdates}));
  int64_t pass = 0;
  for (auto _ : state) {
    ++pass;
    data.Query.First();
    while (!data.Query.Eof()) {
      data.Query.Edit();
      // Pass 1 writes 1.5, while the raw benchmark writes 1.75 and the fill uses .25. The
      // differing fractions keep one benchmark from writing the value another has just stored.
      data.Query.FieldByName("cena")->SetAsFloat(static_cast<double>(pass) + 0.5);
      data.Query.Post();
      data.Query.Next();
    }
  }
}
// One iteration already posts kUpdates edits, so pass only reaches 1.
BENCHMARK(BM_PostUpdates_Dataset)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PostUpdates_RawUpdate(benchmark::State& state) {
  if (!Ready(state)) return;
  RawClient& client = Client();
  int64_t pass = 0;
  for (auto _ : state) {
    ++pass;
    // Covers ids 1 to kUpdates, the same rows the dataset benchmark selects.
    for (int id = 1; id <= kUpdates; ++id) {
      const std::string sql =
          Format("UPDATE upd_bench SET cena = %d.75 WHERE id = %d", {static_cast<int>(pass), id});
      client.Query(RawConnection(), sql.c_str());
    }
  }
}
BENCHMARK(BM_PostUpdates_RawUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
