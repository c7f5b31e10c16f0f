#pragma once
// TDbDBLibDriver: the driver of the MS SQL ("mssql") and Sybase ("sybase")
// servers through DB-Library. "dbc:mssql://server/database" names the
// server as the client's configuration knows it (its freetds.conf, named
// by the environment variable FREETDSCONF, or the system one). Connections
// are returned closed; they log in when opened or when a statement is
// first made.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/dblib/dblib_plain_driver.h"

class TDbDBLibDriver : public TDbAbstractDriver {
 public:
  TDbDBLibDriver();

  // "sybase", then "mssql".
  std::vector<std::string> GetSupportedProtocols() override;
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;

 private:
  Ref<IDbDBLibPlainDriver> msSqlPlainDriver_;
  Ref<IDbDBLibPlainDriver> sybasePlainDriver_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's DB-Library driver; calling it again changes
// nothing.
void RegisterDBLibDriver();
