/*
 * Checks conversion between cp1250, the cp852 OEM page, UTF-8 and UTF-16. Plain string literals
 * serve as cp1250 bytes and u8 or u literals as Unicode, so the tests need cp1250 as the execution
 * character set. Round trips over all 256 byte values show that nothing is lost where that is
 * promised; the other tests fix what replaces text that has no counterpart.
 */
#include "platform/rtl/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In C++20 a u8 literal consists of char8_t and does not convert to const char*, hence the cast.
// The string ends at the first zero byte.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(CodePageTest, Cp1250AndUtf8RoundTrip) {
  EXPECT_EQ(Cp1250ToUtf8("Příliš žluťoučký kůň €"), Utf8(u8"Příliš žluťoučký kůň €"));
  EXPECT_EQ(Utf8ToCp1250(Utf8(u8"Příliš žluťoučký kůň €")), "Příliš žluťoučký kůň €");
  // Every byte survives the round trip, the unused ones included.
  std::string all;
  // The counter is an int because an 8-bit one could never reach 256.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
  EXPECT_EQ(Utf16ToCp1250(Cp1250ToUtf16(all)), all);
}

TEST(CodePageTest, ByteValuesOfTheTable) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {{0x80, u'€'}, {0x8A, u'Š'}, {0x8C, u'Ś'}, {0x8D, u'Ť'}, {0x8E, u'Ž'},
                        {0x8F, u'Ź'}, {0x9A, u'š'}, {0x9E, u'ž'}, {0xA3, u'Ł'}, {0xA5, u'Ą'},
                        {0xAA, u'Ş'}, {0xAF, u'Ż'}, {0xB3, u'ł'}, {0xB9, u'ą'}, {0xBC, u'Ľ'},
                        {0xBE, u'ľ'}, {0xC8, u'Č'}, {0xD7, u'×'}, {0xD8, u'Ř'}, {0xDF, u'ß'},
                        {0xE8, u'č'}, {0xF7, u'÷'}, {0xF8, u'ř'}, {0xFF, u'˙'}, {0x81, 0x81}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1250ToUnicode(static_cast<char>(c.byte)), c.unicode) << int(c.byte);
    char back = 0;
    // Each pair is checked in both directions, so a wrong entry in either mapping shows up.
    EXPECT_TRUE(UnicodeToCp1250(c.unicode, back));
    EXPECT_EQ(static_cast<unsigned char>(back), c.byte);
  }
}

TEST(CodePageTest, UnmappableAndInvalidBecomeQuestionMarks) {
  // The literal is split so that "b" is not read as another hex digit of the escape. Three bytes
  // form one character and give one question mark.
  EXPECT_EQ(Utf8ToCp1250(Utf8(u8"a\xE6\x97\xA5"
                              "b")),
            "a?b");
  EXPECT_EQ(Utf8ToCp1250(Utf8(u8"\xF0\x9F\x98\x80")), "?");
  EXPECT_EQ(Utf8ToCp1250("\xC3"), "?");            // truncated sequence
  // Malformed input is replaced byte by byte, unlike a valid character, which gives a single mark.
  EXPECT_EQ(Utf8ToCp1250("\xC0\xAFx"), "??x");     // overlong form
  EXPECT_EQ(Utf8ToCp1250("\xED\xA0\x80"), "???");  // encoded surrogate
  // The surrogate pair counts as one character, so the two marks stand for U+65E5 and the pair.
  EXPECT_EQ(Utf16ToCp1250(u"a\x65E5\xD83D\xDE00"
                          u"b"),
            "a??b");
  EXPECT_EQ(Utf16ToCp1250(std::u16string(1, char16_t(0xD800))), "?");
  char c;
  EXPECT_FALSE(UnicodeToCp1250(U'\x65E5', c));
}

TEST(CodePageTest, Utf8AndUtf16RoundTripAnyBytes) {
  EXPECT_EQ(Utf8ToUtf16(Utf8(u8"Čáp \u65E5 \U0001F600")), u"Čáp \u65E5 \U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"Čáp \u65E5 \U0001F600"), Utf8(u8"Čáp \u65E5 \U0001F600"));
  // A byte of no UTF-8 sequence is kept as a lone surrogate and comes back.
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\xDCC3");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // This works because a stray byte b becomes 0xDC00 + b, as 0xC3 gives 0xDCC3 above, and is
  // turned back into that byte.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(all)), all);
  // A high surrogate on its own stands for no byte and becomes U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), Utf8(u8"\uFFFD"));
}

TEST(CodePageTest, OemTranslation) {
  EXPECT_EQ(AnsiToOem("Příliš žluťoučký kůň"), "P\xFD\xA1li\xE7 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5");
  EXPECT_EQ(OemToAnsi(AnsiToOem("Příliš žluťoučký kůň")), "Příliš žluťoučký kůň");
  EXPECT_EQ(AnsiToOem("€"), "?");          // cp852 has no euro sign
  EXPECT_EQ(OemToAnsi("\xB0\xC5"), "??");  // box drawing has no cp1250 form
}

}  // namespace
