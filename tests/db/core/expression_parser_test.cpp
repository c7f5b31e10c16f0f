// The expression tokenizer and parser: texts against their tokens, their
// postfix forms and the parse errors.

#include "db/core/expression_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "db/core/expression.h"
#include "db/core/expression_tokenizer.h"
#include "db/core/generic_tokenizer.h"
#include "tests/db/core/expression_support.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// --- Tokens -----------------------------------------------------------------

struct TokenCase {
  const char* Input;
  TDbTokenizeOptions Options;
  TDbTokenDynArray Expected;
};

// GoogleTest finds this overload through the argument's namespace and shows the input text for a
// case, where it would otherwise dump the bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

// The base template is given the tokenizer under test and the case type; Tokenize, used in the
// test body below, comes from it.
class ExpressionTokenizerTest : public TokenizerCaseTest<TDbExpressionTokenizer, TokenCase> {};

TEST_P(ExpressionTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

// A number is an integer only without a point and without an exponent, so 5. and 1e5 are floats. A
// second point ends the number: 1.2.3 gives 1.2 and .3. The token 1e+ is taken as a float although
// it has no exponent digits, which leaves the failure to the later conversion. A minus sign stays
// a symbol of its own, so the parser decides whether it negates or subtracts.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ExpressionTokenizerTest,
    testing::Values(
        TokenCase{"12 12.5 .5 5. 1e5 2.5E-3 3e+2",
                  kCompact,
                  {{"12", tkInteger},
                   {"12.5", tkFloat},
                   {".5", tkFloat},
                   {"5.", tkFloat},
                   {"1e5", tkFloat},
                   {"2.5E-3", tkFloat},
                   {"3e+2", tkFloat}}},
        // An "e" without a sign or digit after it starts the next token.
        TokenCase{"7e", kCompact, {{"7", tkInteger}, {"e", tkWord}}},
        TokenCase{"7ex", kCompact, {{"7", tkInteger}, {"ex", tkWord}}},
        TokenCase{
            "7.e*2", kCompact, {{"7.", tkFloat}, {"e", tkWord}, {"*", tkSymbol}, {"2", tkInteger}}},
        TokenCase{"1.2.3", kCompact, {{"1.2", tkFloat}, {".3", tkFloat}}},
        TokenCase{"1e+", kCompact, {{"1e+", tkFloat}}},
        TokenCase{". -1", kCompact, {{".", tkSymbol}, {"-", tkSymbol}, {"1", tkInteger}}}));

// Without tzoDecodeQuoted a quoted token keeps its quotes and escapes as typed; with it, the token
// holds the decoded text. Neither a doubled quote nor one after a backslash ends the string. A
// double-quoted name comes out as a word, so the parser can use it like any plain name. An
// unterminated string keeps its opening quote even when decoding is on. The escape \101 is octal
// for 65, the letter A.
INSTANTIATE_TEST_SUITE_P(
    StringsAndNames, ExpressionTokenizerTest,
    testing::Values(
        TokenCase{
            "'it\\'s' 'it''s' 'a'b",
            kCompact,
            {{"'it\\'s'", tkQuoted}, {"'it''s'", tkQuoted}, {"'a'", tkQuoted}, {"b", tkWord}}},
        TokenCase{"'it\\'s' 'it''s' \"my name\"",
                  tzoDecodeQuoted | kCompact,
                  {{"it's", tkQuoted}, {"it's", tkQuoted}, {"my name", tkWord}}},
        // A doubled quote beside an escaped backslash, and in a name.
        TokenCase{"'\\\\''' \"a\"\"b\"",
                  tzoDecodeQuoted | kCompact,
                  {{"\\'", tkQuoted}, {"a\"b", tkWord}}},
        TokenCase{"'a\\\\' b", tzoDecodeQuoted | kCompact, {{"a\\", tkQuoted}, {"b", tkWord}}},
        TokenCase{"'abc", tzoDecodeQuoted | kCompact, {{"'abc", tkQuoted}}},
        TokenCase{"'a\\nb\\101'", tzoDecodeQuoted | kCompact, {{"a\nbA", tkQuoted}}}));

