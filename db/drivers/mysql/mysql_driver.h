#pragma once
// TDbMySQLDriver: the MySQL engine's driver. It serves the protocols
// "mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0" and "mysql-4.1", picks the
// plain driver of the requested client generation and opens connections.
// A program registers the driver with the driver manager by calling
// RegisterMySQLDriver once while it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/mysql/mysql_plain_driver.h"

class TDbMySQLDriver : public TDbAbstractDriver {
 public:
  TDbMySQLDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  // The MySQL SELECT analyser, made on the first call and kept.
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;

  // The plain driver of the URL's protocol, initialized (its client library
  // mapped). "mysql" and "mysql-4.1" choose the 4.1 generation.
  Ref<IDbMySQLPlainDriver> SelectPlainDriver(const std::string& url);

 private:
  Ref<IDbMySQLPlainDriver> plainDriver320_;
  Ref<IDbMySQLPlainDriver> plainDriver323_;
  Ref<IDbMySQLPlainDriver> plainDriver40_;
  Ref<IDbMySQLPlainDriver> plainDriver41_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's MySQL driver with the driver manager, so that the
// manager hands it the "mysql" URLs. Call it while the program starts,
// before the first connection is asked for; calling it again changes nothing
// (the same driver object stays registered once). Nothing registers the
// driver behind the program's back: a static initialiser in a static library
// is dropped by the linker when nothing else uses its file.
void RegisterMySQLDriver();
// The program's MySQL driver; registers it first (as RegisterMySQLDriver).
Ref<IDbDriver> MySQLDriver();
