/*
 * Does decimal arithmetic on integers by keeping a number as a 128-bit count of units and a scale:
 * 9.675 is 9675 at scale 3. Computed results go through the private constructor, which rounds to
 * 30 places, checks the limit and strips trailing zeros. Sums and differences first bring both
 * sides to the larger scale, while products add the two scales. Doubles are read by way of
 * TryFromText and written by way of Text.
 */
#include "platform/rtl/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/arithmetic.h"

namespace {

using Int128 = __int128;

constexpr int kMaxScale = 30;

// n may be at most 38, the largest power of ten a signed 128-bit integer holds.
Int128 Pow10(int n) {
  Int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// A magnitude below this can be multiplied by ten and still fit, so TimesPow10 can check after
// each step.
const Int128 kLimit = Pow10(36);

Int128 Abs(Int128 v) { return v < 0 ? -v : v; }

Int128 Checked(Int128 v) {
  if (Abs(v) >= kLimit) RaiseIntOverflow();
  return v;
}

// v times 10^n, raising when the result reaches the limit.
Int128 TimesPow10(Int128 v, int n) {
  for (int i = 0; i < n; ++i) v = Checked(v * 10);
  return v;
}

// v divided by 10^n, halves away from zero.
Int128 DividedRounded(Int128 v, int n) {
  if (n <= 0) return v;
  const Int128 p = Pow10(n);
  const Int128 a = Abs(v);
  Int128 q = a / p;
  // For 9675 and n = 1, q starts at 967, the remainder 5 doubled reaches 10, and q becomes 968;
  // -9675 gives -968.
  if (a % p * 2 >= p) ++q;
  return v < 0 ? -q : q;
}

}  // namespace

TDecimal::TDecimal(int64_t Whole) : units_(Checked(Whole)), scale_(0) {}

TDecimal::TDecimal(Int128 Units, int Scale) : units_(Units), scale_(Scale) {
  if (scale_ > kMaxScale) {
    units_ = DividedRounded(units_, scale_ - kMaxScale);
    scale_ = kMaxScale;
  }
  Checked(units_);
  *this = Normalised();
}

// Starts from a default value because the private constructor calls this method, and using it here
// would recurse without end. Zero loses its whole scale and ends at scale 0.
TDecimal TDecimal::Normalised() const {
  TDecimal r;
  r.units_ = units_;
  r.scale_ = scale_;
  while (r.scale_ > 0 && r.units_ % 10 == 0) {
    r.units_ /= 10;
    --r.scale_;
  }
  return r;
}

Int128 TDecimal::UnitsAt(int Scale) const { return TimesPow10(units_, Scale - scale_); }

// False means text of the wrong form; a number that is too large raises instead.
bool TDecimal::TryFromText(std::string_view Text, TDecimal& Value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  Int128 units = 0;
  int scale = 0, digits = 0, dropped = 0;
  bool point = false, roundUp = false;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (point && scale == kMaxScale) {
      // Places beyond the last kept one decide the rounding only.
      if (dropped++ == 0) roundUp = c >= '5';
      continue;
    }
    units = units * 10 + (c - '0');
    // Below 10^37 one more digit still fits in 128 bits. The constructor applies the tighter limit
    // at the end.
    if (Abs(units) >= kLimit * 10) RaiseIntOverflow();
    if (point) ++scale;
  }
  if (digits == 0) return false;
  // units is still a magnitude here, so adding one rounds away from zero for both signs.
  if (roundUp) ++units;
  Value = TDecimal(negative ? -units : units, scale);
  return true;
}

TDecimal TDecimal::FromDouble(double Value) {
  if (!std::isfinite(Value)) RaiseInvalidOp();
  char buf[400];
  // Fixed notation is needed because TryFromText refuses an exponent.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed);
  TDecimal d;
  if (r.ec != std::errc() || !TryFromText(std::string_view(buf, r.ptr - buf), d))
    RaiseIntOverflow();
  return d;
}

