/*
 * Turns a connection URL into an open Oracle connection. Connect first makes sure that the client
 * library is mapped and initialised, then splits the URL into its parts and hands them to a new
 * connection together with the shared plain driver. The tokenizer is made per call because it
 * depends on the rules passed in, whereas the statement analyser goes through a kept reference.
 */
#include "db/drivers/oracle/oracle_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/kit/driver_singleton.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_statement_analyser.h"
#include "db/drivers/oracle/oracle_tokenizer.h"
#include "platform/rtl/string_list.h"

TDbOracleDriver::TDbOracleDriver() : plainDriver_(new TDbOracle9iPlainDriver) {}

std::vector<std::string> TDbOracleDriver::GetSupportedProtocols() {
  return {"oracle", plainDriver_->GetProtocol()};
}

Ref<IDbConnection> TDbOracleDriver::Connect(const std::string& url, TStrings* info) {
  ResolveUrlProtocol(url, GetSupportedProtocols());
  // Must precede Open, since client calls raise until the library is mapped. Repeated connects
  // return from it early.
  plainDriver_->Initialize();
  TStringList properties;
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  Ref<IDbConnection> connection(new TDbOracleConnection(
      Ref<IDbDriver>(this), url, plainDriver_, host, port, database, user, password, &properties));
  connection->Open();
  return connection;
}

int32_t TDbOracleDriver::GetMajorVersion() { return 1; }

int32_t TDbOracleDriver::GetMinorVersion() { return 0; }

Ref<IDbTokenizer> TDbOracleDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbOracleTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbOracleDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbOracleStatementAnalyser; });
}

void RegisterOracleDriver() { RegisterDriverOnce<TDbOracleDriver>(); }

Ref<IDbDriver> OracleDriver() {
  RegisterOracleDriver();
  return DriverSingleton<TDbOracleDriver>();
}
