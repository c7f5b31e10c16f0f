// The one text-to-value reader of the drivers, engine beside engine: each
// row is (engine, server text, column type) and what the reader gives.

#include "db/drivers/kit/text_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"

namespace {

enum Outcome { kValue, kNull, kRaises };

struct Case {
  const char* Engine;
  const char* Text;
  TDbSQLType Type;
  Outcome Result;
  long double Value;  // numbers, booleans (1/0) and day counts
};

const TDbTextValuePolicy& PolicyOf(const std::string& engine) {
  return engine == "mysql" ? kMySqlTextPolicy : kPostgreSqlTextPolicy;
}

// The value read, as a number; `isNull` and a raise are reported apart.
long double Read(const Case& c, bool& isNull) {
  const TDbTextValuePolicy& policy = PolicyOf(c.Engine);
  const TDbConversionContext context{1, 0};
  isNull = false;
  return VisitSqlType(c.Type, [&](auto tag) -> long double {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stBoolean || T == stByte || T == stShort || T == stInteger || T == stLong ||
                  T == stFloat || T == stDouble || T == stDate || T == stTime || T == stTimestamp)
      return static_cast<long double>(ReadTextValue<T>(c.Text, policy, isNull, nullptr, context));
    else if constexpr (T == stBigDecimal)
      return ReadTextValue<T>(c.Text, policy, isNull, nullptr, context).Value;
    else
      return 0;
  });
}

const long double kMarch15 = EncodeDate(2005, 3, 15);
const long double kNoon = EncodeTime(12, 30, 45, 0);
const long double kHalfSecond = 0.5L / 86400;

const Case kCases[] = {
    // Integers beyond the type: MySQL raises, PostgreSQL truncates.
    {"mysql", "300", stByte, kRaises, 0},
    {"postgresql", "300", stByte, kValue, 44},
    {"mysql", "70000", stShort, kRaises, 0},
    {"postgresql", "70000", stShort, kValue, 4464},
    {"mysql", "3000000000", stInteger, kRaises, 0},
    {"postgresql", "3000000000", stInteger, kValue, 0},
    {"mysql", "99999999999999999999", stLong, kRaises, 0},
    {"postgresql", "99999999999999999999", stLong, kValue, 0},
    {"mysql", "+42", stInteger, kValue, 42},
    {"postgresql", "-9223372036854775808", stLong, kValue, -9223372036854775807.0L - 1},
    {"mysql", "12abc", stInteger, kValue, 0},
    {"postgresql", "12abc", stInteger, kValue, 0},
    // Booleans: a fraction other than zero is true only to MySQL.
    {"mysql", "0.5", stBoolean, kValue, 1},
    {"postgresql", "0.5", stBoolean, kValue, 0},
    {"mysql", "t", stBoolean, kValue, 1},
    {"postgresql", "t", stBoolean, kValue, 1},
    {"postgresql", "f", stBoolean, kValue, 0},
    {"mysql", "yes", stBoolean, kValue, 1},
    {"postgresql", "2", stBoolean, kValue, 1},
    // Numbers: the same exact reading for both.
    {"mysql", "0.1", stDouble, kValue, 0.1},
    {"postgresql", "0.30000000000000004", stDouble, kValue, 0.30000000000000004},
    {"postgresql", "1e300", stDouble, kValue, 1e300},
    {"postgresql", "$2.5", stDouble, kValue, 2.5},
    {"postgresql", "0.1", stFloat, kValue, 0.1f},
    {"mysql", "12345678901234567890.5", stBigDecimal, kValue, 12345678901234567890.5L},
    // Dates: the zero date is null to MySQL; fractions are kept by both.
    {"mysql", "0000-00-00", stDate, kNull, 0},
    {"mysql", "2005-00-15", stDate, kNull, 0},
    {"mysql", "2005-03-15 12:30:45", stDate, kValue, kMarch15},
    {"postgresql", "2005-03-15", stDate, kValue, kMarch15},
    {"mysql", "2005-03-15 12:30:45.5", stTimestamp, kValue, kMarch15 + kNoon + kHalfSecond},
    {"postgresql", "2005-03-15 12:30:45.5", stTimestamp, kValue, kMarch15 + kNoon + kHalfSecond},
    {"mysql", "20050315123045", stTimestamp, kValue, kMarch15 + kNoon},
    {"postgresql", "20050315123045", stTimestamp, kValue, kMarch15 + kNoon},
    // Times: a fraction is kept; a time is never read as a date.
    {"mysql", "12:30:45.5", stTime, kValue, kNoon + kHalfSecond},
    {"postgresql", "12:30:45.5", stTime, kValue, kNoon + kHalfSecond},
    {"mysql", "-01:00:00", stTime, kValue, -1.0L / 24},
    {"postgresql", "2005-03-15 12:30:45", stTime, kValue, kNoon},
};

}  // namespace

