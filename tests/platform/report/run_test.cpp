// The order in which the engine prints bands, and the page rules: groups
// and their footers, the summary, the first page's header and the last
// page's footer, empty data, two columns.

#include <gtest/gtest.h>

#include "platform/data/field.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

// Background that the pixel checks expect on odd-numbered lines. Even ones stay white, so a single
// pixel tells which kind of line lies at a given spot.
constexpr TColor kGrey = 15131875;

// Writes "<band name>@<page>" for every band instance that prints.
std::vector<std::string> LogBands(ReportFixture& f) {
  // The handlers stay on the bands after this function returns, so each holds a share of the log.
  // A plain local vector would be gone if the report were prepared again.
  auto log = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < f.report->BandCount(); ++i) {
    TRpBand* band = f.report->Bands(i);
    // The band's earlier handler is kept and runs first, since it can clear print. Logging before
    // it would list bands that are then suppressed.
    auto previous = band->BeforePrint;
    TBandRep* report = f.report;
    band->BeforePrint = [log, previous, band, report](TObject* sender, bool& print) {
      if (previous) previous(sender, print);
      // The page number is read while the band prints; reading it after the run could not tell on
      // which page each band landed.
      if (print) log->push_back(band->Name() + "@" + std::to_string(report->PageNumber()));
    };
  }
  f.report->Prepare();
  return *log;
}

TEST(ReportRun, GroupsFootersAndTheSummaryOnceAfterTheLastFooter) {
  auto f = MakeOffer(2, 2);
  const std::vector<std::string> expected = {
      "RpBand1@1",                                          // title
      "RpGroup1@1", "RpBand2@1", "RpBand2@1", "RpBand3@1",  // mixture 1 (closing row left out)
      "RpGroup1@1", "RpBand2@1", "RpBand2@1", "RpBand3@1",  // mixture 2
      "RpBand4@1",                                          // summary
  };
  EXPECT_EQ(LogBands(*f), expected);
}

// The footer has to read the group's closing row, "konec". If the data set already stood on the
// next mixture, the first entry would begin with "Směs č. 2" instead of "Směs č. 1".
TEST(ReportRun, GroupFootersSeeTheirGroupsLastRecord) {
  auto f = MakeOffer(3, 2);
  std::vector<std::string> seen;
  TRpBand* footer = dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand3"));
  auto previous = footer->BeforePrint;
  TMemoryDataSet* data = f->data;
  footer->BeforePrint = [&, previous](TObject* sender, bool& print) {
    previous(sender, print);
    seen.push_back(data->FieldByName("nazevs")->AsString() + "/" +
                   data->FieldByName("naz_odru")->AsString());
  };
  f->report->Prepare();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Směs č. 1/konec", "Směs č. 2/konec", "Směs č. 3/konec"}));
  // The footer printed the closing row's price.
  TBitmap page = RenderTenthMillimetres(*f->report, 1);
  // No check looks at this image's pixels; it is written out for viewing.
  page.SaveToFile(ArtifactPath("offer_page1.png"));
}

TEST(ReportRun, SummaryIsKeptWithTheLastFooter) {
  // 14 mixtures of 8 seeds fill four pages; the last footer (14.6 mm)
  // would fit on page 4, but not with the summary (34.4 mm) linked to it:
  // both go to page 5.
  auto f = MakeOffer(14, 8);
  // Each band type gets a colour of its own, so its height can be measured by counting rows of
  // that colour.
  const TColor footerColor = RGB(255, 230, 230), summaryColor = RGB(230, 255, 230);
  dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand3"))->SetColor(footerColor);
  dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand4"))->SetColor(summaryColor);
  f->report->Prepare();
  const int pages = f->report->Printer()->PageCount();
  ASSERT_EQ(pages, 5);
  // One pixel is a tenth of a millimetre. Column 101 lies just inside the 10 mm left margin and
  // rows 0 to 2970 span the whole page, so a 14.6 mm footer counts as 146 rows.
  auto rowsOf = [&](int page, TColor color) {
    const TBitmap bitmap = RenderTenthMillimetres(*f->report, page);
    return RowsOfColor(bitmap, 101, 0, 2970, color);
  };
  EXPECT_EQ(rowsOf(5, footerColor), 146) << "the last footer opens the last page";
  EXPECT_EQ(rowsOf(5, summaryColor), 344) << "the summary follows it";
  EXPECT_EQ(rowsOf(4, summaryColor), 0);
  // Three footers of 146 rows make 438. A fourth would mean the last footer had stayed here, apart
  // from its summary.
  EXPECT_EQ(rowsOf(4, footerColor), 3 * 146) << "three mixtures end on page 4";
}

