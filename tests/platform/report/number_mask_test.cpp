#include "platform/report/number_mask.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(NumberMask, PlacesDigitsIntoTheMasksPlaces) {
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      // The masks of the reports and forms.
      {"# ### ##0.00", 1234.5, "1 234.50"},
      {"# ### ##0.00", 5.5, "5.50"},
      {"# ### ##0.00", 0, "0.00"},
      {"# ### ##0.00", 1234567.891, "1 234 567.89"},
      {"# ##0.00", 999.999, "1 000.00"},
      {"# ##0.00", 12.345, "12.35"},
      {"### ##0.00", 123456.7, "123 456.70"},
      {"## ##0.00", 0.5, "0.50"},
      {"## ##0.00", 10000, "10 000.00"},
      {"### ##0.000", 2.0625, "2.063"},
      {"### ##0.000", 2.5, "2.500"},
      {"0.00", 33.333333, "33.33"},
      {"0.00", 100, "100.00"},
      // Halves round away from zero; negative numbers keep their sign
      // unless they round to zero.
      {"0.00", 0.125, "0.13"},
      {"# ##0.00", -1234.5, "-1 234.50"},
      {"# ##0.00", -0.001, "0.00"},
      // More digits than places: all kept, grouped like the mask.
      {"## ##0.00", 1234567, "1 234 567.00"},
      {"# ##0.00", 123456789.5, "123 456 789.50"},
      {"0.00", 12345.6, "12345.60"},
      // Optional decimals and masks without decimals.
      {"# ##0.##", 1234.5, "1 234.5"},
      {"# ##0", 1234.5, "1 235"},
      {"#", 0, ""},
      {"# ##0.00", 1e20, "1E20"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumberMask(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

// A number given by its digits keeps every one of them, beyond what a
// double holds and beyond 18 digits alike.
TEST(NumberMask, PlacesEveryDigitOfANumbersText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234.50", "1 234.50"},
      {"0.00", "0.00"},
      {"-0.01", "-0.01"},
      {"99999999999999.90", "99 999 999 999 999.90"},
      {"9999999999999999999.99", "9 999 999 999 999 999 999.99"},
      {"-123456789012345678901234567890.12", "-123 456 789 012 345 678 901 234 567 890.12"},
  };
  for (const auto& [number, expected] : cases)
    EXPECT_EQ(FormatNumberTextMask("# ### ##0.00", number), expected) << number;
  EXPECT_EQ(FormatNumberTextMask("## ##0.00", "1234567.00"), "1 234 567.00");
  EXPECT_EQ(FormatNumberTextMask("#.##", "0.5"), ".5");
}

}  // namespace
