#pragma once
// The PostgreSQL server of the tests, described by the environment:
// MX_TEST_PG_HOST, MX_TEST_PG_PORT, MX_TEST_PG_USER, MX_TEST_PG_PASSWORD and
// MX_TEST_PG_NAME (scripts/pg-server writes them). Without them, a test that
// needs the server is skipped, unless MX_TEST_REQUIRE_DB=1, when it fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

struct PgTestServer {
  std::string Host;
  unsigned Port = 0;
  std::string User;
  std::string Password;
  std::string Database;

  bool Available() const { return !Host.empty() && !User.empty() && Port != 0; }

  static bool Required() {
    const char* value = std::getenv("MX_TEST_REQUIRE_DB");
    return value && std::string(value) == "1";
  }

  static const PgTestServer& Get() {
    static const PgTestServer server = FromEnvironment();
    return server;
  }

  // "dbc:<protocol>://<host>:<port>/<database>?UID=<user>;PWD=<password>"
  std::string Url(const std::string& database, const std::string& protocol = "postgresql") const {
    return BareUrl(database, protocol) + "?UID=" + User + ";PWD=" + Password;
  }
  // The same without a login: "dbc:<protocol>://<host>:<port>/<database>".
  std::string BareUrl(const std::string& database,
                      const std::string& protocol = "postgresql") const {
    return "dbc:" + protocol + "://" + Host + ":" + std::to_string(Port) + "/" + database;
  }

 private:
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  static PgTestServer FromEnvironment() {
    PgTestServer s;
    s.Host = Env("MX_TEST_PG_HOST");
    s.Port = static_cast<unsigned>(std::strtoul(Env("MX_TEST_PG_PORT").c_str(), nullptr, 10));
    s.User = Env("MX_TEST_PG_USER");
    s.Password = Env("MX_TEST_PG_PASSWORD");
    s.Database = Env("MX_TEST_PG_NAME");
    return s;
  }
};

// Skips the current test (or fails it when MX_TEST_REQUIRE_DB=1) unless the
// environment names a PostgreSQL test server.
#define MX_REQUIRE_PG_SERVER()                                                 \
  do {                                                                         \
    if (!PgTestServer::Get().Available()) {                                    \
      if (PgTestServer::Required())                                            \
        FAIL() << "MX_TEST_REQUIRE_DB=1 but MX_TEST_PG_HOST/PORT are not set"; \
      GTEST_SKIP() << "no PostgreSQL test server (MX_TEST_PG_* not set)";      \
    }                                                                          \
  } while (0)