TEST(ReportRun, FirstPageHeaderAndLastPageFooterRules) {
  // The first two members are the settings, the last two the outcome. The four rows combine them
  // fully, which shows that neither setting affects the other's page.
  struct Case {
    bool firstHeader, lastFooter;
    bool headerOnPage1, footerOnPage2;
  };
  const Case cases[] = {
      {true, true, true, true},
      {false, true, false, true},
      {true, false, true, false},
      {false, false, false, false},
  };
  const TColor headerColor = RGB(200, 220, 255), footerColor = RGB(200, 255, 200);
  for (const Case& c : cases) {
    // A new report for each case keeps settings and colours from carrying over.
    auto f = MakePriceList(100);  // two pages
    f->report->SetPrintFirstPageHeader(c.firstHeader);
    f->report->SetPrintLastPageFooter(c.lastFooter);
    for (int i = 0; i < f->report->BandCount(); ++i) {
      TRpBand* band = f->report->Bands(i);
      if (band->BandType() == rbPageHeader) band->SetColor(headerColor);
      if (band->BandType() == rbPageFooter) band->SetColor(footerColor);
    }
    f->report->Prepare();
    ASSERT_EQ(f->report->Printer()->PageCount(), 2);
    const TBitmap page1 = RenderTenthMillimetres(*f->report, 1);
    const TBitmap page2 = RenderTenthMillimetres(*f->report, 2);
    // Row 105 is 0.5 mm below the 10 mm top margin, and 2970 - 100 - 5 = 2865 is 0.5 mm above the
    // bottom one, so each row falls inside its band when that band prints.
    const int headerRow = 105, footerRow = 2970 - 100 - 5;
    EXPECT_EQ(page1.GetPixel(105, headerRow) == headerColor, c.headerOnPage1)
        << c.firstHeader << c.lastFooter;
    EXPECT_EQ(page2.GetPixel(105, headerRow), headerColor) << "later pages have the header";
    EXPECT_EQ(page1.GetPixel(105, footerRow), footerColor) << "earlier pages have the footer";
    EXPECT_EQ(page2.GetPixel(105, footerRow) == footerColor, c.footerOnPage2)
        << c.firstHeader << c.lastFooter;
    // Without the first header the lines start at the top margin.
    EXPECT_EQ(page1.GetPixel(105, c.firstHeader ? 350 : 105), c.firstHeader ? kGrey : kGrey);
  }
}

TEST(ReportRun, TwoColumnsFillDownThenAcross) {
  // 297 - 20 - 24.6 - 7.9 = 244.5 mm: 61 lines of 4.0 mm per column.
  auto f = MakeShortList(130);
  f->report->Prepare();
  // Two columns of 61 lines put 122 on the first page and leave 8 for the second.
  ASSERT_EQ(f->report->Printer()->PageCount(), 2);
  TBitmap page = RenderTenthMillimetres(*f->report, 1);
  page.SaveToFile(ArtifactPath("short_list_page1.png"));
  // A column is (190 - 5) / 2 = 92.5 mm wide; the second starts at 10 +
  // 92.5 + 5 = 107.5 mm.
  EXPECT_EQ(page.GetPixel(1024, 350), kGrey) << "line 1, first column";
  // The first column covers pixels 100 to 1024 (100 + 925 - 1), so 1025 is the first pixel of the
  // gap.
  EXPECT_EQ(page.GetPixel(1025, 350), clWhite) << "first column ends at 102.5 mm";
  // The 5 mm gap covers pixels 1025 to 1074; the second column opens at 1075.
  EXPECT_EQ(page.GetPixel(1074, 350), clWhite) << "space between the columns";
  EXPECT_EQ(page.GetPixel(1076, 350), clWhite) << "line 62 (even) starts the second column";
  // Lines start at row 346 (100 of margin and 246 of header) and are 40 rows high, so the second
  // line of a column covers rows 386 to 425.
  EXPECT_EQ(RowsOfColor(page, 1076, 386, 426, kGrey), 40) << "line 63, second column";
  EXPECT_EQ(RowsOfColor(page, 105, 346 + 60 * 40, 346 + 61 * 40, kGrey), 40) << "line 61";
  EXPECT_EQ(page.GetPixel(105, 346 + 61 * 40 + 5), clWhite) << "nothing below line 61";
  TBitmap page2 = RenderTenthMillimetres(*f->report, 2);
  EXPECT_EQ(page2.GetPixel(105, 350), kGrey) << "line 123 opens page 2";
}

