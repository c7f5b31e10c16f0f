// Exact texts of numbers and date-times: the float texts as the server
// writes its own, exact decimal comparison and integer reading, and
// date-time texts to the microsecond.

#include "db/core/exact_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the conversions between numbers or date-times and their texts where a rounding slip would
// change the value. Float texts must be short and still read back to the same number, and decimal
// texts are compared and cut to integers without losing digits. Date-times and durations are read
// into parts, turned into a count of days and written again, so one loop covers reader, arithmetic
// and writer together. Expected texts are written out in tables, and the bad inputs show where the
// readers refuse.
TEST(ExactText, FloatTextsAreTheShortestInTheServersLayout) {
  // Each expected text is what the server writes for the value.
  const struct {
    double Value;
    // The plain layout holds for 15 digits before the point and the exponent form starts at 1e15;
    // on the small side 1.5e-15 is still plain and 1.5e-16 is not. The last row's literal has no
    // double of its own: 9007199254740993 becomes 9007199254740992 before the call.
    const char* Text;
  } doubles[] = {
      {1e20, "1e20"},
      {1e15, "1e15"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.234567890123456e15"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "0.00001"},
      {1.5e-15, "0.0000000000000015"},
      {1.5e-16, "1.5e-16"},
      {1.2345678901234567e-7, "0.00000012345678901234566"},
      {-1e-10, "-0.0000000001"},
      {100, "100"},
      {1000, "1000"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {-0.0, "-0"},
      {9007199254740993.0, "9.007199254740992e15"},
  };
  for (const auto& c : doubles) {
    EXPECT_EQ(ShortestFloatText(c.Value), c.Text) << c.Text;
    double back = 0;
    ASSERT_TRUE(DecimalTextToFloat(ShortestFloatText(c.Value), back));
    // This comparison takes -0 and 0 as equal, so only the text check above guards the sign of
    // zero.
    EXPECT_EQ(back, c.Value) << c.Text;
  }
  // A float needs its own shortest text: widened to a double first, 0.1f would be written as
  // 0.10000000149011612.
  EXPECT_EQ(ShortestFloatText(0.1f), "0.1");
  EXPECT_EQ(ShortestFloatText(3.40282e38f), "3.40282e38");
  EXPECT_EQ(ShortestFloatText(16777216.0f), "16777216");
  EXPECT_EQ(ShortestFloatText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(ShortestFloatText(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(DecimalTextOf(std::numeric_limits<long double>::infinity()), "Infinity");
}

TEST(ExactText, DecimalTextsOfWideValues) {
  // These wide values need a long double with at least 64 bits of precision. A double would round
  // this one up to 18446744073709551616.
  EXPECT_EQ(DecimalTextOf(18446744073709551615.0L), "18446744073709551615");
  EXPECT_EQ(DecimalTextOf(-9223372036854775808.0L), "-9223372036854775808");
  EXPECT_EQ(DecimalTextOf(0.0L), "0");
  EXPECT_EQ(DecimalTextOf(1.0L + 1.0e-18L), "1.000000000000000001");
  EXPECT_EQ(FixedFloatText(12.5, 2), "12.50");
  // A value that rounds to zero loses its minus sign here, unlike in ShortestFloatText, which
  // writes -0.
  EXPECT_EQ(FixedFloatText(-0.001, 2), "0.00");
  EXPECT_EQ(FixedFloatText(1e20, 1), "100000000000000000000.0");
}

TEST(ExactText, DecimalComparisonIsExactAtAnyLength) {
  const struct {
    const char* A;
    const char* B;
    int Order;
  } cases[] = {
      {"1.00000000000000000000000001", "1.00000000000000000000000002", -1},
      {"18446744073709551615", "18446744073709551614", 1},
      {"12.50", "12.5", 0},
      {"-0.00", "0", 0},
      {"-2", "1", -1},
      {"-2", "-10", 1},
      {"1e3", "999.9999999999999999999", 1},
      {"0.001", "1e-3", 0},
      {"+7", "7.000", 0},
  };
  // Each pair is also compared the other way round, where the order must change its sign. The
  // first pair differs only in the 26th decimal, far beyond what a floating type holds, so the
  // texts themselves must be compared.
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDecimalNumberTexts(c.A, c.B), c.Order) << c.A << " " << c.B;
    EXPECT_EQ(CompareDecimalNumberTexts(c.B, c.A), -c.Order) << c.A << " " << c.B;
  }
  for (const char* bad : {"", "-", ".", "1..2", "1e", "1e+", "12a", " 1", "$1", "0x10"})
    EXPECT_FALSE(IsDecimalNumberText(bad)) << bad;
  // Digits may be missing on one side of the point but not on both: ".5" and "5." are numbers, "."
  // is not.
  for (const char* good :
       {"0", "-12.50", "+1", ".5", "5.", "1E-7", "123456789012345678901234567890"})
    EXPECT_TRUE(IsDecimalNumberText(good)) << good;
}

// The fraction is cut toward zero, so -12.99 gives -12, and the range applies to the integer part
// after the exponent is worked in: 1.5e2 is 150 and exceeds 127, while 1.27e2 is exactly 127.
TEST(ExactText, IntegerPartsFitOrSayTheyDoNot) {
  const struct {
    const char* Text;
    int64_t Minimum;
    int64_t Maximum;
    TDbIntegerFit Fit;
    int64_t Value;
  } cases[] = {
      {"12.50", INT32_MIN, INT32_MAX, ifFits, 12},
      {"-12.99", INT32_MIN, INT32_MAX, ifFits, -12},
      {"-0.5", INT32_MIN, INT32_MAX, ifFits, 0},
      {"2147483648", INT32_MIN, INT32_MAX, ifOutOfRange, 0},
      {"-2147483648", INT32_MIN, INT32_MAX, ifFits, INT32_MIN},
      {"18446744073709551615", INT64_MIN, INT64_MAX, ifOutOfRange, 0},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, ifFits, INT64_MIN},
      {"9223372036854775808", INT64_MIN, INT64_MAX, ifOutOfRange, 0},
      {"1e30", INT64_MIN, INT64_MAX, ifOutOfRange, 0},
      {"1.5e2", -128, 127, ifOutOfRange, 0},
      {"1.27e2", -128, 127, ifFits, 127},
      {"12x", INT32_MIN, INT32_MAX, ifNoNumber, 0},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(DecimalTextToInteger(c.Text, c.Minimum, c.Maximum, value), c.Fit) << c.Text;
    // The value is compared only when the number fits; for the other results the table's 0 is a
    // filler, not a promise.
    if (c.Fit == ifFits) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
  double value = 0;
  // Too large a number is reported as a failure and still leaves infinity in the result, while one
  // too small counts as read and gives zero.
  EXPECT_FALSE(DecimalTextToFloat("1e400", value));
  EXPECT_TRUE(std::isinf(value));
  EXPECT_TRUE(DecimalTextToFloat("1e-400", value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(std::signbit(value));
  // A number too small for the type is a zero of its own sign.
  EXPECT_TRUE(DecimalTextToFloat("-1e-400", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
  float single = 1;
  // This number still exists as a double but is too small for a float, so the limit of the target
  // type decides. The start value of 1 shows that the result is really written.
  EXPECT_TRUE(DecimalTextToFloat("-5e-324", single));
  EXPECT_EQ(single, 0);
  EXPECT_TRUE(std::signbit(single));
}

TEST(ExactText, DateTimesKeepTheirMicroseconds) {
  const char* texts[] = {"2004-05-06 07:08:09.123456", "9999-12-31 23:59:59.999999",
                         "0001-01-01 00:00:00.000001", "1899-12-29 06:00:00.5",
                         "2100-02-28 12:00:00"};
  for (const char* text : texts) {
    TDbMomentParts parts;
    ASSERT_TRUE(ReadDateTimeText(text, parts)) << text;
    long double days = 0;
    ASSERT_TRUE(MomentPartsToDays(parts, days)) << text;
    // With -1 decimals the fraction is written as long as needed: ".5" stays ".5", and a whole
    // second gets no point at all.
    EXPECT_EQ(TimestampText(days, -1), text) << text;
  }
  TDbMomentParts parts;
  ASSERT_TRUE(ReadDateTimeText("1899-12-29 06:00:00", parts));
  long double days = 0;
  ASSERT_TRUE(MomentPartsToDays(parts, days));
  // Before 1899-12-30 the time of day is counted away from zero: day -1 with 6 hours is -1.25, not
  // -0.75.
  EXPECT_EQ(days, -1.25L);
  EXPECT_EQ(TimestampText(days, 3), "1899-12-29 06:00:00.000");
  // The zero date can be read into parts, but it is no day of the calendar, so only the step to a
  // day count fails.
  ASSERT_TRUE(ReadDateTimeText("0000-00-00 00:00:00", parts));
  EXPECT_FALSE(MomentPartsToDays(parts, days));
  ASSERT_TRUE(ReadDateTimeText("2004-05-06", parts));
  // The reader is strict about the form: the hour needs two digits, and a fraction has at most
  // six.
  EXPECT_FALSE(ReadDateTimeText("2004-05-06 1:02:03", parts));
  EXPECT_FALSE(ReadDateTimeText("2004-05-06 01:02:03.1234567", parts));
  // Fewer digits cut the fraction (it never runs into the next day).
  ASSERT_TRUE(ReadDateTimeText("2004-12-31 23:59:59.9999", parts));
  ASSERT_TRUE(MomentPartsToDays(parts, days));
  EXPECT_EQ(TimestampText(days, 2), "2004-12-31 23:59:59.99");
  EXPECT_EQ(DateText(days), "2004-12-31");
}

// A day count held in a double far from 1899-12-30 is spaced wider than a
// microsecond: its time is written as the moment set, never a microsecond
// (or, cut to whole seconds, a second) before it; near today a double
// keeps its microseconds.
TEST(ExactText, DateTimesInADoubleAreWrittenAsSet) {
  const struct {
    int Year, Month, Day, Hour, Minute, Second, MSec;
    int Decimals;
    const char* Written;
  } cases[] = {
      {1, 1, 1, 10, 0, 0, 0, 0, "0001-01-01 10:00:00"},
      {1, 1, 1, 10, 0, 0, 0, -1, "0001-01-01 10:00:00"},
      {1, 1, 1, 23, 59, 59, 999, 3, "0001-01-01 23:59:59.999"},
      {2100, 3, 1, 12, 30, 45, 0, 6, "2100-03-01 12:30:45.000000"},
      {1582, 10, 15, 0, 0, 1, 0, 0, "1582-10-15 00:00:01"},
      {9999, 12, 31, 23, 59, 59, 0, -1, "9999-12-31 23:59:59"},
      {2024, 2, 29, 10, 0, 0, 1, -1, "2024-02-29 10:00:00.001"},
  };
  for (const auto& c : cases) {
    // Dates before 1899-12-30 have negative day counts, where the time must be subtracted.
    // ComposeDateTime does this; a plain sum would give another moment. In year 1 neighbouring
    // doubles lie about 10 microseconds apart, so the writer must find the moment that was set.
    const TDateTime value = ComposeDateTime(EncodeDate(c.Year, c.Month, c.Day),
                                            EncodeTime(c.Hour, c.Minute, c.Second, c.MSec));
    EXPECT_EQ(TimestampText(value, c.Decimals), c.Written) << c.Written;
  }
  TDbMomentParts parts;
  ASSERT_TRUE(ReadDateTimeText("2024-02-29 10:00:00.000001", parts));
  long double days = 0;
  ASSERT_TRUE(MomentPartsToDays(parts, days));
  // At about 45351 days doubles lie some 0.6 microseconds apart, so a single microsecond survives
  // and must not be rounded away.
  EXPECT_EQ(TimestampText(static_cast<double>(days), -1), "2024-02-29 10:00:00.000001");
}

TEST(ExactText, TimesRunBeyondADayAndBelowZero) {
  const struct {
    const char* Text;
    int Decimals;
    const char* Written;
  } cases[] = {
      {"00:00:00", 0, "00:00:00"},          {"24:00:00", 0, "24:00:00"},
      {"838:59:59", 0, "838:59:59"},        {"-838:59:59.999999", -1, "-838:59:59.999999"},
      {"-01:00:00", 0, "-01:00:00"},        {"12:00:00.5", 3, "12:00:00.500"},
      {"-00:00:00.25", -1, "-00:00:00.25"},
  };
  for (const auto& c : cases) {
    TDbMomentParts parts;
    ASSERT_TRUE(ReadTimeText(c.Text, parts)) << c.Text;
    // Hours are not wrapped at 24, so 838:59:59 stays one duration. In -00:00:00.25 hours, minutes
    // and seconds are all zero, and the sign must still come through.
    EXPECT_EQ(TimeText(DurationPartsToDays(parts), c.Decimals), c.Written) << c.Text;
  }
  TDbMomentParts parts;
  ASSERT_TRUE(ReadTimeText("25:00:00", parts));
  // 25 hours are a little over one day, a fraction without an exact binary form, hence the
  // comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(DurationPartsToDays(parts), 25.0 / 24);
  // Seconds are required, minutes end at 59, and a point or a minus sign must be followed by
  // digits.
  for (const char* bad : {"", "12:00", "12:60:00", "a:00:00", "12:00:00.", "-:00:00"})
    EXPECT_FALSE(ReadTimeText(bad, parts)) << bad;
}

}  // namespace
