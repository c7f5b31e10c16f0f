#pragma once
// TDbMySQLDriver: the MySQL engine's driver. It serves the protocols
// "mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0" and "mysql-4.1", picks the
// plain driver of the requested client generation and opens connections.
// One driver registers with the driver manager while the program starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/mysql/mysql_plain_driver.h"

class TDbMySQLDriver : public TDbAbstractDriver {
 public:
  TDbMySQLDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The MySQL tokenizer, made on the first call and kept.
  Ref<IDbTokenizer> GetTokenizer() override;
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
  Ref<IDbTokenizer> tokenizer_;
  Ref<IDbStatementAnalyser> analyser_;
};

// The driver registered with the driver manager at program start.
Ref<IDbDriver> MySQLDriver();
