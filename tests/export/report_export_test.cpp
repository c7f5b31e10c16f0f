// The report-to-PDF export, read back with qpdf and poppler.

#include "export/report_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/report/preview.h"
#include "tests/export/external_tools.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

// Catches the messages the export shows.
struct ShownErrors {
  ShownErrors() {
    SetShowErrorProc(
        [this](const std::string&, const std::string& message) { messages.push_back(message); });
  }
  ~ShownErrors() { SetShowErrorProc(nullptr); }
  std::vector<std::string> messages;
};

std::string Info(const std::string& file) {
  return RunCommand("pdfinfo " + ShellQuote(file)).output;
}

int Pages(const std::string& file) {
  std::smatch m;
  const std::string info = Info(file);
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

TBitmap Rasterize(const std::string& file, int page, int dpi, const std::string& base) {
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
             std::to_string(page) + " -singlefile -png " + ShellQuote(file) + " " +
             ShellQuote(base));
  TBitmap b;
  b.LoadFromFile(base + ".png");
  return b;
}

TEST(ReportExport, FivePagesPassTheCheckAndLookLikeTheRenderedPages) {
  ShownErrors errors;
  ScratchDir dir;
  auto f = MakePriceList(270);
  f->report->Prepare();
  ASSERT_EQ(f->report->Printer()->PageCount(), 5);
  TReportExport exporter(nullptr);
  exporter.SetReport(f->report);
  ASSERT_TRUE(exporter.ExportToPDF(dir.Path() + "nabmxv", true, false)) << exporter.LastError();
  EXPECT_TRUE(errors.messages.empty());
  const std::string file = dir.Path() + "nabmxv.PDF";
  const CommandResult check = RunCommand("qpdf --check " + ShellQuote(file));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(Pages(file), 5);
  EXPECT_NE(Info(file).find("595 x 842 pts"), std::string::npos) << "the report's A4 paper";
  // One 300 pixels-per-inch page image per page.
  const std::string images = RunCommand("pdfimages -list " + ShellQuote(file)).output;
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 5) << images;
  EXPECT_NE(images.find("2480  3508  index"), std::string::npos) << images;

  // A page as poppler shows it, against the page as the engine renders it,
  // filling the A4 page (595 x 842 points) at its true size.
  const int dpi = 96;
  for (int page : {1, 5}) {
    const TBitmap shown =
        Rasterize(file, page, dpi, ArtifactDir() + "exported_page" + std::to_string(page));
    TBitmap expected(shown.GetWidth(), shown.GetHeight(), pf24bit);
    TBitmap rendered = TRpPrinter::RenderPage(*f->report->Printer()->Pages(page), 300);
    expected.GetCanvas().SetStretchBltMode(HALFTONE);
    const double px = dpi / 72.0;
    expected.GetCanvas().StretchDraw(
        {0, 0, static_cast<int>(595 * px + 0.5), static_cast<int>(842 * px + 0.5)}, rendered);
    const BlockDifference d = CompareBlocks(expected, shown, 8);
    EXPECT_LT(d.mean, 3.0) << page;
    EXPECT_LT(d.max, 60) << page;
  }
}

TEST(ReportExport, LandscapeAndNamesAndThePreviewsPages) {
  ShownErrors errors;
  ScratchDir dir;
  auto f = MakeShortList(10);
  f->report->SetOrientation(poLandscape);
  f->report->Prepare();
  TReportExport exporter(nullptr);
  exporter.SetReport(f->report);
  exporter.SetResolution(100);  // the page size does not depend on it
  ASSERT_TRUE(exporter.ExportToPDF(dir.Path() + "wide.pdf", false, false));
  const std::string file = dir.Path() + "wide.pdf.PDF";
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(file)).status, 0);
  EXPECT_NE(Info(file).find("842 x 595 pts"), std::string::npos) << "A4 turned";
  EXPECT_NE(RunCommand("pdfimages -list " + ShellQuote(file)).output.find("jpeg"),
            std::string::npos);

  // From a preview control: its printer object's pages, on their paper.
  TRpPreview preview(nullptr);
  exporter.SetPreview(&preview);
  EXPECT_FALSE(exporter.ExportToPDF(dir.Path() + "none", true, true)) << "nothing attached";
  preview.SetPrinter(f->report->Printer());
  ASSERT_TRUE(exporter.ExportToPDF(dir.Path() + "shown", true, true));
  EXPECT_NE(Info(dir.Path() + "shown.PDF").find("842 x 595 pts"), std::string::npos);
  EXPECT_EQ(errors.messages.size(), 1u);
}

