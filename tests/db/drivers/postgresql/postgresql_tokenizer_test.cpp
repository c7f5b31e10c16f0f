// The PostgreSQL tokenizer and statement analyser: tables of input text
// against the tokens and SELECT schemas expected.

#include "db/drivers/postgresql/postgresql_tokenizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "db/core/select_schema.h"
#include "db/drivers/postgresql/postgresql_statement_analyser.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// Feeds short SQL texts to the tokenizer and compares the whole token list, kinds included, then
// checks two users of such tokens: the counting of "?" markers and the reading of a SELECT into
// tables and fields. Each row of the parameterised tables below becomes one test, run by the
// single TEST_P body through the shared base fixture. The marker and analyser tests are plain
// tests that build their own tokenizer, so no state passes between tests.
struct TokenCase {
  const char* Input;
  TDbTokenDynArray Expected;
  // Used by rows that give no third value. Whitespace still comes back as tokens under it, as the
  // "-- x\ny" row shows; rows with spaces between tokens pass kCompact and list none.
  TDbTokenizeOptions Options = tzoSkipEndToken;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. Without it a failing row would be shown as raw bytes instead of its SQL.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class PostgreSQLTokenizerTest : public TokenizerCaseTest<TDbPostgreSQLTokenizer, TokenCase> {};

TEST_P(PostgreSQLTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

// A number takes one point at most: in "1.2.3" the second point starts ".3". In "12ex" the "e"
// goes to the word, yet the digits before it are tkFloat, while a plain "12" is tkInteger.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PostgreSQLTokenizerTest,
    testing::Values(TokenCase{"12 12.5 .5 5. 1e5 1E-3",
                              {{"12", tkInteger},
                               {"12.5", tkFloat},
                               {".5", tkFloat},
                               {"5.", tkFloat},
                               {"1e5", tkFloat},
                               {"1E-3", tkFloat}},
                              kCompact},
                    TokenCase{"1.2.3", {{"1.2", tkFloat}, {".3", tkFloat}}},
                    // An "e" without an exponent is the start of a word.
                    TokenCase{"12ex", {{"12", tkFloat}, {"ex", tkWord}}},
                    TokenCase{"1e", {{"1", tkFloat}, {"e", tkWord}}},
                    // No hexadecimal form.
                    TokenCase{"0x1F", {{"0", tkInteger}, {"x1F", tkWord}}},
                    TokenCase{"a.b", {{"a", tkWord}, {".", tkSymbol}, {"b", tkWord}}}));

// Operators join at most two characters here, so "<=>" splits into "<=" and ">". A sign is never
// part of its number: "-1" gives a symbol and an integer.
INSTANTIATE_TEST_SUITE_P(
    Symbols, PostgreSQLTokenizerTest,
    testing::Values(
        TokenCase{"a<>b", {{"a", tkWord}, {"<>", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a<=>b", {{"a", tkWord}, {"<=", tkSymbol}, {">", tkSymbol}, {"b", tkWord}}},
        TokenCase{"$1", {{"$", tkSymbol}, {"1", tkInteger}}},
        TokenCase{"-1", {{"-", tkSymbol}, {"1", tkInteger}}},
        TokenCase{"#:?`", {{"#", tkSymbol}, {":", tkSymbol}, {"?", tkSymbol}, {"`", tkSymbol}}},
        TokenCase{"a/b", {{"a", tkWord}, {"/", tkSymbol}, {"b", tkWord}}}));

// With C++ escapes removed, 'a\' is a complete string, but in E'a\'b' the same backslash and quote
// do not end it. The ESCAPE '\' row guards the text after such a string: were the backslash an
// escape, " AND ?" would be swallowed and the marker lost. A dollar quote closes only at its own
// tag, so the "$$" inside $q$...$q$ is content, and "$q" without a second "$" opens nothing.
INSTANTIATE_TEST_SUITE_P(
    CommentsAndQuotes, PostgreSQLTokenizerTest,
    testing::Values(TokenCase{"-- x\ny",
                              {{"-- x", tkComment}, {"\n", tkWhitespace}, {"y", tkWord}}},
                    TokenCase{"a--b", {{"a", tkWord}, {"--b", tkComment}}},
                    TokenCase{"/* a */b", {{"/* a */", tkComment}, {"b", tkWord}}},
                    TokenCase{"/* open", {{"/* open", tkComment}}},
                    // A backslash is an ordinary character in a standard string and a
                    // name; it escapes only in an E'...' string.
                    TokenCase{"\"a b\" 'it''s' 'a\\' E'a\\'b' e'\\\\'",
                              {{"\"a b\"", tkWord},
                               {"'it''s'", tkQuoted},
                               {"'a\\'", tkQuoted},
                               {"E'a\\'b'", tkQuoted},
                               {"e'\\\\'", tkQuoted}},
                              kCompact},
                    TokenCase{"x LIKE 'a\\_%' ESCAPE '\\' AND ?",
                              {{"x", tkWord},
                               {"LIKE", tkKeyword},
                               {"'a\\_%'", tkQuoted},
                               {"ESCAPE", tkWord},
                               {"'\\'", tkQuoted},
                               {"AND", tkKeyword},
                               {"?", tkSymbol}},
                              kCompact},
                    // Dollar quotes, with and without a tag; "$1" stays a symbol.
                    TokenCase{"$$a'?$$ $q$x$$?$q$ $1 $q",
                              {{"$$a'?$$", tkQuoted},
                               {"$q$x$$?$q$", tkQuoted},
                               {"$", tkSymbol},
                               {"1", tkInteger},
                               {"$", tkSymbol},
                               {"q", tkWord}},
                              kCompact},
                    // Letters 192 to 255 and "$" continue a word, as in the server's
                    // names ("$" starts none).
                    TokenCase{"cena\xe8 x$y", {{"cena\xe8", tkWord}, {"x$y", tkWord}}, kCompact},
                    TokenCase{"a AND b is null",
                              {{"a", tkWord},
                               {"AND", tkKeyword},
                               {"b", tkWord},
                               {"is", tkKeyword},
                               {"null", tkKeyword}},
                              kCompact}));

// Markers as the server counts them: block comments nest, a name goes on
// past "$", strings end where the server ends them.
TEST(PostgreSQLMarkersTest, CountsMarkersAsTheServer) {
  TDbPostgreSQLTokenizer tokenizer;
  ExpectMarkerCounts(tokenizer, {{"/* was: /* by id */ WHERE id = ? */ WHERE name = ?", 1},
                                 {"/* a /* b */ ? */", 0},
                                 {"/*/ ? */ ?", 1},
                                 {"/* a /* b ? */ c", 0},
                                 {"x$q$ ? -- $q$", 1},
                                 {"a$1 = ? AND $q$ ? $$ ? $q$ = ?", 2},
                                 {"E'\\' ?' = ? AND '\\' = ?", 2},
                                 {"? -- a\r, ?\n", 2},
                                 {"\"a?\" = ?", 1}});
  // Under this rule a backslash escapes in plain strings too, so '\' ?' is one string and the
  // marker counted is the one after "=". Comments nest here as well.
  TDbPostgreSQLTokenizer escapeStrings(TDbTextRules{false, srBackslash});
  ExpectMarkerCounts(escapeStrings, {{"'\\' ?' = ?", 1}, {"/* /* */ ? */ ?", 1}});
  // The nested comment must come back as one token up to its outer end, and "x$1" as one word,
  // unlike a bare "$1".
  EXPECT_EQ(tokenizer.TokenizeText("/* a /* b */ c */x$1", tzoSkipEndToken),
            (TDbTokenDynArray{{"/* a /* b */ c */", tkComment}, {"x$1", tkWord}}));
}

TEST(PostgreSQLStatementAnalyserTest, JoinsWithFullCrossAndUsing) {
  Ref<IDbTokenizer> tokenizer(new TDbPostgreSQLTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbPostgreSQLStatementAnalyser);
  Ref<IDbSelectSchema> schema = analyser->SelectSchemaFromSql(
      tokenizer,
      "SELECT a.x, b.y AS z FROM s.a FULL OUTER JOIN b USING (k) CROSS JOIN c WHERE a.x > 1");
  // ASSERT rather than EXPECT, here and on the two counts: a null schema or a short list must end
  // the test before it is dereferenced or indexed.
  ASSERT_TRUE(schema);
  ASSERT_EQ(schema->TableCount(), 3);
  // The qualified name "s.a" is split at the point into schema and table.
  EXPECT_EQ(schema->TableAt(0)->Schema, "s");
  EXPECT_EQ(schema->TableAt(0)->Table, "a");
  EXPECT_EQ(schema->TableAt(1)->Table, "b");
  EXPECT_EQ(schema->TableAt(2)->Table, "c");
  // The join words are no aliases.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(schema->TableAt(i)->Alias, "") << i;
  // Only the select list makes fields; the "k" in USING (k) and the "a.x" in WHERE add none.
  ASSERT_EQ(schema->FieldCount(), 2);
  EXPECT_EQ(schema->FieldAt(1)->Field, "y");
  EXPECT_EQ(schema->FieldAt(1)->Alias, "z");
}

}  // namespace