TDecimal TDecimal::operator+(const TDecimal& Other) const {
  const int scale = std::max(scale_, Other.scale_);
  return TDecimal(Checked(UnitsAt(scale) + Other.UnitsAt(scale)), scale);
}

TDecimal TDecimal::operator-(const TDecimal& Other) const {
  const int scale = std::max(scale_, Other.scale_);
  return TDecimal(Checked(UnitsAt(scale) - Other.UnitsAt(scale)), scale);
}

TDecimal TDecimal::operator*(const TDecimal& Other) const {
  // Leaving early for zero also keeps b from being a zero divisor below.
  if (units_ == 0 || Other.units_ == 0) return TDecimal();
  // Both are below 10^36: the product fits 2^127 only while one factor is
  // below 10^2 or the two together stay under about 10^38.
  const Int128 a = Abs(units_), b = Abs(Other.units_);
  if (a > (Pow10(38) / b)) RaiseIntOverflow();
  // 64.5 times 0.15 is 645 * 15 = 9675 at scale 1 + 2 = 3, which is 9.675.
  Int128 product = units_ * Other.units_;
  int scale = scale_ + Other.scale_;
  // Places beyond the most that is kept are rounded off first.
  if (scale > kMaxScale) {
    product = DividedRounded(product, scale - kMaxScale);
    scale = kMaxScale;
  }
  return TDecimal(Checked(product), scale);
}

TDecimal TDecimal::Shifted(int Places) const {
  // A negative shift multiplies: 1.5 shifted by -2 becomes 1500 units at scale 1, which is 150.
  if (Places <= 0) return TDecimal(UnitsAt(scale_ - Places), scale_);
  return TDecimal(units_, scale_ + Places);
}

TDecimal TDecimal::Rounded(int Decimals) const {
  if (Decimals >= scale_) return *this;
  return TDecimal(DividedRounded(units_, scale_ - Decimals), Decimals);
}

std::string TDecimal::Text() const {
  // The digits from the last, with zeros up to the first whole digit.
  std::string reversed;
  Int128 a = Abs(units_);
  do {
    reversed += static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  } while (a != 0);
  while (static_cast<int>(reversed.size()) <= scale_) reversed += '0';
  std::string text = units_ < 0 ? "-" : "";
  // 5 units at scale 2 were padded to three digits, so whole is 1 and the text is "0.05".
  const int whole = static_cast<int>(reversed.size()) - scale_;
  for (int i = static_cast<int>(reversed.size()) - 1; i >= 0; --i) {
    text += reversed[static_cast<std::size_t>(i)];
    if (i == scale_ && scale_ > 0 && whole > 0) text += '.';
  }
  return text;
}

std::string TDecimal::FixedText(int Decimals) const {
  const TDecimal r = Rounded(Decimals);
  std::string text = r.Text();
  if (Decimals <= 0) return text;
  // Trailing zeros were stripped from r, so they are put back here: 12 with two decimals becomes
  // "12." and then "12.00".
  if (r.scale_ == 0) text += '.';
  text.append(static_cast<std::size_t>(Decimals - r.scale_), '0');
  return text;
}

double TDecimal::ToDouble() const { return std::strtod(Text().c_str(), nullptr); }

// UnitsAt would raise for a large value compared with one of more decimals, so the scales are
// aligned here without it. 0.5 against 0.25 compares 50 with 25.
std::strong_ordering TDecimal::operator<=>(const TDecimal& Other) const {
  const int scale = std::max(scale_, Other.scale_);
  // The smaller scale is raised step by step; a magnitude that would leave
  // the 128 bits is beyond any value of the other (below 10^36) already.
  Int128 a = units_, b = Other.units_;
  for (int s = scale_; s < scale; ++s) {
    if (Abs(a) >= Pow10(37))
      return a < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    a *= 10;
  }
  for (int s = Other.scale_; s < scale; ++s) {
    if (Abs(b) >= Pow10(37))
      return b < 0 ? std::strong_ordering::greater : std::strong_ordering::less;
    b *= 10;
  }
  return a <=> b;
}
