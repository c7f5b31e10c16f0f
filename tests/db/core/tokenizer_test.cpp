// The tokenizer framework and the generic SQL tokenizer: tables of input
// text and options against the tokens expected.

#include "db/core/tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/core/generic_tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// Compares the token array a tokenizer returns for a text with the array a table row expects. For
// each row, the fixture hands Input and Options to a fresh tokenizer, so no state passes from one
// row to the next. The plain tests further down call the quote, number, symbol and comment states
// directly on a string stream. They often check the stream position too, because a state has to
// give back characters it read but did not use, or the next token would lose them.
struct TokenCase {
  const char* Input;
  // A bitwise mix of tzo flags. With 0 nothing is dropped or merged, so Expected must then list
  // the blanks and kEnd as well.
  TDbTokenizeOptions Options;
  TDbTokenDynArray Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. Input is streamed as a C string and must not be null.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

// The end token has empty text and comes last in each result unless tzoSkipEndToken is set; even
// the empty text yields it.
const TDbToken kEnd{"", tkEndOfText};

// The test macros paste the fixture's name into identifiers, so the template needs a named class
// here; its comma would also split a macro argument.
class GenericTokenizerTest : public TokenizerCaseTest<TDbGenericSQLTokenizer, TokenCase> {};

// Runs once for each row of each table instantiated below, so a new row needs no further code.
TEST_P(GenericTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

// Quoted text keeps its quotes and doubled quotes unless tzoDecodeQuoted is given: 'it''s' stays
// as written in the first row and becomes it's in the second. A string that is not closed runs to
// the end of the text, with no quote added. Double quotes yield a tkWord, whereas single quotes
// and backticks yield tkQuoted.
INSTANTIATE_TEST_SUITE_P(
    Statements, GenericTokenizerTest,
    testing::Values(TokenCase{"select a,b from t where x<>'it''s'",
                              0,
                              {{"select", tkWord},
                               kBlank,
                               {"a", tkWord},
                               {",", tkSymbol},
                               {"b", tkWord},
                               kBlank,
                               {"from", tkWord},
                               kBlank,
                               {"t", tkWord},
                               kBlank,
                               {"where", tkWord},
                               kBlank,
                               {"x", tkWord},
                               {"<>", tkSymbol},
                               {"'it''s'", tkQuoted},
                               kEnd}},
                    TokenCase{"x='it''s'",
                              tzoDecodeQuoted | kCompact,
                              {{"x", tkWord}, {"=", tkSymbol}, {"it's", tkQuoted}}},
                    TokenCase{"'a'b", kCompact, {{"'a'", tkQuoted}, {"b", tkWord}}},
                    TokenCase{"'abc", kCompact, {{"'abc", tkQuoted}}},
                    TokenCase{"`a b`", kCompact, {{"`a b`", tkQuoted}}},
                    TokenCase{"\"a b\"", kCompact, {{"\"a b\"", tkWord}}}));

// Keywords match whole words in either case and keep their spelling, so "Null" is a keyword and
// "nullx" is not. A word may start with "_" and go on with digits or "$".
INSTANTIATE_TEST_SUITE_P(
    WordsAndKeywords, GenericTokenizerTest,
    testing::Values(
        TokenCase{"null Null nullx select And xor$1 _a",
                  kCompact,
                  {{"null", tkKeyword},
                   {"Null", tkKeyword},
                   {"nullx", tkWord},
                   {"select", tkWord},
                   {"And", tkKeyword},
                   {"xor$1", tkWord},
                   {"_a", tkWord}}},
        // Letters of the code page above 191 belong to words.
        TokenCase{"čaj=Řepa", kCompact, {{"čaj", tkWord}, {"=", tkSymbol}, {"Řepa", tkWord}}}));

// A number takes one dot at most: "1.2.3" reads as 1.2, and the second dot then starts .3. A dot
// with no digit beside it is a symbol. This tokenizer has no signs or exponents in numbers, so
// "1e5" gives the integer 1 and the word e5.
INSTANTIATE_TEST_SUITE_P(
    Numbers, GenericTokenizerTest,
    testing::Values(
        TokenCase{"12.50 7. .5 12",
                  kCompact,
                  {{"12.50", tkFloat}, {"7.", tkFloat}, {".5", tkFloat}, {"12", tkInteger}}},
        TokenCase{"1.2.3", kCompact, {{"1.2", tkFloat}, {".3", tkFloat}}},
        TokenCase{". .x", kCompact, {{".", tkSymbol}, {".", tkSymbol}, {"x", tkWord}}},
        TokenCase{"-5 1e5",
                  kCompact,
                  {{"-", tkSymbol}, {"5", tkInteger}, {"1", tkInteger}, {"e5", tkWord}}},
        TokenCase{"1 1.5", tzoUnifyNumbers | kCompact, {{"1", tkNumber}, {"1.5", tkNumber}}}));

INSTANTIATE_TEST_SUITE_P(
    Comments, GenericTokenizerTest,
    testing::Values(TokenCase{"/* a */x", kCompact, {{"/* a */", tkComment}, {"x", tkWord}}},
                    TokenCase{"/* a", kCompact, {{"/* a", tkComment}}},
                    TokenCase{"/*/ x */", kCompact, {{"/*/ x */", tkComment}}},
                    TokenCase{"//x\ny", kCompact, {{"//x", tkComment}, {"y", tkWord}}},
                    TokenCase{"/x", kCompact, {{"/", tkSymbol}, {"x", tkWord}}},
                    TokenCase{"--x", kCompact, {{"-", tkSymbol}, {"-", tkSymbol}, {"x", tkWord}}},
                    // Only tokens that were added count as the previous one.
                    TokenCase{"a /* x */ b",
                              tzoSkipComments | tzoSkipEndToken | tzoUnifyWhitespace,
                              {{"a", tkWord}, kBlank, {"b", tkWord}}}));

// The longest known symbol wins and reading resumes after it: "<<=" gives "<<" and then "=", since
// the three characters together are no symbol here.
INSTANTIATE_TEST_SUITE_P(
    Symbols, GenericTokenizerTest,
    testing::Values(
        TokenCase{"<<=", kCompact, {{"<<", tkSymbol}, {"=", tkSymbol}}},
        TokenCase{"=>", kCompact, {{"=", tkSymbol}, {">", tkSymbol}}},
        TokenCase{"<-", kCompact, {{"<", tkSymbol}, {"-", tkSymbol}}},
        TokenCase{
            "a>=b>>c",
            kCompact,
            {{"a", tkWord}, {">=", tkSymbol}, {"b", tkWord}, {">>", tkSymbol}, {"c", tkWord}}}));

INSTANTIATE_TEST_SUITE_P(
    Options, GenericTokenizerTest,
    testing::Values(TokenCase{"a \t\r\n b",
                              tzoUnifyWhitespace | tzoSkipEndToken,
                              {{"a", tkWord}, kBlank, {"b", tkWord}}},
                    TokenCase{"a \t b",
                              tzoSkipEndToken,
                              {{"a", tkWord}, {" \t ", tkWhitespace}, {"b", tkWord}}},
                    TokenCase{"", 0, {kEnd}}, TokenCase{"a", 0, {{"a", tkWord}, kEnd}}));

// The base tokenizer classifies nothing here: each character comes back as its own tkUnknown
// token. Skipping those leaves kEnd, which has a flag of its own.
TEST(TokenizerTest, BareTokenizerMakesUnknownTokens) {
  Ref<TDbTokenizer> tokenizer(new TDbTokenizer);
  EXPECT_EQ(tokenizer->TokenizeText("ab", 0),
            (TDbTokenDynArray{{"a", tkUnknown}, {"b", tkUnknown}, kEnd}));
  EXPECT_EQ(tokenizer->TokenizeText("ab", tzoSkipUnknown), TDbTokenDynArray{kEnd});
}

TEST(TokenizerTest, ListCarriesTheKindOfEachLine) {
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  std::unique_ptr<TStringList> list = tokenizer->TokenizeTextToList("a=1", tzoSkipEndToken);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Strings(2), "1");
  EXPECT_EQ(TokenKindOf(*list, 0), tkWord);
  EXPECT_EQ(TokenKindOf(*list, 1), tkSymbol);
  EXPECT_EQ(TokenKindOf(*list, 2), tkInteger);
}

TEST(TokenizerTest, StreamIsReadFromItsPosition) {
  Ref<IDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  TStringStream stream("xx a");
  // Skips "xx", so the first token must be the blank and not the word before it.
  stream.SetPosition(2);
  EXPECT_EQ(tokenizer->TokenizeStream(stream, tzoSkipEndToken),
            (TDbTokenDynArray{kBlank, {"a", tkWord}}));
}

TEST(TokenizerTest, AbstractStateRefusesToRead) {
  TDbTokenizerState state;
  TStringStream stream("x");
  // The base class has no reading of its own and throws, so a usable state has to override
  // NextToken.
  EXPECT_THROW(state.NextToken(stream, 'x', nullptr), EAbstractError);
}

TEST(TokenizerTest, GenericQuoting) {
  TDbGenericSQLQuoteState state;
  EXPECT_EQ(state.EncodeQuoted("it's", '\''), "'it''s'");
  EXPECT_EQ(state.EncodeQuoted("a\"b", '"'), "\"a\"\"b\"");
  // "#" is no quote character to this state, so the text comes back without being wrapped or
  // doubled.
  EXPECT_EQ(state.EncodeQuoted("it's", '#'), "it's");
  EXPECT_EQ(state.DecodeQuoted("'it''s'", '\''), "it's");
  EXPECT_EQ(state.DecodeQuoted("''", '\''), "");
  // A single quote character cannot be both the opening and the closing one, so it stays as it is.
  EXPECT_EQ(state.DecodeQuoted("'", '\''), "'");
  EXPECT_EQ(state.DecodeQuoted("abc", '\''), "abc");
  EXPECT_EQ(state.DecodeQuoted("#a#", '#'), "#a#");
}

// Tokenizers that send "-" to the number state get signed numbers; a "-" or
// "." that starts no number is the symbol state's.
TEST(TokenizerTest, NumberStateWithLeadingMinus) {
  struct Case {
    const char* Rest;  // after the "-"
    TDbToken Expected;
    int64_t Position;  // of the stream afterwards
  };
  // The "-" is already consumed when the state is called, so Position counts only what is read
  // after it. For ".5" both characters are taken, giving 2. For ".x" the dot is read, found to
  // start no number and given back, giving 0.
  const Case cases[] = {{"5x", {"-5", tkInteger}, 1},
                        {".5", {"-.5", tkFloat}, 2},
                        {".x", {"-", tkSymbol}, 0},
                        {">", {"-", tkSymbol}, 0},
                        {"", {"-", tkSymbol}, 0}};
  // The number state reaches the symbol state through this tokenizer when the "-" turns out to
  // start no number.
  Ref<TDbTokenizer> tokenizer(new TDbGenericSQLTokenizer);
  TDbNumberState state;
  for (const Case& c : cases) {
    TStringStream stream(c.Rest);
    EXPECT_EQ(state.NextToken(stream, '-', tokenizer.Get()), c.Expected) << c.Rest;
    EXPECT_EQ(stream.Position(), c.Position) << c.Rest;
  }
  // Without a symbol state the text read stays, unclassified.
  TStringStream stream("x");
  EXPECT_EQ(state.NextToken(stream, '-', nullptr), (TDbToken{"-", tkUnknown}));
}

TEST(TokenizerTest, BaseQuoteStateClosesAnUnterminatedString) {
  TDbQuoteState state;
  TStringStream stream("ab");
  // The base state appends the missing quote, whereas the generic SQL tokenizer above leaves
  // "'abc" open.
  EXPECT_EQ(state.NextToken(stream, '\'', nullptr), (TDbToken{"'ab'", tkQuoted}));
  EXPECT_EQ(state.DecodeQuoted("'ab'", '\''), "ab");
}

TEST(TokenizerTest, SymbolStateFallsBackToTheLongestSymbol) {
  TDbSymbolState state;
  state.AddSymbol("<<=");  // "<<" itself is no symbol
  TStringStream full("<=");
  // The first character is passed as an argument and the stream holds the rest, so "<" plus "<="
  // makes up the whole symbol.
  EXPECT_EQ(state.NextToken(full, '<', nullptr), (TDbToken{"<<=", tkSymbol}));
  // "<<x": both characters read after the first are given back.
  TStringStream partial("<x");
  EXPECT_EQ(state.NextToken(partial, '<', nullptr), (TDbToken{"<", tkSymbol}));
  EXPECT_EQ(partial.Position(), 0);
}

// A comment dropped from the tokens still separates what stood around it:
// "x/**/from" must not become the one word "xfrom".
TEST(TokenizerTest, SkippedCommentSeparatesTokens) {
  TDbGenericSQLTokenizer tokenizer;
  const TDbTokenizeOptions cleanUp = tzoSkipComments | tzoSkipEndToken | tzoUnifyWhitespace;
  EXPECT_EQ(tokenizer.TokenizeText("x/*a*/from", cleanUp),
            (TDbTokenDynArray{{"x", tkWord}, kBlank, {"from", tkWord}}));
  // The blanks, both comments and the line feed between the two words merge into a single kBlank.
  EXPECT_EQ(tokenizer.TokenizeText("x /*a*/ /*b*/\nfrom", cleanUp),
            (TDbTokenDynArray{{"x", tkWord}, kBlank, {"from", tkWord}}));
  // Leading comments leave nothing; with whitespace skipped, nothing at all.
  EXPECT_EQ(tokenizer.TokenizeText("/*a*/x//b", cleanUp),
            (TDbTokenDynArray{{"x", tkWord}, kBlank}));
  EXPECT_EQ(
      tokenizer.TokenizeText("x/*a*/y", tzoSkipComments | tzoSkipWhitespace | tzoSkipEndToken),
      (TDbTokenDynArray{{"x", tkWord}, {"y", tkWord}}));
}

// "--" is a comment where every engine reads one: before a blank, a control
// character or the end of the text.
TEST(TokenizerTest, GenericDashComments) {
  TDbGenericSQLTokenizer tokenizer;
  // The first "--" has a blank after it and opens a comment up to the line feed. The second is
  // followed by "d", so it gives two minus symbols.
  EXPECT_EQ(tokenizer.TokenizeText("a -- b ?\nc--d -", kCompact),
            (TDbTokenDynArray{{"a", tkWord},
                              {"-- b ?", tkComment},
                              {"c", tkWord},
                              {"-", tkSymbol},
                              {"-", tkSymbol},
                              {"d", tkWord},
                              {"-", tkSymbol}}));
  EXPECT_EQ(tokenizer.TokenizeText("x--", kCompact),
            (TDbTokenDynArray{{"x", tkWord}, {"--", tkComment}}));
}

// The text cut at its markers keeps every other character where it was:
// comments, line ends and runs of blanks stay as written.
TEST(TokenizerTest, SplitAtParameterMarkersKeepsTheText) {
  TDbGenericSQLTokenizer tokenizer;
  using Fragments = std::vector<std::string>;
  // Of the four question marks, two stand in comments and do not count. Two markers cut the text
  // into three fragments.
  EXPECT_EQ(SplitAtParameterMarkers(&tokenizer, "a  =\n?//x ?\nb = ? /* ? */"),
            (Fragments{"a  =\n", "//x ?\nb = ", " /* ? */"}));
  // A marker at either end of the text leaves an empty fragment there, so the count of fragments
  // stays one above the count of markers.
  EXPECT_EQ(SplitAtParameterMarkers(&tokenizer, "?'?'\"?\"?"), (Fragments{"", "'?'\"?\"", ""}));
  // No "?": the text as it is, whatever the tokenizer (none is needed).
  EXPECT_EQ(SplitAtParameterMarkers(nullptr, "a\t -- b"), (Fragments{"a\t -- b"}));
}

// Nested block comments down to a depth, the line ends that end a line
// comment.
TEST(TokenizerTest, CommentReaders) {
  TDbCommentState state;
  auto nested = [&](const char* text, std::size_t depth = SIZE_MAX) {
    TStringStream stream(text);
    std::string read = state.ReadNestedBlockComment(stream, depth);
    return read + "|" + std::to_string(stream.Position());
  };
  EXPECT_EQ(nested(" a /* b */ c */ d"), " a /* b */ c */|15");
  EXPECT_EQ(nested("/ a */x"), "/ a */|6");
  EXPECT_EQ(nested("*/x"), "*/|2");
  EXPECT_EQ(nested(" /*/ */ */x"), " /*/ */ */|10");
  EXPECT_EQ(nested(" /* /* */ */ */", 2), " /* /* */ */|12");
  EXPECT_EQ(nested(" /* a"), " /* a|5");
  auto line = [&](const char* text, bool lineFeedOnly) {
    TStringStream stream(text);
    return state.ReadLineComment(stream, lineFeedOnly);
  };
  // The line end is not part of the comment. A carriage return ends it as well unless lineFeedOnly
  // is set, as the next check shows.
  EXPECT_EQ(line(" a\rb\nc", false), " a");
  EXPECT_EQ(line(" a\rb\nc", true), " a\rb");
  EXPECT_EQ(line(" a", true), " a");
}

}  // namespace
