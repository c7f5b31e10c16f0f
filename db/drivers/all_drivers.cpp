// Registration of every driver.

#include "db/drivers/all_drivers.h"

#include "db/drivers/ado/ado_driver.h"
#include "db/drivers/dblib/dblib_driver.h"
#include "db/drivers/interbase/interbase_driver.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "db/drivers/oracle/oracle_driver.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "db/drivers/sqlite/sqlite_driver.h"

// An engine added to the system needs its registration call here as well as its include. The calls
// pass nothing to each other and return no result to check.
void RegisterAllDrivers() {
  RegisterMySQLDriver();
  RegisterPostgreSQLDriver();
  RegisterSQLiteDriver();
  RegisterOracleDriver();
  RegisterAdoDriver();
  RegisterDBLibDriver();
  RegisterInterbaseDriver();
}
