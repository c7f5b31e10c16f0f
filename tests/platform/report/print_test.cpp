// Printing through a private CUPS scheduler whose queue writes each job to
// a PDF file (started by scripts/cups-server; the test command does it).
// The file is read back with poppler's tools.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/os/printers.h"
#include "platform/report/cups_printers.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

struct Queue {
  std::string name, output;
};

// The test queue, or a skip (a failure where the scheduler is required).
std::optional<Queue> TestQueue() {
  const char* name = std::getenv("MX_TEST_CUPS_QUEUE");
  const char* output = std::getenv("MX_TEST_CUPS_OUTPUT");
  if (!name || !output || !std::getenv("CUPS_SERVER")) return std::nullopt;
  return Queue{name, output};
}

#define REQUIRE_QUEUE(q)                                                        \
  auto q##Found = TestQueue();                                                  \
  if (!q##Found) {                                                              \
    if (std::getenv("MX_TEST_REQUIRE_CUPS")) FAIL() << "no private CUPS queue"; \
    GTEST_SKIP() << "no private CUPS queue (scripts/cups-server starts one)";   \
  }                                                                             \
  const Queue& q = *q##Found

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Waits (at most 30 s) until the job is completed; its final state.
ipp_jstate_t WaitForJob(const std::string& queue, int id) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  while (std::chrono::steady_clock::now() < end) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
      if (jobs[i].id == id) state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    if (state >= IPP_JSTATE_CANCELED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return state;
}

int ActiveJobs(const std::string& queue) {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(n, jobs);
  return n;
}

int PdfPages(const std::string& file) {
  std::smatch m;
  const std::string info = Shell("pdfinfo '" + file + "'");
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// Page `page` of the PDF rendered by pdftoppm at `dpi`.
TBitmap PdfPage(const std::string& file, int page, int dpi) {
  const std::string base = "artifacts/printed_page" + std::to_string(page);
  std::filesystem::create_directories("artifacts");
  Shell("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -singlefile -png '" + file + "' " + base);
  TBitmap b;
  b.LoadFromFile(base + ".png");
  return b;
}

int IndexOf(const std::vector<std::string>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

TEST(Printing, ThreeCopiesOfAThreePageReportReachTheQueue) {
  REQUIRE_QUEUE(q);
  const std::vector<std::string> printers = InstalledPrinters();
  const int index = IndexOf(printers, q.name);
  ASSERT_GE(index, 0) << "the test queue is an installed printer";
  EXPECT_EQ(DefaultPrinterIndex(), index);

  auto f = MakePriceList(150);  // three pages
  TRpPrinter* printer = f->report->Printer();
  printer->SetPrinterIndex(index);
  printer->SetCopies(3);
  std::filesystem::remove(q.output);
  const int job = printer->Print();
  printer->SetCopies(1);  // as the output form does after printing
  ASSERT_EQ(printer->PageCount(), 3);
  ASSERT_EQ(WaitForJob(q.name, job), IPP_JSTATE_COMPLETED);
  EXPECT_EQ(PdfPages(q.output), 9) << "three collated copies";
  const std::string info = Shell("pdfinfo '" + q.output + "'");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")));
  EXPECT_NEAR(std::stod(m[1]), 595.3, 0.5) << "A4";
  EXPECT_NEAR(std::stod(m[2]), 841.9, 0.5);

  // Printed pages look as the preview shows them; copies are collated.
  double worst = 0;
  for (int printed : {1, 3, 4, 9}) {
    const int page = (printed - 1) % 3 + 1;
    const TBitmap preview = TRpPrinter::RenderPage(*printer->Pages(page), 96);
    const TBitmap paper = PdfPage(q.output, printed, 96);
    ASSERT_EQ(paper.GetWidth(), preview.GetWidth()) << printed;
    ASSERT_EQ(paper.GetHeight(), preview.GetHeight());
    const BlockDifference d = CompareBlocks(preview, paper, 8);
    // Glyphs differ a little: the preview draws the screen's small sizes,
    // the print scales down glyphs drawn at 300 pixels per inch.
    EXPECT_LT(d.mean, 4.0) << "printed page " << printed << " against page " << page;
    EXPECT_LT(d.max, 80) << printed;
    worst = std::max(worst, d.mean);
  }
  if (printer->PageCount() > 1) {
    const BlockDifference other =
        CompareBlocks(TRpPrinter::RenderPage(*printer->Pages(1), 96), PdfPage(q.output, 2, 96), 8);
    EXPECT_GT(other.mean, 1.5 * worst) << "the comparison tells pages apart";
  }

  // The next job uses the copy count as it is now: one.
  const int second = printer->Print();
  ASSERT_EQ(WaitForJob(q.name, second), IPP_JSTATE_COMPLETED);
  EXPECT_EQ(PdfPages(q.output), 3);
}

TEST(Printing, FailuresAreReportedAndLeaveNoJob) {
  REQUIRE_QUEUE(q);
  auto f = MakePriceList(10);
  TRpPrinter* printer = f->report->Printer();
  // A printer number that is not installed.
  printer->SetPrinterIndex(static_cast<int>(InstalledPrinters().size()));
  try {
    printer->Print();
    ADD_FAILURE() << "printed on a printer that is not there";
  } catch (const ERpPrintError& e) {
    EXPECT_NE(e.Message().find("There is no printer number"), std::string::npos) << e.Message();
  }
  // A queue that refuses jobs.
  printer->SetPrinterIndex(IndexOf(InstalledPrinters(), q.name));
  Shell("cupsreject '" + q.name + "'");
  const int before = ActiveJobs(q.name);
  EXPECT_THROW(printer->Print(), ERpPrintError);
  Shell("cupsaccept '" + q.name + "'");
  EXPECT_EQ(ActiveJobs(q.name), before) << "nothing left in the queue";
}

TEST(Printing, NoSchedulerMeansNoPrinters) {
  // A scheduler that is not there: an empty list, and a clear error.
  cupsSetServer("/nonexistent/cups.sock");
  const std::vector<std::string> printers = InstalledPrinters();
  auto f = MakePriceList(2);
  std::string message;
  try {
    f->report->Print();
  } catch (const ERpPrintError& e) {
    message = e.Message();
  }
  cupsSetServer(nullptr);
  EXPECT_TRUE(printers.empty());
  EXPECT_EQ(message, "No printer is installed");
}

}  // namespace
