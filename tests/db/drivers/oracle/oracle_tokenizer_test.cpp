// The tokenizer and statement analyser of the "oracle" dialect: a table of
// input text against the tokens expected, and the sections of a SELECT.

#include "db/drivers/oracle/oracle_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/core/select_schema.h"
#include "db/drivers/oracle/oracle_statement_analyser.h"
#include "platform/rtl/string_list.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// Runs the Oracle tokenizer over short SQL fragments and compares the whole token list, text and
// kind, with the list written beside each fragment. The fixture's Tokenize() works on the current
// TokenCase, which carries input, expected tokens and options. The later tests go one stage
// further: they hand the tokenizer to the statement analyser and check section names, then the
// tables and fields of a SELECT.
struct TokenCase {
  const char* Input;
  TDbTokenDynArray Expected;
  TDbTokenizeOptions Options = kCompact;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << "\"" << c.Input << "\""; }

class OracleTokenizerTest : public TokenizerCaseTest<TDbOracleTokenizer, TokenCase> {};

TEST_P(OracleTokenizerTest, Tokenizes) { EXPECT_EQ(Tokenize(), GetParam().Expected); }

// Blanks and line ends between tokens appear in none of the expected lists. Text in double quotes
// is expected as a word, since it names an identifier, while single quotes give tkQuoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleTokenizerTest,
    testing::Values(
        TokenCase{"a||b", {{"a", tkWord}, {"||", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a!=b", {{"a", tkWord}, {"!=", tkSymbol}, {"b", tkWord}}},
        TokenCase{"a<=b>=c<>d",
                  {{"a", tkWord},
                   {"<=", tkSymbol},
                   {"b", tkWord},
                   {">=", tkSymbol},
                   {"c", tkWord},
                   {"<>", tkSymbol},
                   {"d", tkWord}}},
        TokenCase{"a -- rest of line\nb",
                  {{"a", tkWord}, {"-- rest of line", tkComment}, {"b", tkWord}}},
        TokenCase{"a/*x*/b/c-d",
                  {{"a", tkWord},
                   {"/*x*/", tkComment},
                   {"b", tkWord},
                   {"/", tkSymbol},
                   {"c", tkWord},
                   {"-", tkSymbol},
                   {"d", tkWord}}},
        // The at sign continues a word but starts none.
        TokenCase{"@x x@y", {{"@", tkSymbol}, {"x", tkWord}, {"x@y", tkWord}}},
        TokenCase{"SYS$USERS A#1 _t", {{"SYS$USERS", tkWord}, {"A#1", tkWord}, {"_t", tkWord}}},
        TokenCase{".5 12 1.5e3", {{".5", tkFloat}, {"12", tkInteger}, {"1.5e3", tkFloat}}},
        TokenCase{"'it''s' \"A b\"", {{"'it''s'", tkQuoted}, {"\"A b\"", tkWord}}},
        // The alternative quoting: one token up to the delimiter's closing
        // partner followed by a quote.
        TokenCase{"q'[it's]' Q'{a'}' nQ'(a)b)' q'<>>' q'#a'#' x",
                  {{"q'[it's]'", tkQuoted},
                   {"Q'{a'}'", tkQuoted},
                   {"nQ'(a)b)'", tkQuoted},
                   {"q'<>>'", tkQuoted},
                   {"q'#a'#'", tkQuoted},
                   {"x", tkWord}}},
        TokenCase{"q 'a' q' a' q", {{"q", tkWord}, {"'a'", tkQuoted}, {"q", tkWord},
                                   {"' a'", tkQuoted}, {"q", tkWord}}},
        TokenCase{"xq'a' q'[open", {{"xq", tkWord}, {"'a'", tkQuoted}, {"q'[open", tkQuoted}}},
        // Block comments do not nest here.
        TokenCase{"/* a /* b */ c", {{"/* a /* b */", tkComment}, {"c", tkWord}}},
        TokenCase{"x = ? and y is null",
                  {{"x", tkWord},
                   {"=", tkSymbol},
                   {"?", tkSymbol},
                   {"and", tkKeyword},
                   {"y", tkWord},
                   {"is", tkKeyword},
                   {"null", tkKeyword}}}));

std::vector<std::string> SectionNames(const std::string& sql) {
  Ref<IDbTokenizer> tokenizer(new TDbOracleTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbOracleStatementAnalyser);
  std::unique_ptr<TStringList> tokens = analyser->TokenizeSql(tokenizer, sql, true);
  std::unique_ptr<TObjectList> sections = analyser->SplitIntoSections(tokens.get());
  std::vector<std::string> names;
  // The cast is needed because the list does not know the section type. The names go into a vector
  // of their own, so they outlive the sections, which are freed on return.
  for (int i = 0; i < sections->Count(); ++i)
    names.push_back(static_cast<TDbStatementSection*>(sections->Items(i))->Name);
  return names;
}

// A section opened by several words carries them joined with asterisks, so ORDER SIBLINGS BY
// becomes ORDER*SIBLINGS*BY. PRIOR and IS NULL open no section.
TEST(OracleStatementAnalyserTest, HierarchicalSections) {
  EXPECT_EQ(SectionNames("SELECT NAME FROM STAFF START WITH BOSS IS NULL "
                         "CONNECT BY PRIOR ID = BOSS ORDER SIBLINGS BY NAME"),
            (std::vector<std::string>{"SELECT", "FROM", "START*WITH", "CONNECT*BY",
                                      "ORDER*SIBLINGS*BY"}));
  // Neither UNIQUE nor the FULL JOIN with its USING list starts a section of its own.
  EXPECT_EQ(SectionNames("SELECT UNIQUE A FROM T FULL JOIN U USING (K) FOR UPDATE"),
            (std::vector<std::string>{"SELECT", "FROM", "FOR*UPDATE"}));
  Ref<IDbTokenizer> tokenizer(new TDbOracleTokenizer);
  Ref<IDbStatementAnalyser> analyser(new TDbOracleStatementAnalyser);
  Ref<IDbSelectSchema> schema =
      analyser->SelectSchemaFromSql(tokenizer, "SELECT A.X, B.Y Z FROM A CROSS JOIN B WHERE 1=1");
  // ASSERT rather than EXPECT, because the lines below dereference the schema.
  ASSERT_TRUE(schema);
  EXPECT_EQ(schema->TableCount(), 2);
  // With fewer than two fields, index 1 below would be out of range. Fields count from 0, so
  // FieldAt(1) is B.Y with its alias Z.
  ASSERT_EQ(schema->FieldCount(), 2);
  EXPECT_EQ(schema->FieldAt(1)->Alias, "Z");
}

}  // namespace
