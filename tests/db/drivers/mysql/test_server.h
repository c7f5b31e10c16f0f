#pragma once
// The MariaDB server of the tests, described by the environment:
// MX_TEST_DB_HOST, MX_TEST_DB_PORT, MX_TEST_DB_SOCKET, MX_TEST_DB_USER,
// MX_TEST_DB_PASSWORD and MX_TEST_DB_NAME. Without them, a test that needs
// the server is skipped, unless MX_TEST_REQUIRE_DB=1, when it fails.
//
//   TEST_F(MyServerTest, Reads) {
//     MX_REQUIRE_TEST_SERVER();          // also works in SetUp()
//     const TestServer& server = TestServer::Get();
//     ...
//   }

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

struct TestServer {
  std::string Host;
  unsigned Port = 0;
  std::string Socket;
  std::string User;
  std::string Password;
  std::string Database;

  // Whether the environment names a server (host and user at least).
  bool Available() const { return !Host.empty() && !User.empty(); }

  // Whether a missing server is a failure rather than a reason to skip.
  static bool Required() {
    const char* value = std::getenv("MX_TEST_REQUIRE_DB");
    return value && std::string(value) == "1";
  }

  static const TestServer& Get() {
    static const TestServer server = FromEnvironment();
    return server;
  }

 private:
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  static TestServer FromEnvironment() {
    TestServer s;
    s.Host = Env("MX_TEST_DB_HOST");
    s.Port = static_cast<unsigned>(std::strtoul(Env("MX_TEST_DB_PORT").c_str(), nullptr, 10));
    s.Socket = Env("MX_TEST_DB_SOCKET");
    s.User = Env("MX_TEST_DB_USER");
    s.Password = Env("MX_TEST_DB_PASSWORD");
    s.Database = Env("MX_TEST_DB_NAME");
    return s;
  }
};

// Skips the current test (or fails it when MX_TEST_REQUIRE_DB=1) unless the
// environment names a test server.
#define MX_REQUIRE_TEST_SERVER()                                               \
  do {                                                                         \
    if (!TestServer::Get().Available()) {                                      \
      if (TestServer::Required())                                              \
        FAIL() << "MX_TEST_REQUIRE_DB=1 but MX_TEST_DB_HOST/USER are not set"; \
      GTEST_SKIP() << "no test server (MX_TEST_DB_HOST/USER not set)";         \
    }                                                                          \
  } while (0)
