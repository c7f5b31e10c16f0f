/*
 * Pins down the text helpers: cutting a text into words at a set of delimiters, replacing
 * substrings, and turning bytes into hex digits after an XOR with a repeating key. Fixed expected
 * values come first, and the hex coding is then run there and back over every byte value.
 */
#include "util/text_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtils, WordsBetweenRunsOfDelimiters) {
  struct Case {
    const char* text;
    int count;
    const char* second;
    int secondStart;
  };
  // Words and positions count from 1, and 0 means there is no such word. In "10,  20" the three
  // delimiters fill places 3 to 5, so the second word starts at 6.
  const Case cases[] = {
      {"10,  20", 2, "20", 6},
      {"one", 1, "", 0},
      {"", 0, "", 0},
      {" ,, a , b ,", 2, "b", 9},
      {"[fpState,fpPosition]", 2, "fpPosition", 10},
      {",,,", 0, "", 0},
      {"ž š", 2, "š", 3},
  };
  for (const Case& c : cases) {
    std::string_view delims = " ,[]";
    EXPECT_EQ(WordCount(c.text, delims), c.count) << c.text;
    EXPECT_EQ(WordAt(2, c.text, delims), c.second) << c.text;
    EXPECT_EQ(FindWordStart(2, c.text, delims), c.secondStart) << c.text;
  }
  EXPECT_EQ(WordAt(1, "10,  20", " ,"), "10");
  EXPECT_EQ(WordAt(0, "10,  20", " ,"), "");
  EXPECT_EQ(WordAt(3, "10,  20", " ,"), "");
}

TEST(TextUtils, ReplaceSubstringIsCaseSensitiveAndDoesNotLoop) {
  EXPECT_EQ(ReplaceSubstring("1,5", ",", "."), "1.5");
  // Text just inserted is not searched again, otherwise this replacement would never end.
  EXPECT_EQ(ReplaceSubstring("aXa", "a", "aa"), "aaXaa");
  EXPECT_EQ(ReplaceSubstring("Aa", "a", "b"), "Ab");
  EXPECT_EQ(ReplaceSubstring("abc", "", "x"), "abc");
}

TEST(TextUtils, HexXorScrambling) {
  EXPECT_EQ(HexXorEncode("", "AB"), "4142");
  EXPECT_EQ(HexXorDecode("", "4142"), "AB");
  EXPECT_EQ(HexXorDecode("", "zz"), " ");
  EXPECT_EQ(HexXorDecode("", "41zz4"), "A ");  // an odd last character is ignored
  // "abc" with the key "k": each letter XOR 0x6B.
  EXPECT_EQ(HexXorEncode("k", "abc"), "0a0908");
  EXPECT_EQ(HexXorDecode("k", "0a0908"), "abc");
  // A pair that is no hex number counts as a space, which is then put through the key like any
  // other byte: 0x20 XOR 0x6B is 0x4B, "K".
  EXPECT_EQ(HexXorDecode("k", "zz"), std::string(1, static_cast<char>(32 ^ 'k')));
  // Every byte value survives, with the key repeated over a longer text.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (const std::string& key :
       {std::string(), std::string("k"), std::string("klíč"), std::string("\0\xff", 2)}) {
    std::string encoded = HexXorEncode(key, all);
    EXPECT_EQ(encoded.size(), 512u);
    EXPECT_EQ(encoded.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(HexXorDecode(key, encoded), all) << key;
  }
}

}  // namespace
