/*
 * Gives the offer tests one database per test process, made on the first request and dropped at
 * exit. Its name is kept in a static string that stays empty until the schema has loaded, and an
 * empty name means there is no database. Statements and connections ask for that name, so
 * whichever comes first creates it.
 */
#include "tests/app/offer_out/offer_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "db/components/connection.h"
#include "tests/app/app_support.h"

namespace {

std::string& Name() {
  static std::string name;
  return name;
}

void DropDatabase() {
  if (!Name().empty()) TestServerClient().TryRun("", "DROP DATABASE IF EXISTS " + Name());
}

}  // namespace

const std::string& OfferDatabase() {
  if (!Name().empty()) return Name();
  // The process id keeps test programs running side by side apart. A leftover under the same name
  // is dropped first.
  const std::string name = "mxoffer_" + std::to_string(getpid());
  const MariadbClient client = TestServerClient();
  client.Run("", "DROP DATABASE IF EXISTS " + name + ";\nCREATE DATABASE " + name +
                     " CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci");
  const CommandResult load =
      client.TryRun(name, ReadWholeFile(SourceRoot() + "resources/demo/schema.sql"));
  if (load.status != 0) {
    ADD_FAILURE() << "schema not loaded: " << load.output;
    client.TryRun("", "DROP DATABASE IF EXISTS " + name);
    // The name is still empty here, so the next call tries the creation again.
    return Name();
  }
  Name() = name;
  // The name's static string was constructed before this registration, so the handler runs before
  // the string is destroyed.
  std::atexit(DropDatabase);
  return Name();
}

std::string RunInOfferDatabase(const std::string& Sql) {
  return TestServerClient().Run(OfferDatabase(), "SET CHARACTER SET cp1250;\n" + Sql, "cp1250");
}

std::unique_ptr<TDbConnection> ConnectOfferDatabase() {
  auto connection = MakeConnection(OfferDatabase());
  connection->Connect();
  return connection;
}

void MakeOfferTable(const std::string& WorkPrefix) {
  const std::string t = WorkPrefix + "_nsmes";
  // "limit 1, 0" takes no rows, so only the columns of ksmes are copied. In a seed row pc is the
  // procent share of cena: 40 % of 52.5 is 21. Rows with naz_odru "konec" hold the mixture's price
  // and quantity there instead.
  RunInOfferDatabase(
      "drop table if exists " + t + ";\n" + "create table " + t +
      " select * from ksmes limit 1, 0;\n" + "insert into " + t +
      " (id, druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc,"
      " nazevs, idents, nomenkla) values\n"
      "(1, 11, 101, 'C1', 'Jetel luční', 'Start', 40, 52.5, 21, 'Směs luční', 7, 'J1'),\n"
      "(2, 12, 102, 'C2', 'Jílek vytrvalý', 'Ťapka', 35, 31.25, 11, 'Směs luční', 7, 'J2'),\n"
      "(3, 13, 103, 'Z', 'Kostřava červená', 'Řepka', 25, 44, 11, 'Směs luční', 7, 'K3'),\n"
      "(4, 0, 0, '', 't', 'konec', 0, 1234.5, 2.5, 'Směs luční', 0, ''),\n"
      "(5, 14, 104, 'C1', 'Lipnice luční', 'Białka', 60, 70, 42, 'Pastevní Łąka', 8, 'L4'),\n"
      "(6, 15, 105, 'C1', 'Bojínek luční', 'Tíma', 40.5, 66, 26.7, 'Pastevní Łąka', 8, 'B5'),\n"
      "(7, 0, 0, '', 'kg', 'konec', 0, 980, 1, 'Pastevní Łąka', 0, '')");
}
