// The PostgreSQL client-library binding: the plain drivers of the three
// client generations and their loaders.

#include <gtest/gtest.h>

#include <string>

#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/dbc/library_loader_checks.h"

namespace {

TEST(PostgreSQLPlainDriverTest, ProtocolsAndDescriptions) {
  struct Case {
    Ref<IDbPostgreSQLPlainDriver> Driver;
    const char* Protocol;
    const char* Description;
  };
  const Case cases[] = {
      {new TDbPostgreSQL73PlainDriver, "postgresql-7.3", "Native Plain Driver for PostgreSQL 7.3"},
      {new TDbPostgreSQL74PlainDriver, "postgresql-7.4", "Native Plain Driver for PostgreSQL 7.4"},
      {new TDbPostgreSQL8xPlainDriver, "postgresql-8.x", "Native Plain Driver for PostgreSQL 8.x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Driver->GetProtocol(), c.Protocol);
    EXPECT_EQ(c.Driver->GetDescription(), c.Description);
    EXPECT_TRUE(Supports<IDbPlainDriver>(c.Driver));
    EXPECT_TRUE(Supports(c.Driver.Get(), IDbPostgreSQLPlainDriver::IID));
  }
}

// 7.4 and 8.x both end up on the installed client; each binds a table of
// its own against it.
TEST(PostgreSQLPlainDriverTest, TwoGenerationsBindTheSameLibrarySeparately) {
  TDbPostgreSQLNativeLibraryLoader old(pcv74, PostgreSQLClientLibraryNames(pcv74));
  TDbPostgreSQLNativeLibraryLoader current(pcv8x, PostgreSQLClientLibraryNames(pcv8x));
  old.LoadIfNeeded();
  current.LoadIfNeeded();
  ASSERT_TRUE(old.Loaded());
  ASSERT_TRUE(current.Loaded());
  for (auto entry : {TDbPostgreSQLEntry::PQconnectdb, TDbPostgreSQLEntry::PQexec,
                     TDbPostgreSQLEntry::lo_creat, TDbPostgreSQLEntry::lo_truncate}) {
    EXPECT_NE(old.Address(entry), nullptr) << PostgreSQLEntryName(entry);
    EXPECT_EQ(old.Address(entry), current.Address(entry)) << PostgreSQLEntryName(entry);
  }
  // Freeing one leaves the other bound.
  old.FreeNativeLibrary();
  EXPECT_EQ(old.Address(TDbPostgreSQLEntry::PQexec), nullptr);
  EXPECT_NE(current.Address(TDbPostgreSQLEntry::PQexec), nullptr);
}

TEST(PostgreSQLPlainDriverTest, The73ClientFailsNamingItsLibrary) {
  TDbPostgreSQLNativeLibraryLoader loader(pcv73, PostgreSQLClientLibraryNames(pcv73));
  ExpectNoLibraryFound(loader, "libpq73.so");
  EXPECT_FALSE(loader.Loaded());
  Ref<IDbPostgreSQLPlainDriver> driver(new TDbPostgreSQL73PlainDriver);
  EXPECT_THROW(driver->Initialize(), Exception);
  EXPECT_THROW(driver->Initialize(), Exception);  // tried again, fails again
}

// A library without the client's entry points: the load succeeds, every
// cell stays empty, and a call raises instead of jumping to nothing.
TEST(PostgreSQLPlainDriverTest, AMissingEntryPointRaisesInsteadOfBeingCalled) {
  TDbPostgreSQLNativeLibraryLoader loader(pcv8x, {"libz.so.1"});
  loader.LoadIfNeeded();
  ASSERT_TRUE(loader.Loaded());
  EXPECT_EQ(loader.Address(TDbPostgreSQLEntry::PQexec), nullptr);
  try {
    loader.Require(TDbPostgreSQLEntry::PQexec);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Entry point PQexec not found in libz.so.1");
  }
}

TEST(PostgreSQLPlainDriverTest, CallsGoToTheClient) {
  Ref<IDbPostgreSQLPlainDriver> driver(new TDbPostgreSQL8xPlainDriver);
  driver->Initialize();
  EXPECT_TRUE(driver->HasEntry(TDbPostgreSQLEntry::PQexec));
  PGresult* empty = driver->PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(driver->PQresultStatus(empty), PGRES_COMMAND_OK);
  EXPECT_EQ(driver->PQntuples(empty), 0);
  driver->PQclear(empty);
  // A connection that fails reports it through the client's status.
  PGconn* conn = driver->PQconnectdb("host='/nonexistent' connect_timeout=1");
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(driver->PQstatus(conn), CONNECTION_BAD);
  EXPECT_NE(std::string(driver->PQerrorMessage(conn)), "");
  driver->PQfinish(conn);
}

}  // namespace
