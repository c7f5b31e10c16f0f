// Identifier quoting by the catalog's naming answers.

#include "db/dbc/default_identifier_convertor.h"

#include <gtest/gtest.h>

#include "db/dbc/abstract_database_metadata.h"
#include "test_driver.h"

namespace {

// A catalog whose naming answers the tests set.
class TNamingCatalog : public TDbAbstractDatabaseMetadata {
 public:
  using TDbAbstractDatabaseMetadata::TDbAbstractDatabaseMetadata;
  // These overrides read the fields at each call, so a test can change an answer after the
  // convertor was made and see the effect at once.
  bool StoresUpperCaseIdentifiers() override { return Upper; }
  bool StoresLowerCaseIdentifiers() override { return Lower; }
  bool StoresMixedCaseIdentifiers() override { return Mixed; }
  bool StoresUpperCaseQuotedIdentifiers() override { return QuotedUpper; }
  bool StoresLowerCaseQuotedIdentifiers() override { return QuotedLower; }
  bool StoresMixedCaseQuotedIdentifiers() override { return QuotedMixed; }
  std::string GetIdentifierQuoteString() override { return QuoteString; }
  std::string GetSQLKeywords() override { return Keywords; }

  // With all three true, no letter case needs quotes by itself. A test switches some off to
  // imitate an engine that folds names.
  bool Upper = true, Lower = true, Mixed = true;
  bool QuotedUpper = false, QuotedLower = false, QuotedMixed = false;
  std::string QuoteString = "\"";
  std::string Keywords;
};

// Each member is built from the ones above it, so their order matters. Destruction runs in
// reverse: the convertor goes before the catalog, and the catalog before the connection whose raw
// pointer it was given.
class IdentifierConvertorTest : public ::testing::Test {
 protected:
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  std::unique_ptr<TNamingCatalog> catalog =
      std::make_unique<TNamingCatalog>(connection.Get(), "", nullptr);
  Ref<IDbIdentifierConvertor> convertor = catalog->GetIdentifierConvertor();
};

TEST_F(IdentifierConvertorTest, BaseRulesQuoteSpecialAndReservedNames) {
  // Quoted although the catalog's keyword list is empty, so the convertor knows reserved words
  // besides those the catalog adds.
  EXPECT_EQ(convertor->Quote("order"), "\"order\"");
  EXPECT_EQ(convertor->Quote("my_table"), "my_table");
  EXPECT_EQ(convertor->Quote("my table"), "\"my table\"");
  // A leading digit alone does not lead to quotes.
  EXPECT_EQ(convertor->Quote("2nd"), "2nd");
  EXPECT_TRUE(convertor->IsCaseSensitive("Order"));
  EXPECT_FALSE(convertor->IsCaseSensitive("Orders"));
  EXPECT_EQ(convertor->ExtractQuote("\"Mixed\""), "Mixed");
  EXPECT_EQ(convertor->ExtractQuote("\"abc'"), "abc");  // the last character goes whatever it is
  EXPECT_EQ(convertor->ExtractQuote("Plain"), "Plain");
}

TEST_F(IdentifierConvertorTest, EmptyIdentifierMatchesAnEmptyKeywordList) {
  EXPECT_TRUE(convertor->IsCaseSensitive(""));
  catalog->Keywords = "LIMIT,SHOW";
  EXPECT_FALSE(convertor->IsCaseSensitive(""));
  EXPECT_TRUE(convertor->IsCaseSensitive("Show"));
  // Keywords match as whole words in any letter case: "Show" matches SHOW, but "sho" does not,
  // although the list contains those letters.
  EXPECT_FALSE(convertor->IsCaseSensitive("sho"));
}

TEST_F(IdentifierConvertorTest, CaseRulesFollowHowTheEngineStoresNames) {
  catalog->Mixed = false;
  catalog->Lower = false;  // stores upper case only
  EXPECT_TRUE(convertor->IsCaseSensitive("abc"));
  // Digits and underscores have no case, so only a lower-case letter makes a name differ from its
  // stored form.
  EXPECT_FALSE(convertor->IsCaseSensitive("ABC_1"));
  EXPECT_TRUE(convertor->IsCaseSensitive("Abc"));
  // An unquoted name is returned as the engine would store it, here in upper case.
  EXPECT_EQ(convertor->ExtractQuote("abc"), "ABC");
  catalog->QuotedLower = true;
  EXPECT_EQ(convertor->ExtractQuote("\"ABČ\""), "abČ");  // only ASCII letters change
  // Mixed case takes precedence: QuotedLower is still true, yet the name now comes back unchanged.
  catalog->QuotedMixed = true;
  EXPECT_EQ(convertor->ExtractQuote("\"AbC\""), "AbC");
}

// A closing quote inside a name is doubled, so that the quoted name ends
// where the name does; unquoting gives the name back.
TEST_F(IdentifierConvertorTest, QuoteStringsOfEveryLength) {
  // A two-character string holds the opening and the closing quote, and only the closing one is
  // doubled: "a]b[" becomes "[a]]b[]". A single character serves as both, so the name of two
  // backquotes becomes four, plus the outer two, six in all.
  const struct {
    const char* QuoteString;
    const char* Name;
    const char* Quoted;
  } cases[] = {
      {"[]", "a b", "[a b]"}, {"[]", "a]b[", "[a]]b[]"},    {"`", "a`b", "`a``b`"},
      {"`", "``", "``````"},  {"\"", "x\"y", "\"x\"\"y\""}, {"`", "it's", "`it's`"},
  };
  for (const auto& c : cases) {
    catalog->QuoteString = c.QuoteString;
    EXPECT_EQ(convertor->Quote(c.Name), c.Quoted) << c.Name;
    EXPECT_TRUE(convertor->IsQuoted(c.Quoted));
    EXPECT_EQ(convertor->ExtractQuote(c.Quoted), c.Name);
  }
  // Without a quote string nothing can be quoted: a name with a space goes out unchanged, and no
  // text counts as quoted.
  catalog->QuoteString = "";
  EXPECT_EQ(convertor->Quote("a b"), "a b");
  EXPECT_FALSE(convertor->IsQuoted("\"x\""));
}

}  // namespace
