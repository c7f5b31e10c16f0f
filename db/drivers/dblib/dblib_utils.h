#pragma once
// Type maps of the DB-Library driver (client column types, the ODBC codes
// of the catalog procedures, the layer's SQL types), the SQL literals of
// the emulated prepared statement and the client's date-time and money
// layouts.

#include <cstdint>
#include <string>

#include "db/core/db_variant.h"
#include "db/dbc/dbc_types.h"
#include "platform/rtl/datetime.h"

// The client's column type codes used by the driver.
enum TDBLibType : int16_t {
  dbtImage = 34,
  dbtText = 35,
  dbtVarBinary = 37,
  dbtVarChar = 39,
  dbtBinary = 45,
  dbtChar = 47,
  dbtInt1 = 48,
  dbtBit = 50,
  dbtInt2 = 52,
  dbtInt4 = 56,
  dbtDateTime4 = 58,
  dbtReal = 59,
  dbtMoney = 60,
  dbtDateTime = 61,
  dbtFloat8 = 62,
  dbtDecimal = 106,
  dbtNumeric = 108,
  dbtMoneyN = 110,
  dbtMoney4 = 122,
  dbtInt8 = 127,
};

TDbSQLType ODBCTypeToSQLType(int16_t odbcType);
TDbSQLType DBLibTypeToSQLType(int16_t dblibType);
int32_t SQLTypeToDBLibType(TDbSQLType type);

// The literal of a parameter value: NULL for a null value; numbers as
// their text ("." as decimal separator), texts quoted with inner quotes
// doubled, bytes as 0x and hexadecimal digits, dates as 'yyyymmdd' and
// moments as 'yyyymmdd hh:nn:ss:zzz'.
std::string FormatDBLibLiteral(const TDbVariant& value, TDbSQLType type);

// The client's 8-byte date-time (days since 1 January 1900, then
// three-hundredths of a second since midnight) as a date-time.
TDateTime DBLibDateTimeToDateTime(const uint8_t* data);
