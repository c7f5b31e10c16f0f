// The work-table script of a workstation's start-up and customer loading,
// and the reopening of its price selection, against the same statements run
// by the mariadb command-line client on the same server in the same run.
// Three data sizes: the demo database with its 2,000 stock batches, and
// copies with two and four times as many. The server is the one named by
// MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_USER and MX_TEST_DB_PASSWORD;
// the databases (mxb_worktables_1, _2, _4) are made on the first run.
//
// Wall time is the measure (the client is a separate process); the CPU
// column of our rows is the program's own CPU time, the client's rows show
// only the cost of starting it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/components/sql_processor.h"
#include "db/drivers/mysql/mysql_driver.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ClientOptions() {
  return "--no-defaults --protocol=tcp --host=" + Env("MX_TEST_DB_HOST") +
         " --port=" + Env("MX_TEST_DB_PORT") + " --user=" + Env("MX_TEST_DB_USER") +
         " --password=" + Env("MX_TEST_DB_PASSWORD");
}

std::string Database(int factor) { return "mxb_worktables_" + std::to_string(factor); }

// Makes the database of a size once: the demo data, and its stock batches
// copied factor - 1 times under new 16-character batch numbers.
bool PrepareDatabase(int factor) {
  const std::string client = "mariadb " + ClientOptions();
  const std::string check =
      client + " -N -B -e \"select count(*) from " + Database(factor) + ".skarta\" >/dev/null 2>&1";
  if (std::system(check.c_str()) == 0) return true;
  const std::string load = "bash " MX_SOURCE_DIR "/scripts/demo load " + Database(factor) + " " +
                           ClientOptions().substr(std::string("--no-defaults ").size());
  if (std::system(load.c_str()) != 0) return false;
  for (int copy = 1; copy < factor; ++copy) {
    const std::string grow =
        client + " " + Database(factor) + " -e \"insert into skarta select concat('X', " +
        std::to_string(copy) +
        ", substr(partiecela, 3)), lomeni, nc, zustatek, rezervace, nomenkla, druh, odruda, "
        "stupen, mj from skarta where partiecela not like 'X%'\"";
    if (std::system(grow.c_str()) != 0) return false;
  }
  return true;
}

TWorkTableOptions Options() {
  TWorkTableOptions options;
  options.WorkPrefix = "_81";
  options.PriceTable = "kceny";
  return options;
}

std::unique_ptr<TDbConnection> Connect(int factor) {
  RegisterMySQLDriver();
  auto connection = std::make_unique<TDbConnection>(nullptr);
  connection->SetProtocol("mysql-4.1");
  connection->SetHostName(Env("MX_TEST_DB_HOST"));
  connection->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  connection->SetDatabase(Database(factor));
  connection->SetUser(Env("MX_TEST_DB_USER"));
  connection->SetPassword(Env("MX_TEST_DB_PASSWORD"));
  connection->Properties()->Add("Codepage=cp1250");
  connection->Properties()->Add("Compress=yes");
  connection->Connect();
  RunStatement(connection.get(), "set sql_mode=\"\"");
  return connection;
}

void BM_ScriptOurs(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  if (!PrepareDatabase(factor)) return state.SkipWithError("no test server");
  auto connection = Connect(factor);
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection.get());
  // "tt.txt" goes to the current folder: a scratch one.
  char folder[] = "/tmp/bench_tt_XXXXXX";
  char previous[4096];
  if (!getcwd(previous, sizeof previous) || !mkdtemp(folder) || chdir(folder) != 0)
    return state.SkipWithError("no scratch folder");
  TWorkTableScript script(&processor, Options(), "kg");
  for (auto _ : state) script.Run("26012341");
  std::remove((std::string(folder) + "/tt.txt").c_str());
  if (chdir(previous) != 0) state.SkipWithError("cannot return to the working folder");
  rmdir(folder);
}

void BM_ScriptClient(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  if (!PrepareDatabase(factor)) return state.SkipWithError("no test server");
  std::string script = "set sql_mode='';\n" + BuildWorkTableScript(Options());
  for (const auto& [marker, value] :
       {std::pair<std::string, std::string>{":merj", "'kg'"}, {":ico", "'26012341'"}})
    for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker))
      script.replace(at, marker.size(), value);
  const std::string file = "/tmp/bench_tt_" + std::to_string(getpid()) + ".sql";
  std::ofstream(file) << script;
  const std::string command = "mariadb " + ClientOptions() + " " + Database(factor) + " < " + file;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the client failed");
  std::remove(file.c_str());
}

void BM_OpenSelectionOurs(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  if (!PrepareDatabase(factor)) return state.SkipWithError("no test server");
  auto connection = Connect(factor);
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(connection.get());
  query.SQL()->SetText("select * from _81_kvyber2");
  int rows = 0;
  for (auto _ : state) {
    query.Open();
    query.Last();
    rows = query.RecordCount();
    query.Close();
  }
  state.counters["rows"] = rows;
}

void BM_OpenSelectionClient(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  if (!PrepareDatabase(factor)) return state.SkipWithError("no test server");
  const std::string command = "mariadb " + ClientOptions() + " " + Database(factor) +
                              " -e \"select * from _81_kvyber2\" > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the client failed");
}

// What starting the client and one round trip cost, to be subtracted from
// the client's rows.
void BM_ClientStart(benchmark::State& state) {
  if (!PrepareDatabase(1)) return state.SkipWithError("no test server");
  const std::string command =
      "mariadb " + ClientOptions() + " " + Database(1) + " -e \"select 1\" > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the client failed");
}

}  // namespace

BENCHMARK(BM_ClientStart)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptOurs)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptClient)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSelectionOurs)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSelectionClient)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
