// A customer's price loading and the start-up's run of the work-table
// script on a stock of 50,000 batches: the script as the program runs it
// (TWorkTableScript) against its plain statements run one by one on the
// same connection (the program's way before the stock selection was keyed
// and the work tables got their scratch engine), each followed by opening
// the price selection as the grid does. The "same" counter of the program's
// rows is 1 when its selection equals, row for row, the plain statements'
// one (read by the mariadb client).
//
// The server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the database mxb_load50k (the
// demo data with its 2,000 batches copied 24 times under new batch numbers
// and purchase prices a cent apart) is made on the first run.
//
// Whole-process CPU beside wall: run one side at a time under /usr/bin/time,
//   /usr/bin/time -f '%e s %U user %S sys' bench_customer_load --benchmark_filter=Plain
//   /usr/bin/time -f '%e s %U user %S sys' bench_customer_load --benchmark_filter=Program

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/sql_processor.h"
#include "db/drivers/mysql/mysql_driver.h"

namespace {

const char* const kDatabase = "mxb_load50k";
const char* const kCustomer = "26012341";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ClientOptions() {
  return "--protocol=tcp --host=" + Env("MX_TEST_DB_HOST") + " --port=" + Env("MX_TEST_DB_PORT") +
         " --user=" + Env("MX_TEST_DB_USER") + " --password=" + Env("MX_TEST_DB_PASSWORD");
}

std::string Client() { return "mariadb --no-defaults " + ClientOptions() + " "; }

bool PrepareDatabase() {
  static int prepared = -1;
  if (prepared >= 0) return prepared == 1;
  prepared = 0;
  const std::string check = Client() + kDatabase +
                            " -N -B -e \"select count(*) from skarta\" 2>/dev/null | grep -qx 50000";
  if (std::system(check.c_str()) == 0) return (prepared = 1);
  std::system((Client() + "-e \"drop database if exists " + kDatabase + "\"").c_str());
  const std::string load =
      "bash " MX_SOURCE_DIR "/scripts/demo load " + std::string(kDatabase) + " " + ClientOptions();
  if (std::system(load.c_str()) != 0) return false;
  const std::string grow =
      Client() + kDatabase +
      " -e \"insert into skarta select concat(lpad(n.seq, 2, '0'), substr(partiecela, 3)), "
      "lomeni, nc + n.seq / 100, zustatek, rezervace, nomenkla, druh, odruda, stupen, mj from "
      "skarta, seq_1_to_24 n\"";
  if (std::system(grow.c_str()) != 0) return false;
  prepared = 1;
  return true;
}

TWorkTableOptions Options(const std::string& prefix, bool startup) {
  TWorkTableOptions options;
  options.WorkPrefix = prefix;
  options.PriceTable = "kceny";
  options.RecordLockTime = startup;
  options.StartTime = 46000.5;
  return options;
}

std::unique_ptr<TDbConnection> Connect() {
  RegisterMySQLDriver();
  auto connection = std::make_unique<TDbConnection>(nullptr);
  connection->SetProtocol("mysql-4.1");
  connection->SetHostName(Env("MX_TEST_DB_HOST"));
  connection->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  connection->SetDatabase(kDatabase);
  connection->SetUser(Env("MX_TEST_DB_USER"));
  connection->SetPassword(Env("MX_TEST_DB_PASSWORD"));
  connection->Properties()->Add("Codepage=cp1250");
  connection->Properties()->Add("Compress=yes");
  connection->Connect();
  RunStatement(connection.get(), "set sql_mode=\"\"");
  return connection;
}

// Opens the selection as the price grid's dataset, on its first row.
int OpenSelection(TDbConnection* connection, const std::string& prefix) {
  TDbQuery query(nullptr);
  query.SetConnection(connection);
  query.SQL()->SetText("select * from " + prefix + "_kvyber2");
  query.Open();
  query.First();
  const bool empty = query.IsEmpty();
  query.Close();
  return empty ? 0 : 1;
}

std::string Dump(const std::string& prefix) {
  const std::string command =
      Client() + kDatabase + " -N -B -e \"select * from " + prefix + "_kvyber2\" | md5sum";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// range(0): 1 = start-up (general prices, lock time), 0 = a customer's load.
void BM_Plain(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test server");
  const bool startup = state.range(0) == 1;
  auto connection = Connect();
  const std::string prefix = startup ? "_91" : "_93";
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection.get());
  processor.SetDelimiter(";");
  processor.Script()->SetText(BuildWorkTableScript(Options(prefix, startup)));
  for (auto _ : state) {
    processor.ParamByName("ico")->SetAsString(startup ? "" : kCustomer);
    processor.ParamByName("merj")->SetAsString("kg");
    processor.Execute();
    OpenSelection(connection.get(), prefix);
  }
}

void BM_Program(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test server");
  const bool startup = state.range(0) == 1;
  auto connection = Connect();
  const std::string prefix = startup ? "_92" : "_94";
  char folder[] = "/tmp/bench_load_XXXXXX";
  char previous[4096];
  if (!getcwd(previous, sizeof previous) || !mkdtemp(folder) || chdir(folder) != 0)
    return state.SkipWithError("no scratch folder");
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection.get());
  {
    TWorkTableScript script(&processor, Options(prefix, startup), "kg");
    for (auto _ : state) {
      script.Run(startup ? "" : kCustomer);
      OpenSelection(connection.get(), prefix);
    }
  }
  std::remove((std::string(folder) + "/tt.txt").c_str());
  if (chdir(previous) != 0) state.SkipWithError("cannot return to the working folder");
  rmdir(folder);
  // The plain statements' selection, when that side ran before.
  const std::string plain = Dump(startup ? "_91" : "_93");
  if (plain.rfind("d41d8cd9", 0) != 0 && plain.find("ERROR") == std::string::npos)
    state.counters["same"] = plain == Dump(prefix) ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_Plain)->ArgName("startup")->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Program)->ArgName("startup")->Arg(1)->Arg(0)->Iterations(3)->UseRealTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
