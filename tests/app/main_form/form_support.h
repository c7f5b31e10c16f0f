#pragma once
// Helpers of the main form's tests: the demo database of the test server
// (one per test program), a connection component set up as the program sets
// up its own, and a workstation's price selection built by the program's
// work-table script.

#include <memory>
#include <string>

#include "tests/db/drivers/mysql/test_server.h"
#include "tests/demo/demo_support.h"

class TDbConnection;
class TDbSQLProcessor;

// The demo database, made on first use and dropped when the program ends.
const DemoDatabase& FormDemo();

// Skips the test without a test server (fails it under MX_TEST_REQUIRE_DB).
#define MX_REQUIRE_FORM_DEMO()                             \
  do {                                                     \
    MX_REQUIRE_TEST_SERVER();                              \
    ASSERT_TRUE(FormDemo().Loaded()) << "demo not loaded"; \
  } while (0)

// A connected component on the demo database with the session's SQL mode
// empty, as the program's.
std::unique_ptr<TDbConnection> ConnectDemo();

// Builds "<prefix>_kvyber2" (and its helper tables) for `Ico` with the
// program's work-table script on `Connection`.
void BuildSelection(TDbConnection* Connection, const std::string& WorkPrefix,
                    const std::string& PriceTable, const std::string& Ico,
                    bool PurchaseAccess = false);

// One value (the first row, columns tab-separated) read by the mariadb
// client through a cp1250 session: what another program sees.
std::string ClientValue(const std::string& Sql);
