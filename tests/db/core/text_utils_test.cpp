// Text, number, boolean, byte, date-time and escaping helpers.

#include "db/core/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"

namespace {

using std::string_literals::operator""s;

// Copying the list into a vector lets one EXPECT_EQ compare count, order and content, and print
// both sides when they differ.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

TEST(TextUtils, DelimiterPositionsAndAffixes) {
  // Each character of the first argument is a delimiter by itself. Positions count from 1, so in
  // "a;b,c" the ";" is at 2 and the "," at 4, and 0 means that none was found.
  EXPECT_EQ(FirstDelimiterPos(",;", "a;b,c"), 2);
  EXPECT_EQ(LastDelimiterPos(",;", "a;b,c"), 4);
  EXPECT_EQ(FirstDelimiterPos(",;", ""), 0);
  EXPECT_EQ(LastDelimiterPos(",;", ""), 0);
  EXPECT_EQ(FirstDelimiterPos("", "a,b"), 0);
  EXPECT_EQ(FirstDelimiterPos(",", "abc"), 0);

  // The affix is the second argument. An empty one matches, letter case counts, and an affix
  // longer than the text does not match.
  EXPECT_TRUE(StartsWithText("abc", ""));
  EXPECT_TRUE(StartsWithText("abc", "ab"));
  EXPECT_FALSE(StartsWithText("Abc", "a"));
  EXPECT_FALSE(StartsWithText("a", "ab"));
  EXPECT_TRUE(EndsWithText("abc", "bc"));
  EXPECT_TRUE(EndsWithText("abc", ""));
  EXPECT_FALSE(EndsWithText("ab", "abc"));
}

TEST(TextUtils, SqlFloatTextsIgnoreTheUserSeparator) {
  // FormatSettings is global, so the separator is saved here and put back at the end. The checks
  // in between are non-fatal ones, so a failed one still lets the test reach the restoring line.
  const char saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  // The variant with a default accepts a leading "$", while SqlTextToFloat below raises for one. A
  // comma is no decimal point here even when it is the user's separator, so "12,5" gives the
  // default.
  EXPECT_EQ(SqlTextToFloatDef("$12.50", 0), 12.5L);
  EXPECT_EQ(SqlTextToFloatDef("12,5", -1), -1);
  EXPECT_EQ(SqlTextToFloatDef("", -1), -1);
  EXPECT_EQ(SqlTextToFloat("-0.25"), -0.25L);
  try {
    SqlTextToFloat("$1");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'$1' is not a valid floating point value");
  }
  EXPECT_EQ(FloatToSqlText(1234.5L), "1234.5");
  EXPECT_EQ(FloatToSqlText(-0.125L), "-0.125");
  EXPECT_EQ(FloatToSqlText(1e20L), "1E20");
  EXPECT_EQ(FloatToSqlText(1234567.0L), "1234567");
  EXPECT_EQ(FloatToSqlText(0.1L + 0.2L), "0.3");
  EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
  FormatSettings.DecimalSeparator = saved;
}

// The quick decimal reader must give the very double a correctly rounding
// parser gives, and must decline every text it cannot read exactly.
TEST(TextUtils, PlainDecimalsReadExactly) {
  // std::from_chars serves as the reference: it rounds to the nearest double and does not depend
  // on the locale.
  auto parsed = [](const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  // Comparing bytes tells -0 from 0, which "==" would treat as equal.
  auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const char* text : {"0", "-0", "7", "0.1", "-123.45", "1234.56", "142857.142857",
                           "9007199254740991", "0.000000000000000001", "000012.50"}) {
    // The 99 marks an untouched result. A declined text must leave it as it was, which the second
    // loop checks.
    double value = 99;
    ASSERT_TRUE(TryReadPlainDecimal(text, value)) << text;
    EXPECT_TRUE(sameBits(value, parsed(text))) << text;
  }
  // 9007199254740992 is 2^53 and is declined, while 2^53 - 1 is read above; a longer fraction than
  // the one accepted there is declined as well. The rest are not plain decimals: signs, blanks,
  // exponents or points without digits on both sides.
  for (const char* text : {"", "-", ".", "123.", "1.2.3", "1e5", "+1", " 1", "1 ", "0x10",
                           "9007199254740992", "0.0000000000000000001", "12,5"}) {
    double value = 99;
    EXPECT_FALSE(TryReadPlainDecimal(text, value)) << text;
    EXPECT_EQ(value, 99) << text;
  }
  // The fixed seed makes each run test the same texts, so a failure can be repeated.
  std::mt19937_64 random(20261212);
  for (int i = 0; i < 20000; ++i) {
    // Values below 10^15 stay under 2^53, so the reader has to accept every text built here.
    const uint64_t digits = random() % 1000000000000000ULL;
    const int fraction = static_cast<int>(random() % 16);
    std::string text = std::to_string(digits);
    if (fraction > 0) {
      // Zeros are added until one digit stands before the point. For 42 with five decimals, four
      // zeros give "000042", and the point goes in at index 1: "0.00042".
      if (text.size() <= static_cast<size_t>(fraction))
        text.insert(0, static_cast<size_t>(fraction) + 1 - text.size(), '0');
      text.insert(text.size() - static_cast<size_t>(fraction), ".");
    }
    if (random() % 2) text.insert(0, "-");
    double value;
    ASSERT_TRUE(TryReadPlainDecimal(text, value)) << text;
    ASSERT_TRUE(sameBits(value, parsed(text))) << text;
  }
}

// Digits taken eight at a time must read as the digit-by-digit loop reads
// them: the same run, the same stop (at any byte that is no digit, the
// neighbours of '0' and '9' and bytes with the high bit among them) and the
// same value, wrapping past 2^64 alike.
TEST(TextUtils, DigitRunsReadAsOneByOne) {
  // The unsigned subtraction covers both ends of the range with one comparison: a byte below '0'
  // wraps to a huge number and fails "<= 9". The sum is unsigned too, so its overflow is defined
  // and wraps modulo 2^64.
  auto plain = [](const char*& p, const char* end, uint64_t& digits) {
    for (; p != end && static_cast<unsigned char>(*p) - unsigned{'0'} <= 9; ++p)
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
  };
  // 0xB0 and 0xB9 are '0' and '9' with the high bit set, so a test that drops this bit would take
  // them for digits.
  const char others[] = {'/', ':', '.', '-', ' ', 'a', '\0', static_cast<char>(0xB0),
                         static_cast<char>(0xB9), static_cast<char>(0x80)};
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 50000; ++i) {
    // Lengths run from 0 to 29, enough for up to three groups of eight and a remainder. About five
    // bytes in six are digits, so both long and short runs occur.
    std::string text(random() % 30, '0');
    for (char& c : text)
      c = random() % 6 ? static_cast<char>('0' + random() % 10) : others[random() % sizeof others];
    // Starting at offsets 0 to 2 moves the groups of eight against the text; the bound on the size
    // keeps the start inside it.
    for (size_t start = 0; start < std::min<size_t>(text.size(), 3); ++start) {
      const char* const end = text.data() + text.size();
      const char* quick = text.data() + start;
      const char* slow = quick;
      // Starting from a value that is not always zero shows that the digits are appended to what
      // the caller already holds.
      uint64_t quickDigits = start, slowDigits = start;
      AccumulateDigits(quick, end, quickDigits);
      plain(slow, end, slowDigits);
      ASSERT_EQ(quick - text.data(), slow - text.data()) << text;
      ASSERT_EQ(quickDigits, slowDigits) << text;
    }
  }
  // These are digits throughout, so both pointers must reach the end. 18446744073709551615 is 2^64
  // - 1, the largest value that fits; the longest text wraps.
  for (const char* text : {"12345678", "99999999", "00000000", "123456789012345678",
                           "18446744073709551615", "98765432109876543210123"}) {
    const char* p = text;
    const char* q = text;
    uint64_t quickDigits = 0, slowDigits = 0;
    AccumulateDigits(p, text + std::strlen(text), quickDigits);
    plain(q, text + std::strlen(text), slowDigits);
    EXPECT_EQ(p, text + std::strlen(text)) << text;
    EXPECT_EQ(quickDigits, slowDigits) << text;
  }
}

