// Registration of every driver.

#include "db/drivers/all_drivers.h"

#include "db/drivers/interbase/interbase_driver.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "db/drivers/sqlite/sqlite_driver.h"

void RegisterAllDrivers() {
  RegisterMySQLDriver();
  RegisterInterbaseDriver();
  RegisterPostgreSQLDriver();
  RegisterSQLiteDriver();
}