// The longest operator that exists is taken: != and <> stay whole, while =< is no operator and
// splits into = and <. A keyword counts only as a whole word, in any letter case, so nullx is a
// plain word. Blanks give no token under kCompact, but a comment does, and the parser has to skip
// it.
INSTANTIATE_TEST_SUITE_P(WordsSymbolsComments, ExpressionTokenizerTest,
                         testing::Values(TokenCase{"Like nullx čaj_1 $a",
                                                   kCompact,
                                                   {{"Like", tkKeyword},
                                                    {"nullx", tkWord},
                                                    {"čaj_1", tkWord},
                                                    {"$", tkSymbol},
                                                    {"a", tkWord}}},
                                         // Czech names whole: in cp1250 (š ť ž lie
                                         // below 192) and in UTF-8 ("název").
                                         TokenCase{"šťáva=Žito n\xC3\xA1zev<1",
                                                   kCompact,
                                                   {{"šťáva", tkWord},
                                                    {"=", tkSymbol},
                                                    {"Žito", tkWord},
                                                    {"n\xC3\xA1zev", tkWord},
                                                    {"<", tkSymbol},
                                                    {"1", tkInteger}}},
                                         TokenCase{"a!=b<>c<=d>=e=<",
                                                   kCompact,
                                                   {{"a", tkWord},
                                                    {"!=", tkSymbol},
                                                    {"b", tkWord},
                                                    {"<>", tkSymbol},
                                                    {"c", tkWord},
                                                    {"<=", tkSymbol},
                                                    {"d", tkWord},
                                                    {">=", tkSymbol},
                                                    {"e", tkWord},
                                                    {"=", tkSymbol},
                                                    {"<", tkSymbol}}},
                                         TokenCase{"/* x */a//b",
                                                   kCompact,
                                                   {{"/* x */", tkComment},
                                                    {"a", tkWord},
                                                    {"/", tkSymbol},
                                                    {"/", tkSymbol},
                                                    {"b", tkWord}}},
                                         // No line comments: "--" is two
                                         // minus signs, before a blank too.
                                         TokenCase{"a -- b--1\n-- #",
                                                   kCompact,
                                                   {{"a", tkWord},
                                                    {"-", tkSymbol},
                                                    {"-", tkSymbol},
                                                    {"b", tkWord},
                                                    {"-", tkSymbol},
                                                    {"-", tkSymbol},
                                                    {"1", tkInteger},
                                                    {"-", tkSymbol},
                                                    {"-", tkSymbol},
                                                    {"#", tkSymbol}}}));

// The letters of a name: every byte above 127 in UTF-8; in cp1250 its
// letters, those below 192 among them (Š Ś Ť Ž Ź š ś ť ž ź Ł Ą Ş Ż ł ą ş Ľ
// ľ ż), and every byte from 192 on, but not its signs below 192.
TEST(ExpressionTokenizerNames, TakeTheLettersOfTheCharacterSet) {
  // The lookup below searches for one byte at a time, so this literal must be stored in cp1250,
  // one byte for each letter. In a multi-byte encoding, lead and trail bytes would be taken for
  // letters.
  const std::string cp1250Letters = "ŠŚŤŽŹšśťžźŁĄŞŻłąşĽľż";
  for (int c = 0x80; c <= 0xFF; ++c) {
    const bool letter = c >= 0xC0 || cp1250Letters.find(static_cast<char>(c)) != std::string::npos;
    // A letter between a and b keeps the name in one token; a sign cuts it into three.
    const std::string name = std::string("a") + static_cast<char>(c) + "b";
    for (bool utf8 : {false, true}) {
      TDbExpressionTokenizer tokenizer(utf8);
      const TDbTokenDynArray tokens = tokenizer.TokenizeText(name, kCompact);
      // A byte that begins a name too.
      const TDbTokenDynArray first =
          tokenizer.TokenizeText(std::string(1, static_cast<char>(c)) + "1", kCompact);
      // The second text puts the byte before the digit 1. As a letter it begins a name that the
      // digit joins, giving one token; as a sign it stands alone and the digit becomes a number,
      // giving two.
      if (utf8 || letter) {
        EXPECT_EQ(tokens, (TDbTokenDynArray{{name, tkWord}})) << c << (utf8 ? " UTF-8" : "");
        EXPECT_EQ(first.size(), 1u) << c << (utf8 ? " UTF-8" : "");
      } else {
        EXPECT_EQ(tokens, (TDbTokenDynArray{{"a", tkWord},
                                            {std::string(1, static_cast<char>(c)), tkSymbol},
                                            {"b", tkWord}}))
            << c;
        EXPECT_EQ(first.size(), 2u) << c;
      }
    }
  }
  // A name of the listed letters is one word in a filter of either text.
  Ref<IDbExpression> expression(new TDbExpression);
  // SetExpression parses at once, as the throw at the end shows, so the cp1250 tokenizer has to be
  // in place before the text is set.
  expression->SetTokenizer(new TDbExpressionTokenizer(false));
  expression->SetExpression(cp1250Letters + " + 1");
  // The value is supplied after parsing and is looked up on evaluation: 2 + 1 gives 3.
  expression->GetDefaultVariables()->SetValueOf(cp1250Letters, DbInteger(2));
  EXPECT_EQ(ValueText(expression->Evaluate()), "3");
  // In cp1250 the byte A7 is a sign and not a letter, so it leaves the name as a symbol and the
  // parser refuses it.
  EXPECT_THROW(expression->SetExpression("a\xA7 = 1"), TDbParseError);
}

