/*
 * Checks Format against tables of format strings, arguments and expected texts. Items take their
 * arguments in order unless an index or a star says otherwise, and settings passed to the call
 * decide separators and currency. An item that does not fit its argument, or has none left, must
 * raise EConvertError with the whole format string in the message.
 */
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

namespace {

TEST(FormatTest, IntegersAndPadding) {
  struct Case {
    const char* format;
    int64_t value;
    const char* expected;
  };
  // Precision pads with zeros and does not count the sign, so -42 with .4 gives -0042. Width pads
  // with blanks, even when written with a leading zero as in %05d.
  const Case cases[] = {
      {"%d", 42, "42"},
      {"%d", -42, "-42"},
      {"%0.4d", 7, "0007"},
      {"%0.2d", 123, "123"},
      {"%.4d", -42, "-0042"},
      {"%05d", 42, "   42"},
      {"%5d|", 42, "   42|"},
      {"%-5d|", 42, "42   |"},
      {"%x", 255, "FF"},
      {"%.4x", 255, "00FF"},
      {"%u", 4000000000LL, "4000000000"},
      {"%d", INT64_MIN, "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
  // 32-bit arguments keep their width for unsigned and hexadecimal items.
  EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
  EXPECT_EQ(Format("%u", -1), "4294967295");
  // The same -1 as a 64-bit argument gives sixteen digits, not eight.
  EXPECT_EQ(Format("%x", int64_t{-1}), "FFFFFFFFFFFFFFFF");
}

TEST(FormatTest, DateLiteralsWithZeroPadding) {
  EXPECT_EQ(Format("'%0.4d-%0.2d-%0.2d'", {99, 1, 2}), "'0099-01-02'");
  EXPECT_EQ(Format("%0.2d:%0.2d:%0.2d", {7, 5, 0}), "07:05:00");
}

TEST(FormatTest, StringsAndMixedItems) {
  EXPECT_EQ(Format("%d.%d", {4, 1}), "4.1");
  EXPECT_EQ(Format("%s_%d", {"param", 3}), "param_3");
  EXPECT_EQ(Format("%s", std::string("čaj")), "čaj");
  EXPECT_EQ(Format("%s", std::u16string(u"čaj")), "čaj");
  EXPECT_EQ(Format("%s%s", 'x', std::string_view("yz")), "xyz");
  EXPECT_EQ(Format("%.3s|%6s|%-6s|", {"abcdef", "ab", "ab"}), "abc|    ab|ab    |");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("no items"), "no items");
  // An index also moves the position for the items after it: after %0:s the plain %s takes
  // argument 1, which is "b".
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");
  // A star takes the width from the arguments before the value, so 5 and 42 serve the first item,
  // 4 and 7 the second.
  EXPECT_EQ(Format("%*d|%-*d|", {5, 42, 4, 7}), "   42|7   |");
  // The explicit length of 4 carries the zero byte into the format. The expected literal is split
  // because \01 would be read as a single octal escape.
  EXPECT_EQ(Format(std::string("a\0%d", 4), 1), std::string("a\0"
                                                            "1",
                                                            3));
}

TEST(FormatTest, PointersUseTheFullWidthInUpperCase) {
  const auto* p = reinterpret_cast<const void*>(uintptr_t{0xABCDEF12});
  EXPECT_EQ(Format("%s <%p>", "TDbObject", p), "TDbObject <00000000ABCDEF12>");
  const auto* high = reinterpret_cast<const void*>(uintptr_t{0x7FFFDEADBEEF0010});
  EXPECT_EQ(Format("<%p>", high), "<7FFFDEADBEEF0010>");
  EXPECT_EQ(Format("%p", nullptr), "0000000000000000");
}

TEST(FormatTest, FloatItems) {
  const TFormatSettings invariant = TFormatSettings::Invariant();
  auto f = [&](const char* format, double v) { return Format(format, {v}, invariant); };
  EXPECT_EQ(f("%f", 1.0), "1.00");
  EXPECT_EQ(f("%.1f", 2.25), "2.3");    // halves round away from zero
  EXPECT_EQ(f("%.2f", 1.005), "1.00");  // 1.005 is stored just below
  // A result that rounds to zero loses its minus sign.
  EXPECT_EQ(f("%.0f", -0.4), "0");
  EXPECT_EQ(f("%8.3f|", 3.14159), "   3.142|");
  EXPECT_EQ(f("%e", 1.0), "1.00000000000000E+000");
  // For %e the precision counts all significant digits, so 3 leaves two after the point.
  EXPECT_EQ(f("%.3e", -12345.678), "-1.23E+004");
  EXPECT_EQ(f("%g", 0.5), "0.5");
  EXPECT_EQ(f("%g", 1e20), "1E020");
  EXPECT_EQ(f("%n", 1234567.891), "1,234,567.89");
  // Rounding comes before grouping: 999.5 becomes 1000 and so gains a separator.
  EXPECT_EQ(f("%.0n", 999.5), "1,000");
  EXPECT_EQ(Format("%.1f", {1.25},
                   [] {
                     TFormatSettings s = TFormatSettings::Invariant();
                     s.DecimalSeparator = ',';
                     return s;
                   }()),
            "1,3");
}

TEST(FormatTest, MoneyUsesTheCurrencySettings) {
  const TFormatSettings czech = TFormatSettings::Default();
  // The thousands separator is the byte A0. The literal is split after it because a hex escape
  // would otherwise take in the digits that follow.
  EXPECT_EQ(Format("%m", {1234.5}, czech),
            "1\xA0"
            "234.50 Kč");
  EXPECT_EQ(Format("%m", {-5.0}, czech), "-5.00 Kč");
  TFormatSettings s = czech;
  s.CurrencyString = "$";
  s.CurrencyFormat = 0;
  // Format 0 puts the sign of the currency in front, and for negative amounts uses parentheses in
  // place of the minus.
  s.NegCurrFormat = 0;
  EXPECT_EQ(Format("%.0m|%.1m", {7.0, -7.0}, s), "$7|($7.0)");
}

TEST(FormatTest, BadItemsRaiseConvertErrors) {
  struct Case {
    const char* format;
    const char* message;
  };
  const Case invalid[] = {
      {"%d", "Format '%d' invalid or incompatible with argument"},
      {"%q", "Format '%q' invalid or incompatible with argument"},
      {"abc %", "Format 'abc %' invalid or incompatible with argument"},
  };
  for (const Case& c : invalid) {
    try {
      Format(c.format, "text");
      ADD_FAILURE() << c.format;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Arguments are not converted between kinds: an integer is refused by float, string and pointer
  // items alike.
  EXPECT_THROW(Format("%f", 1), EConvertError);
  EXPECT_THROW(Format("%s", 1), EConvertError);
  EXPECT_THROW(Format("%p", 1), EConvertError);
  try {
    // The first item is served, but the second has no argument left, which has its own message.
    Format("%d %d", 1);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%d %d'");
  }
}

}  // namespace