TEST(TextValue, EnginesSideBySide) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.Engine) + " \"" + c.Text + "\" as type " +
                 std::to_string(static_cast<int>(c.Type)));
    bool isNull = false;
    if (c.Result == kRaises) {
      EXPECT_THROW(Read(c, isNull), EDbSQLException);
      continue;
    }
    const long double value = Read(c, isNull);
    EXPECT_EQ(isNull, c.Result == kNull);
    if (c.Result == kValue) {
      EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.Value),
                  std::fabs(static_cast<double>(c.Value)) * 1e-15 + 1e-12);
    }
  }
}

// A double text reads as the nearest double, bit for bit and with its sign:
// the server's shortest texts of 17 digits, the ends of the range,
// exponents, and the named values.
TEST(TextValue, DoublesReadAsTheNearestDoubleWithTheirSign) {
  const struct {
    const char* Text;
    double Value;
  } cases[] = {
      {"142857.14285714287", 142857.14285714287},
      {"0.30000000000000004", 0.30000000000000004},
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
      {"-2.5e-3", -2.5e-3},
      {"-0", -0.0},
      {"0.000", 0.0},
      {"-0.00000000000000000", -0.0},
      {"0.00000000000000001", 1e-17},
      {"0.0000000000000000001", 1e-19},
      {"Infinity", HUGE_VAL},
      {"-Infinity", -HUGE_VAL},
  };
  const TDbConversionContext context{1, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    bool isNull = false;
    const double value =
        ReadTextValue<stDouble>(c.Text, kPostgreSqlTextPolicy, isNull, nullptr, context);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.Value));
  }
  bool isNull = false;
  EXPECT_TRUE(
      std::isnan(ReadTextValue<stDouble>("NaN", kPostgreSqlTextPolicy, isNull, nullptr, context)));
}

// Whole numbers read exactly at every length and at the types' edges, and
// the common date-time form read as the general reading reads it (invalid
// parts and the zero date included).
TEST(TextValue, IntegersAndMomentsAtTheEdges) {
  const TDbConversionContext context{1, 0};
  struct IntegerCase {
    const char* Text;
    int64_t Value;
  };
  const IntegerCase longs[] = {
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"123456789012345678", 123456789012345678},
      {"-123456789012345678", -123456789012345678},
      {"999999999999999999", 999999999999999999},
      {"1234567890123456789", 1234567890123456789},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"+17", 17},
      {"-", 0},
      {"1-2", 0},
      {"12 ", 0},
  };
  for (const char* engine : {"mysql", "postgresql"})
    for (const IntegerCase& c : longs) {
      SCOPED_TRACE(std::string(engine) + " \"" + c.Text + "\"");
      bool isNull = false;
      EXPECT_EQ(ReadTextValue<stLong>(c.Text, PolicyOf(engine), isNull, nullptr, context), c.Value);
    }
  bool isNull = false;
  EXPECT_EQ(ReadTextValue<stInteger>("2147483647", kMySqlTextPolicy, isNull, nullptr, context),
            INT32_MAX);
  EXPECT_EQ(ReadTextValue<stInteger>("-2147483648", kMySqlTextPolicy, isNull, nullptr, context),
            INT32_MIN);
  EXPECT_THROW(ReadTextValue<stInteger>("2147483648", kMySqlTextPolicy, isNull, nullptr, context),
               EDbSQLException);
  EXPECT_EQ(ReadTextValue<stInteger>("2147483648", kPostgreSqlTextPolicy, isNull, nullptr, context),
            0);
  EXPECT_EQ(ReadTextValue<stShort>("-32768", kMySqlTextPolicy, isNull, nullptr, context), -32768);
  EXPECT_THROW(ReadTextValue<stShort>("-32769", kMySqlTextPolicy, isNull, nullptr, context),
               EDbSQLException);
  EXPECT_EQ(ReadTextValue<stShort>("-32769", kPostgreSqlTextPolicy, isNull, nullptr, context),
            32767);
  EXPECT_THROW(
      ReadTextValue<stLong>("9223372036854775808", kMySqlTextPolicy, isNull, nullptr, context),
      EDbSQLException);

  // The common form is read apart from the general reading; the same text
  // with a zero fraction goes the general way and must read alike.
  const char* const moments[] = {
      "2005-03-15 12:30:45", "1899-12-30 00:00:00", "1800-01-01 23:59:59", "2004-02-29 00:00:01",
      "9999-12-31 23:59:59", "0000-00-00 00:00:00", "2005-02-30 12:00:00", "2005-03-15 24:00:00",
      "2005-03-15 12:60:00", "2005-03-15T12:30:45", "2005-03-15 12:30:4x", "2005-13-01 00:00:00",
  };
  for (const char* text : moments) {
    SCOPED_TRACE(text);
    bool plainNull = false, generalNull = false;
    const long double plain = ReadMomentText(text, kMySqlTextPolicy, plainNull);
    const long double general =
        ReadMomentText(std::string(text) + ".0", kMySqlTextPolicy, generalNull);
    EXPECT_EQ(plainNull, generalNull);
    EXPECT_EQ(plain, general);
  }
  isNull = true;
  EXPECT_NEAR(static_cast<double>(ReadMomentText("2005-03-15 12:30:45", kMySqlTextPolicy, isNull)),
              static_cast<double>(kMarch15 + kNoon), 1e-9);
  EXPECT_FALSE(isNull);
}
