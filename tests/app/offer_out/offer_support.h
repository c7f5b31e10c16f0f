#pragma once
// Helpers of the offer tests: a database of the test server with the shared
// tables only (no demo rows: the tests write what they read), a connection
// to it as the program's, and the offer table of a workstation as the offer
// builder leaves it.

#include <memory>
#include <string>

#include "tests/db/drivers/mysql/test_server.h"
#include "tests/demo/demo_support.h"

class TDbConnection;

// The database, made on first use with the shared tables and dropped when
// the test program ends.
const std::string& OfferDatabase();

// Skips the test without a test server (fails it under MX_TEST_REQUIRE_DB).
#define MX_REQUIRE_OFFER_DB()                                     \
  do {                                                            \
    MX_REQUIRE_TEST_SERVER();                                     \
    ASSERT_FALSE(OfferDatabase().empty()) << "no offer database"; \
  } while (0)

// Statements run by the mariadb client through a cp1250 session; the rows
// it prints (columns tab-separated).
std::string RunInOfferDatabase(const std::string& Sql);

// A connected component on the database, as the program's.
std::unique_ptr<TDbConnection> ConnectOfferDatabase();

// The workstation's offer table "<prefix>_nsmes" made anew with two
// mixtures as the offer builder writes them: "Směs luční" of three seeds
// with its closing row (price 1234.5, quantity 2.5, unit "t") and "Pastevní
// Łąka" of two seeds (one of the variety "Białka") with its closing row (980, 1, "kg").
void MakeOfferTable(const std::string& WorkPrefix);
