// The letters a name is made of: those of the session's character set, in
// every SQL tokenizer of the core (the drivers' tokenizers take the same
// table, see tests/db/conformance).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/core/generic_tokenizer.h"
#include "db/core/sybase_tokenizer.h"
#include "platform/rtl/code_page.h"

namespace {

std::vector<std::string> Words(IDbTokenizer& tokenizer, const std::string& text) {
  std::vector<std::string> words;
  for (const TDbToken& token : tokenizer.TokenizeText(text, tzoSkipEndToken | tzoSkipWhitespace))
    words.push_back(token.Value + (token.TokenType == tkWord ? "" : "!"));
  return words;
}

TEST(IdentifierLetters, EveryLetterOfTheCharacterSet) {
  // cp1250: the letters below 0xC0 too, but not its signs.
  for (int c = 0x80; c <= 0xFF; ++c) {
    const bool letter = c == 0x8A || c == 0x8C || c == 0x8D || c == 0x8E || c == 0x8F ||
                        c == 0x9A || c == 0x9C || c == 0x9D || c == 0x9E || c == 0x9F ||
                        c == 0xA3 || c == 0xA5 || c == 0xAA || c == 0xAF || c == 0xB3 ||
                        c == 0xB9 || c == 0xBA || c == 0xBC || c == 0xBE || c == 0xBF ||
                        (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0xFF);
    EXPECT_EQ(IsIdentifierLetter(static_cast<unsigned char>(c), false), letter) << c;
    // UTF-8: every byte of a character beyond ASCII.
    EXPECT_TRUE(IsIdentifierLetter(static_cast<unsigned char>(c), true)) << c;
  }
  EXPECT_TRUE(IsIdentifierLetter('q', false));
  EXPECT_FALSE(IsIdentifierLetter('1', true));
  EXPECT_FALSE(IsIdentifierLetter(':', true));
}

TEST(IdentifierLetters, CzechNamesAreOneWord) {
  const std::string names = "hodnota_čž Šťáva+žluť";
  const std::vector<std::string> expected = {"hodnota_čž", "Šťáva", "+!", "žluť"};
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "cp1250");
    const std::string text = utf8 ? Cp1250ToUtf8(names) : names;
    std::vector<std::string> words = expected;
    if (utf8)
      for (std::string& word : words) word = Cp1250ToUtf8(word);
    TDbGenericSQLTokenizer generic(TDbTextRules{utf8, srDialect});
    EXPECT_EQ(Words(generic, text), words);
    TDbSybaseTokenizer sybase(TDbTextRules{utf8, srDialect});
    EXPECT_EQ(Words(sybase, text), words);
  }
  // A cp1250 sign is no letter: it ends a name.
  TDbGenericSQLTokenizer generic;
  EXPECT_EQ(Words(generic, "a\xD7" "b"), (std::vector<std::string>{"a", "\xD7!", "b"}));
}

}  // namespace
