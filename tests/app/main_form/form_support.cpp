/*
 * Ties the form's tests to one shared demo database: components write to it through their own
 * connection, and ClientValue reads the result back through a separate client.
 */
#include "tests/app/main_form/form_support.h"

#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"
#include "db/components/sql_processor.h"
#include "tests/db/components/server_support.h"

const DemoDatabase& FormDemo() {
  static DemoDatabase demo;  // dropped when the test program ends
  return demo;
}

std::unique_ptr<TDbConnection> ConnectDemo() {
  RegisterTestDrivers();
  auto connection = std::make_unique<TDbConnection>(nullptr);
  SetUpForTestServer(*connection, FormDemo().Name());
  connection->Connect();
  // The mode belongs to the session, so it can be set only after Connect().
  RunStatement(connection.get(), "set @@session.sql_mode=\"\"");
  return connection;
}

void BuildSelection(TDbConnection* Connection, const std::string& WorkPrefix,
                    const std::string& PriceTable, const std::string& Ico, bool PurchaseAccess) {
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(Connection);
  TWorkTableOptions options;
  options.WorkPrefix = WorkPrefix;
  options.PriceTable = PriceTable;
  options.PurchaseAccess = PurchaseAccess;
  TWorkTableScript script(&processor, options, "kg");
  script.Run(Ico);
}

std::string ClientValue(const std::string& Sql) {
  std::string out = FormDemo().RunCp1250(Sql);
  // Keeps the first row without its newline: "40\t0\n" gives "40\t0". Empty output stays empty.
  std::size_t end = out.find('\n');
  return end == std::string::npos ? out : out.substr(0, end);
}
