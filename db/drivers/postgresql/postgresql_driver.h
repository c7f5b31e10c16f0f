#pragma once
// TDbPostgreSQLDriver: the PostgreSQL engine's driver. It serves the
// protocols "postgresql", "postgresql-7.3", "postgresql-7.4" and
// "postgresql-8.x", picks the plain driver of the requested client
// generation ("postgresql" is 8.x) and opens connections.
// A program registers the driver with the driver manager by calling
// RegisterPostgreSQLDriver once while it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"

class TDbPostgreSQLDriver : public TDbAbstractDriver {
 public:
  TDbPostgreSQLDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  // A new connection, opened: a failed login raises the layer's error with
  // the server's message.
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  // The PostgreSQL SELECT analyser, made on the first call and kept.
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;

  // The plain driver of the URL's protocol, initialized (its client library
  // mapped).
  Ref<IDbPostgreSQLPlainDriver> SelectPlainDriver(const std::string& url);

 private:
  Ref<IDbPostgreSQLPlainDriver> plainDriver73_;
  Ref<IDbPostgreSQLPlainDriver> plainDriver74_;
  Ref<IDbPostgreSQLPlainDriver> plainDriver8x_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's PostgreSQL driver with the driver manager, so
// that the manager hands it the "postgresql" URLs. Call it while the program
// starts, before the first connection is asked for; calling it again changes
// nothing.
void RegisterPostgreSQLDriver();
// The program's PostgreSQL driver; registers it first (as
// RegisterPostgreSQLDriver).
Ref<IDbDriver> PostgreSQLDriver();
