#pragma once
// TDbOracleDriver: the driver of the engine reached through its
// call-interface client library. It serves the protocols "oracle" and
// "oracle-9i", both through the one plain driver; the URL's database part
// is the client's connect string ("dbc:oracle://host:1521/STOCK" connects
// to "STOCK"). The client library is mapped at the first connect; without
// it a connect raises "None of the dynamic libraries can be found: %s".
// A program registers the driver by calling RegisterOracleDriver once
// while it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/oracle/oracle_plain_driver.h"

class TDbOracleDriver : public TDbAbstractDriver {
 public:
  TDbOracleDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  // A new connection, opened.
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;

  Ref<IDbOraclePlainDriver> GetPlainDriver() { return plainDriver_; }

 private:
  Ref<IDbOraclePlainDriver> plainDriver_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's "oracle" driver with the driver manager; calling
// it again changes nothing.
void RegisterOracleDriver();

// The program's "oracle" driver; registers it first.
Ref<IDbDriver> OracleDriver();
