/*
 * Turns a connection URL into an open Interbase or Firebird connection. The constructor creates
 * one plain driver per client generation, and the URL's protocol decides which of them a
 * connection calls through. Connect selects and initializes that plain driver first, then parses
 * the URL, builds the connection and opens it.
 */
#include "db/drivers/interbase/interbase_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/drivers/interbase/interbase_connection.h"
#include "db/drivers/interbase/interbase_statement_analyser.h"
#include "db/drivers/interbase/interbase_tokenizer.h"
#include "db/drivers/kit/driver_singleton.h"
#include "platform/rtl/string_list.h"

TDbInterbase6Driver::TDbInterbase6Driver()
    : interbase6_(new TDbInterbase6PlainDriver),
      interbase5_(new TDbInterbase5PlainDriver),
      firebird10_(new TDbFirebird10PlainDriver),
      firebird15_(new TDbFirebird15PlainDriver) {}

std::vector<std::string> TDbInterbase6Driver::GetSupportedProtocols() {
  return {interbase5_->GetProtocol(), interbase6_->GetProtocol(), firebird10_->GetProtocol(),
          firebird15_->GetProtocol()};
}

Ref<IDbInterbasePlainDriver> TDbInterbase6Driver::SelectPlainDriver(const std::string& url) {
  const std::string protocol = ResolveUrlProtocol(url, GetSupportedProtocols());
  // Interbase 6 is the fallback and its protocol is not compared below, so a protocol added to the
  // supported list without its own branch here would silently get this plain driver.
  Ref<IDbInterbasePlainDriver> chosen = interbase6_;
  if (protocol == interbase5_->GetProtocol())
    chosen = interbase5_;
  else if (protocol == firebird10_->GetProtocol())
    chosen = firebird10_;
  else if (protocol == firebird15_->GetProtocol())
    chosen = firebird15_;
  chosen->Initialize();
  return chosen;
}

Ref<IDbConnection> TDbInterbase6Driver::Connect(const std::string& url, TStrings* info) {
  TStringList properties;
  Ref<IDbInterbasePlainDriver> plainDriver = SelectPlainDriver(url);
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // The connection receives a counted reference to this driver, so the driver must itself be owned
  // through Ref and never live on the stack.
  Ref<IDbConnection> connection(new TDbInterbase6Connection(
      Ref<IDbDriver>(this), url, plainDriver, host, port, database, user, password, &properties));
  // An exception from Open leaves before the return, so the caller gets an opened connection or
  // the error.
  connection->Open();
  return connection;
}

int32_t TDbInterbase6Driver::GetMajorVersion() { return 1; }

int32_t TDbInterbase6Driver::GetMinorVersion() { return 0; }

Ref<IDbTokenizer> TDbInterbase6Driver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbInterbaseTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbInterbase6Driver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbInterbaseStatementAnalyser; });
}

void RegisterInterbaseDriver() { RegisterDriverOnce<TDbInterbase6Driver>(); }

Ref<IDbDriver> InterbaseDriver() {
  RegisterInterbaseDriver();
  return DriverSingleton<TDbInterbase6Driver>();
}
