#pragma once
// The data sources the ODBC-backed tests reach: the private MariaDB and
// PostgreSQL servers of the test run (MX_TEST_DB_*, MX_TEST_PG_*) and SQLite
// files, through the ODBC drivers registered in the run's own
// odbcinst.ini (ODBCSYSINI, written by scripts/test). Without them a test
// is skipped, unless MX_TEST_REQUIRE_DB=1, when it fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace odbc_sources {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

inline bool Required() { return Env("MX_TEST_REQUIRE_DB") == "1"; }
inline bool DriversRegistered() { return !Env("ODBCSYSINI").empty(); }

inline bool MariaDBAvailable() {
  return DriversRegistered() && !Env("MX_TEST_DB_HOST").empty();
}
inline bool PostgreSQLAvailable() {
  return DriversRegistered() && !Env("MX_TEST_PG_HOST").empty();
}

// Connection strings without the account (UID and PWD come separately).
// OPTION=2: an UPDATE reports the rows it matched, as the other engines do.
inline std::string MariaDB(const std::string& database) {
  return "DRIVER={MariaDB};SERVER=" + Env("MX_TEST_DB_HOST") + ";PORT=" + Env("MX_TEST_DB_PORT") +
         ";DATABASE=" + database + ";OPTION=2";
}
inline std::string MariaDBUser() { return Env("MX_TEST_DB_USER"); }
inline std::string MariaDBPassword() { return Env("MX_TEST_DB_PASSWORD"); }
inline std::string MariaDBDatabase() { return Env("MX_TEST_DB_NAME"); }

// BoolsAsChar=0: a boolean column is a boolean, not a character.
inline std::string PostgreSQL(const std::string& database) {
  return "DRIVER={PostgreSQL Unicode};SERVER=" + Env("MX_TEST_PG_HOST") +
         ";PORT=" + Env("MX_TEST_PG_PORT") + ";DATABASE=" + database + ";BoolsAsChar=0";
}
inline std::string PostgreSQLUser() { return Env("MX_TEST_PG_USER"); }
inline std::string PostgreSQLPassword() { return Env("MX_TEST_PG_PASSWORD"); }
inline std::string PostgreSQLDatabase() { return Env("MX_TEST_PG_NAME"); }

inline std::string SQLite(const std::string& file) {
  return "DRIVER={SQLite3};DATABASE=" + file;
}

}  // namespace odbc_sources

// Skips the test (or fails it under MX_TEST_REQUIRE_DB=1) without the
// MariaDB server and the registered drivers.
#define MX_REQUIRE_ODBC_MARIADB()                                           \
  do {                                                                      \
    if (!odbc_sources::MariaDBAvailable()) {                                \
      if (odbc_sources::Required()) FAIL() << "no MariaDB through ODBC";    \
      GTEST_SKIP() << "no MariaDB through ODBC";                            \
    }                                                                       \
  } while (0)
