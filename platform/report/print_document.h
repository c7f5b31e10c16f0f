#pragma once
// The document of a print job: a PDF 1.4 file whose pages are page images
// (24-bit RGB, Flate-compressed), each covering its page at the resolution
// it was rendered at. It is written front to back to a sink as the pages
// come, so only one page is in memory at a time; the page count is given
// at the start.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBitmap;

class TPrintDocument {
 public:
  using TSink = std::function<void(const char* Data, std::size_t Size)>;

  TPrintDocument(TSink Sink, int PageCount);
  // Adds the next page: `Page` at `PixelsPerInch`; the page's size in
  // points is the image's size at that resolution.
  void AddPage(const TBitmap& Page, int PixelsPerInch);
  // Writes the cross-reference table and the trailer. Raises when fewer
  // pages were added than announced.
  void Finish();

 private:
  void Write(const std::string& Text);
  void BeginObject(int Number);

  TSink sink_;
  int pageCount_;
  int pagesAdded_ = 0;
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> offsets_;
};
