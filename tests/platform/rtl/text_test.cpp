/*
 * Pins the text routines for 1-based substrings, trimming, case mapping, quoting, replacing and
 * integer conversion. Czech text appears as cp1250 bytes, as UTF-8 and as UTF-16, and each form
 * has its own case functions. The first test checks how the compiler encodes narrow literals; the
 * later tests with accented letters rest on it. Tables hold the edge cases, and a failed row is
 * reported with its input while the loop goes on.
 */
#include "platform/rtl/text.h"

#include <gtest/gtest.h>

#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"

namespace {

TEST(TextTest, CzechLiteralsAreCp1250Bytes) {
  // Each accented letter must compile to one cp1250 byte. If the compiler's execution character
  // set were UTF-8, these checks would fail first and explain failures further down.
  EXPECT_EQ(std::string("Š"), "\x8A");
  EXPECT_EQ(std::string("š"), "\x9A");
  EXPECT_EQ(std::string("žluťoučký"), "\x9Elu\x9Dou\xE8k\xFD");
}

TEST(TextTest, CopyPosDeleteInsert) {
  // Positions count from 1. A start of 0 is taken as 1 without shortening the count, a count past
  // the end is cut, and a negative count gives "".
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 5, 10), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, -1), "");
  EXPECT_EQ(Copy(std::string("a\0b", 3), 2, 2), std::string("\0b", 2));

  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  // The search starts at position 4, yet the result still counts from the start of the text. A
  // start of 7 lies behind the six characters and finds nothing.
  EXPECT_EQ(PosEx("cd", "abcdcd", 4), 5);
  EXPECT_EQ(PosEx("cd", "abcdcd", 7), 0);

  std::string s = "abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  // A start behind the end deletes nothing, whereas Insert below moves such a position back to the
  // end and appends.
  Delete(s, 10, 1);
  EXPECT_EQ(s, "adef");
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYdef");
  Insert("!", s, 100);
  EXPECT_EQ(s, "aXYdef!");
  EXPECT_EQ(StringOfChar('-', 3), "---");
}

TEST(TextTest, TrimRemovesControlCharactersAndBlanksOnly) {
  EXPECT_EQ(Trim(" \t\r\n ab c \x01"), "ab c");
  EXPECT_EQ(TrimLeft("  ab  "), "ab  ");
  EXPECT_EQ(TrimRight("  ab  "), "  ab");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is above 32
  EXPECT_EQ(Trim("   "), "");
}

TEST(TextTest, AsciiCaseMappingLeavesAccentedLettersAlone) {
  EXPECT_EQ(UpperCase("abc žluť"), "ABC žLUť");
  EXPECT_EQ(LowerCase("ABC ŽLUŤ"), "abc ŽluŤ");
}

TEST(TextTest, Cp1250CaseMapping) {
  EXPECT_EQ(AnsiUpperCase("žluťoučký kůň"), "ŽLUŤOUČKÝ KŮŇ");
  EXPECT_EQ(AnsiLowerCase("ŽLUŤOUČKÝ KŮŇ"), "žluťoučký kůň");
  // Every letter pair of the code page, and the bytes that must not change.
  const std::string lower = "šśťžźłąşľżŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ";
  const std::string upper = "ŠŚŤŽŹŁĄŞĽŻŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢ";
  EXPECT_EQ(AnsiUpperCase(lower), upper);
  EXPECT_EQ(AnsiLowerCase(upper), lower);
  EXPECT_EQ(AnsiUpperCase("ß×÷µ\xFF"), "ß×÷µ\xFF");
  EXPECT_EQ(AnsiLowerCase("ß×÷µ\xFF"), "ß×÷µ\xFF");
  // Going down, up and down again must end where the first step did, for all 256 bytes. This
  // catches a byte whose upper-case partner maps back to a different letter.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(AnsiLowerChar(AnsiUpperChar(AnsiLowerChar(c))), AnsiLowerChar(c)) << b;
  }
}

TEST(TextTest, Utf8CaseMapping) {
  // Narrow literals are cp1250, so they are converted before the UTF-8 function sees them. In the
  // second check C4 would open a two-byte character, but "z" cannot continue it, so C4 stays and
  // "z" is still mapped.
  EXPECT_EQ(Utf8UpperCase(Cp1250ToUtf8("žluťoučký kůň čáp")), Cp1250ToUtf8("ŽLUŤOUČKÝ KŮŇ ČÁP"));
  // Bytes that are no UTF-8 stay.
  EXPECT_EQ(Utf8UpperCase("a\xFF\xC4z"), "A\xFF\xC4Z");
}

