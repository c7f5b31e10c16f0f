// The offer as a sheet file: the plain letters of the diacritics table, the
// file name made of any customer's name, and the sheet written from the
// offer table as xlrd and LibreOffice read it.

#include "app/offer_xls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/gui/font.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/app/offer_out/offer_support.h"
#include "tests/export/external_tools.h"

namespace {

// xlrd's reading (tests/export/read_xls.py) without the cells' format
// fields: "cell <row> <column> <type> <value>" lines, widths and fonts.
std::string ReadSheet(const std::string& file) {
  const CommandResult read =
      RunCommand("/usr/bin/python3 " MX_SOURCE_DIR "/tests/export/read_xls.py " + ShellQuote(file));
  EXPECT_EQ(read.status, 0) << read.output;
  std::istringstream in(read.output);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("cell ", 0) == 0)
      for (int i = 0; i < 4; ++i) line.erase(line.rfind(' '));
    out += line + "\n";
  }
  return out;
}

}  // namespace

TEST(OfferXls, DiacriticsBecomePlainLettersByTheTable) {
  EXPECT_EQ(StripDiacritics("Žluťoučký kůň úpěl ďábelské ódy"), "Zlutoucky kun upel dabelske ody");
  EXPECT_EQ(StripDiacritics("ŠŤŽŹŚšťžźś ĽľĹĺŔŕÄäÖöÜüÔôŐőŰűĄąĘęŃńŁ"),
            "STZZSstzzs LlLlRrAaOoUuOoOoUuAaEeNnL");
  // Letters without a plain one in the table stay, and so do other bytes.
  EXPECT_EQ(StripDiacritics("ł ß × ÷ € § ˙ abc"), "ł ß × ÷ € § ˙ abc");
  int changed = 0;
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string one(1, static_cast<char>(b));
    changed += StripDiacritics(one) != one;
  }
  EXPECT_EQ(changed, 79);
}

TEST(OfferXls, AnyCustomerNameGivesAFileNameInTheDocumentsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"AGRO Čechy a.s.", "AGRO_Čechy_a.s."},
      {"A/S \"Osiva\": Brno\\Praha *?", "A_S__Osiva___Brno_Praha___"},
      {"<Firma>|x\ty", "_Firma__x_y"},
      {"..", ".."},
  };
  for (const auto& [customer, part] : cases) EXPECT_EQ(OfferFileNamePart(customer), part);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(
      OfferXlsFileName("A/S Brno"),
      IncludeTrailingPathDelimiter(SystemPath(home ? home : "")) + "dokumenty/nabidkaA_S_Brno.xls");
}

// Two mixtures of the offer table: the seed lines with their texts
// stripped, each closing row with the price and quantity, one empty row
// after it, the column widths and the font; the folder is made, the
// customer's odd characters do not reach the path, and LibreOffice reads
// the same values.
TEST(OfferXls, WritesTheOfferTableAsTheSheet) {
  MX_REQUIRE_OFFER_DB();
  MakeOfferTable("_41");
  ScratchDir dir;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", (dir.Path() + "domov").c_str(), 1);
  auto connection = ConnectOfferDatabase();
  TFont font;
  font.SetName("Tahoma");
  font.SetSize(9);
  const std::string file =
      ExportOfferTableXls(connection.get(), "_41", "A/S \"Osiva\": Brno\\Praha *?", &font, 0);
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(file, dir.Path() + "domov/dokumenty/nabidkaA_S__Osiva___Brno_Praha___.xls");
  EXPECT_EQ(dir.Listing(), "domov");
  ASSERT_TRUE(FileExists(file));

  const std::string sheet = ReadSheet(MapFilePath(file));
  EXPECT_EQ(sheet, Cp1250ToUtf8("font 0 Tahoma 180 0 0 0 0\n"
                                "width 1 7680\n"
                                "width 2 5120\n"
                                "width 6 10240\n"
                                "cell 1 1 text Lipnice lucni\n"
                                "cell 1 2 text Białka\n"
                                "cell 1 3 number 60.0\n"
                                "cell 1 6 text Pastevni Laka\n"
                                "cell 2 1 text Bojinek lucni\n"
                                "cell 2 2 text Tima\n"
                                "cell 2 3 number 40.5\n"
                                "cell 2 6 text Pastevni Laka\n"
                                "cell 3 4 number 980.0\n"
                                "cell 3 5 number 1.0\n"
                                "cell 5 1 text Jetel lucni\n"
                                "cell 5 2 text Start\n"
                                "cell 5 3 number 40.0\n"
                                "cell 5 6 text Smes lucni\n"
                                "cell 6 1 text Jilek vytrvaly\n"
                                "cell 6 2 text Tapka\n"
                                "cell 6 3 number 35.0\n"
                                "cell 6 6 text Smes lucni\n"
                                "cell 7 1 text Kostrava cervena\n"
                                "cell 7 2 text Repka\n"
                                "cell 7 3 number 25.0\n"
                                "cell 7 6 text Smes lucni\n"
                                "cell 8 4 number 1234.5\n"
                                "cell 8 5 number 2.5\n"));

  ScratchDir out;
  const CommandResult convert = RunCommand(
      "soffice -env:UserInstallation=file://" + out.Path() +
      "profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
      ShellQuote(out.Path()) + " " + ShellQuote(MapFilePath(file)));
  ASSERT_EQ(convert.status, 0) << convert.output;
  const std::string csv = ReadWholeFile(out.Path() + "nabidkaA_S__Osiva___Brno_Praha___.csv");
  EXPECT_EQ(csv, Cp1250ToUtf8(",,,,,,\n"
                              ",Lipnice lucni,Białka,60,,,Pastevni Laka\n"
                              ",Bojinek lucni,Tima,40.5,,,Pastevni Laka\n"
                              ",,,,980,1,\n"
                              ",,,,,,\n"
                              ",Jetel lucni,Start,40,,,Smes lucni\n"
                              ",Jilek vytrvaly,Tapka,35,,,Smes lucni\n"
                              ",Kostrava cervena,Repka,25,,,Smes lucni\n"
                              ",,,,1234.5,2.5,\n"))
      << convert.output;
}

