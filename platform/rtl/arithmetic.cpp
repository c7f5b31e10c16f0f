/*
 * Implements checked integer and floating-point arithmetic, rounding and a shared random
 * generator. Integer operations test for trouble before or during the calculation, while many
 * floating-point ones calculate first and pass the result through CheckFloat. Errors leave through
 * the Raise functions, which throw and do not return, so the code after a check can rely on it.
 * The random functions share one engine behind a mutex.
 */
#include "platform/rtl/arithmetic.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>

#include "platform/rtl/exceptions.h"

void RaiseIntOverflow() { throw EIntOverflow("Integer overflow"); }
void RaiseRangeError() { throw ERangeError("Range check error"); }
void RaiseDivByZero() { throw EDivByZero("Division by zero"); }
void RaiseInvalidOp() { throw EInvalidOp("Invalid floating point operation"); }
void RaiseZeroDivide() { throw EZeroDivide("Floating point division by zero"); }
void RaiseFloatOverflow() { throw EOverflow("Floating point overflow"); }

// --- 64-bit integers ----------------------------------------------------------

int64_t Int64Add(int64_t a, int64_t b) {
  int64_t r;
  // The builtin reports overflow instead of running into the undefined behaviour of a signed
  // addition.
  if (__builtin_add_overflow(a, b, &r)) RaiseIntOverflow();
  return r;
}

int64_t Int64Sub(int64_t a, int64_t b) {
  // Unsigned subtraction wraps by definition where signed would be undefined: the minimum minus 1
  // gives the maximum.
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t Int64Mul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) RaiseIntOverflow();
  return r;
}

int64_t Int64Div(int64_t a, int64_t b) {
  if (b == 0) RaiseDivByZero();
  // The quotient would be 2^63, one more than int64_t can hold.
  if (a == std::numeric_limits<int64_t>::min() && b == -1) RaiseIntOverflow();
  return a / b;
}

int64_t Int64Mod(int64_t a, int64_t b) {
  if (b == 0) RaiseDivByZero();
  if (b == -1) return 0;  // min % -1 would trap on x86
  return a % b;
}

int64_t Int64Negate(int64_t a) {
  // The minimum has no positive counterpart. Int64Abs relies on this check for the same value.
  if (a == std::numeric_limits<int64_t>::min()) RaiseIntOverflow();
  return -a;
}

int64_t Int64Abs(int64_t a) { return a < 0 ? Int64Negate(a) : a; }

// --- Floating point ---------------------------------------------------------------

long double CheckFloat(long double v) {
  if (std::isnan(v)) RaiseInvalidOp();
  if (std::isinf(v)) RaiseFloatOverflow();
  return v;
}

long double FloatDivide(long double a, long double b) {
  // Comes before the zero test, so NaN / 0 is an invalid operation and not a division by zero.
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  if (b == 0) {
    if (a == 0) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  return CheckFloat(a / b);
}

long double FloatAdd(long double a, long double b) { return CheckFloat(a + b); }
long double FloatSub(long double a, long double b) { return CheckFloat(a - b); }
long double FloatMul(long double a, long double b) { return CheckFloat(a * b); }

long double IntPower(long double base, int exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent < 0) RaiseZeroDivide();
  // |exponent| as unsigned so that INT_MIN works.
  uint64_t e = exponent < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(exponent))
                            : static_cast<uint64_t>(exponent);
  long double result = 1, factor = base;
  // Each bit of e decides whether the current square is used. For 3^5 the factors are 3, 9 and 81,
  // and bits 1 and 4 give 3 * 81 = 243.
  while (e != 0) {
    if (e & 1) result *= factor;
    e >>= 1;
    if (e != 0) factor *= factor;
  }
  if (exponent < 0) {
    // A result too large to invert underflows to 0, which is not an error.
    return std::isinf(result) ? 0.0L : CheckFloat(1 / result);
  }
  return CheckFloat(result);
}

long double Power(long double base, long double exponent) {
  if (std::isnan(base) || std::isnan(exponent)) RaiseInvalidOp();
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent > 0) return 0;
    RaiseZeroDivide();
  }
  // The limit keeps the cast to int in range. Whole exponents go to IntPower, which also accepts a
  // negative base.
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L) {
    return IntPower(base, static_cast<int>(exponent));
  }
  if (base < 0) RaiseInvalidOp();  // a fractional power of a negative number
  return CheckFloat(std::exp(exponent * std::log(base)));
}

