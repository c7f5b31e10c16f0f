// Registering every driver at once: a fresh process (gtest runs each case
// in ctest's own process) starts with none registered.

#include "db/drivers/all_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/dbc/driver_manager.h"

TEST(AllDrivers, RegistersEveryEngineOnceEvenWhenCalledAgain) {
  RegisterAllDrivers();
  const std::vector<std::string> protocols = DriverManager->GetProtocols();
  for (const char* protocol : {"mysql", "mysql-4.1", "postgresql", "postgresql-8.x", "sqlite",
                               "sqlite-2.8", "oracle", "oracle-9i", "ado", "mssql", "sybase",
                               "interbase-5", "interbase-6", "firebird-1.0", "firebird-1.5"})
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), protocol), protocols.end()) << protocol;
  const int32_t drivers = DriverManager->GetDrivers()->GetCount();
  RegisterAllDrivers();
  EXPECT_EQ(DriverManager->GetDrivers()->GetCount(), drivers);
  EXPECT_EQ(DriverManager->GetProtocols().size(), protocols.size());
}
