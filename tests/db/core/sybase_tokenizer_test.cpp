// The tokenizer of the Sybase and Microsoft SQL Server dialect: a table of
// input text against the tokens expected, and the quoting of its three
// quote characters both ways.

#include "db/core/sybase_tokenizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/db/core/tokenizer_cases.h"

namespace {

struct SybaseCase {
  const char* Input;
  TDbTokenDynArray Expected;
  TDbTokenizeOptions Options = kCompact;
};

void PrintTo(const SybaseCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class SybaseTokenizerTest : public TokenizerCaseTest<TDbSybaseTokenizer, SybaseCase> {};

TEST_P(SybaseTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    Numbers, SybaseTokenizerTest,
    testing::Values(
        SybaseCase{"0x1F 0x 1.5e+3 12 .5", {{"0x1F", tkHexNumber}, {"0x", tkHexNumber},
                                           {"1.5e+3", tkFloat}, {"12", tkInteger},
                                           {".5", tkFloat}}},
        // An exponent letter without a sign or digit starts the next word.
        SybaseCase{"12Ex", {{"12", tkFloat}, {"Ex", tkWord}}},
        SybaseCase{"12E", {{"12", tkFloat}, {"E", tkWord}}},
        SybaseCase{"1e-3x", {{"1e-3", tkFloat}, {"x", tkWord}}},
        SybaseCase{"a.b", {{"a", tkWord}, {".", tkSymbol}, {"b", tkWord}}}));

INSTANTIATE_TEST_SUITE_P(
    QuotesAndNames, SybaseTokenizerTest,
    testing::Values(
        SybaseCase{"'O''Brien' x", {{"'O''Brien'", tkQuoted}, {"x", tkWord}}},
        SybaseCase{"[Order Details].[x]", {{"[Order Details]", tkWord}, {".", tkSymbol},
                                           {"[x]", tkWord}}},
        SybaseCase{"\"a b\"", {{"\"a b\"", tkWord}}},
        // A bracketed name ends at its first "]".
        SybaseCase{"[a]]b]", {{"[a]", tkWord}, {"]b]", tkQuoted}}},
        // Unclosed: the token runs to the end without its quote.
        SybaseCase{"'abc", {{"'abc", tkQuoted}}},
        SybaseCase{"@@rowcount #tmp @v$1", {{"@@rowcount", tkWord}, {"#tmp", tkWord},
                                           {"@v$1", tkWord}}},
        // Letters of codes 192 to 255 belong to words.
        SybaseCase{"Čáp", {{"Čáp", tkWord}}}));

INSTANTIATE_TEST_SUITE_P(
    SymbolsAndComments, SybaseTokenizerTest,
    testing::Values(
        SybaseCase{"a-b", {{"a", tkWord}, {"-", tkSymbol}, {"b", tkWord}}},
        SybaseCase{"a--b c\nd", {{"a", tkWord}, {"--b c", tkComment}, {"d", tkWord}}},
        SybaseCase{"a/b/*c*/d", {{"a", tkWord}, {"/", tkSymbol}, {"b", tkWord},
                                 {"/*c*/", tkComment}, {"d", tkWord}}},
        SybaseCase{"/* open", {{"/* open", tkComment}}},
        // Block comments nest: the "?" inside is no marker, the one after is.
        SybaseCase{"/* x /* y */ ? */ ?", {{"/* x /* y */ ? */", tkComment}, {"?", tkSymbol}}},
        SybaseCase{"/*a/*b/*c*/*/?*/d", {{"/*a/*b/*c*/*/?*/", tkComment}, {"d", tkWord}}},
        SybaseCase{"/* a /* b */ ?", {{"/* a /* b */ ?", tkComment}}},
        SybaseCase{"/*/ ? */x", {{"/*/ ? */", tkComment}, {"x", tkWord}}},
        SybaseCase{"/**/*/", {{"/**/", tkComment}, {"*", tkSymbol}, {"/", tkSymbol}}},
        SybaseCase{"x!=1 x!<1 x!>1 a<>b",
                   {{"x", tkWord}, {"!=", tkSymbol}, {"1", tkInteger}, {"x", tkWord},
                    {"!<", tkSymbol}, {"1", tkInteger}, {"x", tkWord}, {"!>", tkSymbol},
                    {"1", tkInteger}, {"a", tkWord}, {"<>", tkSymbol}, {"b", tkWord}}},
        SybaseCase{"a and b is null", {{"a", tkWord}, {"and", tkKeyword}, {"b", tkWord},
                                       {"is", tkKeyword}, {"null", tkKeyword}}}));

// Decoded string tokens (the tokenizer's own unquoting) and the quoting the
// layer writes names and texts with: quoting any text and unquoting it gives
// the text back.
TEST(SybaseQuoteStateTest, QuotesAndUnquotes) {
  TDbSybaseQuoteState state;
  struct Case {
    const char* Text;
    char Quote;
    const char* Unquoted;
  };
  const Case cases[] = {{"''", '\'', ""},         {"'O''Brien'", '\'', "O'Brien"},
                        {"[a]", '[', "a"},         {"[a]]b]", '[', "a]]b"},
                        {"\"open", '"', "\"open"}, {"x", '\'', "x"},
                        {"\"a\"\"b\"", '"', "a\"b"}, {"'x'", '`', "'x'"}};
  for (const Case& c : cases) EXPECT_EQ(state.DecodeQuoted(c.Text, c.Quote), c.Unquoted) << c.Text;

  EXPECT_EQ(state.EncodeQuoted("Order Details", '['), "[Order Details]");
  EXPECT_EQ(state.EncodeQuoted("a]b", '['), "[a]]b]");
  EXPECT_EQ(state.EncodeQuoted("O'Brien", '\''), "'O''Brien'");
  EXPECT_EQ(state.EncodeQuoted("x\"y", '"'), "\"x\"\"y\"");
  for (const char* text : {"it's", "a]]b", "\"", "x'; DROP TABLE t; --"})
    for (char quote : {'\'', '"'})
      EXPECT_EQ(state.DecodeQuoted(state.EncodeQuoted(text, quote), quote), text) << text;

  Ref<IDbTokenizer> tokenizer(new TDbSybaseTokenizer);
  const TDbTokenDynArray tokens =
      tokenizer->TokenizeText("'O''Brien' [Order Details]", kCompact | tzoDecodeQuoted);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Value, "O'Brien");
  EXPECT_EQ(tokens[1].Value, "Order Details");
}

}  // namespace
