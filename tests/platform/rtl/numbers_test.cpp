/*
 * Checks conversion between floating point numbers and text in both directions. Tables of cases
 * cover the general format, the named formats, parsing and picture strings, and the separators
 * come from a TFormatSettings value or the global default. One test changes the process locales to
 * show that they have no influence on the texts, and puts them back at the end.
 */
#include "platform/rtl/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <memory>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

namespace {

TEST(NumbersTest, FloatToStrGeneralFormat) {
  struct Case {
    long double value;
    const char* expected;
  };
  // Values are rounded to 15 significant digits, so 0.1 + 0.2 gives 0.3. Plain notation ends below
  // 1E15 and reaches down to 0.00001; outside that range an exponent is written without plus sign
  // or padding. Negative zero loses its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {-1.5, "-1.5"},
      {100.0, "100"},
      {12345.678, "12345.678"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {9999999999999999.0, "1E16"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e20, "1E20"},
      {-2.5e100, "-2.5E100"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {1234.5L, "1234.5"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.expected;
}

TEST(NumbersTest, SeparatorComesFromTheSettings) {
  TFormatSettings comma = TFormatSettings::Invariant();
  comma.DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(1.5, comma), "1,5");
  EXPECT_EQ(FloatToStr(1.5), "1.5");  // the global default is "."
  long double v = 0;
  EXPECT_TRUE(TryStrToFloat("1,5", v, comma));
  EXPECT_EQ(v, 1.5L);
  // With a comma set, the point is no longer accepted as a decimal separator.
  EXPECT_FALSE(TryStrToFloat("1.5", v, comma));
}

TEST(NumbersTest, FloatToStrFFormats) {
  const TFormatSettings inv = TFormatSettings::Invariant();
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2, inv), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2, inv), "1,234.57");
  EXPECT_EQ(FloatToStrF(-1234567.0, ffNumber, 15, 0, inv), "-1,234,567");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2, inv), "0.00");
  // 0.125 is exact in binary, so this is a true tie, and it rounds away from zero.
  EXPECT_EQ(FloatToStrF(0.125, ffFixed, 15, 2, inv), "0.13");
  // For exponents the last number is the least count of exponent digits: 2 gives E+03 here, and 0
  // gives E-4 in the next check. The precision counts all significant digits.
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2, inv), "1.235E+03");
  EXPECT_EQ(FloatToStrF(0.00012, ffExponent, 3, 0, inv), "1.20E-4");
  EXPECT_EQ(FloatToStrF(123.456, ffGeneral, 4, 0, inv), "123.5");
  // Six integer digits do not fit a precision of 4, so the general format turns to an exponent,
  // padded to two digits but without a plus.
  EXPECT_EQ(FloatToStrF(123456.0, ffGeneral, 4, 2, inv), "1.235E05");
  // Too large for 15 digits, so the fixed format falls back to the general one.
  EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2, inv), "1E20");
  EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2, TFormatSettings::Default()), "-5.00 Kč");
}

TEST(NumbersTest, StrToFloat) {
  struct Case {
    const char* text;
    bool valid;
    long double value;
  };
  // Spaces around the number are allowed, inside it they are not. A value too small to hold
  // becomes 0 and is valid, while one too large is refused.
  const Case cases[] = {
      {"1.5", true, 1.5L},     {" -2.5e3 ", true, -2500.0L},
      {"+7", true, 7.0L},      {".5", true, 0.5L},
      {"5.", true, 5.0L},      {"1E-2", true, 0.01L},
      {"1e-5000", true, 0.0L}, {"0", true, 0.0L},
      {"1,5", false, 0},       {"1.2.3", false, 0},
      {"", false, 0},          {"-", false, 0},
      {".", false, 0},         {"1e", false, 0},
      {"1e+", false, 0},       {"inf", false, 0},
      {"nan", false, 0},       {"0x10", false, 0},
      {"1 000", false, 0},     {"1e5000", false, 0},
      {"$5", false, 0},
  };
  for (const Case& c : cases) {
    // A marker value: a failed conversion must leave the variable as it was.
    long double v = -1;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1) << c.text;
      EXPECT_EQ(StrToFloatDef(c.text, 9), 9) << c.text;
    }
  }
  double d;
  EXPECT_TRUE(TryStrToFloat("0.1", d));
  EXPECT_EQ(d, 0.1);
  EXPECT_FALSE(TryStrToFloat("1e400", d));  // beyond double
  try {
    StrToFloat("1,5");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
  }
}

TEST(NumbersTest, ShortestRoundTripOfTypicalPrices) {
  for (const char* text : {"0.01", "19.99", "1234.56", "0.3", "1E-6", "123456789.123"}) {
    // The texts must be in the form FloatToStr itself writes, hence 1E-6 and not 0.000001.
    EXPECT_EQ(FloatToStr(StrToFloat(text)), text);
  }
}

// A C++ locale whose decimal point is ",".
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three. Code that followed this locale would write 1234567.25 as 1.234.567,25.
  std::string do_grouping() const override { return "\3"; }
};

TEST(NumbersTest, TextsDoNotDependOnTheProcessLocale) {
  // The C++ global locale always, and a C locale with a comma decimal
  // separator where the machine has one.
  const std::locale savedGlobal =
      std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  // Copied at once, because later setlocale calls may overwrite the returned text.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // Stops at the first locale the machine has installed. If there is none, the C locale stays
  // unchanged and only the C++ one is tested.
  for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "cs_CZ", "de_DE"}) {
    if (std::setlocale(LC_ALL, name)) break;
  }
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(1234567.25), "1234567.25");
  EXPECT_EQ(StrToFloat("2.25"), 2.25L);
  EXPECT_FALSE(TryStrToFloat("2,25", *std::make_unique<long double>()));
  EXPECT_EQ(FloatToStrF(1234.5, ffFixed, 15, 2), "1234.50");
  // Both locales belong to the whole process, so they are put back for the tests that follow.
  std::setlocale(LC_ALL, savedC.c_str());
  std::locale::global(savedGlobal);
}

TEST(NumbersTest, FormatFloatPictures) {
  const TFormatSettings inv = TFormatSettings::Invariant();
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  };
  // A 0 always prints a digit and a # only when needed, so 0.4 with "#" rounds to nothing at all.
  // Semicolons split the picture into positive, negative and zero sections; the negative one
  // supplies its own marks, so -1234.5 shows brackets and no minus. Quoted text is copied as it
  // is. An empty picture, or a value as large as 1e20, gives the general format.
  const Case cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"0.00", -0.001, "0.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 12.3, "12.30"},
      {"0.###", 2.5, "2.5"},
      {"0.###", 2.0, "2"},
      {"000", 7, "007"},
      {"#", 0.4, ""},
      {"0", -2.5, "-3"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"#,##0.00;(#,##0.00);zero", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00);zero", 0, "zero"},
      {"0 'Kč'", 5, "5 Kč"},
      {"\"cena: \"0.0", 5, "cena: 5.0"},
      {"", 1.5, "1.5"},
      {"#,##0", 1e20, "1E20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.picture, c.value, inv), c.expected) << c.picture << " " << c.value;
  }
}

}  // namespace
