#pragma once
// Exact decimal numbers, for money: a whole count of units of 10^-Scale
// (Scale 0..30). Sums, differences and products are exact; rounding to a
// number of decimals takes halves away from zero (9.675 to 9.68, -0.005 to
// -0.01). Texts use "." as the decimal separator. A binary value is read
// through the shortest text that reads back to it, so a price a column keeps
// as a double is the decimal that was typed (64.5, not 64.4999...).
//
// A value of 10^36 or more in magnitude raises EIntOverflow ("Integer
// overflow"); a NaN or an infinity read from a double raises EInvalidOp.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class TDecimal {
 public:
  TDecimal() = default;
  explicit TDecimal(int64_t Whole);

  // "[+|-]digits[.digits]" or "[+|-].digits", nothing else (no blanks, no
  // exponent); false leaves `Value` as it was. More than 30 decimals are
  // rounded to 30.
  static bool TryFromText(std::string_view Text, TDecimal& Value);
  // The shortest decimal that reads back to `Value` (0.1 is 0.1).
  static TDecimal FromDouble(double Value);

  TDecimal operator+(const TDecimal& Other) const;
  TDecimal operator-(const TDecimal& Other) const;
  TDecimal operator*(const TDecimal& Other) const;
  TDecimal& operator+=(const TDecimal& Other) { return *this = *this + Other; }
  // The value divided by 10^Places (Places >= 0), exactly: 64.5 shifted by
  // 2 is 0.645.
  TDecimal Shifted(int Places) const;
  // Rounded to `Decimals` places (0..30), halves away from zero.
  TDecimal Rounded(int Decimals) const;

  // Without trailing zeros ("9.675", "-0.5", "12", "0").
  std::string Text() const;
  // Rounded to `Decimals` places and written with exactly that many
  // ("9.68", "0.50", "-3"); never "-0.00".
  std::string FixedText(int Decimals) const;
  // The nearest double.
  double ToDouble() const;

  bool IsZero() const { return units_ == 0; }
  bool IsNegative() const { return units_ < 0; }
  std::strong_ordering operator<=>(const TDecimal& Other) const;
  bool operator==(const TDecimal& Other) const { return (*this <=> Other) == 0; }

 private:
  TDecimal(__int128 Units, int Scale);
  // The same value with `Scale` places (Scale >= scale_).
  __int128 UnitsAt(int Scale) const;
  TDecimal Normalised() const;
  __int128 units_ = 0;
  int scale_ = 0;
};
