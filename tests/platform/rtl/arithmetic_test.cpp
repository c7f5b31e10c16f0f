/*
 * Pins down which arithmetic errors raise an exception, and which class, against those that pass
 * quietly. Integer cases sit at the edges of the 64-bit range and of the narrower types;
 * floating-point cases separate overflow, a zero divisor and an invalid operand. Apart from the
 * random generator, whose seed persists between calls, the cases are independent calls with
 * literal arguments.
 */
#include "platform/rtl/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(ArithmeticTest, CheckedInt64Operations) {
  EXPECT_EQ(Int64Add(kMax - 1, 1), kMax);
  EXPECT_THROW(Int64Add(kMax, 1), EIntOverflow);
  EXPECT_THROW(Int64Add(kMin, -1), EIntOverflow);
  // Only subtraction wraps here: kMin - 1 gives kMax, while the matching additions raise.
  EXPECT_EQ(Int64Sub(kMin, 1), kMax);  // subtraction wraps
  // 3037000499 is the largest integer whose square fits in 64 signed bits; the next one already
  // overflows.
  EXPECT_EQ(Int64Mul(3037000499LL, 3037000499LL), 9223372030926249001LL);
  EXPECT_THROW(Int64Mul(3037000500LL, 3037000500LL), EIntOverflow);
  // The result would be 2^63, one more than kMax.
  EXPECT_THROW(Int64Mul(kMin, -1), EIntOverflow);
  EXPECT_EQ(Int64Div(-7, 2), -3);
  EXPECT_THROW(Int64Div(1, 0), EDivByZero);
  EXPECT_THROW(Int64Div(kMin, -1), EIntOverflow);
  // Division truncates toward zero and the remainder takes the dividend's sign: -3 * 2 + -1 = -7.
  EXPECT_EQ(Int64Mod(-7, 2), -1);
  // The remainder is 0 although the matching division raises. The bare C++ expression is undefined
  // for this pair.
  EXPECT_EQ(Int64Mod(kMin, -1), 0);
  EXPECT_THROW(Int64Mod(1, 0), EDivByZero);
  EXPECT_EQ(Int64Negate(kMax), kMin + 1);
  EXPECT_THROW(Int64Negate(kMin), EIntOverflow);
  EXPECT_THROW(Int64Abs(kMin), EIntOverflow);
  // Repeats a call already known to throw, to check the message and class name too.
  try {
    Int64Div(1, 0);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Division by zero");
    EXPECT_STREQ(e.ClassName(), "EDivByZero");
  }
}

TEST(ArithmeticTest, NarrowingRaisesRangeErrors) {
  EXPECT_EQ(RangeChecked<int16_t>(-32768), -32768);
  EXPECT_THROW(RangeChecked<int16_t>(32768), ERangeError);
  EXPECT_EQ(RangeChecked<int32_t>(int64_t{2147483647}), 2147483647);
  EXPECT_THROW(RangeChecked<int32_t>(int64_t{2147483648}), ERangeError);
  EXPECT_THROW(RangeChecked<uint8_t>(256), ERangeError);
  // A negative source must raise, not turn into 4294967295.
  EXPECT_THROW(RangeChecked<uint32_t>(-1), ERangeError);
  EXPECT_THROW(RangeChecked<int32_t>(uint64_t{1} << 40), ERangeError);
}

TEST(ArithmeticTest, FloatErrorsRaiseInsteadOfInfinityOrNaN) {
  EXPECT_EQ(FloatDivide(1, 4), 0.25L);
  EXPECT_THROW(FloatDivide(1, 0), EZeroDivide);
  EXPECT_THROW(FloatDivide(0, 0), EInvalidOp);
  // The operands need a long double wider than double. Their product, 1e8000, exceeds even the
  // 80-bit format's limit of about 1e4932.
  EXPECT_THROW(FloatMul(1e4000L, 1e4000L), EOverflow);
  EXPECT_EQ(FloatMul(1e-4000L, 1e-4000L), 0.0L);  // underflow is quiet
  EXPECT_THROW(CheckFloat(NAN), EInvalidOp);
  EXPECT_THROW(Sqrt(-1), EInvalidOp);
  EXPECT_THROW(Ln(-1), EInvalidOp);
  // Zero is a pole of the logarithm and counts as a division by zero; a negative operand is
  // invalid instead.
  EXPECT_THROW(Ln(0), EZeroDivide);
  EXPECT_THROW(Log10(0), EZeroDivide);
  EXPECT_THROW(Exp(20000), EOverflow);
  EXPECT_THROW(ArcSin(1.5), EInvalidOp);
  EXPECT_THROW(ArcCos(-1.0001L), EInvalidOp);
  // For operands this large both functions give 0 without raising, even the cosine.
  EXPECT_EQ(Sin(1e19L), 0.0L);
  EXPECT_EQ(Cos(-1e19L), 0.0L);
  EXPECT_NEAR(static_cast<double>(ArcTan2(1, 1)), static_cast<double>(Pi / 4), 1e-15);
  EXPECT_NEAR(static_cast<double>(Log10(1000)), 3.0, 1e-15);
  EXPECT_EQ(Sqrt(2.25L), 1.5L);
}

