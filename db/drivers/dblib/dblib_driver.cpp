/*
 * Serves connection requests for two protocols over a single client library. Connect parses the
 * URL, picks the plain driver matching its protocol, makes sure the client is mapped, and hands
 * both to a new connection. Tokenizer and statement analyser are the Sybase ones for either
 * protocol.
 */
#include "db/drivers/dblib/dblib_driver.h"

#include "db/core/sybase_statement_analyser.h"
#include "db/core/sybase_tokenizer.h"
#include "db/dbc/dbc_utils.h"
#include "db/drivers/dblib/dblib_connection.h"
#include "db/drivers/kit/driver_singleton.h"
#include "platform/rtl/string_list.h"

TDbDBLibDriver::TDbDBLibDriver()
    : msSqlPlainDriver_(new TDbDBLibMSSQL7PlainDriver),
      sybasePlainDriver_(new TDbDBLibSybaseASE125PlainDriver) {}

std::vector<std::string> TDbDBLibDriver::GetSupportedProtocols() {
  return {sybasePlainDriver_->GetProtocol(), msSqlPlainDriver_->GetProtocol()};
}

Ref<IDbConnection> TDbDBLibDriver::Connect(const std::string& url, TStrings* info) {
  TStringList properties;
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  const std::string protocol = ResolveUrlProtocol(url, GetSupportedProtocols());
  // A protocol other than "mssql" falls to the Sybase plain driver, so adding a third protocol
  // means changing this choice as well as GetSupportedProtocols.
  Ref<IDbDBLibPlainDriver> plainDriver =
      protocol == msSqlPlainDriver_->GetProtocol() ? msSqlPlainDriver_ : sybasePlainDriver_;
  // Must come before the connection is used: the plain driver's calls look up their entry points
  // in the loader, which raises while they are unbound.
  plainDriver->Initialize();
  return Ref<IDbConnection>(new TDbDBLibConnection(Ref<IDbDriver>(this), plainDriver, url, host,
                                                   port, database, user, password, &properties));
}

int32_t TDbDBLibDriver::GetMajorVersion() { return 1; }

int32_t TDbDBLibDriver::GetMinorVersion() { return 0; }

Ref<IDbTokenizer> TDbDBLibDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbSybaseTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbDBLibDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbSybaseStatementAnalyser; });
}

void RegisterDBLibDriver() { RegisterDriverOnce<TDbDBLibDriver>(); }
