#pragma once
// TDbInterbase6Driver: the Interbase/Firebird engine's driver. It serves
// the protocols "interbase-5", "interbase-6", "firebird-1.0" and
// "firebird-1.5", picks the plain driver of the requested client
// generation, maps its client library on the first connect and opens
// connections. A program registers the driver with the driver manager by
// calling RegisterInterbaseDriver once while it starts.

#include <string>
#include <vector>

#include "db/dbc/abstract_driver.h"
#include "db/drivers/interbase/interbase_plain_driver.h"

class TDbInterbase6Driver : public TDbAbstractDriver {
 public:
  TDbInterbase6Driver();

  std::vector<std::string> GetSupportedProtocols() override;
  // A new connection, opened: a failed login raises the layer's error with
  // the server's message.
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer reading by `rules`.
  Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules) override;
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;

  // The plain driver of the URL's protocol, initialized.
  Ref<IDbInterbasePlainDriver> SelectPlainDriver(const std::string& url);

 private:
  Ref<IDbInterbasePlainDriver> interbase6_;
  Ref<IDbInterbasePlainDriver> interbase5_;
  Ref<IDbInterbasePlainDriver> firebird10_;
  Ref<IDbInterbasePlainDriver> firebird15_;
  Ref<IDbStatementAnalyser> analyser_;
};

// Registers the program's Interbase/Firebird driver with the driver
// manager; calling it again changes nothing.
void RegisterInterbaseDriver();
// The program's Interbase/Firebird driver; registers it first.
Ref<IDbDriver> InterbaseDriver();
