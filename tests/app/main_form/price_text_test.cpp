// The texts the price side writes: literals that no typed character can
// break out of, the edit statement's refusal of a value that is no number,
// and the display of numbers with blank-separated thousands.

#include <gtest/gtest.h>

#include "app/price_grid.h"
#include "app/sql_text.h"
#include "platform/rtl/exceptions.h"

TEST(PriceText, LiteralsKeepEveryCharacterInside) {
  struct Case {
    const char* text;
    const char* literal;
  } cases[] = {
      {"", R"("")"},
      {R"(Osiva "Zelená louka")", R"("Osiva \"Zelená louka\"")"},
      {R"(Agro\Servis)", R"("Agro\\Servis")"},
      {"a'; drop table kceny; --", R"("a\'; drop table kceny; --")"},
      {"řádek\r\ndruhý", R"("řádek\r\ndruhý")"},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlString(c.text), c.literal) << c.text;
  EXPECT_EQ(SqlString(std::string("a\0b", 3)), R"("a\0b")");
  // Numbers stay bare only when they are whole numbers.
  EXPECT_EQ(SqlInteger("12"), "12");
  EXPECT_EQ(SqlInteger("-3"), "-3");
  EXPECT_EQ(SqlInteger("1 or 1=1"), R"("1 or 1=1")");
  EXPECT_EQ(SqlInteger(""), R"("")");
  EXPECT_EQ(SqlNumber(12.5), "12.5");
  EXPECT_EQ(SqlNumber(0.1), "0.1");
}

TEST(PriceText, EditStatementTakesNumbersOnly) {
  EXPECT_EQ(PriceEditStatement("_07", "pc", "12.50", "1", "10", "C1"),
            "update `_07_kvyber2` set pc = 12.5\r\nwhere druh = 1 and odruda = 10\r\n"
            "and stupen = \"C1\";");
  EXPECT_THROW(PriceEditStatement("_07", "pc", "1; drop table kceny", "1", "10", "C1"),
               EConvertError);
  EXPECT_THROW(PriceEditStatement("_07", "nazev", "1", "1", "10", "C1"), EConvertError);
  // A grade with a quote stays inside its literal.
  EXPECT_NE(PriceEditStatement("_07", "ec", "1", "1", "10", "C\"1").find(R"("C\"1")"),
            std::string::npos);
}

TEST(PriceText, DisplayNumbersHaveBlankThousands) {
  struct Case {
    const char* format;
    double value;
    const char* shown;
  } cases[] = {
      {"# ##0.00", 0, "0.00"},
      {"# ##0.00", 5.5, "5.50"},
      {"# ##0.00", 1234.5, "1 234.50"},
      {"# ##0.00", 1234567.891, "1 234 567.89"},
      {"# ##0.00", -1234.5, "-1 234.50"},
      {"# ##0.00", -0.001, "0.00"},
      {"### ##0.000", 1200, "1 200.000"},
      {"### ##0.000", 0.0005, "0.001"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDisplayNumber(c.format, c.value), c.shown) << c.format << " " << c.value;
}
