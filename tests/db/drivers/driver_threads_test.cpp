// A driver is one object of the program that the connections of every
// thread ask for its tokenizer and statement analyser (a cached result
// reads its query with them when it posts a row): threads that ask a new
// driver at the same moment all get the one tokenizer and the one analyser
// it keeps.

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/drivers/ado/ado_driver.h"
#include "db/drivers/dblib/dblib_driver.h"
#include "db/drivers/interbase/interbase_driver.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "db/drivers/oracle/oracle_driver.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "db/drivers/sqlite/sqlite_driver.h"

namespace {

TEST(DriverThreads, ThreadsAskingANewDriverAtOnceGetItsOneTokenizerAndAnalyser) {
  const std::vector<std::pair<std::string, std::function<IDbDriver*()>>> drivers = {
      {"ADO", [] { return new TDbAdoDriver; }},
      {"DB-Library", [] { return new TDbDBLibDriver; }},
      {"InterBase", [] { return new TDbInterbase6Driver; }},
      {"MySQL", [] { return new TDbMySQLDriver; }},
      {"Oracle", [] { return new TDbOracleDriver; }},
      {"PostgreSQL", [] { return new TDbPostgreSQLDriver; }},
      {"SQLite", [] { return new TDbSQLiteDriver; }},
  };
  constexpr int kThreads = 8;
  // A fresh driver each round: only a driver's first calls can meet.
  constexpr int kRounds = 20;
  for (const auto& [name, make] : drivers) {
    SCOPED_TRACE(name);
    for (int round = 0; round < kRounds; ++round) {
      Ref<IDbDriver> driver(make());
      std::latch start(kThreads);
      std::vector<Ref<IDbTokenizer>> tokenizers(kThreads);
      std::vector<Ref<IDbStatementAnalyser>> analysers(kThreads);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
          start.arrive_and_wait();
          tokenizers[static_cast<size_t>(t)] = driver->GetTokenizer();
          analysers[static_cast<size_t>(t)] = driver->GetStatementAnalyser();
        });
      for (std::thread& thread : threads) thread.join();
      const Ref<IDbTokenizer> tokenizer = driver->GetTokenizer();
      const Ref<IDbStatementAnalyser> analyser = driver->GetStatementAnalyser();
      ASSERT_TRUE(tokenizer && analyser);
      for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(tokenizers[static_cast<size_t>(t)].Get(), tokenizer.Get()) << "round " << round;
        ASSERT_EQ(analysers[static_cast<size_t>(t)].Get(), analyser.Get()) << "round " << round;
      }
    }
  }
}

}  // namespace
