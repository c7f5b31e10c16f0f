// The PDF and the XLS writers given folder and file names with Czech
// letters (the system's cp1250 spelling), with the temporary folder's name
// holding them too: the files are found on disk under their UTF-8 names and
// read by qpdf and xlrd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/native_excel.h"
#include "export/print_pdf.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/export/external_tools.h"

namespace {

class CzechNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.Path() + "nabídky Říčany/";  // cp1250
    ASSERT_TRUE(ForceDirectories(folder_));
    ASSERT_TRUE(ForceDirectories(dir_.Path() + "dočasné"));
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (old) oldTmp_ = old;
    setenv("TMPDIR", MapFilePath(dir_.Path() + "dočasné").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // The name the file system holds for a system path.
  static std::string OnDisk(const std::string& path) { return Cp1250ToUtf8(path); }

  ScratchDir dir_;
  std::string folder_, oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(CzechNamesTest, PdfAndSheetLandUnderTheirUtf8Names) {
  TPrintPDF pdf;
  pdf.SetFileName(folder_ + "ceník žluťoučký.pdf");
  pdf.BeginDoc();
  TBitmap page(200, 280, pf24bit);
  page.GetCanvas().GetBrush().SetColor(clYellow);
  page.GetCanvas().FillRect({0, 0, 200, 280});
  pdf.DrawBitmap(0, 0, page);
  pdf.EndDoc();
  const std::string pdfOnDisk = OnDisk(folder_ + "ceník žluťoučký.pdf");
  ASSERT_TRUE(std::filesystem::is_regular_file(pdfOnDisk));
  const CommandResult check = RunCommand("qpdf --check " + ShellQuote(pdfOnDisk));
  EXPECT_EQ(check.status, 0) << check.output;
  // The page images' temporary folder is gone with the document.
  EXPECT_TRUE(std::filesystem::is_empty(MapFilePath(dir_.Path() + "dočasné")));

  TNativeExcel xls;
  xls.SetFileName(folder_ + "nabídka Žďár");
  xls.WriteString("Kostřava luční");
  xls.SaveToFile();
  const std::string xlsOnDisk = OnDisk(folder_ + "nabídka Žďár.XLS");
  ASSERT_TRUE(std::filesystem::is_regular_file(xlsOnDisk));
  const CommandResult read = RunCommand(
      "/usr/bin/python3 " MX_SOURCE_DIR "/tests/export/read_xls.py " + ShellQuote(xlsOnDisk));
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_NE(read.output.find(Cp1250ToUtf8("Kostřava luční")), std::string::npos) << read.output;
}

}  // namespace