// A closing row's price goes into its cell as the offer's report prints it,
// to the haléř: a number cell below 10^13 (a double holds it to the haléř,
// a reader shows all its digits), the decimal's text beyond.
TEST(OfferXls, PricesAreTheReportsToTheHaler) {
  MX_REQUIRE_OFFER_DB();
  ScratchDir dir;
  auto connection = ConnectOfferDatabase();
  const std::pair<const char*, const char*> cases[] = {
      {"1.01", "number 1.01"},
      {"9999999999999.99", "number 9999999999999.99"},
      {"0.005", "number 0.01"},  // a part of a haléř the table holds from elsewhere
      {"12345678901234.56", "text 12345678901234.56"},
      {"99999999999999.98", "text 99999999999999.98"},
  };
  std::string sql, expected;
  int row = 1;
  for (const auto& [price, cell] : cases) {
    sql += std::string(sql.empty() ? "select " : " union all select ") + std::to_string(row) +
           " id, 0 druh, 0 odruda, '' stupen, 'kg' naz_dru, 'konec' naz_odru, 0e0 procent, " +
           price + "e0 cena, 3e0 pc, 'Směs' nazevs";
    expected += "cell " + std::to_string(row) + " 4 " + cell + "\ncell " + std::to_string(row) +
                " 5 number 3.0\n";
    row += 2;
  }
  TDbReadOnlyQuery offer(nullptr);
  offer.SetConnection(connection.get());
  offer.SQL()->SetText(sql);
  offer.Open();
  ASSERT_EQ(offer.FieldByName("cena")->DataType(), ftFloat);
  const std::string file = ExportOfferXls(&offer, dir.Path() + "ceny.xls", nullptr, 0);
  const std::string sheet = ReadSheet(MapFilePath(file));
  EXPECT_EQ(sheet.substr(sheet.find("cell ")), expected);
}

// A 64-bit column of the offer goes into its cell whole, not cut to 32 bits.
TEST(OfferXls, LargeIntegersKeepTheirValue) {
  MX_REQUIRE_OFFER_DB();
  ScratchDir dir;
  auto connection = ConnectOfferDatabase();
  TDbReadOnlyQuery offer(nullptr);
  offer.SetConnection(connection.get());
  offer.SQL()->SetText(
      "select 1 id, 11 druh, 101 odruda, 'C1' stupen, 'Jetel' naz_dru, 'Start' naz_odru,"
      " 5000000000 procent, 1.5 cena, 2.5 pc, 'Směs' nazevs"
      " union all select 2, 12, 102, 'C2', 'Jílek', 'Ťapka', -3000000000, 1.5, 2.5, 'Směs'");
  offer.Open();
  ASSERT_EQ(offer.FieldByName("procent")->DataType(), ftLargeint);
  const std::string file = ExportOfferXls(&offer, dir.Path() + "velka.xls", nullptr, 0);
  const std::string sheet = ReadSheet(MapFilePath(file));
  EXPECT_NE(sheet.find("cell 1 3 number 5000000000.0\n"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("cell 2 3 number -3000000000.0\n"), std::string::npos) << sheet;
}
