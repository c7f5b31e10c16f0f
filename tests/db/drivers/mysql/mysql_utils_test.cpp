// Column types of client fields and catalog texts, and compact time stamps.

#include "db/drivers/mysql/mysql_utils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "db/drivers/mysql/mysql_plain_driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace {

// Checks three conversions that need no server: a client field description to a column type, a
// catalog type text to a column type, and a digits-only time stamp to a date and time. Each test
// walks a table and names the failing row in its message. The two type mappings take different
// input for the same column, so their limits have to be read together: a client length also counts
// the sign and the decimal point, a catalog precision counts digits only.
TEST(MySQLUtilsTest, ClientFieldsMapToColumnTypes) {
  struct Case {
    enum_field_types Type;
    int32_t Flags;
    unsigned long Length;
    unsigned Decimals;
    TDbSQLType Expected;
  };
  // Flag 32 moves integers to a wider type, as TINY goes from stByte to stShort, because the upper
  // half of the unsigned range would not fit. Decimal lengths include sign and point: 19 with no
  // decimals is 18 digits and fits stLong, 20 is 19 digits and does not. With two decimals, 17
  // leaves 15 digits for a double and 18 leaves 16, one too many. For blobs, adding 128 to the
  // flags turns the text stream into a binary one.
  const Case cases[] = {
      {MYSQL_TYPE_TINY, 32, 3, 0, stShort},
      {MYSQL_TYPE_TINY, 0, 4, 0, stByte},
      {MYSQL_TYPE_SHORT, 32, 5, 0, stInteger},
      {MYSQL_TYPE_LONG, 32, 10, 0, stLong},
      {MYSQL_TYPE_LONG, 0, 11, 0, stInteger},
      {MYSQL_TYPE_LONGLONG, 32, 20, 0, stBigDecimal},
      {MYSQL_TYPE_LONGLONG, 0, 20, 0, stLong},
      {MYSQL_TYPE_INT24, 32, 8, 0, stLong},
      {MYSQL_TYPE_DECIMAL, 0, 10, 0, stInteger},
      {MYSQL_TYPE_DECIMAL, 0, 11, 0, stLong},
      {MYSQL_TYPE_DECIMAL, 0, 10, 2, stDouble},
      {MYSQL_TYPE_NEWDECIMAL, 0, 12, 2, stDouble},
      {MYSQL_TYPE_NEWDECIMAL, 0, 5, 0, stInteger},
      // Decimals that an integer or a double cannot hold exactly.
      {MYSQL_TYPE_NEWDECIMAL, 0, 19, 0, stLong},
      {MYSQL_TYPE_NEWDECIMAL, 0, 20, 0, stBigDecimal},
      {MYSQL_TYPE_NEWDECIMAL, 32, 20, 0, stBigDecimal},
      {MYSQL_TYPE_NEWDECIMAL, 0, 17, 2, stDouble},
      {MYSQL_TYPE_NEWDECIMAL, 0, 18, 2, stBigDecimal},
      {MYSQL_TYPE_NEWDECIMAL, 0, 67, 30, stBigDecimal},
      {MYSQL_TYPE_BIT, 32, 8, 0, stBytes},
      {MYSQL_TYPE_FLOAT, 0, 12, 31, stFloat},
      {MYSQL_TYPE_DOUBLE, 0, 22, 31, stDouble},
      {MYSQL_TYPE_NULL, 0, 0, 0, stString},
      {MYSQL_TYPE_TIMESTAMP, 1184, 19, 0, stTimestamp},
      {MYSQL_TYPE_DATE, 0, 10, 0, stDate},
      {MYSQL_TYPE_NEWDATE, 0, 10, 0, stDate},
      {MYSQL_TYPE_TIME, 0, 10, 0, stTime},
      {MYSQL_TYPE_DATETIME, 0, 19, 0, stTimestamp},
      {MYSQL_TYPE_YEAR, 32, 4, 0, stInteger},
      {MYSQL_TYPE_YEAR, 0, 4, 0, stShort},
      {MYSQL_TYPE_BLOB, 16, 65535, 0, stAsciiStream},
      {MYSQL_TYPE_BLOB, 144, 65535, 0, stBinaryStream},
      {MYSQL_TYPE_TINY_BLOB, 128, 255, 0, stBinaryStream},
      {MYSQL_TYPE_VAR_STRING, 0, 40, 0, stString},
      {MYSQL_TYPE_STRING, 256, 1, 0, stString},
      {MYSQL_TYPE_ENUM, 0, 1, 0, stString},
      {MYSQL_TYPE_GEOMETRY, 0, 0, 0, stString},
  };
  Ref<IDbMySQLPlainDriver> plainDriver(new TDbMySQL41PlainDriver);
  for (const Case& c : cases) {
    MYSQL_FIELD field;
    // MYSQL_FIELD is a plain C struct, so the members not set below would otherwise hold stray
    // values from the stack.
    std::memset(&field, 0, sizeof field);
    field.type = c.Type;
    field.flags = static_cast<unsigned>(c.Flags);
    field.length = c.Length;
    field.decimals = c.Decimals;
    EXPECT_EQ(MySqlFieldToSqlType(plainDriver.Get(), &field, c.Flags), c.Expected)
        << "type " << c.Type << " flags " << c.Flags;
  }
}

