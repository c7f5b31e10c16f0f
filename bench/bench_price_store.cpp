// Storing a customer's prices (1,000 and 10,000 priced selection rows) and
// one price edit with the refresh of the selection (1,000 / 10,000 / 50,000
// rows), against the same SQL run by the mariadb command-line client on the
// same server in the same run: the store's script file ("dotaz.txt"), and a
// second reference with one multi-row insert; for the edit, the UPDATE and
// the SELECT of the whole selection. The server is the one named by
// MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_USER and MX_TEST_DB_PASSWORD;
// the database mxb_prices is made on the first run.
//
// Wall time is the measure (the client is a separate process, whose start
// is part of its rows).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/price_grid.h"
#include "app/price_store.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Client() {
  return "mariadb --no-defaults --protocol=tcp --host=" + Env("MX_TEST_DB_HOST") +
         " --port=" + Env("MX_TEST_DB_PORT") + " --user=" + Env("MX_TEST_DB_USER") +
         " --password=" + Env("MX_TEST_DB_PASSWORD") + " mxb_prices";
}

std::unique_ptr<TDbConnection> Connect() {
  RegisterMySQLDriver();
  auto c = std::make_unique<TDbConnection>(nullptr);
  c->SetProtocol("mysql-4.1");
  c->SetHostName(Env("MX_TEST_DB_HOST"));
  c->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  c->SetDatabase("mxb_prices");
  c->SetUser(Env("MX_TEST_DB_USER"));
  c->SetPassword(Env("MX_TEST_DB_PASSWORD"));
  c->Properties()->Add("Codepage=cp1250");
  c->Connect();
  RunStatement(c.get(), "set @@session.sql_mode=\"\"");
  return c;
}

// The selection table of a size (the work table of workstation "b<rows>").
std::string Selection(int rows) { return "_b" + std::to_string(rows) + "_kvyber2"; }

// The price table and a selection "_b<rows>_kvyber2" of `rows` rows: seeds of
// three batches each (one row per batch), every seed priced.
void Prepare(int rows) {
  std::system(("mariadb --no-defaults --protocol=tcp --host=" + Env("MX_TEST_DB_HOST") +
               " --port=" + Env("MX_TEST_DB_PORT") + " --user=" + Env("MX_TEST_DB_USER") +
               " --password=" + Env("MX_TEST_DB_PASSWORD") +
               " -e 'create database if not exists mxb_prices'")
                  .c_str());
  auto c = Connect();
  RunStatement(c.get(),
               "create table if not exists kceny (ico varchar(12), druh int, odruda int, stupen "
               "varchar(4), misto varchar(40), nazevpartner varchar(80), pc double, ec double, ncd "
               "double, nch double, ncd2 double, nch2 double, ncpopis varchar(100), nomenkla "
               "varchar(20))");
  const std::string table = Selection(rows);
  if (!FirstColumn(c.get(), "show tables like '" + table + "'").empty()) return;
  RunStatement(c.get(), "create table " + table +
                            " (partiecela varchar(16), nc double, dzustatek double, nomenkla "
                            "varchar(20), naz_dru varchar(40), naz_odru varchar(40), stupen "
                            "varchar(4), druh int, odruda int, pc double, ec double, ncd double, "
                            "nch double, ncd2 double, nch2 double, ncpopis varchar(100))");
  RunStatement(c.get(),
               "insert into " + table +
                   " select lpad(i, 16, '0'), 10 + i % 7, 100 * (i % 3), 1000000 + i div 3, "
                   "concat('Jílek ', i div 300), concat('Odrůda ', i div 3), 'C1', 100 + i div "
                   "300, i div 3, 50 + i % 11, 2, 0, 0, 0, 0, 'pozn. \"x\"' from (select seq as i "
                   "from seq_0_to_" +
                   std::to_string(rows - 1) + ") as n");
}

void BM_StoreOurs(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Prepare(rows);
  auto c = Connect();
  const std::string table = Selection(rows);
  for (auto _ : state)
    StoreCustomerPrices(c.get(), "kceny", "12345678", ReadPriceSelection(c.get(), table),
                        "/tmp/mxb_dotaz.txt");
  state.counters["seeds"] = rows / 3.0;
}

// The store's own script file run by the client.
void BM_StoreClientScript(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Prepare(rows);
  auto c = Connect();
  StoreCustomerPrices(c.get(), "kceny", "12345678", ReadPriceSelection(c.get(), Selection(rows)),
                      "/tmp/mxb_dotaz_client.txt");
  const std::string cmd = Client() + " < /tmp/mxb_dotaz_client.txt";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("client failed");
}

// One multi-row insert instead of one statement per seed.
void BM_StoreClientMultiRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Prepare(rows);
  const std::string table = Selection(rows);
  std::ofstream("/tmp/mxb_multirow.sql")
      << "start transaction; delete from kceny where ico = '12345678'; insert into kceny (ico, "
         "druh, odruda, stupen, misto, nazevpartner, pc, ec, ncd, nch, ncd2, nch2, ncpopis, "
         "nomenkla) select '12345678', druh, odruda, stupen, '', '', min(pc), min(ec), min(ncd), "
         "min(nch), min(ncd2), min(nch2), min(ncpopis), min(nomenkla) from "
      << table << " group by druh, odruda, stupen; commit;\n";
  const std::string cmd = Client() + " < /tmp/mxb_multirow.sql";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("client failed");
}

// One price edit as the grid's handler makes it: the UPDATE of every batch
// of the seed, then the selection refreshed and positioned again.
void BM_EditOurs(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Prepare(rows);
  auto c = Connect();
  TDbQuery q(nullptr);
  q.SetConnection(c.get());
  q.SQL()->Add("select * from " + Selection(rows));
  q.Open();
  q.SetRecNo(rows / 2);
  int value = 0;
  for (auto _ : state) {
    const int row = q.RecNo();
    RunStatement(
        c.get(),
        PriceEditStatement("_b" + std::to_string(rows), "pc", std::to_string(50 + (++value % 7)),
                           q.FieldByName("druh")->AsString(), q.FieldByName("odruda")->AsString(),
                           q.FieldByName("stupen")->AsString()));
    q.Refresh();
    q.SetRecNo(row);
  }
}

void BM_EditClient(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Prepare(rows);
  const std::string table = Selection(rows);
  const int seed = rows / 6;
  std::ofstream("/tmp/mxb_edit.sql")
      << "update " << table << " set pc = 53 where druh = " << 100 + seed * 3 / 300
      << " and odruda = " << seed << " and stupen = 'C1';\n"
      << "select * from " << table << ";\n";
  const std::string cmd = Client() + " < /tmp/mxb_edit.sql > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("client failed");
}

}  // namespace

BENCHMARK(BM_StoreOurs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreClientScript)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StoreClientMultiRow)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EditOurs)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EditClient)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