TEST(ReportExport, FailuresAreShownAndLeaveNoFile) {
  ScratchDir dir;
  auto f = MakePriceList(5);
  f->report->Prepare();
  TReportExport exporter(nullptr);
  exporter.SetReport(f->report);
  {
    ShownErrors errors;
    EXPECT_FALSE(exporter.ExportToPDF(dir.Path() + "missing/folder/x", true, false));
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].rfind("Chyba při exportu tisku", 0), 0u) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("missing"), std::string::npos) << "names the reason";
  }
  {
    // No pages: an error, not an empty document.
    ShownErrors errors;
    f->report->SetDataSet(nullptr);
    f->report->BeforePrint = [](TObject*, bool& print) { print = false; };
    f->report->Prepare();
    EXPECT_FALSE(exporter.ExportToPDF(dir.Path() + "empty", true, false));
    EXPECT_EQ(errors.messages.size(), 1u);
  }
  EXPECT_EQ(dir.Listing(), "") << "no file and no temporary files";
}

// A page image needs at least one pixel per inch and a zoom of at least one
// per cent, and at most the 67 million pixels of the largest picture (memory
// grows with them): other resolutions and zooms are refused in Czech before anything is rendered, and leave no file. At 1
// pixel per inch the page is a picture of 8 x 12 pixels on its paper.
TEST(ReportExport, ResolutionsWithoutAPageImageOrTooLargeForMemoryAreRefused) {
  ScratchDir dir;
  auto f = MakeShortList(10);
  f->report->Prepare();
  TReportExport exporter(nullptr);
  exporter.SetReport(f->report);
  struct Case {
    int resolution, zoom;
    const char* reason;
  };
  const Case cases[] = {
      {0, 100, "Rozlišení exportu musí být alespoň 1 dpi (zadáno 0 dpi)."},
      {-5, 100, "Rozlišení exportu musí být alespoň 1 dpi (zadáno -5 dpi)."},
      {300, 0, "Zvětšení exportu musí být alespoň 1 % (zadáno 0 %)."},
      {300, -50, "Zvětšení exportu musí být alespoň 1 % (zadáno -50 %)."},
      {5000, 100,
       "Obraz stránky 1 by při rozlišení 5000 dpi měl 41339 × 58465 pixelů, víc než 67 milionů. "
       "Zvolte menší rozlišení."},
      {840, 100,
       "Obraz stránky 1 by při rozlišení 840 dpi měl 6945 × 9822 pixelů, víc než 67 milionů. "
       "Zvolte menší rozlišení."},
      {800, 200,
       "Obraz stránky 1 by při rozlišení 800 dpi a zvětšení 200 % měl 13228 × 18709 pixelů, víc "
       "než 67 milionů. Zvolte menší rozlišení."},
  };
  for (const Case& c : cases) {
    ShownErrors errors;
    exporter.SetResolution(c.resolution);
    f->report->SetZoom(c.zoom);
    EXPECT_FALSE(exporter.ExportToPDF(dir.Path() + "offer", true, false)) << c.resolution;
    EXPECT_EQ(exporter.LastError(), c.reason);
    ASSERT_EQ(errors.messages.size(), 1u) << c.resolution;
    EXPECT_EQ(errors.messages[0], std::string("Chyba při exportu tisku\r\n") + c.reason);
    EXPECT_EQ(dir.Listing(), "") << c.resolution;
  }
  f->report->SetZoom(100);
  exporter.SetResolution(1);
  ASSERT_TRUE(exporter.ExportToPDF(dir.Path() + "offer", true, false)) << exporter.LastError();
  const std::string file = dir.Path() + "offer.PDF";
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(file)).status, 0);
  const std::string images = RunCommand("pdfimages -list " + ShellQuote(file)).output;
  EXPECT_TRUE(std::regex_search(images, std::regex("\\s8\\s+12\\s+index"))) << images;
}

}  // namespace