TEST(ExpressionQuotingTest, EncodesAndDecodesBackslashEscapes) {
  TDbExpressionQuoteState state;
  // Encoding puts a backslash before the quote character and before a backslash, then adds the
  // outer quotes. With a backtick as the quote character, text passes through unchanged in both
  // directions.
  EXPECT_EQ(state.EncodeQuoted("it's \\", '\''), "'it\\'s \\\\'");
  EXPECT_EQ(state.EncodeQuoted("a\"b", '"'), "\"a\\\"b\"");
  EXPECT_EQ(state.EncodeQuoted("a'b", '`'), "a'b");
  EXPECT_EQ(state.DecodeQuoted("'it\\'s'", '\''), "it's");
  EXPECT_EQ(state.DecodeQuoted("''", '\''), "");
  EXPECT_EQ(state.DecodeQuoted("'O''Neil'", '\''), "O'Neil");
  // Six quotes are an outer pair around two doubled quotes, which decode to two. The lone quote in
  // the next check has no partner and is returned as it stands.
  EXPECT_EQ(state.DecodeQuoted("''''''", '\''), "''");
  EXPECT_EQ(state.DecodeQuoted("'", '\''), "'");
  EXPECT_EQ(state.DecodeQuoted("`a`", '`'), "`a`");
  // The length is passed explicitly because construction from a plain C string would stop at the
  // zero byte. All three bytes must survive the round trip.
  const std::string withZero("a\0b", 3);
  EXPECT_EQ(state.DecodeQuoted(state.EncodeQuoted(withZero, '\''), '\''), withZero);
}

// --- Postfix forms ------------------------------------------------------------

struct ParseCase {
  const char* Input;
  const char* Postfix;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class ExpressionParseTest : public testing::TestWithParam<ParseCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so no tokens or names carry over from one text
  // to another.
  TDbExpressionParser parser_{Ref<IDbTokenizer>(new TDbExpressionTokenizer)};
};

TEST_P(ExpressionParseTest, GivesPostfixForm) {
  parser_.Parse(GetParam().Input);
  EXPECT_EQ(PostfixText(parser_.ResultTokens()), GetParam().Postfix);
}

// From loosest to tightest: AND, OR and XOR on one shared level, NOT, the comparisons, then + and
// - together with LIKE and IS NULL, then * / %, then ^, and last the unary minus. Each level
// groups to the left, even ^, so 2 ^ 3 ^ 2 means (2 ^ 3) ^ 2 and a OR b AND c means (a OR b) AND
// c. As negation binds tighter than ^, -a ^ 2 squares the negated a. Empty or blank text gives no
// tokens and no error, and a unary plus leaves no token.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionParseTest,
    testing::Values(
        ParseCase{"", ""}, ParseCase{" \t\r\n ", ""}, ParseCase{"1 + 2 * 3", "1 2 3 * +"},
        ParseCase{"a + b * c", "a b c * +"}, ParseCase{"(a + b) * c", "a b + c *"},
        ParseCase{"a - b - c", "a b - c -"}, ParseCase{"a % b / c * d", "a b % c / d *"},
        ParseCase{"2 ^ 3 ^ 2", "2 3 ^ 2 ^"}, ParseCase{"-a ^ 2", "a NEG 2 ^"},
        ParseCase{"-(a ^ 2)", "a 2 ^ NEG"}, ParseCase{"2 ^ -a", "2 a NEG ^"},
        ParseCase{"a - -b", "a b NEG -"}, ParseCase{"+a", "a"}, ParseCase{"a = b < c", "a b = c <"},
        ParseCase{"a + b > c * d", "a b + c d * >"}, ParseCase{"NOT a = b", "a b = NOT"},
        ParseCase{"NOT a AND NOT b", "a NOT b NOT AND"}, ParseCase{"a OR b AND c", "a b OR c AND"},
        ParseCase{"a xor b or c", "a b XOR c OR"}, ParseCase{"a LIKE b + c", "a b LIKE c +"},
        ParseCase{"a NOT LIKE 'x*'", "a 'x*' NOTLIKE"}, ParseCase{"a + b IS NULL", "a b + ISNULL"},
        ParseCase{"a IS NOT NULL", "a ISNOTNULL"}, ParseCase{"a is null = TRUE", "a ISNULL TRUE ="},
        ParseCase{"x != 1", "x 1 <>"}, ParseCase{"x <> 1", "x 1 <>"},
        ParseCase{"x>=1 AND x<=2", "x 1 >= x 2 <= AND"}));

