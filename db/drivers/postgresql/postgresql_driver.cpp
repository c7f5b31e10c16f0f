// The PostgreSQL driver: protocol selection, connecting, and its
// registration with the driver manager by an explicit call.

#include "db/drivers/postgresql/postgresql_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/kit/driver_singleton.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_statement_analyser.h"
#include "db/drivers/postgresql/postgresql_tokenizer.h"
#include "platform/rtl/string_list.h"

// Making the three plain drivers maps no client library; that waits until SelectPlainDriver
// initializes the one a URL asks for.
TDbPostgreSQLDriver::TDbPostgreSQLDriver()
    : plainDriver73_(new TDbPostgreSQL73PlainDriver),
      plainDriver74_(new TDbPostgreSQL74PlainDriver),
      plainDriver8x_(new TDbPostgreSQL8xPlainDriver) {}

// The last three names come from the plain drivers themselves, so SelectPlainDriver compares the
// resolved protocol with the very strings listed here.
std::vector<std::string> TDbPostgreSQLDriver::GetSupportedProtocols() {
  return {"postgresql", plainDriver73_->GetProtocol(), plainDriver74_->GetProtocol(),
          plainDriver8x_->GetProtocol()};
}

Ref<IDbPostgreSQLPlainDriver> TDbPostgreSQLDriver::SelectPlainDriver(const std::string& url) {
  const std::string protocol = ResolveUrlProtocol(url, GetSupportedProtocols());
  // "postgresql" and "postgresql-8.x" match neither test below and so keep this choice.
  Ref<IDbPostgreSQLPlainDriver> chosen = plainDriver8x_;
  if (protocol == plainDriver73_->GetProtocol())
    chosen = plainDriver73_;
  else if (protocol == plainDriver74_->GetProtocol())
    chosen = plainDriver74_;
  // Only the chosen generation is initialized, so a program that uses 8.x URLs does not need the
  // library files of the others.
  chosen->Initialize();
  return chosen;
}

Ref<IDbConnection> TDbPostgreSQLDriver::Connect(const std::string& url, TStrings* info) {
  TStringList properties;
  Ref<IDbPostgreSQLPlainDriver> plainDriver = SelectPlainDriver(url);
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // The connection is held by a Ref before Open runs, so an exception from a failed login releases
  // it on the way out. It also gets a reference to this driver.
  Ref<IDbConnection> connection(new TDbPostgreSQLConnection(
      Ref<IDbDriver>(this), url, plainDriver, host, port, database, user, password, &properties));
  connection->Open();
  return connection;
}

int32_t TDbPostgreSQLDriver::GetMajorVersion() { return 1; }

int32_t TDbPostgreSQLDriver::GetMinorVersion() { return 3; }

// Each call makes a new tokenizer because the rules belong to the call; the analyser below takes
// none and one object can be shared.
Ref<IDbTokenizer> TDbPostgreSQLDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbPostgreSQLTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbPostgreSQLDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbPostgreSQLStatementAnalyser; });
}

void RegisterPostgreSQLDriver() { RegisterDriverOnce<TDbPostgreSQLDriver>(); }

Ref<IDbDriver> PostgreSQLDriver() {
  RegisterPostgreSQLDriver();
  return DriverSingleton<TDbPostgreSQLDriver>();
}
