// The SQLite driver's routines: declared types to column types, and the
// coding of binary values in literals.

#include "db/drivers/sqlite/sqlite_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SQLiteUtilsTest, DeclaredTypes) {
  struct Case {
    const char* Declared;
    TDbSQLType Type;
    int32_t Precision;
    int32_t Decimals;
  };
  const Case cases[] = {
      {"VARCHAR(20)", stString, 20, 0},
      {"CHAR", stString, 255, 0},
      {"INTEGER", stLong, 0, 0},
      {"INT(2)", stByte, 2, 0},
      {"int(4)", stShort, 4, 0},
      {"NUMERIC(5)", stBigDecimal, 5, 0},
      {"NUMERIC(12)", stBigDecimal, 12, 0},
      {"NUMERIC(10,2)", stBigDecimal, 10, 2},
      {"DOUBLE PRECISION", stString, 255, 0},
      {"DOUBLE", stDouble, 0, 0},
      {"LONGTEXT", stAsciiStream, 0, 0},
      {"MEDIUMBLOB", stBinaryStream, 0, 0},
      {"BOOLEAN", stBoolean, 0, 0},
      {"", stString, 255, 0},
      {"VARCHAR (20)", stString, 20, 0},
      {"BIGINT", stLong, 0, 0},
      {"TINYINT", stByte, 0, 0},
      {"MONEY", stBigDecimal, 0, 0},
      {"VARBINARY(8)", stBytes, 8, 0},
      {"DATETIME", stTimestamp, 0, 6},
      {"TIME", stTime, 0, 6},
      {"DATE", stDate, 0, 0},
      {"VARCHAR(x)", stString, 255, 0},
      {"TIMESTAMP(3)", stTimestamp, 3, 3},
  };
  for (const Case& c : cases) {
    int32_t precision = -1, decimals = -1;
    EXPECT_EQ(ConvertSQLiteTypeToSQLType(c.Declared, precision, decimals), c.Type) << c.Declared;
    EXPECT_EQ(precision, c.Precision) << c.Declared;
    EXPECT_EQ(decimals, c.Decimals) << c.Declared;
  }
}

TEST(SQLiteUtilsTest, BinaryLiteralsRoundTrip) {
  EXPECT_EQ(EncodeSQLiteString(std::string("a\0'", 3)), std::string("'a%0'''"));
  EXPECT_EQ(DecodeSQLiteString("a%0'"), std::string("a\0'", 3));
  std::string every;
  for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
  for (const std::string& bytes : {every, std::string("%%0%"), std::string(), std::string("%")}) {
    const std::string literal = EncodeSQLiteString(bytes);
    ASSERT_GE(literal.size(), 2u);
    // The engine reads the literal with its doubled quotes made single.
    std::string inside;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
      inside += literal[i];
      if (literal[i] == '\'') ++i;
    }
    EXPECT_EQ(inside.find('\0'), std::string::npos);
    EXPECT_EQ(DecodeSQLiteString(inside), bytes);
  }
}

// The layer's text reaches the file as UTF-8 and comes back byte for byte,
// every byte value included; a text that is not UTF-8 (an earlier version
// of the driver stored cp1250 bytes) is taken as the layer's text.
TEST(SQLiteUtilsTest, TextsBetweenTheLayerAndTheFile) {
  std::string every;
  for (int i = 1; i < 256; ++i) every += static_cast<char>(i);
  const std::string czech = "Příliš žluťoučký kůň";
  for (const std::string& text : {every, czech, std::string("plain")}) {
    EXPECT_TRUE(text == "plain" || IsSQLiteUtf8Text(SQLiteSqlText(text)));
    EXPECT_EQ(SQLiteTextToLayer(SQLiteSqlText(text)), text);
  }
  EXPECT_FALSE(IsSQLiteUtf8Text(czech));
  EXPECT_EQ(SQLiteTextToLayer(czech), czech);
  EXPECT_EQ(SQLiteSqlText("SELECT 'Č'"), "SELECT '\xc4\x8c'");
  EXPECT_EQ(SQLiteBlobLiteral(std::string("\0\xff%'", 4)), "X'00ff2527'");
  EXPECT_EQ(SQLiteBlobLiteral(""), "X''");
}

TEST(SQLiteUtilsTest, DefaultExpressions) {
  EXPECT_EQ(SQLiteDefaultExpression("7"), "7");
  EXPECT_EQ(SQLiteDefaultExpression("'it''s'"), "'it''s'");
  EXPECT_EQ(SQLiteDefaultExpression("CURRENT_TIMESTAMP"), "CURRENT_TIMESTAMP");
  EXPECT_EQ(SQLiteDefaultExpression("x"), "'x'");
  EXPECT_EQ(SQLiteDefaultExpression("-1.5"), "-1.5");
}

}  // namespace