// A call gives its arguments, then their count as an integer constant, then the function: f()
// becomes 0 f(). One trailing comma is accepted and adds no argument, so f(a,) has a count of 1.
// Numbers are converted during parsing, which turns 7e+2 into 700. The unterminated 'abc remains a
// constant with its opening quote inside, and ValueText puts quotes around that again.
INSTANTIATE_TEST_SUITE_P(
    Operands, ExpressionParseTest,
    testing::Values(ParseCase{"f()", "0 f()"}, ParseCase{"f(a,)", "a 1 f()"},
                    ParseCase{"MAX(a, b + 1)", "a b 1 + 2 MAX()"},
                    ParseCase{"-f(x)", "x 1 f() NEG"}, ParseCase{"f(g(1), (2))", "1 1 g() 2 2 f()"},
                    ParseCase{"'it\\'s'", "'it's'"}, ParseCase{"'it''s'", "'it's'"},
                    ParseCase{"\"my name\" > 1", "my name 1 >"}, ParseCase{"'abc", "''abc'"},
                    ParseCase{"true AND False", "TRUE FALSE AND"},
                    ParseCase{"7e+2 + 2.5E-3 + .5 + 5.", "700f 0.0025f + 0.5f + 5f +"},
                    ParseCase{"2147483647", "2147483647"}, ParseCase{"2147483648.0", "2147483648f"},
                    ParseCase{"/* note */ a", "a"}, ParseCase{"čaj > 1", "čaj 1 >"}));

TEST(ExpressionParserTest, CollectsEachNameOnce) {
  TDbExpressionParser parser(new TDbExpressionTokenizer);
  // Names are matched without regard to case and keep their first spelling: A and B add nothing
  // after a and b, nor does min after MIN. Function names are collected along with the variables.
  parser.Parse("MIN(a, b) + A + min(B, c)");
  EXPECT_EQ(parser.Variables().CommaText(), "MIN,a,b,c");
  // Each Parse starts the name list afresh, so nothing from the previous text remains.
  parser.Parse("x");
  EXPECT_EQ(parser.Variables().CommaText(), "x");
  parser.Clear();
  EXPECT_EQ(parser.Variables().Count(), 0);
  EXPECT_TRUE(parser.ResultTokens().empty());
  EXPECT_EQ(parser.Expression(), "");
}

// The parser works with any tokenizer of the framework's kinds, such as the
// generic SQL one that dataset filters use.
TEST(ExpressionParserTest, TakesAnotherTokenizer) {
  // The generic tokenizer reads $a as one word, while the expression tokenizer splits it into $
  // and a. The same name therefore parses with the first and fails after SetTokenizer brings in
  // the second.
  TDbExpressionParser parser(new TDbGenericSQLTokenizer);
  parser.Parse("$a = 'it''s'");
  EXPECT_EQ(PostfixText(parser.ResultTokens()), "$a 'it's' =");
  parser.SetTokenizer(new TDbExpressionTokenizer);
  EXPECT_THROW(parser.Parse("$a"), TDbParseError);
}

// --- Errors -------------------------------------------------------------------

