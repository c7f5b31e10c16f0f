// The ADO driver: protocol, connecting, registration.

#include "db/drivers/ado/ado_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_plain_driver.h"
#include "db/drivers/ado/ado_tokenizer.h"
#include "db/drivers/kit/driver_singleton.h"
#include "platform/rtl/string_list.h"

// Makes closed ADO connections and tokenizers for the driver manager and keeps one program-wide
// driver instance. The constructor creates the plain driver, which supplies the protocol name that
// Connect matches URLs against and is then shared with each connection made here. AdoDriver
// registers before it fetches the singleton, so callers may use it without an earlier
// RegisterAdoDriver.
TDbAdoDriver::TDbAdoDriver() : plainDriver_(new TDbAdoPlainDriver) {}

std::vector<std::string> TDbAdoDriver::GetSupportedProtocols() {
  return {plainDriver_->GetProtocol()};
}

Ref<IDbConnection> TDbAdoDriver::Connect(const std::string& url, TStrings* info) {
  TStringList properties;
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  const std::string protocol = ResolveUrlProtocol(url, GetSupportedProtocols());
  // The plain driver is initialized before the connection receives it, and only when the URL
  // resolves to its own protocol.
  if (protocol == plainDriver_->GetProtocol()) plainDriver_->Initialize();
  return Ref<IDbConnection>(new TDbAdoConnection(Ref<IDbDriver>(this), url, plainDriver_, host,
                                                 port, database, user, password, &properties));
}

Ref<IDbTokenizer> TDbAdoDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbAdoTokenizer(rules));
}

std::string TDbAdoDriver::GetClientCodePage(TStrings*) { return "cp1250"; }

void RegisterAdoDriver() { RegisterDriverOnce<TDbAdoDriver>(); }

Ref<IDbDriver> AdoDriver() {
  RegisterAdoDriver();
  return DriverSingleton<TDbAdoDriver>();
}
