// Speed of the report engine: a price list of 2,000 rows on 50 A4 pages.
//   BM_ReportPages        running the report into page pictures
//   BM_RenderPage300      playing one page picture at 300 pixels per inch
//   BM_ReportToPdf        the whole PDF export (pages played at 300 pixels
//                         per inch, made 8-bit, written as Flate images)
//   BM_ImageMagickConvert the peer: ImageMagick's `convert` writing the
//                         same 50 pages (8-bit, saved as PNG files) as one
//                         PDF, through its PDF/A coder: the security policy
//                         of Debian's package refuses the plain "PDF" coder
//                         name, and both names are the same writer. Its
//                         resource policy (1 GiB of pixel cache) holds about
//                         15 such pages, so it writes five PDFs of ten pages.
// Pages per second are reported as items per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "export/report_export.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

constexpr int kRows = 2000;

std::string Scratch() {
  const auto dir = std::filesystem::temp_directory_path() / "bench_report";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// 6.0 mm lines: 40 a page, 50 pages.
std::unique_ptr<ReportFixture> MakeReport() {
  auto f = MakePriceList(kRows);
  dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand3"))->SetHeight(6.0);
  return f;
}

void BM_ReportPages(benchmark::State& state) {
  auto f = MakeReport();
  for (auto _ : state) f->report->Prepare();
  if (f->report->Printer()->PageCount() != 50) state.SkipWithError("not 50 pages");
  state.SetItemsProcessed(state.iterations() * f->report->Printer()->PageCount());
}

void BM_RenderPage300(benchmark::State& state) {
  auto f = MakeReport();
  f->report->Prepare();
  TBitmap page;  // one bitmap for all pages, as printing and the export use
  for (auto _ : state) {
    TRpPrinter::RenderPage(*f->report->Printer()->Pages(1), 300, 100, page);
    benchmark::DoNotOptimize(page.Pixels32());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReportToPdf(benchmark::State& state) {
  auto f = MakeReport();
  f->report->Prepare();
  TReportExport exporter(nullptr);
  exporter.SetReport(f->report);
  const std::string name = Scratch() + "report";
  for (auto _ : state)
    if (!exporter.ExportToPDF(name, true, false)) state.SkipWithError(exporter.LastError().c_str());
  state.SetItemsProcessed(state.iterations() * 50);
  state.counters["bytes/page"] =
      static_cast<double>(std::filesystem::file_size(name + ".PDF")) / 50;
}

void BM_ImageMagickConvert(benchmark::State& state) {
  auto f = MakeReport();
  f->report->Prepare();
  const std::string dir = Scratch();
  std::vector<std::string> commands(5, "convert");
  for (int i = 1; i <= 50; ++i) {
    TBitmap page = TRpPrinter::RenderPage(*f->report->Printer()->Pages(i), 300);
    page.SetPixelFormat(pf8bit);
    const std::string file = dir + "page" + std::to_string(i) + ".png";
    page.SaveToFile(file);
    commands[(i - 1) / 10] += " " + file;
  }
  for (int k = 0; k < 5; ++k)
    commands[k] +=
        " -density 300 PDFA:" + dir + "convert" + std::to_string(k) + ".pdf >/dev/null 2>&1";
  for (auto _ : state)
    for (const std::string& command : commands)
      if (std::system(command.c_str()) != 0)
        state.SkipWithError(
            "convert could not write the PDF (is writing PDF allowed by its policy?)");
  state.SetItemsProcessed(state.iterations() * 50);
  double bytes = 0;
  for (int k = 0; k < 5; ++k) {
    const std::string file = dir + "convert" + std::to_string(k) + ".pdf";
    if (std::filesystem::exists(file))
      bytes += static_cast<double>(std::filesystem::file_size(file));
  }
  state.counters["bytes/page"] = bytes / 50;
}

}  // namespace

BENCHMARK(BM_ReportPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPage300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
