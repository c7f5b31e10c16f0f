#pragma once
// Registers the driver of every engine this system has with the driver
// manager. The program calls it once while it starts, before it asks for a
// connection; calling it again changes nothing. A program that needs only
// some engines calls their own registration calls instead
// (RegisterMySQLDriver, RegisterPostgreSQLDriver,
// RegisterSQLiteDriver, RegisterOracleDriver, RegisterAdoDriver,
// RegisterDBLibDriver, RegisterInterbaseDriver) and links only those.
void RegisterAllDrivers();
