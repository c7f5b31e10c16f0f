/*
 * Checks that TDecimal keeps decimal digits exactly, where a double would hold a nearby binary
 * value. Texts and doubles are turned into decimals, calculated with or compared, and the result
 * is checked as text, either the shortest form or one with fixed places. Results that need too
 * many digits must raise and not lose their leading digits.
 */
#include "platform/rtl/decimal.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/exceptions.h"

namespace {

// Reads a literal for the tests. A malformed text marks the test as failed but still returns; an
// overflow exception passes through to the caller, which EXPECT_THROW relies on.
TDecimal D(const char* text) {
  TDecimal d;
  EXPECT_TRUE(TDecimal::TryFromText(text, d)) << text;
  return d;
}

TEST(DecimalTest, ReadsAndWritesTexts) {
  struct Case {
    const char* text;
    const char* shortest;
  };
  const Case cases[] = {{"0", "0"},
                        {"-0.00", "0"},
                        {"12.50", "12.5"},
                        {"+7", "7"},
                        {".5", "0.5"},
                        {"-3.", "-3"},
                        {"0.0001", "0.0001"},
                        {"-0.05", "-0.05"},
                        {"9999.99", "9999.99"},
                        // beyond 30 places: rounded to 30, halves away
                        {"0.0000000000000000000000000000015", "0.000000000000000000000000000002"}};
  for (const Case& c : cases) EXPECT_EQ(D(c.text).Text(), c.shortest) << c.text;
  for (const char* bad : {"", "-", ".", "1.2.3", "1e5", " 1", "1,5", "--1", "0x10"}) {
    TDecimal d(7);
    EXPECT_FALSE(TDecimal::TryFromText(bad, d)) << bad;
    EXPECT_EQ(d.Text(), "7") << "left as it was";
  }
  // A number too large to hold raises, whereas malformed text only returns false.
  EXPECT_THROW(D("1000000000000000000000000000000000000"), EIntOverflow);
}

TEST(DecimalTest, DoublesReadAsTheirShortestText) {
  EXPECT_EQ(TDecimal::FromDouble(64.5).Text(), "64.5");
  EXPECT_EQ(TDecimal::FromDouble(0.1).Text(), "0.1");
  EXPECT_EQ(TDecimal::FromDouble(9.675).Text(), "9.675");
  // The double sum is not the double nearest to 0.3, so its shortest text shows the extra digits.
  // The decimal sum in the next test gives 0.3.
  EXPECT_EQ(TDecimal::FromDouble(0.1 + 0.2).Text(), "0.30000000000000004");
  EXPECT_EQ(TDecimal::FromDouble(-1234567.89).Text(), "-1234567.89");
  EXPECT_EQ(TDecimal::FromDouble(1e20).Text(), "100000000000000000000");
  EXPECT_THROW(TDecimal::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  EXPECT_THROW(TDecimal::FromDouble(1e300), EIntOverflow);
  EXPECT_DOUBLE_EQ(D("49.37").ToDouble(), 49.37);
}

// Row values of money: price / 100 x share, rounded half away from zero.
TEST(DecimalTest, ExactArithmeticAndRoundingHalfAwayFromZero) {
  struct Case {
    const char* price;
    const char* share;
    const char* value;  // rounded to 2 places
  };
  // Shifted(2) divides by 100 without loss. For the first row 64.50 becomes 0.645, times 15 is
  // 9.675, which rounds to 9.68. The row with 49.5 gives 0.00495, which is below half a cent and
  // rounds to 0.00.
  const Case cases[] = {{"64.50", "15", "9.68"},   {"1.50", "33", "0.50"},
                        {"12.35", "33", "4.08"},   {"72.30", "50", "36.15"},
                        {"10.10", "35", "3.54"},   {"0.01", "50", "0.01"},
                        {"0.01", "49.5", "0.00"},  {"9999.99", "100", "9999.99"},
                        {"-64.50", "15", "-9.68"}, {"2.675", "100", "2.68"}};
  for (const Case& c : cases)
    EXPECT_EQ((D(c.price).Shifted(2) * D(c.share)).FixedText(2), c.value)
        << c.price << " x " << c.share;
  // Sums are exact: 0.1 + 0.2 is 0.3.
  EXPECT_EQ((D("0.1") + D("0.2")).Text(), "0.3");
  EXPECT_EQ((D("36.15") + D("9.68") + D("3.54")).FixedText(2), "49.37");
  EXPECT_EQ((D("1") - D("1.005")).Text(), "-0.005");
  EXPECT_EQ((D("1") - D("1.005")).FixedText(2), "-0.01");
  EXPECT_EQ(D("-0.004").FixedText(2), "0.00") << "no negative zero";
  EXPECT_EQ(D("2.5").FixedText(0), "3");
  EXPECT_EQ(D("-2.5").FixedText(0), "-3");
  EXPECT_EQ(D("3").FixedText(3), "3.000");
  // A negative shift moves the point the other way, multiplying by 100.
  EXPECT_EQ(D("12.5").Shifted(-2).Text(), "1250");
  // A product with more than 30 places keeps 30, rounded.
  EXPECT_EQ((D("0.000000000000001") * D("0.0000000000000015")).Text(),
            "0.000000000000000000000000000002");
  EXPECT_THROW(D("100000000000000000000") * D("100000000000000000000"), EIntOverflow);
  EXPECT_THROW(D("999999999999999999999999999999999999") + D("1"), EIntOverflow);
}

TEST(DecimalTest, ComparesByValue) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("-0.01"), D("0"));
  // Written out to the same 30 places, the two values would need more than 60 digits, yet
  // comparing them must give an answer and not overflow.
  EXPECT_GT(D("100000000000000000000000000000000000"), D("0.000000000000000000000000000001"));
  EXPECT_LT(D("-100000000000000000000000000000000000"), D("0.000000000000000000000000000001"));
  EXPECT_TRUE(D("0.000").IsZero());
  EXPECT_TRUE(D("-0.5").IsNegative());
}

}  // namespace