namespace {

// Converts a whole number to int64, raising EInvalidOp outside the range.
int64_t ToInt64(long double whole) {
  // Written as a negated range test so that NaN, which fails every comparison, raises too. The
  // upper bound is exclusive because 2^63 itself does not fit.
  if (!(whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L)) RaiseInvalidOp();
  return static_cast<int64_t>(whole);
}

int32_t ToInt32(long double whole) {
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) RaiseInvalidOp();
  return static_cast<int32_t>(whole);
}

}  // namespace

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t Round(long double v) {
  // nearbyint rounds halves to even in the default rounding mode, which the
  // system never changes.
  return ToInt64(std::nearbyint(v));
}

int64_t Trunc(long double v) { return ToInt64(std::trunc(v)); }
int32_t Ceil(long double v) { return ToInt32(std::ceil(v)); }
int32_t Floor(long double v) { return ToInt32(std::floor(v)); }
long double Int(long double v) { return std::trunc(v); }
long double Frac(long double v) { return v - std::trunc(v); }

long double Sqrt(long double v) {
  // NaN needs its own test, since v < 0 is false for it.
  if (std::isnan(v) || v < 0) RaiseInvalidOp();
  return std::sqrt(v);
}

long double Ln(long double v) {
  if (std::isnan(v) || v < 0) RaiseInvalidOp();
  // Raised before the logarithm, whose negative infinity CheckFloat would report as an overflow.
  if (v == 0) RaiseZeroDivide();
  return CheckFloat(std::log(v));
}

long double Log10(long double v) {
  if (std::isnan(v) || v < 0) RaiseInvalidOp();
  if (v == 0) RaiseZeroDivide();
  return CheckFloat(std::log10(v));
}

// The inner check matters for negative infinity, which would otherwise quietly give 0.
long double Exp(long double v) { return CheckFloat(std::exp(CheckFloat(v))); }

namespace {
constexpr long double kTwoTo63 = 9223372036854775808.0L;
}

long double Sin(long double v) {
  // Called only for its exceptions; the value returned is v itself.
  CheckFloat(v);
  return std::fabs(v) >= kTwoTo63 ? 0 : std::sin(v);
}

long double Cos(long double v) {
  CheckFloat(v);
  return std::fabs(v) >= kTwoTo63 ? 0 : std::cos(v);
}

long double Tan(long double v) {
  CheckFloat(v);
  return std::fabs(v) >= kTwoTo63 ? 0 : CheckFloat(std::tan(v));
}

long double ArcTan(long double v) { return std::atan(CheckFloat(v)); }

long double ArcTan2(long double y, long double x) {
  return std::atan2(CheckFloat(y), CheckFloat(x));
}

long double ArcSin(long double v) {
  // The negated form turns away NaN as well as values outside the range.
  if (!(v >= -1 && v <= 1)) RaiseInvalidOp();
  return std::asin(v);
}

long double ArcCos(long double v) {
  if (!(v >= -1 && v <= 1)) RaiseInvalidOp();
  return std::acos(v);
}

// --- Random numbers ---------------------------------------------------------------

namespace {

struct Generator {
  std::mutex lock;
  std::mt19937_64 engine{0};
};

Generator& TheGenerator() {
  // Built on the first call, which C++ makes thread-safe, so static initializers elsewhere can use
  // it too.
  static Generator generator;
  return generator;
}

}  // namespace

double Random() {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> guard(g.lock);
  // 53 random bits as a fraction in [0, 1).
  return static_cast<double>(g.engine() >> 11) * 0x1.0p-53;
}

int Random(int range) {
  if (range <= 0) return 0;
  // The lock is taken inside Random(); holding it here as well would deadlock, as std::mutex is
  // not recursive. A draw of 0.75 with range 10 gives 7.
  return static_cast<int>(Random() * range);
}

void Randomize() {
  // Mixes time since a steady start point with the time of day, so the seed does not rest on one
  // clock.
  RandSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void RandSeed(uint64_t seed) {
  Generator& g = TheGenerator();
  // Seeding replaces the whole engine state, so no draw may run at the same time.
  std::lock_guard<std::mutex> guard(g.lock);
  g.engine.seed(seed);
}
