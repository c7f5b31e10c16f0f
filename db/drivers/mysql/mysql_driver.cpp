// The MySQL driver: protocol selection, connecting, and its registration
// with the driver manager by an explicit call.

#include "db/drivers/mysql/mysql_driver.h"

#include <memory>

#include "db/drivers/mysql/mysql_statement_analyser.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/kit/driver_singleton.h"
#include "db/drivers/mysql/mysql_connection.h"
#include "db/drivers/mysql/mysql_tokenizer.h"
#include "platform/rtl/string_list.h"

// Turns a MySQL URL into a connection object: Connect has SelectPlainDriver pick the client
// generation by the URL's protocol, splits the URL and info into host, port, database and login,
// and passes it all to a new connection. The four plain drivers are made once here and shared by
// the connections opened later. Registration goes through the same single driver object that
// MySQLDriver returns.
TDbMySQLDriver::TDbMySQLDriver()
    : plainDriver320_(new TDbMySQL320PlainDriver),
      plainDriver323_(new TDbMySQL323PlainDriver),
      plainDriver40_(new TDbMySQL40PlainDriver),
      plainDriver41_(new TDbMySQL41PlainDriver) {}

std::vector<std::string> TDbMySQLDriver::GetSupportedProtocols() {
  return {"mysql", plainDriver320_->GetProtocol(), plainDriver323_->GetProtocol(),
          plainDriver40_->GetProtocol(), plainDriver41_->GetProtocol()};
}

Ref<IDbMySQLPlainDriver> TDbMySQLDriver::SelectPlainDriver(const std::string& url) {
  const std::string protocol = ResolveUrlProtocol(url, GetSupportedProtocols());
  // 4.1 is the fallback, so "mysql" needs no candidate of its own; "mysql-4.0" matches at the
  // third one.
  Ref<IDbMySQLPlainDriver> chosen = plainDriver41_;
  for (const Ref<IDbMySQLPlainDriver>& candidate :
       {plainDriver320_, plainDriver323_, plainDriver40_}) {
    if (candidate->GetProtocol() == protocol) {
      chosen = candidate;
      break;
    }
  }
  // Has to precede any use of the chosen driver, whose entry points are looked up only when the
  // library is mapped.
  chosen->Initialize();
  return chosen;
}

Ref<IDbConnection> TDbMySQLDriver::Connect(const std::string& url, TStrings* info) {
  TStringList properties;
  Ref<IDbMySQLPlainDriver> plainDriver = SelectPlainDriver(url);
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // The properties list dies when this function returns, so the connection may use that pointer
  // only inside its constructor.
  return Ref<IDbConnection>(new TDbMySQLConnection(Ref<IDbDriver>(this), url, plainDriver, host,
                                                   port, database, user, password, &properties));
}

int32_t TDbMySQLDriver::GetMajorVersion() { return 1; }

int32_t TDbMySQLDriver::GetMinorVersion() { return 1; }

Ref<IDbTokenizer> TDbMySQLDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbMySQLTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbMySQLDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbMySQLStatementAnalyser; });
}

void RegisterMySQLDriver() { RegisterDriverOnce<TDbMySQLDriver>(); }

Ref<IDbDriver> MySQLDriver() {
  RegisterMySQLDriver();
  return DriverSingleton<TDbMySQLDriver>();
}