TEST(TextUtils, TextToBoolean) {
  // The words match in any letter case, and a number is true when it is not zero. The whole text
  // has to match, so "yes please" and "truee" below are false.
  for (const char* text : {"yes", "YES", "y", "t", "True", "7", "-5"}) {
    EXPECT_TRUE(TextToBoolean(text)) << text;
  }
  for (const char* text : {"no", "F", "0", "", "on", "yes please", "truee"}) {
    EXPECT_FALSE(TextToBoolean(text)) << text;
  }
}

TEST(TextUtils, IsIpAddressText) {
  // Leading zeros are allowed within three digits. A part above 255 or with four digits, an empty
  // part, a sign or a blank makes the text no address.
  for (const char* text : {"192.168.0.1", "0.0.0.0", "010.000.1.255", "255.255.255.255"}) {
    EXPECT_TRUE(IsIpAddressText(text)) << text;
  }
  for (const char* text : {"256.1.1.1", "1.2.3.256", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d",
                           "1.2.3.4567", "", "1.2.3.", ".1.2.3", "1.2.3.4 ", "-1.2.3.4"}) {
    EXPECT_FALSE(IsIpAddressText(text)) << text;
  }
}

TEST(TextUtils, Splitting) {
  struct Case {
    std::string text, delimiters;
    // True takes the delimiters as one string to split at, false as a set of single characters.
    bool atString;
    std::vector<std::string> lines;
  };
  // Splitting at characters drops empty pieces: "a,,b," gives a and b. Splitting at a string keeps
  // them, except for the one after a final delimiter: "|a" gives an empty line and a, but "a::b::"
  // just a and b.
  const Case cases[] = {
      {"a,,b,", ",", false, {"a", "b"}},
      {",a;b,c", ",;", false, {"a", "b", "c"}},
      {"", ",", false, {}},
      {"abc", "", false, {"abc"}},
      {"a||b", "|", true, {"a", "", "b"}},
      {"x\\000y\\000", "\\000", true, {"x", "y"}},
      {"", "|", true, {}},
      {"|a", "|", true, {"", "a"}},
      {"a::b::", "::", true, {"a", "b"}},
      {"a\0b;c"s, ";", false, {"a\0b"s, "c"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text + " / " + test.delimiters);
    // The split functions return a new list that the caller owns, hence the unique_ptr.
    std::unique_ptr<TStringList> list(test.atString ? SplitTextAtString(test.text, test.delimiters)
                                                    : SplitText(test.text, test.delimiters));
    EXPECT_EQ(Lines(*list), test.lines);

    TStringList target;
    // The old line must be gone afterwards: the assigning forms replace the content of the list
    // instead of adding to it.
    target.Add("old line");
    if (test.atString)
      AssignSplitTextAtString(&target, test.text, test.delimiters);
    else
      AssignSplitText(&target, test.text, test.delimiters);
    EXPECT_EQ(Lines(target), test.lines);
  }
}

TEST(TextUtils, Bytes) {
  EXPECT_EQ(BufferToString("a\0b"s.data(), 3), "a\0b"s);
  // A null buffer gives an empty string even with a length above zero.
  EXPECT_EQ(BufferToString(nullptr, 3), "");
  const TByteDynArray bytes = {0, 0x41, 0xFF};
  EXPECT_EQ(BytesToString(bytes), "\0A\xFF"s);
  EXPECT_EQ(StringToBytes("\0A\xFF"s), bytes);

  const Variant array = BytesToVariant(bytes);
  ASSERT_TRUE(VarIsArray(array));
  // The array counts from 0 and its high bound is inclusive, so three bytes end at 2.
  EXPECT_EQ(VarArrayLowBound(array, 1), 0);
  EXPECT_EQ(VarArrayHighBound(array, 1), 2);
  EXPECT_EQ(VariantToBytes(array), bytes);
  EXPECT_TRUE(VariantToBytes(BytesToVariant({})).empty());

  // In turn: no array at all, elements that are variants rather than bytes, two dimensions, and a
  // low bound of 1. All must give the same message.
  const Variant wrong[] = {Variant(5), VarArrayOf({Variant(1), Variant(2)}),
                           VarArrayCreate({0, 1, 0, 1}, varByte), VarArrayCreate({1, 3}, varByte)};
  for (const Variant& value : wrong) {
    try {
      VariantToBytes(value);
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid VarByte array");
    }
  }
}

TEST(TextUtils, AnsiSqlTextToDateTime) {
  struct Case {
    const char* text;
    double value;
  };
  // The whole part counts days from 1899-12-30 and the fraction is the time of day. Before that
  // day the fraction still runs forward, so 06:00 on day -1 is -1.25 and not -0.75. Date and time
  // are judged apart: the impossible 2004-02-30 counts as 0 but keeps its ten hours, and an
  // invalid 24:00:00 or an incomplete time leaves just the date.
  const Case cases[] = {
      {"2004-05-06 07:08:09", 38113 + (7 * 3600 + 8 * 60 + 9) / 86400.0},
      {"2004-05-06", 38113},
      {"07:08:09", (7 * 3600 + 8 * 60 + 9) / 86400.0},
      {"1899-12-29 06:00:00", -1.25},
      {"2004-02-30 10:00:00", 10 / 24.0},
      {"2004-05-06 24:00:00", 38113},
      {"0000-00-00 00:00:00", 0},
      {"2004/05/06T07:08:09", 38113 + (7 * 3600 + 8 * 60 + 9) / 86400.0},
      {"", 0},
      {"garbage text", 0},
      {"2004-05-06 07:0", 38113},
  };
  for (const Case& test : cases) {
    // The tolerance of 1e-9 days is under a tenth of a millisecond, enough for the rounding of the
    // fractions.
    EXPECT_NEAR(AnsiSqlTextToDateTime(test.text), test.value, 1e-9) << test.text;
  }
  // Parts of a second are cut off, not rounded: 9.6 seconds are written as 09.
  EXPECT_EQ(DateTimeToAnsiSqlText(38113 + (7 * 3600 + 8 * 60 + 9.6) / 86400.0),
            "2004-05-06 07:08:09");
  EXPECT_EQ(DateTimeToAnsiSqlText(-1.25), "1899-12-29 06:00:00");
  EXPECT_EQ(DateTimeToAnsiSqlText(0), "1899-12-30 00:00:00");
}

TEST(TextUtils, BackslashEscaping) {
  struct Case {
    std::string plain, encoded;
  };
  // Encoding changes the zero byte, both quotes and the backslash; a newline or the byte 0x01
  // stays as it is. These pairs hold in both directions.
  const Case cases[] = {
      {"a\0'"s, "a\\000\\'"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"c:\\dir", "c:\\\\dir"},
      {"line\nnext\x01", "line\nnext\x01"},
      {"", ""},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(EncodeBackslashText(test.plain), test.encoded);
    EXPECT_EQ(DecodeBackslashText(test.encoded), test.plain);
  }
  // One byte for the letter, four for the escaped zero byte and two for the quote make seven.
  EXPECT_EQ(EncodeBackslashText("a\0'"s).size(), 7u);

  struct Decode {
    std::string encoded, plain;
  };
  // Decoding accepts more than encoding writes. An octal escape needs three digits, so "\1" and
  // "\12" stay unchanged, and it keeps the low eight bits: 777 is 511, which leaves 0xFF. An
  // unknown letter just loses its backslash, and a backslash at the end of the text is kept.
  const Decode decodes[] = {
      {"\\n\\r\\t", "\n\r\t"}, {"\\q", "q"},   {"\\101", "A"},     {"\\777", "\xFF"},
      {"ab\\", "ab\\"},        {"\\1", "\\1"}, {"x\\12", "x\\12"}, {"\\\\", "\\"},
  };
  for (const Decode& test : decodes) {
    EXPECT_EQ(DecodeBackslashText(test.encoded), test.plain) << test.encoded;
  }
}

}  // namespace
