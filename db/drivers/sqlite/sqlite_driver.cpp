/*
 * Turns a connection URL into an opened SQLite connection. Connect loads the engine's library,
 * splits the URL into its parts and gives them to a new connection, which receives the same plain
 * driver as the others this object makes. SQLiteDriver registers the driver before it returns the
 * shared instance, so a caller needs no earlier registration.
 */
#include "db/drivers/sqlite/sqlite_driver.h"

#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/kit/driver_singleton.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_statement_analyser.h"
#include "db/drivers/sqlite/sqlite_tokenizer.h"
#include "platform/rtl/string_list.h"

TDbSQLiteDriver::TDbSQLiteDriver() : plainDriver_(new TDbSQLite28PlainDriver) {}

std::vector<std::string> TDbSQLiteDriver::GetSupportedProtocols() {
  return {"sqlite", plainDriver_->GetProtocol()};
}

Ref<IDbConnection> TDbSQLiteDriver::Connect(const std::string& url, TStrings* info) {
  ResolveUrlProtocol(url, GetSupportedProtocols());
  // Must come before Open: until the library is loaded its entry addresses are null, and a call
  // through the plain driver raises.
  plainDriver_->Initialize();
  TStringList properties;
  std::string host, database, user, password;
  int32_t port = 0;
  ParseConnectionUrl(url, info, host, port, database, user, password, properties);
  // The properties list is local, so the pointer passed here is good only until Connect returns.
  Ref<IDbConnection> connection(new TDbSQLiteConnection(Ref<IDbDriver>(this), url, plainDriver_,
                                                        host, port, database, user, password,
                                                        &properties));
  connection->Open();
  return connection;
}

int32_t TDbSQLiteDriver::GetMajorVersion() { return 1; }

int32_t TDbSQLiteDriver::GetMinorVersion() { return 0; }

Ref<IDbTokenizer> TDbSQLiteDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbSQLiteTokenizer(rules));
}

Ref<IDbStatementAnalyser> TDbSQLiteDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbSQLiteStatementAnalyser; });
}

std::string TDbSQLiteDriver::GetClientCodePage(TStrings*) { return "cp1250"; }

void RegisterSQLiteDriver() { RegisterDriverOnce<TDbSQLiteDriver>(); }

Ref<IDbDriver> SQLiteDriver() {
  RegisterSQLiteDriver();
  return DriverSingleton<TDbSQLiteDriver>();
}
