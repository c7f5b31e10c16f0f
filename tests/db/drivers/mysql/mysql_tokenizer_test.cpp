// The MySQL tokenizer: tables of input text and options against the tokens
// expected.

#include "db/drivers/mysql/mysql_tokenizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/rtl/streams.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// Feeds tables of SQL text through the MySQL tokenizer and compares the whole resulting token
// list, text and kind together, with one written out by hand. The rows reach a single
// parameterized test body, which takes text and options from the current row. Separate tests then
// call a tokenizer directly, to count parameter markers and to see how comments the server runs
// are split. The last tests drive the quote state on its own, checking that encoding and decoding
// agree and that text without a proper pair of quotes comes back unchanged.
struct TokenCase {
  // Only the pointer is kept, so the text must live until the test runs; string literals do.
  const char* Input;
  TDbTokenDynArray Expected;
  // A row that names its own options replaces this default and does not add to it. Under the
  // default, blanks and comments stay in the list, which is why "a - b" expects kBlank twice.
  TDbTokenizeOptions Options = tzoSkipEndToken;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class MySQLTokenizerTest : public TokenizerCaseTest<TDbMySQLTokenizer, TokenCase> {};

TEST_P(MySQLTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

// Quoted tokens keep their quotes and escapes unless tzoDecodeQuoted is set. Decoding turns the
// backslash and n into a line feed but leaves the doubled quote of it''s doubled, and an empty
// string still yields a token. A backquoted name is a tkWord, blank included, and an unclosed
// string runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Quoted, MySQLTokenizerTest,
    testing::Values(TokenCase{"select `a b`, \"x\\\"y\", 'it''s' from t",
                              {{"select", tkWord},
                               {"`a b`", tkWord},
                               {",", tkSymbol},
                               {"\"x\\\"y\"", tkQuoted},
                               {",", tkSymbol},
                               {"'it''s'", tkQuoted},
                               {"from", tkWord},
                               {"t", tkWord}},
                              kCompact},
                    // An escaped backslash before the closing quote.
                    TokenCase{"'a\\\\'b", {{"'a\\\\'", tkQuoted}, {"b", tkWord}}},
                    TokenCase{"'a\\'b'", {{"'a\\'b'", tkQuoted}}},
                    TokenCase{"'abc", {{"'abc", tkQuoted}}},
                    TokenCase{"'a\\nb' 'it''s' ''",
                              {{"a\nb", tkQuoted}, {"it''s", tkQuoted}, {"", tkQuoted}},
                              tzoDecodeQuoted | kCompact}));

// The line feed that ends a line comment is not part of it: "--\ny" gives "--", then a whitespace
// token, then y, although that same line feed is what makes the dashes a comment. An unclosed
// block comment takes the rest of the text.
INSTANTIATE_TEST_SUITE_P(
    Comments, MySQLTokenizerTest,
    testing::Values(
        TokenCase{"a-- b", {{"a", tkWord}, {"-- b", tkComment}}},
        TokenCase{"a - b", {{"a", tkWord}, kBlank, {"-", tkSymbol}, kBlank, {"b", tkWord}}},
        TokenCase{"a-1", {{"a", tkWord}, {"-", tkSymbol}, {"1", tkInteger}}},
        // "--" needs a blank, a control character or the end after it.
        TokenCase{"set n=n--1 where id=2",
                  {{"set", tkWord},
                   {"n", tkWord},
                   {"=", tkSymbol},
                   {"n", tkWord},
                   {"-", tkSymbol},
                   {"-", tkSymbol},
                   {"1", tkInteger},
                   {"where", tkWord},
                   {"id", tkWord},
                   {"=", tkSymbol},
                   {"2", tkInteger}},
                  kCompact},
        TokenCase{"--x", {{"-", tkSymbol}, {"-", tkSymbol}, {"x", tkWord}}},
        TokenCase{"a--", {{"a", tkWord}, {"--", tkComment}}},
        TokenCase{"--\tx\ny", {{"--\tx", tkComment}, {"\n", tkWhitespace}, {"y", tkWord}}},
        TokenCase{"--\ny", {{"--", tkComment}, {"\n", tkWhitespace}, {"y", tkWord}}},
        TokenCase{"# note\nx", {{"# note", tkComment}, {"\n", tkWhitespace}, {"x", tkWord}}},
        TokenCase{"x/*y*/z", {{"x", tkWord}, {"/*y*/", tkComment}, {"z", tkWord}}},
        TokenCase{"/* open", {{"/* open", tkComment}}},
        TokenCase{"a//b", {{"a", tkWord}, {"/", tkSymbol}, {"/", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a#b\nc", {{"a", tkWord}, {"c", tkWord}}, tzoSkipComments | kCompact}));

// An exponent letter joins the number only if a digit or sign follows: "1e+" is one float, but
// "1ex" is 1 and the word ex. The prefix 0x needs exactly one zero, so "00x1" splits into 00 and
// x1, yet it may stand without digits. In "1..2" the first dot closes "1." and the second opens
// ".2". A minus sign stays a symbol of its own.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MySQLTokenizerTest,
    testing::Values(TokenCase{"12 12.5 12. .5 1e5 1E-5 1.e5 .e5",
                              {{"12", tkInteger},
                               {"12.5", tkFloat},
                               {"12.", tkFloat},
                               {".5", tkFloat},
                               {"1e5", tkFloat},
                               {"1E-5", tkFloat},
                               {"1.e5", tkFloat},
                               {".e5", tkFloat}},
                              kCompact},
                    TokenCase{"1e+", {{"1e+", tkFloat}}},
                    TokenCase{"0x1F 0X", {{"0x1F", tkHexNumber}, {"0X", tkHexNumber}}, kCompact},
                    TokenCase{"0x", {{"0x", tkHexNumber}}},
                    TokenCase{"00x1", {{"00", tkInteger}, {"x1", tkWord}}},
                    TokenCase{"0x1G", {{"0x1", tkHexNumber}, {"G", tkWord}}},
                    TokenCase{"1ex", {{"1", tkInteger}, {"ex", tkWord}}},
                    TokenCase{"1..2", {{"1.", tkFloat}, {".2", tkFloat}}},
                    TokenCase{"1E", {{"1", tkInteger}, {"E", tkWord}}},
                    TokenCase{"1E x", {{"1", tkInteger}, {"E", tkWord}, kBlank, {"x", tkWord}}},
                    TokenCase{"-5", {{"-", tkSymbol}, {"5", tkInteger}}},
                    TokenCase{". .x", {{".", tkSymbol}, {".", tkSymbol}, {"x", tkWord}}, kCompact},
                    TokenCase{"1 0x1 2.5",
                              {{"1", tkNumber}, {"0x1", tkNumber}, {"2.5", tkNumber}},
                              tzoUnifyNumbers | kCompact}));

// Operators are at most two characters long here, so "<=>" becomes "<=" and ">", while "!=", ":="
// and "->" fall apart into single symbols. Operator words such as Not and LIKE are keywords in
// either case; select and from are plain words in the tables above.
INSTANTIATE_TEST_SUITE_P(
    SymbolsAndWords, MySQLTokenizerTest,
    testing::Values(TokenCase{"a<=>b",
                              {{"a", tkWord}, {"<=", tkSymbol}, {">", tkSymbol}, {"b", tkWord}}},
                    TokenCase{"!= := ->",
                              {{"!", tkSymbol},
                               {"=", tkSymbol},
                               {":", tkSymbol},
                               {"=", tkSymbol},
                               {"-", tkSymbol},
                               {">", tkSymbol}},
                              kCompact},
                    TokenCase{"a<>b>=c<<d",
                              {{"a", tkWord},
                               {"<>", tkSymbol},
                               {"b", tkWord},
                               {">=", tkSymbol},
                               {"c", tkWord},
                               {"<<", tkSymbol},
                               {"d", tkWord}}},
                    TokenCase{"x is Not null and $y_1 LIKE xor",
                              {{"x", tkWord},
                               {"is", tkKeyword},
                               {"Not", tkKeyword},
                               {"null", tkKeyword},
                               {"and", tkKeyword},
                               {"$y_1", tkWord},
                               {"LIKE", tkKeyword},
                               {"xor", tkKeyword}},
                              kCompact}));

// Markers as the server counts them: backquoted names have no escapes, line
// comments run to the line feed, and the text of a "/*!" comment the server
// runs holds markers.
TEST(MySQLMarkersTest, CountsMarkersAsTheServer) {
  // The same tokenizer serves all the texts below, so state left over from one of them would show
  // up in the next.
  TDbMySQLTokenizer tokenizer;
  // A backslash does escape inside single quotes, so the second text has its first question mark
  // within the string and counts 1. In the third, the carriage return does not end the comment and
  // the marker after it is lost. The versions 40101 and, with M, 100000 are run; 80000 and 99999
  // are skipped whole. A skipped comment may hold a nested one, whose end does not close the outer
  // one.
  ExpectMarkerCounts(tokenizer, {{"`a\\` = ? AND `b` = ?", 2},
                                 {"'a\\' ?' = ?", 1},
                                 {"? -- a\r, ?\n, ?", 2},
                                 {"? # a\r, ?\n, ?", 2},
                                 {"n--? AND ? --?", 3},
                                 {"? /*! , ? */ /*!40101 , ?*/ /*M!100000 , ?*/", 4},
                                 {"? /*!80000 , ? */ , ?", 2},
                                 {"? /*!99999 /* ? */ ? */ , ?", 2},
                                 {"2*/*c ?*/?", 1}});
  // A comment that is run gives its opening, version digits included, and its closing as separate
  // comment tokens, with ordinary tokens between. The lone 5 is too short for a version and
  // becomes an integer.
  EXPECT_EQ(tokenizer.TokenizeText("/*!a*/ /*!40101b*/ /*!5*/", kCompact),
            (TDbTokenDynArray{{"/*!", tkComment},
                              {"a", tkWord},
                              {"*/", tkComment},
                              {"/*!40101", tkComment},
                              {"b", tkWord},
                              {"*/", tkComment},
                              {"/*!", tkComment},
                              {"5", tkInteger},
                              {"*/", tkComment}}));
  EXPECT_EQ(tokenizer.TokenizeText("/*!80000 a */ /*M*/ a*b", kCompact),
            (TDbTokenDynArray{{"/*!80000 a */", tkComment},
                              {"/*M*/", tkComment},
                              {"a", tkWord},
                              {"*", tkSymbol},
                              {"b", tkWord}}));
}

TEST(MySQLQuoteStateTest, BackquotedNamesDoubleTheirQuote) {
  TDbMySQLQuoteState state;
  // Only the backquote is doubled; the final backslash stays single, since it escapes nothing in a
  // name.
  EXPECT_EQ(state.EncodeQuoted("a`b\\", '`'), "`a``b\\`");
  EXPECT_EQ(state.DecodeQuoted("`a``b\\`", '`'), "a`b\\");
  // The two characters are the opening and closing quote of an empty name, not one doubled quote.
  EXPECT_EQ(state.DecodeQuoted("``", '`'), "");
}

TEST(MySQLQuoteStateTest, EncodesWithBackslashes) {
  TDbMySQLQuoteState state;
  // The length 3 is needed because a string built from the bare literal would stop at the null
  // byte. The null is written as a backslash and three octal digits.
  EXPECT_EQ(state.EncodeQuoted(std::string("a\0'", 3), '\''), "'a\\000\\''");
  EXPECT_EQ(state.EncodeQuoted("x\"y", '"'), "\"x\\\"y\"");
  // The character # is no quote, so the text gets neither delimiters nor escapes.
  EXPECT_EQ(state.EncodeQuoted("it's", '#'), "it's");
  // All three octal digits belong to the escape: reading just one would leave two stray zeros
  // after the null byte.
  EXPECT_EQ(state.DecodeQuoted("'a\\000\\''", '\''), std::string("a\0'", 3));
  // A single quote character cannot be both the opening and the closing one, so nothing is
  // stripped.
  EXPECT_EQ(state.DecodeQuoted("'", '\''), "'");
  EXPECT_EQ(state.DecodeQuoted("'a", '\''), "'a");
  EXPECT_EQ(state.DecodeQuoted("#a#", '#'), "#a#");
}

}  // namespace