TEST(MySQLUtilsTest, CatalogTypeTextsMapToColumnTypes) {
  // Display width plays no part for integers: int(5) unsigned is stLong just like int(10)
  // unsigned. Decimals without a fraction go to stInteger up to 9 digits, to stLong up to 18 and
  // to stBigDecimal beyond; a bare decimal counts as ten digits. An enum of Y and N is a boolean
  // in either order and case.
  const std::pair<const char*, TDbSQLType> cases[] = {
      {"int(10) unsigned", stLong},
      {"int(11)", stInteger},
      {"int(5) unsigned", stLong},
      {"integer unsigned", stLong},
      {"tinyint(3) unsigned", stShort},
      {"tinyint(4)", stByte},
      {"smallint(5) unsigned", stInteger},
      {"mediumint(9)", stInteger},
      {"bigint(20) unsigned", stBigDecimal},
      {"bigint(20)", stLong},
      {"year(4)", stShort},
      {"float unsigned", stDouble},
      {"real", stFloat},
      {"decimal(10,0)", stLong},
      {"decimal(9,0)", stInteger},
      {"decimal(10,2)", stDouble},
      {"decimal(18,0)", stLong},
      {"decimal(19,0)", stBigDecimal},
      {"decimal(15,2) unsigned", stDouble},
      {"decimal(16,2)", stBigDecimal},
      {"decimal(65,30)", stBigDecimal},
      {"decimal", stLong},
      {"double", stDouble},
      {"varchar(40)", stString},
      {"char(1)", stString},
      {"varbinary(16)", stBytes},
      {"date", stDate},
      {"time", stTime},
      {"datetime", stTimestamp},
      {"timestamp", stTimestamp},
      {"longblob", stBinaryStream},
      {"mediumtext", stAsciiStream},
      {"enum('Y','N')", stBoolean},
      {"enum('n','y')", stBoolean},
      {"enum('A','B')", stString},
      {"set('a','b')", stString},
      {"bit(1)", stBytes},
      {"int(11) unsigned zerofill", stLong},
      {"geometry", stUnknown},
  };
  for (const auto& [text, expected] : cases) {
    std::string typeText(text);
    // Without a parenthesis find returns npos and substr keeps the whole text, so "float unsigned"
    // is passed as the name with its suffix, while "int(10) unsigned" gives just "int".
    const std::string name = typeText.substr(0, typeText.find('('));
    EXPECT_EQ(MySqlTypeNameToSqlType(name, typeText), expected) << text;
  }
  // A precision that is not a number raises; it does not fall back to a default type.
  EXPECT_THROW(MySqlTypeNameToSqlType("decimal", "decimal(x,0)"), EConvertError);
}

TEST(MySQLUtilsTest, CompactTimestampTextsDecode) {
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);
  // Date and time decode separately: month 13 voids the date, yet 12:30:45 survives alone. Texts
  // that are too short, empty or without digits give 0 and raise nothing.
  const std::pair<const char*, TDateTime> cases[] = {
      {"20050315123045", moment},
      // A two-digit year gets no century: the year 5.
      {"050315000000", EncodeDate(5, 3, 15)},
      {"20050315", EncodeDate(2005, 3, 15)},
      {"00000000000000", 0},
      {"20051315123045", EncodeTime(12, 30, 45, 0)},
      {"0503", 0},
      {"", 0},
      {"abcdefgh", 0},
  };
  for (const auto& [text, expected] : cases) {
    // The values are doubles counted in days, so they are compared with a tolerance; 1e-9 of a day
    // is under 0.1 ms, far less than the one-second step of the texts.
    const TDateTime value = DecodeMySqlTimestampText(text);
    EXPECT_NEAR(value, expected, 1e-9) << text;
  }
}

}  // namespace
