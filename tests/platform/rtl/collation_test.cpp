/*
 * Checks string ordering at three levels: plain bytes, ASCII case folding, and Czech alphabetical
 * order with its wide-character counterpart. The Czech tests rest on one ranked list, where each
 * text must sort before the next, and further cases show which difference wins when letters,
 * accents and case disagree. Accented texts are plain literals taken as cp1250 bytes.
 */
#include "platform/rtl/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(CollationTest, OrdinalAndAsciiCompares) {
  EXPECT_EQ(CompareStr("a", "b"), -1);
  EXPECT_EQ(CompareStr("b", "a"), 1);
  EXPECT_EQ(CompareStr("ab", "ab"), 0);
  EXPECT_EQ(CompareStr("ab", "abc"), -1);
  EXPECT_EQ(CompareStr("\x80", "a"), 1);  // bytes compare unsigned
  // The explicit length keeps the embedded zero in the string; a comparison that stopped there
  // would return 0.
  EXPECT_EQ(CompareStr(std::string("a\0b", 3), std::string("a\0c", 3)), -1);

  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Port", "PORT"));
  EXPECT_FALSE(SameText("Šíp", "šíp"));  // ASCII folding only
  EXPECT_FALSE(SameText("ab", "abc"));
}

TEST(CollationTest, CzechAlphabeticalOrder) {
  // Each text sorts strictly before the next.
  const std::vector<std::string> ordered = {
      "",     " x",   "-x",  "1",   "9", "a", "A",  "á",    "Á",     "ab",    "b", "cukr",
      "čaj",  "Čech", "ďas", "dům", "e", "é", "ě",  "hrad", "chata", "Chata", "i", "lano",
      "łano", "o",    "ó",   "ö",   "r", "ŕ", "rz", "ř",    "s",     "sz",    "š", "Š",
      "t",    "ťava", "u",   "ú",   "ů", "ü", "z",  "zz",   "ž",     "Žába",
  };
  // Writing i + 1 < size() avoids subtracting from an unsigned size. Both directions are tested,
  // so the comparison must also be antisymmetric.
  for (size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(AnsiCompareStr(ordered[i], ordered[i + 1]), 0)
        << "'" << i << "' before '" << i + 1 << "'";
    EXPECT_GT(AnsiCompareStr(ordered[i + 1], ordered[i]), 0) << i;
  }
  std::vector<std::string> shuffled = ordered;
  // Neighbours alone do not prove the order of distant texts; sorting the reversed list back into
  // place covers more pairs.
  std::reverse(shuffled.begin(), shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
  EXPECT_EQ(shuffled, ordered);
}

TEST(CollationTest, PrimaryDifferencesOutweighAccentsAndCase) {
  // The second letters a and b decide before the accent on the first is considered, although "ďas"
  // alone sorts after "das".
  EXPECT_LT(AnsiCompareStr("Ďas", "dbs"), 0);  // d = ď at first
  EXPECT_LT(AnsiCompareStr("das", "ďas"), 0);  // then the accent
  EXPECT_LT(AnsiCompareStr("éa", "eb"), 0);
  EXPECT_LT(AnsiCompareStr("Ab", "ac"), 0);
  EXPECT_LT(AnsiCompareStr("ab", "Ab"), 0);  // lower case first
  EXPECT_LT(AnsiCompareStr("cz", "ch"), 0);  // ch is one letter after h
  EXPECT_LT(AnsiCompareStr("hz", "ch"), 0);
  // Unlike ď, č is a letter of its own, placed after c and well before ch.
  EXPECT_LT(AnsiCompareStr("č", "ch"), 0);
  EXPECT_EQ(AnsiCompareStr("čaj", "čaj"), 0);
}

TEST(CollationTest, CaseInsensitiveCollation) {
  EXPECT_EQ(AnsiCompareText("ŽLUŤOUČKÝ", "žluťoučký"), 0);
  EXPECT_EQ(AnsiCompareText("CHata", "chATA"), 0);
  EXPECT_LT(AnsiCompareText("ČAJ", "dům"), 0);
  EXPECT_LT(AnsiCompareText("cukr", "ČAJ"), 0);
  // Only case is ignored, so texts that differ in an accent stay unequal.
  EXPECT_NE(AnsiCompareText("das", "ďas"), 0);  // accents still count
  EXPECT_TRUE(AnsiSameText("Šíp", "šÍP"));
  EXPECT_FALSE(AnsiSameText("sip", "šíp"));
}

TEST(CollationTest, PrefixCompare) {
  EXPECT_EQ(AnsiStrLComp("Novák", "Novotný", 3), 0);
  // The first three letters agree; the fourth compares á with o.
  EXPECT_LT(AnsiStrLComp("Novák", "Novotný", 4), 0);
  EXPECT_EQ(AnsiStrLComp("abc", "abd", 0), 0);
  // The limit exceeds both lengths, so the text that ends first is the smaller.
  EXPECT_EQ(AnsiStrLComp("ab", "abc", 5), -1);
  EXPECT_EQ(AnsiStrLIComp("NOVák", "nováček", 4), 0);
  EXPECT_NE(AnsiStrLComp("NOVák", "nováček", 4), 0);
}

TEST(CollationTest, WideCollationAgreesWithCp1250) {
  EXPECT_LT(WideCompareStr(u"cukr", u"čaj"), 0);
  EXPECT_LT(WideCompareStr(u"čaj", u"dům"), 0);
  EXPECT_LT(WideCompareStr(u"chata", u"i"), 0);
  EXPECT_EQ(WideCompareText(u"ŽLUŤOUČKÝ", u"žluťoučký"), 0);
  // U+0436 has no cp1250 form and sorts even after ž, the last letter of the Czech order.
  EXPECT_LT(WideCompareStr(u"ž", u"\x0436"), 0);  // outside cp1250: after everything
  EXPECT_EQ(WideCompareStr(u"\x0436", u"\x0436"), 0);
}

}  // namespace
