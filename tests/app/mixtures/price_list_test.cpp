// The two price lists over a customer's selection of the demo database:
// one line per seed however many batches it has, lines alternating grey
// and white from grey, the short list's names without a trailing comma and
// its two columns; written through the report-to-PDF export and turned into
// PNG pages by pdftoppm (kept in the artifacts).

#include "app/price_list_report.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "export/report_export.h"
#include "platform/data/field.h"
#include "platform/gui/bitmap.h"
#include "platform/report/band_rep.h"
#include "platform/report/text_printables.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

constexpr TColor kGrey = 15131875;

class PriceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    BuildSelection(connection_.get(), "_55", "kceny", "26012341");
    owner_ = std::make_unique<TComponent>(nullptr);
  }
  // The report with its detail lines recorded: the record number and, for
  // the short list, the name printed.
  TPriceListReport* Make(bool shortList) {
    auto* r = new TPriceListReport(owner_.get(), connection_.get(), shortList);
    r->PcNumber = "55";
    r->OwnerCaption = [] { return std::string("Ceny pro: Zemědělská společnost Vysočina a.s."); };
    auto print = r->RpBand3->BeforePrint;
    r->RpBand3->BeforePrint = [this, r, print](TObject* s, bool& p) {
      print(s, p);
      colours_.push_back(r->RpBand3->Color());
      if (r->RpLabel4) names_.push_back(r->RpLabel4->Caption());
    };
    return r;
  }
  // Page 1 at 254 pixels per inch (a pixel is 0.1 mm).
  TBitmap Page(TPriceListReport* r, int page) {
    return TRpPrinter::RenderPage(*r->BandRep1->Printer()->Pages(page), 254);
  }
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TComponent> owner_;
  std::vector<TColor> colours_;
  std::vector<std::string> names_;
};

TEST_F(PriceListTest, FullListPrintsEachSeedOnceInAlternatingLines) {
  // Customer X's seed 1010011 lies in three batches of the selection.
  ASSERT_EQ(ClientValue("select count(*) from _55_kvyber2 where nomenkla = '1010011'"), "3");
  const std::string seeds = ClientValue(
      "select count(distinct druh, odruda, stupen) from _55_kvyber2 where pc <> 0 or ec <> 0 or "
      "ncd <> 0 or nch <> 0");
  TPriceListReport* r = Make(false);
  r->BandRep1->Prepare();
  ASSERT_EQ(std::to_string(colours_.size()), seeds);
  ASSERT_GE(colours_.size(), 2u);
  EXPECT_EQ(colours_[0], kGrey);
  EXPECT_EQ(colours_[1], TColor(16777215));
  EXPECT_FALSE(r->prac->Active()) << "closed after the run";

  TBitmap page = Page(r, 1);
  page.SaveToFile(ArtifactDir() + "price_list_full_page1.png");
  // Line 1 grey from 10 + 24.6 mm, 4.0 mm high; line 2 white.
  EXPECT_EQ(page.GetPixel(105, 350), kGrey);
  EXPECT_EQ(page.GetPixel(105, 390), clWhite);
  // The prices end at 10 + 127.3 mm and the bounds at 10 + 189.4 mm.
  int lastPc = -1;
  for (int x = 1200; x < 1400; ++x)
    for (int y = 347; y < 385; ++y)
      if (page.GetPixel(x, y) != kGrey && page.GetPixel(x, y) != clWhite) lastPc = x;
  EXPECT_LE(lastPc, 1373);
  EXPECT_GE(lastPc, 1360);
}

TEST_F(PriceListTest, ShortListNamesAndTwoColumns) {
  // A seed without a grade, priced.
  RunStatement(connection_.get(),
               "update _55_kvyber2 set stupen = '', pc = 12.5 where nomenkla = (select n from "
               "(select min(nomenkla) n from _55_kvyber2 where pc <> 0) t)");
  TPriceListReport* r = Make(true);
  r->BandRep1->Prepare();
  ASSERT_FALSE(names_.empty());
  int withoutGrade = 0;
  for (const std::string& name : names_) {
    EXPECT_NE(name.back(), ' ') << name;
    EXPECT_NE(name.back(), ',') << name;
    if (std::count(name.begin(), name.end(), ',') == 1) ++withoutGrade;
  }
  EXPECT_GE(withoutGrade, 1);
  EXPECT_EQ(r->BandRep1->Columns(), 2);
  TBitmap page = Page(r, 1);
  page.SaveToFile(ArtifactDir() + "price_list_short_page1.png");
  // The first column's first line is grey from 10 mm to 10 + 92.3 mm; the
  // second column starts 5 mm further.
  EXPECT_EQ(page.GetPixel(105, 350), kGrey);
  EXPECT_EQ(page.GetPixel(1035, 350), clWhite) << "between the columns";
}

TEST_F(PriceListTest, WrittenAsPdfAndReadByPdftoppm) {
  TPriceListReport* r = Make(false);
  r->BandRep1->Prepare();
  TReportExport exporter(nullptr);
  exporter.SetReport(r->BandRep1);
  const std::string base = ArtifactDir() + "price_list_full";
  ASSERT_TRUE(exporter.ExportToPDF(base, true, false)) << exporter.LastError();
  const CommandResult info = RunCommand("pdfinfo " + ShellQuote(base + ".PDF"));
  ASSERT_EQ(info.status, 0) << info.output;
  const std::size_t at = info.output.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info.output;
  EXPECT_EQ(std::stoi(info.output.substr(at + 6)), r->BandRep1->Printer()->PageCount());
  const CommandResult png =
      RunCommand("pdftoppm -r 100 -f 1 -l 1 -png " + ShellQuote(base + ".PDF") + " " +
                 ShellQuote(ArtifactDir() + "price_list_full_pdf"));
  ASSERT_EQ(png.status, 0) << png.output;
  TBitmap page;
  page.LoadFromFile(ArtifactDir() + "price_list_full_pdf-1.png");
  EXPECT_GT(page.GetWidth(), 800);
  // Somewhere on the page the grey of the first line (8-bit pages keep it
  // within a few steps).
  bool grey = false;
  for (int y = 0; y < page.GetHeight() && !grey; y += 2)
    for (int x = 0; x < page.GetWidth() && !grey; x += 2) {
      const TColor c = page.GetPixel(x, y);
      const int red = c & 0xff, green = (c >> 8) & 0xff, blue = (c >> 16) & 0xff;
      grey = red > 215 && red < 240 && std::abs(green - red) < 8 && std::abs(blue - red) < 8;
    }
  EXPECT_TRUE(grey);
}

// The prices print as the decimals they were typed as, rounded half away
// from zero: the column's binary 2.675 lies below 2.675 and would print
// 2.67.
TEST_F(PriceListTest, PricesRoundAsTheDecimalsTyped) {
  RunStatement(connection_.get(),
               "update _55_kvyber2 set pc = 2.675, ec = 0.125, ncd = 1234.005, nch = 1.004 "
               "where nomenkla = '1010011'");
  TPriceListReport* r = Make(false);
  std::vector<std::string> shown;
  auto print = r->RpBand3->BeforePrint;
  r->RpBand3->BeforePrint = [&shown, r, print](TObject* s, bool& p) {
    print(s, p);
    if (r->prac->FieldByName("nomenkla")->AsString() == "1010011")
      for (const char* name : {"pc", "ec", "ncd", "nch"})
        shown.push_back(r->prac->FieldByName(name)->DisplayText());
  };
  r->BandRep1->Prepare();
  EXPECT_EQ(shown, (std::vector<std::string>{"2.68", "0.13", "1 234.01", "1.00"}));
}

}  // namespace