TEST(TextTest, WideCaseMapping) {
  EXPECT_EQ(WideUpperCase(u"žluťoučký kůň"), u"ŽLUŤOUČKÝ KŮŇ");
  EXPECT_EQ(WideLowerCase(u"ŽLUŤOUČKÝ KŮŇ"), u"žluťoučký kůň");
  // Some pairs leave their block: U+00FF maps to U+0178. The dotless U+0131 becomes a plain "I",
  // which does not map back to it, so it is missing from the lower-case check below.
  EXPECT_EQ(
      WideUpperCase(u"\x00E0\x00E8\x00F1\x00F8\x00FF \x0101 \x0131 \x013E \x03C9 \x0436 \x0451"),
      u"\x00C0\x00C8\x00D1\x00D8\x0178 \x0100 I \x013D \x03A9 \x0416 \x0401");
  EXPECT_EQ(WideLowerCase(u"\x00C0\x00C8\x00D1\x00D8\x0178 \x0100 \x013D \x03A9 \x0416 \x0401"),
            u"\x00E0\x00E8\x00F1\x00F8\x00FF \x0101 \x013E \x03C9 \x0436 \x0451");
}

TEST(TextTest, QuotingDoublesAndUndoublesQuotes) {
  EXPECT_EQ(AnsiQuotedStr("it's", '\''), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("", '"'), "\"\"");

  struct Case {
    const char* text;
    const char* result;
    int consumed;
  };
  // The consumed count refers to the source, quotes included: 'it''s' takes 7 characters to give
  // the 4 of "it's", and " rest" is left alone.
  const Case cases[] = {
      {"'it''s' rest", "it's", 7},
      {"'a'b'", "a", 3},  // a lone quote ends the text
      {"''", "", 2},
      {"'open", "open", 5},  // no closing quote: what was read
      {"plain", "", 0},      // no opening quote: nothing
      {"''''", "'", 4},
  };
  for (const Case& c : cases) {
    // Starting at -1 proves that the function writes the count even when it is 0.
    int consumed = -1;
    EXPECT_EQ(AnsiExtractQuotedStr(c.text, '\'', &consumed), c.result) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  // Text without quotes comes back unchanged here, while AnsiExtractQuotedStr gives "" for it.
  EXPECT_EQ(AnsiDequotedStr("ab", '\''), "ab");
}

TEST(TextTest, StringReplaceFlags) {
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", 0), "a+b-c");
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
  EXPECT_EQ(StringReplace("Žák žák", "žák", "x", rfReplaceAll), "Žák x");
  EXPECT_EQ(StringReplace("Žák žák", "žák", "x", rfReplaceAll | rfIgnoreCase), "x x");
  // The search goes on behind each replaced piece, so the first two letters become "b" and the
  // single "a" left over stays.
  EXPECT_EQ(StringReplace("aaa", "aa", "b", rfReplaceAll), "ba");
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(TextTest, IntegerTexts) {
  EXPECT_EQ(IntToStr(0), "0");
  // The lowest value is written as a subtraction because 9223372036854775808 alone does not fit a
  // long long.
  EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is a minimum width: longer numbers are not cut. A negative number shows
  // all 64 bits, hence sixteen digits for -1.
  EXPECT_EQ(IntToHex(0x1234, 2), "1234");
  EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFFFFFFFFFF");
}

TEST(TextTest, StrictIntegerConversion) {
  struct Case {
    const char* text;
    bool valid;
    int value;
  };
  // Hexadecimal text may use all 32 bits, so $FFFFFFFF is -1, while the decimal 2147483648 is one
  // too many. Blanks are accepted in front but not behind.
  const Case cases[] = {
      {"123", true, 123},
      {"-123", true, -123},
      {"+7", true, 7},
      {"  42", true, 42},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$FF", true, 255},
      {"0x10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"42 ", false, 0},
      {"4 2", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1.0", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    // The 99 shows that a failed conversion leaves the variable untouched.
    int v = 99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    } else {
      EXPECT_EQ(v, 99) << c.text;
      EXPECT_EQ(StrToIntDef(c.text, -5), -5) << c.text;
      try {
        StrToInt(c.text);
        ADD_FAILURE() << c.text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
      }
    }
  }
}

TEST(TextTest, Int64Conversion) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), -9223372036854775807LL - 1);
  EXPECT_EQ(StrToInt64("5000000000"), 5000000000LL);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 0), 0);
  EXPECT_EQ(StrToInt64Def("x", 3), 3);
  EXPECT_EQ(StrToIntDef("5000000000", 0), 0);  // out of 32-bit range
  EXPECT_THROW(StrToInt64("1e3"), EConvertError);
}

}  // namespace
