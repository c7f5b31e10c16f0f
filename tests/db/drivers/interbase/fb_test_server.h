#pragma once
// The Firebird server of the tests, described by the environment:
// MX_TEST_FB_HOST, MX_TEST_FB_PORT, MX_TEST_FB_USER, MX_TEST_FB_PASSWORD,
// MX_TEST_FB_NAME (the test database's path on the server) and
// MX_TEST_FB_DIR (a folder the server may create databases in);
// scripts/fb-server writes them. Without them, a test that needs the server
// is skipped, unless MX_TEST_REQUIRE_DB=1, when it fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/interbase/interbase_driver.h"
#include "platform/rtl/string_list.h"

struct FbTestServer {
  std::string Host;
  unsigned Port = 0;
  std::string User;
  std::string Password;
  std::string Database;
  std::string Dir;

  bool Available() const { return !Host.empty() && Port != 0 && !Database.empty(); }

  static bool Required() {
    const char* value = std::getenv("MX_TEST_REQUIRE_DB");
    return value && std::string(value) == "1";
  }

  static const FbTestServer& Get() {
    static const FbTestServer server = FromEnvironment();
    return server;
  }

  // "dbc:<protocol>://<host>:<port>/<database>?UID=<user>;PWD=<password>"
  std::string Url(const std::string& database, const std::string& password,
                  const std::string& protocol = "firebird-1.5") const {
    return "dbc:" + protocol + "://" + Host + ":" + std::to_string(Port) + "/" + database +
           "?UID=" + User + ";PWD=" + password;
  }

  // A new connection to the test database (character set WIN1250), opened.
  Ref<IDbConnection> Connect(const std::string& extra = "") const {
    RegisterInterbaseDriver();
    TStringList properties;
    properties.Add("codepage=WIN1250");
    if (!extra.empty()) properties.Add(extra);
    return DriverManager->GetConnectionWithParams(Url(Database, Password), &properties);
  }

 private:
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  static FbTestServer FromEnvironment() {
    FbTestServer s;
    s.Host = Env("MX_TEST_FB_HOST");
    s.Port = static_cast<unsigned>(std::strtoul(Env("MX_TEST_FB_PORT").c_str(), nullptr, 10));
    s.User = Env("MX_TEST_FB_USER");
    s.Password = Env("MX_TEST_FB_PASSWORD");
    s.Database = Env("MX_TEST_FB_NAME");
    s.Dir = Env("MX_TEST_FB_DIR");
    return s;
  }
};

// Skips the current test (or fails it when MX_TEST_REQUIRE_DB=1) unless the
// environment names a Firebird test server.
#define MX_REQUIRE_FB_SERVER()                                               \
  do {                                                                       \
    if (!FbTestServer::Get().Available()) {                                  \
      if (FbTestServer::Required()) FAIL() << "no Firebird test server";     \
      GTEST_SKIP() << "no Firebird test server";                             \
    }                                                                        \
  } while (0)

// A connection to the test database and a statement on it; Recreate drops
// a table when it exists and creates it anew.
class FbFixture : public testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FB_SERVER();
    Connection = FbTestServer::Get().Connect();
    Connection->SetTransactionIsolation(tiReadCommitted);
    Statement = Connection->CreateStatement();
  }
  void Recreate(const std::string& table, const std::string& columns) {
    Statement->ExecuteUpdate("RECREATE TABLE " + table + " (" + columns + ")");
  }
  // One text value of a query on a second connection ("<null>", "<none>").
  std::string Seen(const std::string& sql) {
    if (!Other) {
      Other = FbTestServer::Get().Connect();
      Other->SetTransactionIsolation(tiReadCommitted);
    }
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                      : std::string("<none>");
  }

  Ref<IDbConnection> Connection;
  Ref<IDbStatement> Statement;
  Ref<IDbConnection> Other;
};