TEST(ArithmeticTest, Powers) {
  EXPECT_EQ(IntPower(2, 10), 1024.0L);
  EXPECT_EQ(IntPower(2, -2), 0.25L);
  EXPECT_EQ(IntPower(-3, 3), -27.0L);
  EXPECT_EQ(IntPower(5, 0), 1.0L);
  EXPECT_EQ(IntPower(0, 0), 1.0L);
  EXPECT_THROW(IntPower(0, -1), EZeroDivide);
  EXPECT_THROW(IntPower(10, 100000), EOverflow);
  EXPECT_EQ(IntPower(10, -100000), 0.0L);
  EXPECT_NEAR(static_cast<double>(Power(2, 0.5L)), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(Power(-2, 3), -8.0L);
  EXPECT_EQ(Power(0, 2.5L), 0.0L);
  EXPECT_EQ(Power(7, 0), 1.0L);
  EXPECT_THROW(Power(0, -1), EZeroDivide);
  // A negative base needs a whole exponent, so this raises although -8 has the real cube root -2.
  EXPECT_THROW(Power(-8, 1.0L / 3), EInvalidOp);
  EXPECT_THROW(Power(10, 1e10L), EOverflow);
}

TEST(ArithmeticTest, RoundingHalvesToEven) {
  struct Case {
    long double value;
    int64_t round, trunc;
    int32_t ceil, floor;
  };
  // Ties show the rule: 0.5 rounds to 0 and 2.5 to 2, but 1.5 to 2.
  const Case cases[] = {
      {0.5L, 0, 0, 1, 0},    {1.5L, 2, 1, 2, 1},      {2.5L, 2, 2, 3, 2},
      {-0.5L, 0, 0, 0, -1},  {-1.5L, -2, -1, -1, -2}, {-2.5L, -2, -2, -2, -3},
      {2.4999L, 2, 2, 3, 2}, {-7.0L, -7, -7, -7, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.round) << static_cast<double>(c.value);
    EXPECT_EQ(Trunc(c.value), c.trunc) << static_cast<double>(c.value);
    EXPECT_EQ(Ceil(c.value), c.ceil) << static_cast<double>(c.value);
    EXPECT_EQ(Floor(c.value), c.floor) << static_cast<double>(c.value);
  }
  // -2^63 is the lowest int64_t and fits; +2^63 is one too high.
  EXPECT_EQ(Round(-9223372036854775808.0L), kMin);
  EXPECT_THROW(Round(9223372036854775808.0L), EInvalidOp);
  EXPECT_THROW(Trunc(NAN), EInvalidOp);
  // Ceil and Floor return 32 bits, so 3e9 is out of range for them.
  EXPECT_THROW(Ceil(3e9L), EInvalidOp);
  EXPECT_THROW(Floor(-3e9L), EInvalidOp);
  EXPECT_EQ(Frac(-1.25L), -0.25L);
  EXPECT_EQ(Int(-1.75L), -1.0L);
}

TEST(ArithmeticTest, RandomStaysInRangeAndRepeatsWithASeed) {
  RandSeed(42);
  const double first = Random();
  for (int i = 0; i < 1000; ++i) {
    const double r = Random();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    const int k = Random(10);
    EXPECT_GE(k, 0);
    EXPECT_LT(k, 10);
  }
  EXPECT_EQ(Random(0), 0);
  RandSeed(42);
  EXPECT_EQ(Random(), first);
  // Comes last, since reseeding earlier would upset the comparison above.
  Randomize();
}

}  // namespace