struct ErrorCase {
  // These are strings and not pointers to literals because some inputs and messages are built at
  // run time, such as the one with 100000 parentheses.
  std::string Input;
  std::string Message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class ExpressionParseErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionParseErrorTest, RaisesParseError) {
  TDbExpressionParser parser(new TDbExpressionTokenizer);
  // A text that parses reaches ADD_FAILURE, which shows the postfix form it gave. An exception of
  // an unrelated type isn't caught here and fails the test as well.
  try {
    parser.Parse(GetParam().Input);
    ADD_FAILURE() << "parsed to " << PostfixText(parser.ResultTokens());
  } catch (const TDbParseError& e) {
    EXPECT_EQ(e.Message(), GetParam().Message);
  }
}

// The message depends on where parsing stops. A token that can't begin an operand gives the plain
// syntax error: one minus or one NOT is allowed, a second in a row isn't. A token left over after
// a complete expression is named in the message, as b is in a b, but inside parentheses the same
// situation gives ") expected". Text that ends while an operand or a closing parenthesis is still
// needed gives the unexpected end. MaxNesting parentheses are already one too many.
INSTANTIATE_TEST_SUITE_P(
    Messages, ExpressionParseErrorTest,
    testing::Values(ErrorCase{"--a", "Syntax error"}, ErrorCase{"NOT NOT a", "Syntax error"},
                    ErrorCase{"a = NULL", "Syntax error"}, ErrorCase{")", "Syntax error"},
                    ErrorCase{"[a]", "Syntax error"}, ErrorCase{"// a", "Syntax error"},
                    ErrorCase{"f(,a)", "Syntax error"}, ErrorCase{"a b", "Syntax error near \"b\""},
                    ErrorCase{"a 'x y'", "Syntax error near \"x y\""},
                    ErrorCase{"a IS b", "Syntax error near \"\""},
                    ErrorCase{"7e", "Syntax error near \"e\""},
                    ErrorCase{"a +", "Unexpected end of expression"},
                    ErrorCase{"(a", "Unexpected end of expression"},
                    ErrorCase{"f(", "Unexpected end of expression"},
                    ErrorCase{"f(a,", "Unexpected end of expression"},
                    ErrorCase{"NOT", "Unexpected end of expression"},
                    ErrorCase{"-", "Unexpected end of expression"}, ErrorCase{"(a b", ") expected"},
                    ErrorCase{"f(a b)", ") expected"}, ErrorCase{"a # b", "Unknown symbol \"#\""},
                    ErrorCase{"a ; b", "Unknown symbol \";\""},
                    ErrorCase{"a ! b", "Unknown symbol \"!\""},
                    ErrorCase{"a . b", "Unknown symbol \".\""},
                    // Nesting is bounded, so that no text can exhaust the stack.
                    ErrorCase{std::string(TDbExpressionParser::MaxNesting, '(') + "a" +
                                  std::string(TDbExpressionParser::MaxNesting, ')'),
                              SExpressionTooDeep},
                    ErrorCase{std::string(100000, '('), SExpressionTooDeep}));

TEST(ExpressionParserTest, UnreadableNumbersRaiseConversionErrors) {
  TDbExpressionParser parser(new TDbExpressionTokenizer);
  // 2147483648 is one above the largest signed 32-bit integer; written with .0 it would be read as
  // a float. The text 1e+ passes the tokenizer but can't be converted. Both raise EConvertError,
  // so code that handles bad expressions must expect it besides TDbParseError.
  const std::pair<const char*, const char*> cases[] = {
      {"2147483648", "'2147483648' is not a valid integer value"},
      {"1 + 1e+", "'1e+' is not a valid floating point value"}};
  for (const auto& [input, message] : cases) {
    try {
      parser.Parse(input);
      ADD_FAILURE() << input;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(ExpressionParserTest, KeepsTextAndTokensOfAFailedParse) {
  TDbExpressionParser parser(new TDbExpressionTokenizer);
  // One level below MaxNesting is the deepest nesting that still parses, which fixes the exact
  // limit together with the error case above.
  const std::string deepest = std::string(TDbExpressionParser::MaxNesting - 1, '(') + "a" +
                              std::string(TDbExpressionParser::MaxNesting - 1, ')');
  EXPECT_NO_THROW(parser.Parse(deepest));
  EXPECT_THROW(parser.Parse("  a + b c  "), TDbParseError);
  // The text is stored trimmed, and stored even though parsing fails. The tokens produced before
  // the error stay too: a b + was complete when c turned out to be left over. After an exception
  // the result tokens must therefore not be taken for the whole expression.
  EXPECT_EQ(parser.Expression(), "a + b c");
  EXPECT_EQ(PostfixText(parser.ResultTokens()), "a b +");
}

}  // namespace
