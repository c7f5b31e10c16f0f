// The mixture editor and the price lists against a selection of 50,000
// rows: adding a seed to a mixture of 19 components and re-pricing the 20
// in place (one edit as the salesperson makes it); loading a saved mixture
// of 20 components with the current prices; running the full price list of
// 20 pages. Each is set beside the same SQL run by the mariadb command-line
// client on the same server in the same run (the client's start is part of
// its rows), and the price list beside the raw rendering of its 20 pages.
// A sale price typed in the grid re-prices only that seed's rows; a
// customer load re-prices the whole mixture against the selection
// (measured too). The server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the database mxb_mixtures is made
// on the first run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/mixture_editor.h"
#include "app/price_list_report.h"
#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/bitmap.h"
#include "platform/report/band_rep.h"

namespace {

constexpr int kSelection = 50000;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Client() {
  return "mariadb --no-defaults --default-character-set=cp1250 --protocol=tcp --host=" +
         Env("MX_TEST_DB_HOST") + " --port=" + Env("MX_TEST_DB_PORT") +
         " --user=" + Env("MX_TEST_DB_USER") + " --password=" + Env("MX_TEST_DB_PASSWORD");
}

std::unique_ptr<TDbConnection> Connect() {
  RegisterMySQLDriver();
  auto c = std::make_unique<TDbConnection>(nullptr);
  c->SetProtocol("mysql-4.1");
  c->SetHostName(Env("MX_TEST_DB_HOST"));
  c->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  c->SetDatabase("mxb_mixtures");
  c->SetUser(Env("MX_TEST_DB_USER"));
  c->SetPassword(Env("MX_TEST_DB_PASSWORD"));
  c->Properties()->Add("Codepage=cp1250");
  c->Connect();
  RunStatement(c.get(), "set @@session.sql_mode=\"\"");
  return c;
}

// A selection of `rows` rows, three batches a seed, for workstation `pc`
// ("_<pc>_kvyber2"); ksmes with the saved mixture "Směs 20" of 20 seeds.
// Times the command-line client running `Sql` (written to `File`) against
// the benchmark database, as the peer of the program's own paths.
void TimeClientScript(benchmark::State& state, const std::string& File, const std::string& Sql) {
  std::ofstream(File) << Sql;
  const std::string cmd = Client() + " mxb_mixtures < " + File + " > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("client failed");
}

void Prepare(const std::string& pc, int rows) {
  std::system((Client() + " -e 'create database if not exists mxb_mixtures character set "
                          "utf8mb4 collate utf8mb4_czech_ci'")
                  .c_str());
  auto c = Connect();
  RunStatement(c.get(),
               "create table if not exists ksmes (id int not null auto_increment primary key, "
               "druh int not null default 0, odruda int not null default 0, stupen varchar(4) "
               "not null default '', naz_dru varchar(40) not null default '', naz_odru "
               "varchar(40) not null default '', procent double not null default 0, cena double "
               "not null default 0, pc double not null default 0, nazevs varchar(60) not null "
               "default '', idents int not null default 0, nomenkla varchar(20) not null default "
               "'', key (nazevs), key (idents)) engine = InnoDB");
  const std::string table = "_" + pc + "_kvyber2";
  if (FirstColumn(c.get(), "show tables like '" + table + "'").empty()) {
    RunStatement(c.get(), "create table " + table +
                              " (partiecela varchar(16), lomeni double, nc double, dzustatek "
                              "double, nomenkla varchar(20), naz_dru varchar(40), naz_odru "
                              "varchar(40), stupen varchar(4), druh int, odruda int, pc double, "
                              "ec double, ncd double, nch double, ncd2 double, nch2 double, "
                              "ncpopis varchar(100))");
    RunStatement(c.get(),
                 "insert into " + table +
                     " select lpad(i, 16, '0'), 0, 10 + i % 7, 100 * (i % 3), 1000000 + i div "
                     "3, concat('Jílek ', i div 300), concat('Odrůda ', i div 3), 'C1', 100 + i "
                     "div 300, i div 3, 50 + i % 11, 2, 1, 3, 0, 0, '' from (select seq as i from "
                     "seq_0_to_" +
                     std::to_string(rows - 1) + ") as n");
  }
  if (FirstColumn(c.get(), "select count(*) from ksmes where nazevs = 'Směs 20'")[0] == "0")
    RunStatement(c.get(),
                 "insert into ksmes (druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc, "
                 "nazevs, idents, nomenkla) select druh, odruda, stupen, naz_dru, naz_odru, 5, "
                 "nc, pc, 'Směs 20', 1, nomenkla from " +
                     table + " where partiecela like '%0' group by druh, odruda, stupen limit 20");
}

// The mixture of 19 seeds of the saved mixture, 95 %, priced from the
// selection of workstation "bm".
void NineteenSeeds(TDbConnection* c, const std::string& prefix) {
  LoadSavedMixture(c, "_bm", "Směs 20");
  if (prefix != "_bm") {
    RunStatement(c, "drop table if exists " + prefix + "_psmes");
    RunStatement(c, "create table " + prefix +
                        "_psmes (key seed (druh, odruda, stupen)) select * "
                        "from _bm_psmes");
    RunStatement(c, "delete from " + prefix + "_psmes order by id desc limit 1");
    return;
  }
  RunStatement(c, "delete from " + prefix + "_psmes order by id desc limit 1");
}

TSeedValues TwentiethSeed() {
  return {"199", "33333", "C1", "Jílek 333", "Odrůda 33333", "1099999", 12.35, 17.5};
}

// Adding the twentieth seed, then a sale price edit re-pricing it: the two
// steps of the editor that must stay interactive.
void BM_AddSeedAndReprice(benchmark::State& state) {
  Prepare("bm", kSelection);
  auto c = Connect();
  NineteenSeeds(c.get(), "_bm");
  TDbQuery smes(nullptr);
  smes.SetConnection(c.get());
  TMixtureState mixture;
  mixture.LastRowId = 100;
  TMixtureEditor editor(c.get(), &smes, "_bm", mixture);
  editor.Reopen();
  int price = 0;
  for (auto _ : state) {
    editor.AddSeed(TwentiethSeed());
    editor.RepriceSeed("199", "33333", "C1", 17.5 + (++price % 5));
    state.PauseTiming();
    RunStatement(c.get(), "delete from _bm_psmes where nomenkla = '1099999'");
    editor.Reopen();
    state.ResumeTiming();
  }
  state.counters["components"] = 20;
}

// The whole mixture re-priced against the 50,000 rows (a customer load).
void BM_RepriceWholeMixture(benchmark::State& state) {
  Prepare("bm", kSelection);
  auto c = Connect();
  NineteenSeeds(c.get(), "_bm");
  TDbQuery smes(nullptr);
  smes.SetConnection(c.get());
  TMixtureState mixture;
  TMixtureEditor editor(c.get(), &smes, "_bm", mixture);
  editor.Reopen();
  for (auto _ : state) editor.Reprice();
}

void BM_RepriceWholeMixtureClient(benchmark::State& state) {
  Prepare("bm", kSelection);
  auto c = Connect();
  NineteenSeeds(c.get(), "_bc");
  TimeClientScript(state, "/tmp/mxb_mixture_reprice.sql",
                   "update _bc_psmes as psmes, _bm_kvyber2 as kvyber2 set psmes.cena = kvyber2.nc, "
                   "psmes.pc = kvyber2.pc where psmes.druh = kvyber2.druh and psmes.odruda = "
                   "kvyber2.odruda and psmes.stupen = kvyber2.stupen;\n"
                   "select * from _bc_psmes;\n");
}

void BM_AddSeedAndRepriceClient(benchmark::State& state) {
  Prepare("bm", kSelection);
  auto c = Connect();
  NineteenSeeds(c.get(), "_bc");
  TimeClientScript(
      state, "/tmp/mxb_mixture_add.sql",
      "insert into _bc_psmes (id, druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc, "
      "nazevs, idents, nomenkla) values (101, 199, 33333, 'C1', 'Jílek 333', 'Odrůda 33333', "
      "5, 12.35, 17.5, '', 0, '1099999');\n"
      "select * from _bc_psmes;\n"
      "update _bc_psmes set pc = 18.5 where druh = 199 and odruda = 33333 and stupen = 'C1';\n"
      "select * from _bc_psmes;\n"
      "delete from _bc_psmes where nomenkla = '1099999';\n");
}

void BM_LoadSavedMixture(benchmark::State& state) {
  Prepare("bm", kSelection);
  auto c = Connect();
  TDbQuery smes(nullptr);
  smes.SetConnection(c.get());
  TMixtureState mixture;
  TMixtureEditor editor(c.get(), &smes, "_bm", mixture);
  for (auto _ : state) {
    LoadSavedMixture(c.get(), "_bm", "Směs 20");
    editor.Reopen();
    editor.Recompute();
  }
}

void BM_LoadSavedMixtureClient(benchmark::State& state) {
  Prepare("bm", kSelection);
  TimeClientScript(
      state, "/tmp/mxb_mixture_load.sql",
      "drop table if exists _bd_psmes;\n"
      "create table _bd_psmes select * from ksmes where nazevs = 'Směs 20' order by id;\n"
      "update _bd_psmes as psmes, _bm_kvyber2 as kvyber2 set psmes.cena = kvyber2.nc, "
      "psmes.pc = kvyber2.pc where psmes.druh = kvyber2.druh and psmes.odruda = "
      "kvyber2.odruda and psmes.stupen = kvyber2.stupen;\n"
      "select * from _bd_psmes;\n");
}

// 1,200 seeds (3,600 selection rows) print on 20 pages of 60 lines.
void BM_PriceList20Pages(benchmark::State& state) {
  Prepare("bp", 3600);
  auto c = Connect();
  TComponent owner(nullptr);
  auto* report = new TPriceListReport(&owner, c.get(), false);
  report->PcNumber = "bp";
  report->OwnerCaption = [] { return std::string("Ceny pro: Zemědělská společnost"); };
  for (auto _ : state) report->BandRep1->Prepare();
  state.counters["pages"] = report->BandRep1->Printer()->PageCount();
}

// The raw rendering of the 20 pages at the print's 300 pixels per inch.
void BM_PriceList20PagesRender(benchmark::State& state) {
  Prepare("bp", 3600);
  auto c = Connect();
  TComponent owner(nullptr);
  auto* report = new TPriceListReport(&owner, c.get(), false);
  report->PcNumber = "bp";
  report->BandRep1->Prepare();
  TRpPrinter* printer = report->BandRep1->Printer();
  for (auto _ : state)
    for (int page = 1; page <= printer->PageCount(); ++page)
      benchmark::DoNotOptimize(TRpPrinter::RenderPage(*printer->Pages(page), 300));
  state.counters["pages"] = printer->PageCount();
}

void BM_PriceList20PagesClientQuery(benchmark::State& state) {
  Prepare("bp", 3600);
  TimeClientScript(state, "/tmp/mxb_price_list.sql", PriceListSql("bp") + ";\n");
}

}  // namespace

BENCHMARK(BM_AddSeedAndReprice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddSeedAndRepriceClient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepriceWholeMixture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepriceWholeMixtureClient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSavedMixture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSavedMixtureClient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PriceList20Pages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PriceList20PagesRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PriceList20PagesClientQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
