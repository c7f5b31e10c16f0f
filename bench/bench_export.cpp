// Speed of the document writers: a 20-page PDF of A4 page bitmaps at 96 dpi
// (794 x 1123 pixels, 8 bits per pixel, as report pages arrive), with indexed
// Flate images and with JPEG images; a sheet of 10,000 cells; and, for
// comparison, ImageMagick's `convert` turning the same page bitmaps, saved as
// PNG files, into a PDF (it needs a policy that allows writing PDF).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "export/native_excel.h"
#include "export/print_pdf.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/font.h"

namespace {

constexpr int kPages = 20;
constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;

std::string Scratch() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_export";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// A page like an offer: white paper, a header band, table rules and rows of
// dark "words" whose lengths vary from page to page.
TBitmap MakePage(int page) {
  TBitmap bitmap(kPageWidth, kPageHeight, pf8bit);
  std::vector<TColor> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<TColor>(i | i << 8 | i << 16);
  palette[1] = 0x804000;  // header band
  palette[2] = 0x0000C0;  // red figures
  bitmap.SetPalette(palette);
  std::mt19937 random(static_cast<unsigned>(page));
  for (int y = 0; y < kPageHeight; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    std::fill(row, row + kPageWidth, 255);
    if (y >= 40 && y < 110) std::fill(row + 40, row + kPageWidth - 40, 1);
    if (y > 150 && y % 24 == 0) std::fill(row + 40, row + kPageWidth - 40, 160);
  }
  for (int line = 160; line + 14 < kPageHeight - 40; line += 24) {
    int x = 50;
    while (x < kPageWidth - 60) {
      const int word = 10 + static_cast<int>(random() % 60);
      const uint8_t ink = random() % 9 == 0 ? 2 : static_cast<uint8_t>(random() % 40);
      for (int y = line + 4; y < line + 14; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = x; i < std::min(x + word, kPageWidth - 60); ++i)
          if ((i + y) % 3) row[i] = ink;
      }
      x += word + 8;
    }
  }
  return bitmap;
}

const std::vector<TBitmap>& Pages() {
  static const std::vector<TBitmap> pages = [] {
    std::vector<TBitmap> out;
    for (int p = 0; p < kPages; ++p) out.push_back(MakePage(p));
    return out;
  }();
  return pages;
}

void WritePdf(benchmark::State& state, bool jpeg) {
  const std::vector<TBitmap>& pages = Pages();
  const std::string file = Scratch() + (jpeg ? "jpeg.pdf" : "flate.pdf");
  for (auto _ : state) {
    TPrintPDF pdf;
    pdf.SetFileName(file);
    pdf.BeginDoc();
    for (int p = 0; p < kPages; ++p) {
      if (p > 0) pdf.NewPage();
      if (jpeg)
        pdf.DrawBitmapJpeg(52, 0, pages[p]);
      else
        pdf.DrawBitmap(52, 0, pages[p]);
    }
    pdf.EndDoc();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                                                 benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = static_cast<double>(std::filesystem::file_size(file)) / kPages;
}

void BM_PdfIndexedFlate(benchmark::State& state) { WritePdf(state, false); }
void BM_PdfJpeg(benchmark::State& state) { WritePdf(state, true); }

// 2,500 rows of four cells: a text, an integer and two numbers.
void BM_XlsCells(benchmark::State& state) {
  constexpr int kRows = 2500;
  const std::string file = Scratch() + "cells.xls";
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  for (auto _ : state) {
    TNativeExcel xls;
    xls.SetFileName(file);
    xls.BeginFile();
    xls.AddFont(&font);
    xls.SetColumnWidth(2, 30);
    for (int row = 2; row < kRows + 2; ++row) {
      xls.SetRow(row);
      xls.SetColumn(2);
      xls.WriteString("Jetel luční 4n");
      xls.WriteInteger(row);
      xls.WriteNumber(row * 0.25);
      xls.WriteNumber(1234.5);
    }
    xls.EndFile();
    xls.SaveToFile();
  }
  state.counters["cells/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRows * 4, benchmark::Counter::kIsRate);
}

// The same pages through ImageMagick: PNG files in, one PDF out.
void BM_ImageMagickConvert(benchmark::State& state) {
  const std::string dir = Scratch();
  std::string command = "convert";
  for (int p = 0; p < kPages; ++p) {
    const std::string png = dir + "page" + std::to_string(p + 1) + ".png";
    if (!std::filesystem::exists(png)) Pages()[p].SaveToFile(png);
    command += " " + png;
  }
  command += " -density 96 " + dir + "convert.pdf >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(
          "convert could not write the PDF (is writing PDF allowed by its policy?)");
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                                                 benchmark::Counter::kIsRate);
  state.counters["bytes/page"] =
      static_cast<double>(std::filesystem::file_size(dir + "convert.pdf")) / kPages;
}

}  // namespace

BENCHMARK(BM_PdfIndexedFlate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XlsCells)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
