#pragma once
// TDbAdoDriver: the driver of data sources reached through the data-access
// object model (ADO over the ODBC driver manager). It serves the protocol
// "ado"; the URL's database part is the whole connection string:
//
//   dbc:ado:DRIVER={MariaDB};SERVER=127.0.0.1;PORT=3306;DATABASE=shop?UID=u;PWD=p
//
// A program registers it with the driver manager by calling
// RegisterAdoDriver once while it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/dbc/plain_driver.h"

class TDbAdoDriver : public TDbAbstractDriver {
 public:
  TDbAdoDriver();

  std::vector<std::string> GetSupportedProtocols() override;
  // A new connection, still closed: it opens on its first statement (or
  // Open).
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override { return 1; }
  int32_t GetMinorVersion() override { return 0; }
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  // "cp1250", whatever the properties ask: the data source's texts come
  // and go as wide texts, converted from and to the system's cp1250.
  std::string GetClientCodePage(TStrings* info) override;

 private:
  Ref<IDbPlainDriver> plainDriver_;
};

// Registers the program's ADO driver with the driver manager (once).
void RegisterAdoDriver();
// The program's ADO driver; registers it first.
Ref<IDbDriver> AdoDriver();