TEST(ReportRun, EmptyDataAndNoData) {
  {
    auto f = MakePriceList(0);
    f->report->Prepare();
    ASSERT_EQ(f->report->Printer()->PageCount(), 1) << "header and footer with no lines";
    const TBitmap page = RenderTenthMillimetres(*f->report, 1);
    EXPECT_TRUE(Ink(page, 500, 2782)) << "footer line";
    EXPECT_EQ(page.GetPixel(105, 350), clWhite) << "no line";
    // The same report is prepared again, so a count of 0 also shows that a run drops the pages of
    // the one before.
    f->report->SetPrintIfEmpty(false);
    f->report->Prepare();
    EXPECT_EQ(f->report->Printer()->PageCount(), 0);
  }
  {
    auto f = MakePriceList(3);
    int details = 0;
    TRpBand* detail = dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand3"));
    // Counts calls instead of checking pixels. The three records would give 3 if the report still
    // followed them.
    detail->BeforePrint = [&](TObject*, bool&) { ++details; };
    f->report->SetDataSet(nullptr);
    f->report->Prepare();
    EXPECT_EQ(details, 1) << "without a data set the detail prints once";
    EXPECT_EQ(f->report->Printer()->PageCount(), 1);
  }
}

TEST(ReportRun, ReportEventsAndTheDataSetsState) {
  auto f = MakePriceList(5);
  std::vector<std::string> events;
  f->report->BeforePrint = [&](TObject*, bool&) {
    events.push_back(std::string("before ") + (f->data->Active() ? "open" : "closed"));
  };
  f->report->AfterPrint = [&](TObject*) {
    events.push_back(std::string("after ") + (f->data->Active() ? "open" : "closed"));
  };
  f->report->Prepare();
  // Both handlers see the data set closed, so it is opened after BeforePrint and closed before
  // AfterPrint.
  EXPECT_EQ(events, (std::vector<std::string>{"before closed", "after closed"}))
      << "the report opens the data set it needs and closes it again";
  // A data set opened by the caller stays open; a cancelled run has no
  // pages.
  events.clear();
  f->data->Open();
  // This handler replaces the logging one, so no "before" entry appears. AfterPrint runs even for
  // a cancelled run, which leaves the single "after open".
  f->report->BeforePrint = [&](TObject*, bool& print) { print = false; };
  f->report->Prepare();
  EXPECT_TRUE(f->data->Active());
  EXPECT_EQ(f->report->Printer()->PageCount(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"after open"}));
}

TEST(ReportRun, StretchingMemoGrowsItsBand) {
  auto f = MakeOffer(1, 2);
  auto* memo = dynamic_cast<TRpMemo*>(f->owner->FindComponent("RpMemo1"));
  for (int i = 0; i < 12; ++i) memo->Lines()->Add("Řádek " + std::to_string(i + 1));
  memo->SetAutoStretch(true);
  auto* summary = dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand4"));
  summary->SetColor(RGB(255, 240, 200));
  f->report->Prepare();
  const TBitmap page = RenderTenthMillimetres(*f->report, 1);
  // The summary's colour reaches below its designed 34.4 mm.
  int top = -1, bottom = -1;
  // The first and last coloured rows are enough: text ink between them in this column does not
  // change the measured height.
  for (int y = 0; y < 2970; ++y)
    if (page.GetPixel(101, y) == RGB(255, 240, 200)) {
      if (top < 0) top = y;
      bottom = y;
    }
  // With no coloured row both stay -1 and the height would come out as 1; this check tells that
  // apart from a band that did not grow.
  ASSERT_GE(top, 0);
  EXPECT_GT(bottom - top + 1, 344);
}

}  // namespace
