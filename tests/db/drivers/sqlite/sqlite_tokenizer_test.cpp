// The SQLite tokenizer and statement analyser: a table of input text
// against the tokens expected, and the sections of a SELECT.

#include "db/drivers/sqlite/sqlite_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/core/select_schema.h"
#include "db/drivers/sqlite/sqlite_statement_analyser.h"
#include "platform/rtl/string_list.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

struct TokenCase {
  const char* Input;
  TDbTokenDynArray Expected;
  TDbTokenizeOptions Options = kCompact;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class SQLiteTokenizerTest : public TokenizerCaseTest<TDbSQLiteTokenizer, TokenCase> {};

TEST_P(SQLiteTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SQLiteTokenizerTest,
    testing::Values(
        TokenCase{"[order details]", {{"[order details]", tkWord}}},
        TokenCase{"\"a b\" 'it''s'", {{"\"a b\"", tkWord}, {"'it''s'", tkQuoted}}},
        TokenCase{"a||b", {{"a", tkWord}, {"||", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a==b", {{"a", tkWord}, {"==", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a<<2>>1!=c",
                  {{"a", tkWord},
                   {"<<", tkSymbol},
                   {"2", tkInteger},
                   {">>", tkSymbol},
                   {"1", tkInteger},
                   {"!=", tkSymbol},
                   {"c", tkWord}}},
        TokenCase{"a-b", {{"a", tkWord}, {"-", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a -- rest of line\nb",
                  {{"a", tkWord}, {"-- rest of line", tkComment}, {"b", tkWord}}},
        TokenCase{
            "a/*x*/b/c",
            {{"a", tkWord}, {"/*x*/", tkComment}, {"b", tkWord}, {"/", tkSymbol}, {"c", tkWord}}},
        // "$", "@" and "#" are no word characters here.
        TokenCase{"$x @y", {{"$", tkSymbol}, {"x", tkWord}, {"@", tkSymbol}, {"y", tkWord}}},
        // Numbers as the PostgreSQL dialect reads them: no hexadecimal form.
        TokenCase{"0x1F 1.5e3 .5",
                  {{"0", tkInteger}, {"x1F", tkWord}, {"1.5e3", tkFloat}, {".5", tkFloat}}},
        // Names in backticks are words, a doubled backtick standing for
        // one: a "?" inside is no marker.
        TokenCase{"SELECT `a?b` FROM t WHERE id = ?",
                  {{"SELECT", tkWord},
                   {"`a?b`", tkWord},
                   {"FROM", tkWord},
                   {"t", tkWord},
                   {"WHERE", tkWord},
                   {"id", tkWord},
                   {"=", tkSymbol},
                   {"?", tkSymbol}}},
        TokenCase{"`a``?b` ?", {{"`a``?b`", tkWord}, {"?", tkSymbol}}},
        TokenCase{"`a``b`", {{"a`b", tkWord}}, kCompact | tzoDecodeQuoted},
        TokenCase{"x = ? and y is null",
                  {{"x", tkWord},
                   {"=", tkSymbol},
                   {"?", tkSymbol},
                   {"and", tkKeyword},
                   {"y", tkWord},
                   {"is", tkKeyword},
                   {"null", tkKeyword}}}));

// Markers as the engine counts them: a line comment runs to the line feed,
// block comments do not nest, nothing inside a quoted name is a marker.
TEST(SQLiteMarkersTest, CountsMarkersAsTheEngine) {
  TDbSQLiteTokenizer tokenizer;
  ExpectMarkerCounts(tokenizer, {{"? -- a\r, ?\n, ?", 2},
                                 {"/* a /* ? */ ?", 1},
                                 {"[a?] = ? AND `b?``?` = ? AND \"c?\" = '?'", 2},
                                 {"'a\\' = ?", 1}});
}

TEST(SQLiteStatementAnalyserTest, SectionsAndJoins) {
  Ref<IDbTokenizer> tokenizer(new TDbSQLiteTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbSQLiteStatementAnalyser);
  const std::string sql =
      "SELECT a.x, b.y AS z FROM a CROSS JOIN b JOIN c USING (k) WHERE a.x > 1 "
      "ORDER BY a.x LIMIT 10 OFFSET 5";
  std::unique_ptr<TStringList> tokens = analyser->TokenizeSql(tokenizer, sql, true);
  std::unique_ptr<TObjectList> sections = analyser->SplitIntoSections(tokens.get());
  std::vector<std::string> names;
  for (int i = 0; i < sections->Count(); ++i)
    names.push_back(static_cast<TDbStatementSection*>(sections->Items(i))->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"SELECT", "FROM", "WHERE", "ORDER*BY", "LIMIT", "OFFSET"}));
  Ref<IDbSelectSchema> schema = analyser->SelectSchemaFromSql(tokenizer, sql);
  ASSERT_TRUE(schema);
  ASSERT_EQ(schema->TableCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(schema->TableAt(i)->Alias, "") << i;
  EXPECT_EQ(schema->TableAt(2)->Table, "c");
  ASSERT_EQ(schema->FieldCount(), 2);
  EXPECT_EQ(schema->FieldAt(1)->Alias, "z");

  // FOR UPDATE is no section of this dialect (the FROM section takes FOR).
  tokens = analyser->TokenizeSql(tokenizer, "SELECT a FROM t FOR UPDATE", true);
  sections = analyser->SplitIntoSections(tokens.get());
  names.clear();
  for (int i = 0; i < sections->Count(); ++i)
    names.push_back(static_cast<TDbStatementSection*>(sections->Items(i))->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"SELECT", "FROM", "UPDATE"}));
}

}  // namespace
