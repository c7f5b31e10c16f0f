/*
 * Writes a PDF straight through to a sink, counting every byte so that the closing table can tell
 * where each object starts. The constructor writes the catalog and page tree, AddPage must then be
 * called exactly as often as announced, and Finish writes the table and trailer. Nothing already
 * sent is revisited, which is why object numbers are fixed by formula and each image is compressed
 * in full before its length is written.
 */
#include "platform/report/print_document.h"

#include <zlib.h>

#include <cstdio>

#include "platform/gui/bitmap.h"
#include "platform/report/rp_printer.h"

// Objects: 1 the catalog, 2 the page tree, then for page k (0-based)
// 3 + 3k the page, 4 + 3k its content and 5 + 3k its image. The page tree
// lists the pages by number before they are written, as the count is known.

namespace {

std::string Points(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

// For two pages the list of kids reads "3 0 R 6 0 R", naming objects that AddPage writes later.
// The bytes above 127 in the second header line mark the file as binary for programs that transfer
// it.
TPrintDocument::TPrintDocument(TSink Sink, int PageCount)
    : sink_(std::move(Sink)), pageCount_(PageCount) {
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  BeginObject(1);
  Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  BeginObject(2);
  std::string kids;
  for (int k = 0; k < pageCount_; ++k) kids += std::to_string(3 + 3 * k) + " 0 R ";
  Write("<< /Type /Pages /Count " + std::to_string(pageCount_) + " /Kids [ " + kids +
        "] >>\nendobj\n");
}

void TPrintDocument::Write(const std::string& Text) {
  sink_(Text.data(), Text.size());
  offset_ += Text.size();
}

// Must be called right before the object's text, as it records the current offset as the object's
// start. Object n is kept at index n - 1.
void TPrintDocument::BeginObject(int Number) {
  if (static_cast<int>(offsets_.size()) < Number) offsets_.resize(Number);
  offsets_[Number - 1] = offset_;
  Write(std::to_string(Number) + " 0 obj\n");
}

void TPrintDocument::AddPage(const TBitmap& Page, int PixelsPerInch) {
  if (pagesAdded_ >= pageCount_) throw ERpPrintError("More pages than announced");
  const int k = pagesAdded_;
  const int w = Page.GetWidth(), h = Page.GetHeight();
  // A point is 1/72 inch: 2480 pixels at 300 per inch give 595.20 points.
  const double width = w * 72.0 / PixelsPerInch, height = h * 72.0 / PixelsPerInch;

  // The image rows as RGB, compressed as they are made.
  std::string image;
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw ERpPrintError("Cannot start compression");
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  std::vector<unsigned char> out(1 << 16);
  // Runs deflate until it leaves room in the output buffer; a completely full buffer means more
  // output may be waiting. The stream is released before raising, as z_stream has no destructor.
  auto pump = [&](int flush) {
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      if (deflate(&z, flush) == Z_STREAM_ERROR) {
        deflateEnd(&z);
        throw ERpPrintError("Compression failed");
      }
      image.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = Page.ScanLine(y);
    if (Page.IsIndexed()) {
      const auto& palette = Page.GetPalette();
      for (int x = 0; x < w; ++x) {
        const TColor c = palette[src[x]];
        row[3 * x] = GetRValue(c);
        row[3 * x + 1] = GetGValue(c);
        row[3 * x + 2] = GetBValue(c);
      }
    } else {
      for (int x = 0; x < w; ++x) {
        // Unindexed rows take four bytes a pixel, of which the fourth is dropped.
        row[3 * x] = src[4 * x];
        row[3 * x + 1] = src[4 * x + 1];
        row[3 * x + 2] = src[4 * x + 2];
      }
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    pump(Z_NO_FLUSH);
  }
  z.next_in = nullptr;
  z.avail_in = 0;
  // No input is left, but deflate still holds buffered data; without this call the compressed
  // stream would lack its end.
  pump(Z_FINISH);
  deflateEnd(&z);

  // An image is drawn into a unit square, so the matrix stretches it to the page's full width and
  // height.
  const std::string content =
      "q " + Points(width) + " 0 0 " + Points(height) + " 0 0 cm /Im0 Do Q\n";
  BeginObject(3 + 3 * k);
  Write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Points(width) + " " + Points(height) +
        "] /Resources << /XObject << /Im0 " + std::to_string(5 + 3 * k) + " 0 R >> >> /Contents " +
        std::to_string(4 + 3 * k) + " 0 R >>\nendobj\n");
  BeginObject(4 + 3 * k);
  Write("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
        "endstream\nendobj\n");
  BeginObject(5 + 3 * k);
  Write("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
        std::to_string(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" +
        " /Length " + std::to_string(image.size()) + " >>\nstream\n");
  // Bypasses Write to avoid wrapping the data again, so the offset has to be advanced by hand;
  // otherwise all later table entries would be wrong.
  sink_(image.data(), image.size());
  offset_ += image.size();
  Write("\nendstream\nendobj\n");
  ++pagesAdded_;
}

void TPrintDocument::Finish() {
  if (pagesAdded_ != pageCount_) throw ERpPrintError("Fewer pages than announced");
  // Taken before the table is written, because startxref must point at the table's first byte.
  const std::uint64_t xref = offset_;
  // The count is one higher than the objects written because entry 0 heads the list of free
  // objects: two pages make 8 objects and a size of 9.
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (std::uint64_t at : offsets_) {
    char line[24];
    // Each entry must be exactly 20 bytes, counting the blank before the line end, since readers
    // find entries by multiplication.
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += line;
  }
  Write(table);
  Write("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) +
        " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
}
