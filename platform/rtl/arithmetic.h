#pragma once
// Checked arithmetic: integer operations that raise instead of wrapping, and
// floating-point operations that raise instead of giving an infinity or NaN
// (division by zero, overflow and invalid operations are errors; underflow
// gives 0 quietly). Checks are explicit; no FPU trap is used.
//
//   EIntOverflow "Integer overflow"       EDivByZero  "Division by zero"
//   ERangeError  "Range check error"      EZeroDivide "Floating point division by zero"
//   EOverflow    "Floating point overflow"
//   EInvalidOp   "Invalid floating point operation"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

[[noreturn]] void RaiseIntOverflow();
[[noreturn]] void RaiseRangeError();
[[noreturn]] void RaiseDivByZero();
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseFloatOverflow();

// --- 64-bit integers --------------------------------------------------------

int64_t Int64Add(int64_t a, int64_t b);
// Subtraction wraps around (two's complement), it never raises.
int64_t Int64Sub(int64_t a, int64_t b);
int64_t Int64Mul(int64_t a, int64_t b);
// Truncating division; by 0 raises EDivByZero, min / -1 EIntOverflow.
int64_t Int64Div(int64_t a, int64_t b);
// Remainder with the sign of `a`; by 0 raises EDivByZero.
int64_t Int64Mod(int64_t a, int64_t b);
int64_t Int64Negate(int64_t a);
int64_t Int64Abs(int64_t a);

// Converts an integer to a narrower (or differently signed) integer type,
// raising ERangeError when the value does not fit.
template <typename To, typename From>
To RangeChecked(From value) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
  if (!std::in_range<To>(value)) RaiseRangeError();
  return static_cast<To>(value);
}

// --- Floating point ------------------------------------------------------------

// Returns `v` when it is finite; an infinity raises EOverflow, NaN EInvalidOp.
long double CheckFloat(long double v);
// a / b: 0/0 raises EInvalidOp, x/0 EZeroDivide, an infinite result EOverflow.
long double FloatDivide(long double a, long double b);
long double FloatAdd(long double a, long double b);
long double FloatSub(long double a, long double b);
long double FloatMul(long double a, long double b);

// base^exponent by repeated squaring (exponent 0 gives 1; 0^negative raises
// EZeroDivide; overflow EOverflow).
long double IntPower(long double base, int exponent);
// IntPower for integral exponents with |e| <= 2^31-1, else exp(e*ln(base));
// exponent 0 gives 1, base 0 with a positive exponent 0, base 0 with a
// negative exponent EZeroDivide, a negative base with a fractional exponent
// EInvalidOp.
long double Power(long double base, long double exponent);

// Rounding to integers; a value outside the target raises EInvalidOp.
// Round: to nearest, halves to even ("banker's rounding").
int64_t Round(long double v);
int64_t Trunc(long double v);
int32_t Ceil(long double v);
int32_t Floor(long double v);
long double Int(long double v);   // whole part, toward zero
long double Frac(long double v);  // v - Int(v)

// Elementary functions with the domain checks above.
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;
long double Sqrt(long double v);   // v < 0: EInvalidOp
long double Ln(long double v);     // v <= 0: EInvalidOp (0: EZeroDivide)
long double Log10(long double v);  // as Ln
long double Exp(long double v);    // overflow: EOverflow
long double Sin(long double v);    // |v| >= 2^63 gives 0
long double Cos(long double v);    // |v| >= 2^63 gives 0
long double Tan(long double v);
long double ArcTan(long double v);
long double ArcTan2(long double y, long double x);
long double ArcSin(long double v);  // outside [-1, 1]: EInvalidOp
long double ArcCos(long double v);  // outside [-1, 1]: EInvalidOp

// --- Random numbers (process-wide generator, thread-safe) -----------------------

// In [0, 1).
double Random();
// In [0, range); 0 when range <= 0.
int Random(int range);
// Seeds the generator from the clock (it starts with a fixed seed).
void Randomize();
// Seeds the generator with a fixed value (repeatable sequences).
void RandSeed(uint64_t seed);
