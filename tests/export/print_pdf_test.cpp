/*
 * Exercises TPrintPDF end to end: each test draws bitmaps through a writer, closes the document
 * into a file and then judges that file from two sides. PdfFile locates objects through the file's
 * own cross-reference table, so the tests can compare exact bytes, while qpdf, pdfinfo and
 * pdftoppm show whether independent readers accept the file and paint the expected colours. The
 * fixture points TMPDIR at a folder of its own, which makes the writer's temporary images
 * observable. The writer's order of calls matters throughout: BeginDoc, then drawing and NewPage,
 * then EndDoc, which produces the file.
 */
#include "export/print_pdf.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/rtl/code_page.h"
#include "tests/export/external_tools.h"

namespace {

// A bitmap in four quadrants of the given colours (top left, top right,
// bottom left, bottom right), in the given pixel format.
TBitmap QuadrantBitmap(int width, int height, const TColor (&colors)[4], TPixelFormat format) {
  // The quadrants are painted in 24 bits and converted afterwards, so an indexed format gets its
  // palette from SetPixelFormat. Tests compare against the converted bitmap's own pixels, not
  // against `colors`, since a format with few colours may not hold them exactly. With an odd size
  // the middle row or column goes to the lower or right half: a height of 1123 gives 561 rows
  // above and 562 below.
  TBitmap bitmap(width, height, pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, colors[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
  if (format != pf24bit) bitmap.SetPixelFormat(format);
  return bitmap;
}

// Unpacks one complete zlib stream. The failure check is an EXPECT because an ASSERT can't be used
// in a function that returns a value, so a bad stream is reported and the test goes on.
std::string Inflate(const std::string& data) {
  // The room for the result is fixed at 1,048,576 bytes. The largest image unpacked here has 794 *
  // 1123 = 891,662 bytes; one above the limit would make uncompress return an error, not grow the
  // buffer.
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// A PDF file read back through its own cross-reference table.
class PdfFile {
 public:
  // Follows the way a PDF reader opens a file: last startxref, table, trailer. If either marker is
  // not found the object stays without entries and ObjectCount() returns -1, which is why tests
  // assert the count before they index anything.
  explicit PdfFile(const std::string& fileName) : data_(ReadWholeFile(fileName)) {
    const size_t start = data_.rfind("startxref\r\n");
    if (start == std::string::npos) return;
    // "startxref\r\n" is 11 characters long, so the number starts right behind it; stoul stops at
    // the line end.
    xref_ = std::stoul(data_.substr(start + 11));
    std::smatch m;
    // The match results point into the searched string, so `head` has to be a named variable that
    // lives as long as `m` is used.
    const std::string head = data_.substr(xref_, 40);
    if (!std::regex_search(head, m, std::regex("^xref\r\n0 (\\d+)\r\n"))) return;
    const size_t count = std::stoul(m[1]);
    size_t at = xref_ + m.length(0);
    // An entry is 10 digits of offset, a space, 5 digits of generation, a space, a letter and CR
    // LF: 20 bytes. An entry of another length would shift all later ones and the trailer with
    // them.
    for (size_t i = 0; i < count; ++i, at += 20) entries_.push_back(data_.substr(at, 20));
    trailer_ = data_.substr(at);
  }

  const std::string& Data() const { return data_; }
  size_t XrefOffset() const { return xref_; }
  // The xref lines (20 bytes each, with CR LF), entry 0 first.
  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& Trailer() const { return trailer_; }
  // Entry 0 heads the list of free objects and is no object itself, hence the minus one.
  int ObjectCount() const { return static_cast<int>(entries_.size()) - 1; }
  // Object n from its "n 0 obj" line to its "endobj" line, as the xref finds it.
  std::string Object(int n) const {
    // The first ten characters are the byte offset. A wrong offset yields text that does not begin
    // with "n 0 obj", which the layout test checks for each object. An n beyond the table makes
    // at() throw.
    const size_t at = std::stoul(entries_.at(n).substr(0, 10));
    const size_t end = data_.find("endobj\r\n", at);
    // The 8 covers "endobj\r\n", so the closing line belongs to the result.
    return data_.substr(at, end == std::string::npos ? std::string::npos : end + 8 - at);
  }
  // The data of the stream object n (its /Length taken from object n + 1 for
  // content streams, from the dictionary for images).
  std::string StreamData(int n) const {
    const std::string object = Object(n);
    const size_t begin = object.find("stream\r\n") + 8;
    std::smatch m;
    size_t length;
    // The indirect form is tried first: for "/Length 3 0 R" the text of object 3 is "3 0 obj\r\n",
    // the number, and "endobj". Skipping the digits of the object number plus the 8 characters of
    // " 0 obj\r\n" leaves stoul at the number. With neither form present the result is empty.
    if (std::regex_search(object, m, std::regex("/Length (\\d+) 0 R")))
      length = std::stoul(Object(std::stoi(m[1])).substr(m[1].length() + 8));
    else if (std::regex_search(object, m, std::regex("/Length (\\d+)\r\n")))
      length = std::stoul(m[1]);
    else
      return "";
    return object.substr(begin, length);
  }

 private:
  std::string data_;
  size_t xref_ = 0;
  std::vector<std::string> entries_;
  std::string trailer_;
};

// A page rendered by pdftoppm at 72 dpi (one pixel per point).
struct Rendering {
  int width = 0, height = 0;
  std::string rgb;
  TColor At(int x, int y) const {
    // Rows follow one another without padding, three bytes a pixel. The caller must keep x and y
    // inside the picture, as nothing is checked here.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    // TColor holds red in its lowest byte. The casts to uint8_t matter where char is signed: a
    // byte of 0xFF would otherwise become -1 and set the bits of the other channels too.
    return static_cast<TColor>(static_cast<uint8_t>(rgb[i]) |
                               static_cast<uint8_t>(rgb[i + 1]) << 8 |
                               static_cast<uint8_t>(rgb[i + 2]) << 16);
  }
};

// Returns an empty picture of size 0 x 0 when pdftoppm fails, after recording the failure;
// ExpectQuadrants then stops at its bounds checks before reading any pixel.
Rendering Render(const std::string& pdf, int page, const ScratchDir& dir) {
  Rendering r;
  const std::string prefix = dir.Path() + "page" + std::to_string(page);
  // With -singlefile the output is named prefix plus ".ppm", without a page number whose digits
  // would depend on the page count.
  const CommandResult run =
      RunCommand("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                 std::to_string(page) + " " + ShellQuote(pdf) + " " + ShellQuote(prefix));
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string ppm = ReadWholeFile(prefix + ".ppm");
  std::smatch m;
  // The pattern ends in exactly one whitespace character because the pixels begin straight after
  // it. A repeated \s would swallow leading pixel bytes that happen to equal a space or a line
  // end, and shift the whole picture.
  if (!std::regex_search(ppm, m, std::regex("^P6\\s+(\\d+)\\s+(\\d+)\\s+255\\s"))) {
    ADD_FAILURE() << "pdftoppm wrote no picture for page " << page;
    return r;
  }
  r.width = std::stoi(m[1]);
  r.height = std::stoi(m[2]);
  r.rgb = ppm.substr(m.length(0));
  return r;
}

// Compares channel by channel, so a deviation in one channel can't be hidden by the others; bits
// above the lowest 24 are ignored.
bool Near(TColor a, TColor b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

// The quadrant centres of `bitmap`, drawn at X, Y with the size w x h points,
// have the bitmap's colours there.
void ExpectQuadrants(const Rendering& r, int x, int y, int w, int h, const TBitmap& bitmap,
                     int tolerance, const std::string& what) {
  // q % 2 selects the right half and q / 2 the lower half. Sampling at one and three quarters
  // keeps away from the quadrant borders, where a renderer blends colours: for x = 52 and w = 506
  // the columns are 52 + 126 = 178 and 52 + 379 = 431.
  for (int q = 0; q < 4; ++q) {
    const TColor expected =
        bitmap.GetPixel(q % 2 ? 3 * bitmap.GetWidth() / 4 : bitmap.GetWidth() / 4,
                        q / 2 ? 3 * bitmap.GetHeight() / 4 : bitmap.GetHeight() / 4);
    const int px = x + (q % 2 ? 3 * w / 4 : w / 4);
    const int py = y + (q / 2 ? 3 * h / 4 : h / 4);
    // These assertions guard the unchecked indexing in At(). They end only this helper, not the
    // test that called it.
    ASSERT_LT(px, r.width);
    ASSERT_LT(py, r.height);
    EXPECT_TRUE(Near(r.At(px, py), expected, tolerance))
        << what << " quadrant " << q << ": 0x" << std::hex << r.At(px, py) << " instead of 0x"
        << expected;
  }
}

// qpdf finds no fault, and pdfinfo reports the pages and the media box.
void ExpectReadersAccept(const std::string& pdf, int pages, int width, int height) {
  const CommandResult check = RunCommand("qpdf --check " + ShellQuote(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
      << check.output;
  const CommandResult info = RunCommand("pdfinfo -box " + ShellQuote(pdf));
  EXPECT_EQ(info.status, 0) << info.output;
  // The line end in the pattern pins the whole number, so a count of 1 does not match 12.
  EXPECT_TRUE(
      std::regex_search(info.output, std::regex("Pages:\\s+" + std::to_string(pages) + "\n")))
      << info.output;
  EXPECT_TRUE(std::regex_search(
      info.output, std::regex("MediaBox:\\s+0\\.00\\s+0\\.00\\s+" + std::to_string(width) +
                              "\\.00\\s+" + std::to_string(height) + "\\.00")))
      << info.output;
}

// Read with red in the low byte, the first set is red, green, blue and yellow. In the third set
// the first two colours are each other with red and blue exchanged, so a channel swap in the
// writer shows up as swapped quadrants.
const TColor kColors1[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
const TColor kColors2[4] = {0x000000, 0xFFFFFF, 0x808080, 0xFF00FF};
const TColor kColors3[4] = {0x2060A0, 0xA06020, 0x40C040, 0xC040C0};

// Each test gets its own temporary-files folder, to see what the writer
// leaves there.
class PrintPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because the pointer from getenv may become invalid at the next setenv.
    // The flag separates an unset variable from an empty one, so that TearDown restores exactly
    // what was there.
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    std::filesystem::create_directory(dir.Path() + "tmp");
    setenv("TMPDIR", (dir.Path() + "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // Names are joined by spaces, a folder before its contents; the order within a folder is left to
  // the file system. An empty string means that nothing at all is left.
  std::string TempListing() const {
    std::string out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path() + "tmp"))
      out += (out.empty() ? "" : " ") + e.path().filename().string();
    return out;
  }

  // Declared before `pdf`, so it is destroyed after it: a writer that still has temporary images
  // can remove them while the folder's owner exists.
  ScratchDir dir;
  TPrintPDF pdf;

 private:
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// --- Layout ------------------------------------------------------------------

TEST_F(PrintPdfTest, OnePageWithOneImage) {
  const std::string file = dir.Path() + "one.pdf";
  pdf.SetFileName(file);
  pdf.SetTITLE("Offer (draft) \\ 1");
  pdf.SetAuthor("Sales");
  pdf.BeginDoc();
  EXPECT_EQ(pdf.GetPageNumber(), 1);
  const TBitmap page = QuadrantBitmap(794, 1123, kColors1, pf8bit);
  pdf.DrawBitmap(52, 0, page);
  pdf.EndDoc();

  const PdfFile f(file);
  EXPECT_EQ(f.Data().substr(0, 10), "%PDF-1.4\r\n");
  // One page with one image takes 23 objects: information, page content, its length, outlines, 14
  // fonts (5 to 18), page tree, resources, image, page and catalog. Other tests rely on this
  // numbering when they read object 2 for the content and 21 for the first image. A second image
  // on the page moves the objects after it up by one.
  ASSERT_EQ(f.ObjectCount(), 23);
  EXPECT_EQ(f.Entries()[0], "0000000000 65535 f\r\n");
  for (int n = 1; n <= 23; ++n) {
    EXPECT_EQ(f.Entries()[n].substr(10), " 00000 n\r\n");
    EXPECT_EQ(f.Object(n).substr(0, std::to_string(n).size() + 8), std::to_string(n) + " 0 obj\r\n")
        << n;
  }
  EXPECT_EQ(f.Data().substr(f.XrefOffset(), 13), "xref\r\n0 24\r\n0");
  EXPECT_EQ(f.Trailer(),
            "trailer\r\n<< /Size 24\r\n/Root 23 0 R\r\n/Info 1 0 R\r\n>>\r\nstartxref\r\n" +
                std::to_string(f.XrefOffset()) + "\r\n%%EOF\r\n");
  const std::pair<int, const char*> kinds[] = {
      {1, "<<\r\n/Producer ()\r\n/Author (Sales)\r\n/CreationDate (D:"},
      {2, "<< /Length 3 0 R\r\n/Filter [/FlateDecode]\r\n >>\r\nstream\r\n"},
      {4, "<< /Type /Outlines\r\n/Count 0\r\n>>\r\nendobj"},
      {5,
       "<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F1\r\n/BaseFont /Helvetica\r\n/Encoding "
       "/WinAnsiEncoding"},
      {18, "<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F14\r\n/BaseFont /ZapfDingbats\r\n"},
      {19, "<< /Type /Pages\r\n/Kids [\r\n22 0 R\r\n]\r\n/Count 1\r\n>>\r\nendobj"},
      {20,
       "<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n/Im1 21 0 R\r\n>>\r\n/Font << \r\n/F1 "
       "5 0 R \r\n"},
      {21,
       "<< /Type /XObject\r\n/Subtype /Image\r\n/Width 794\r\n/Height 1123\r\n/ColorSpace "
       "[/Indexed /DeviceRGB 255 <"},
      {22,
       "<< /Type /Page\r\n/Parent 19 0 R\r\n/MediaBox [ 0 0 612 792]\r\n/Contents 2 0 "
       "R\r\n/Resources 20 0 R\r\n>>"},
      {23, "<< /Type /Catalog\r\n/Pages 19 0 R\r\n/Outlines 4 0 R\r\n>>\r\nendobj"},
  };
  // Only the beginning of each object is compared, behind its "n 0 obj" line, since the rest can
  // vary, as the creation date does.
  for (const auto& [n, start] : kinds) {
    const std::string object = f.Object(n);
    const size_t body = object.find("\r\n") + 2;
    EXPECT_EQ(object.substr(body, std::strlen(start)), start) << "object " << n;
  }
  EXPECT_NE(f.Object(1).find("/Title (Offer \\(draft\\) \\\\ 1)\r\n"), std::string::npos)
      << f.Object(1);
  EXPECT_TRUE(std::regex_search(f.Object(21),
                                std::regex("<([0-9A-F]{6} ){256}>\\]\r\n/BitsPerComponent 8\r\n")));
  EXPECT_NE(f.Object(20).find("/F14 18 0 R \r\n>>\r\n>>\r\nendobj"), std::string::npos);
  // PDF measures from the bottom of the page, while DrawBitmap takes y from the top: 792 - 0 - 778
  // = 14.
  EXPECT_EQ(Inflate(f.StreamData(2)), "q\r\n506 0 0 778 52 14 cm\r\n/Im1 Do\r\nQ\r\n");
  EXPECT_EQ(f.Object(3), "3 0 obj\r\n" + std::to_string(f.StreamData(2).size()) + "\r\nendobj\r\n");
  // One byte a pixel without row padding. Rows filled up to a multiple of four would have 796
  // bytes instead of 794.
  EXPECT_EQ(Inflate(f.StreamData(21)).size(), 794u * 1123u);
  EXPECT_NE(f.Object(21).find("/Name /Im1\r\n/Filter [/FlateDecode]\r\n>>\r\nstream\r\n"),
            std::string::npos);

  ExpectReadersAccept(file, 1, 612, 792);
  const CommandResult info = RunCommand("pdfinfo " + ShellQuote(file));
  EXPECT_NE(info.output.find("Offer (draft) \\ 1"), std::string::npos) << info.output;
  ExpectQuadrants(Render(file, 1, dir), 52, 0, 506, 778, page, 2, "page 1");
}

// The document title as qpdf reads it: "u:" and the text (as UTF-8) for a
// text string, "b:" and hexadecimal digits for bytes that are no text.
std::string TitleReadByQpdf(const std::string& pdf) {
  // The bytes are written without a line end, so the result can be compared as a whole, and
  // encoded explicitly, so it does not depend on Python's output encoding.
  return RunCommand("qpdf --json=2 --json-key=qpdf " + ShellQuote(pdf) +
                    " | /usr/bin/python3 -c 'import json, sys; sys.stdout.buffer.write(json.load("
                    "sys.stdin)[\"qpdf\"][1][\"obj:1 0 R\"][\"value\"][\"/Title\"].encode())'")
      .output;
}

// Document information as written, and as qpdf and pdfinfo read it: line
// ends and bytes that are other letters in the literal strings' encoding
// are read exactly too.
TEST_F(PrintPdfTest, InfoTextsReadAsGiven) {
  struct Case {
    std::string title, written;
  };
  // Titles go in as code page 1250 bytes. Plain ones come out as a literal string with parentheses
  // and backslashes escaped, the others as hexadecimal UTF-16 behind the mark FEFF. The last title
  // needs its length of 9 spelled out, because it begins with a zero byte that would end a C
  // string.
  const Case cases[] = {
      {"Offer (draft) \\ 1", "(Offer \\(draft\\) \\\\ 1)"},
      {"", "()"},
      {"Nabídka č. 5", "<FEFF004E0061006200ED0064006B00610020010D002E00200035>"},
      {"a\r\nb\rc\nd", "<FEFF0061000D000A0062000D0063000A0064>"},
      {std::string("\0|\x18|\x1B|\x7F|\t", 9), "<FEFF0000007C0018007C001B007C007F007C0009>"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.Path() + "i.pdf";
    pdf.SetFileName(file);
    pdf.SetTITLE(c.title);
    pdf.BeginDoc();
    pdf.EndDoc();
    const PdfFile f(file);
    EXPECT_NE(f.Object(1).find("\r\n/Title " + c.written + "\r\n"), std::string::npos)
        << f.Object(1);
    ExpectReadersAccept(file, 1, 612, 792);
    const std::string text = Cp1250ToUtf8(c.title);
    EXPECT_EQ(TitleReadByQpdf(file), "u:" + text);
    const std::string info = RunCommand("pdfinfo " + ShellQuote(file)).output;
    // The title is compared together with its line end, so extra text behind it is noticed and an
    // empty title must give just "\n". The min() keeps substr from throwing when nothing follows
    // the label.
    const size_t at = info.find_first_not_of(' ', info.find("Title:") + 6);
    EXPECT_EQ(info.substr(std::min(at, info.size()), text.size() + 1), text + "\n") << info;
  }
}

// An indexed image holds exactly width bytes a row, top row first, each
// naming the pixel's colour in the palette; odd widths included.
TEST_F(PrintPdfTest, IndexedRowsHoldWidthPixels) {
  const int sizes[][2] = {{1, 1}, {7, 3}, {13, 2}, {3, 5}};
  for (const auto& size : sizes) {
    TBitmap bitmap(size[0], size[1], pf24bit);
    // Each row starts two colours further on than the one above (0, 1, 2, 3, then 2, 3, 0, 1), so
    // shifted or reversed rows can't pass unnoticed where the bitmap has several.
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) bitmap.SetPixel(x, y, kColors1[(x + 2 * y) % 4]);
    pdf.SetFileName(dir.Path() + "r.pdf");
    pdf.SetCompress(false);
    pdf.BeginDoc();
    pdf.DrawBitmap(0, 0, bitmap);
    pdf.EndDoc();
    const PdfFile f(dir.Path() + "r.pdf");
    const std::string pixels = f.StreamData(21);
    // A 7 x 3 bitmap must give 21 bytes; rows padded to four bytes would give 24. The assertion
    // also protects the indexing below.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size[0] * size[1]));
    std::smatch m;
    const std::string image = f.Object(21);
    ASSERT_TRUE(std::regex_search(image, m, std::regex("255 <((?:[0-9A-F]{6} ){256})>")));
    const std::string palette = m[1];
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) {
        // A palette entry takes seven characters, six digits and a space, so entry 2 starts at
        // character 14.
        const size_t index = static_cast<uint8_t>(pixels[y * size[0] + x]);
        const TColor rgb =
            static_cast<TColor>(std::stoul(palette.substr(index * 7, 6), nullptr, 16));
        // The palette is written red first, TColor has red lowest, so the outer bytes change
        // places: FF0000 becomes 0x0000FF.
        const TColor color = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        EXPECT_EQ(color, bitmap.GetPixel(x, y))
            << size[0] << "x" << size[1] << " at " << x << "," << y;
      }
    ExpectReadersAccept(dir.Path() + "r.pdf", 1, 612, 792);
  }
}

// Sizes are cut down to whole points before the vertical position is worked out: in the second
// case 792 - 20 - 34 = 738. For the square page, 96 pixels give 792 / 13 = 60.9, so 60, across and
// 792 / 8 = 99 down. The landscape case gives 612 - 632 = -20: a picture taller than the page runs
// over its lower edge and is not shrunk.
TEST_F(PrintPdfTest, PlacementScalesByPageShape) {
  struct Case {
    int pageWidth, pageHeight, bitmapWidth, bitmapHeight, x, y;
    const char* matrix;
  };
  const Case cases[] = {
      {612, 792, 794, 1123, 52, 0, "506 0 0 778 52 14 cm"},
      {612, 792, 100, 50, 10, 20, "63 0 0 34 10 738 cm"},     // 63.75 and 34.66 truncated
      {792, 612, 1123, 794, 52, 0, "712 0 0 632 52 -20 cm"},  // landscape: divisors 13 and 8
      {792, 792, 96, 96, 0, 0, "60 0 0 99 0 693 cm"},         // a square page counts as landscape
  };
  for (const Case& c : cases) {
    pdf.SetPageWidth(c.pageWidth);
    pdf.SetPageHeight(c.pageHeight);
    pdf.SetCompress(false);
    pdf.SetFileName(dir.Path() + "p.pdf");
    pdf.BeginDoc();
    pdf.DrawBitmapJpeg(c.x, c.y, QuadrantBitmap(c.bitmapWidth, c.bitmapHeight, kColors1, pf24bit));
    pdf.EndDoc();
    const PdfFile f(dir.Path() + "p.pdf");
    EXPECT_EQ(f.StreamData(2), "q\r\n" + std::string(c.matrix) + "\r\n/Im1 Do\r\nQ\r\n");
    ExpectReadersAccept(dir.Path() + "p.pdf", 1, c.pageWidth, c.pageHeight);
  }
}

TEST_F(PrintPdfTest, UncompressedDocumentHasNoFilters) {
  const std::string file = dir.Path() + "plain.pdf";
  pdf.SetFileName(file);
  pdf.SetCompress(false);
  pdf.BeginDoc();
  pdf.DrawBitmap(0, 0, QuadrantBitmap(40, 30, kColors2, pf24bit));
  pdf.DrawBitmap(100, 100, QuadrantBitmap(20, 10, kColors3, pf8bit));
  pdf.EndDoc();
  const PdfFile f(file);
  // One object more than in the single-image layout, for the second image.
  ASSERT_EQ(f.ObjectCount(), 24);
  EXPECT_EQ(f.Data().find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(
      f.StreamData(2),
      "q\r\n25 0 0 20 0 772 cm\r\n/Im1 Do\r\nQ\r\nq\r\n12 0 0 6 100 686 cm\r\n/Im2 Do\r\nQ\r\n");
  EXPECT_NE(f.Object(20).find("/XObject << \r\n/Im1 21 0 R\r\n/Im2 22 0 R\r\n>>"),
            std::string::npos);
  // 40 * 30 = 1200: a 24-bit bitmap of four colours is stored with one byte a pixel too, not
  // three.
  EXPECT_NE(f.Object(21).find("/Length 1200\r\n/Name /Im1\r\n>>\r\nstream\r\n"), std::string::npos);
  EXPECT_NE(f.Object(22).find("/Length 200\r\n/Name /Im2\r\n>>\r\nstream\r\n"), std::string::npos);
  EXPECT_EQ(f.StreamData(21).size(), 1200u);
  ExpectReadersAccept(file, 1, 612, 792);
}

// Three pages: indexed and compressed, indexed and stored plainly, JPEG. Kept
// as a build artifact.
TEST_F(PrintPdfTest, PagesOfDifferentBitmapsRenderAsDrawn) {
  const std::string file = ArtifactDir() + "pages.pdf";
  // A file kept from an earlier run must not be able to satisfy the checks; remove() accepts that
  // there is none.
  std::filesystem::remove(file);
  pdf.SetFileName(file);
  pdf.SetTITLE("Export test pages");
  const TBitmap bitmaps[] = {
      QuadrantBitmap(794, 1123, kColors1, pf24bit), QuadrantBitmap(300, 200, kColors2, pf8bit),
      QuadrantBitmap(160, 120, kColors3, pf4bit), QuadrantBitmap(794, 1123, kColors3, pf24bit)};
  pdf.BeginDoc();
  pdf.DrawBitmap(52, 0, bitmaps[0]);
  pdf.NewPage();
  pdf.SetCompress(false);  // from this page's images on; page 2's content stays compressed
  pdf.DrawBitmap(100, 200, bitmaps[1]);
  pdf.DrawBitmap(300, 500, bitmaps[2]);
  pdf.NewPage();
  pdf.DrawBitmapJpeg(52, 0, bitmaps[3]);
  EXPECT_EQ(pdf.GetPageNumber(), 3);
  pdf.EndDoc();

  ExpectReadersAccept(file, 3, 612, 792);
  const Rendering page1 = Render(file, 1, dir);
  const Rendering page2 = Render(file, 2, dir);
  const Rendering page3 = Render(file, 3, dir);
  EXPECT_EQ(page1.width, 612);
  EXPECT_EQ(page1.height, 792);
  ExpectQuadrants(page1, 52, 0, 506, 778, bitmaps[0], 2, "page 1");
  // The expected size follows the portrait scale, by which 100 pixels across take 63.75 points and
  // 50 down take 34.66: 300 x 200 pixels become 191.25 x 138.6, cut to 191 x 138.
  ExpectQuadrants(page2, 100, 200, 191, 138, bitmaps[1], 2, "page 2, first image");
  ExpectQuadrants(page2, 300, 500, 102, 83, bitmaps[2], 2, "page 2, second image");
  // JPEG loses detail, hence the wider tolerance here than for the indexed images.
  ExpectQuadrants(page3, 52, 0, 506, 778, bitmaps[3], 24, "page 3 (JPEG)");
  EXPECT_EQ(page2.At(20, 20), static_cast<TColor>(0xFFFFFF));  // outside the images
}

// A bitmap smaller than a point still takes one point on the page, by the
// page's room and at its true size alike, and shows there.
TEST_F(PrintPdfTest, BitmapsSmallerThanAPointStillShow) {
  TBitmap dot(1, 1, pf24bit);
  dot.SetPixel(0, 0, 0x0000FF);
  for (bool actual : {false, true}) {
    const std::string file = dir.Path() + "dot.pdf";
    pdf.SetFileName(file);
    pdf.SetCompress(false);
    pdf.SetActualSize(actual);
    pdf.BeginDoc();
    pdf.DrawBitmap(100, 100, dot, actual ? 300 : 96);
    pdf.EndDoc();
    // Scaled to the page, one pixel would be 0.6375 points wide and truncate to 0; it is raised to
    // 1. The position uses the raised height: 792 - 100 - 1 = 691.
    EXPECT_EQ(PdfFile(file).StreamData(2), "q\r\n1 0 0 1 100 691 cm\r\n/Im1 Do\r\nQ\r\n") << actual;
    const Rendering r = Render(file, 1, dir);
    ASSERT_EQ(r.width, 612);
    EXPECT_TRUE(Near(r.At(100, 100), 0x0000FF, 2))
        << actual << ": 0x" << std::hex << r.At(100, 100);
  }
}

// --- Errors and temporary files ---------------------------------------------------

TEST_F(PrintPdfTest, FoldersLeftByACrashedRunAreRemovedByTheNext) {
  // A process that has ended: a child that exits at once.
  pid_t gone = fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it inherited
  // from the test program.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still occupies its process number and would look alive.
  waitpid(gone, nullptr, 0);
  const std::string tmp = dir.Path() + "tmp/";
  const std::string crashed = tmp + "~tmpim." + std::to_string(gone) + ".abc123";
  // The parent process serves as a running owner that is not this process itself. The folder name
  // carries the owner's number, and that decides whether the folder may be removed.
  const std::string running = tmp + "~tmpim." + std::to_string(getppid()) + ".def456";
  for (const std::string& folder : {crashed, running}) {
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/~tmpim1") << "image";
  }
  std::filesystem::create_directory(tmp + "~tmpim.other");  // not a folder of this writer

  pdf.SetFileName(dir.Path() + "t.pdf");
  pdf.BeginDoc();
  pdf.DrawBitmap(0, 0, QuadrantBitmap(8, 8, kColors1, pf24bit));
  pdf.EndDoc();
  EXPECT_FALSE(std::filesystem::exists(crashed));
  EXPECT_TRUE(std::filesystem::exists(running + "/~tmpim1")) << "a running process keeps its files";
  EXPECT_TRUE(std::filesystem::exists(tmp + "~tmpim.other"));
}

TEST_F(PrintPdfTest, ImagesWaitInPrivateTemporaryFilesUntilEndDoc) {
  pdf.SetFileName(dir.Path() + "t.pdf");
  pdf.BeginDoc();
  pdf.DrawBitmap(0, 0, QuadrantBitmap(8, 8, kColors1, pf24bit));
  pdf.DrawBitmapJpeg(0, 0, QuadrantBitmap(8, 8, kColors1, pf24bit));
  // Both images share one folder of the writer. Either file may be listed first, so the pattern
  // allows both orders.
  EXPECT_TRUE(
      std::regex_match(TempListing(), std::regex("~tmpim\\.\\d+\\.\\w{6} ~tmpim[12] ~tmpim[12]")))
      << TempListing();
  pdf.EndDoc();
  EXPECT_EQ(TempListing(), "");
  EXPECT_EQ(dir.Listing(), "t.pdf tmp");
  ExpectReadersAccept(dir.Path() + "t.pdf", 1, 612, 792);

  // A writer destroyed in the middle of a document leaves nothing either.
  {
    // No EndDoc and no file name: the destructor alone has to remove the images.
    TPrintPDF other;
    other.BeginDoc();
    other.DrawBitmap(0, 0, QuadrantBitmap(8, 8, kColors1, pf24bit));
  }
  EXPECT_EQ(TempListing(), "");
}

// Two writers working at the same time in one folder keep their own images.
TEST_F(PrintPdfTest, TwoWritersAtOnceKeepTheirImages) {
  TPrintPDF second;
  pdf.SetFileName(dir.Path() + "a.pdf");
  second.SetFileName(dir.Path() + "b.pdf");
  pdf.BeginDoc();
  second.BeginDoc();
  const TBitmap first = QuadrantBitmap(320, 320, kColors1, pf24bit);
  const TBitmap other = QuadrantBitmap(320, 320, kColors2, pf24bit);
  pdf.DrawBitmap(0, 0, first);
  second.DrawBitmap(0, 0, other);
  // The writer that began last finishes first, while the other still has its image waiting. Both
  // belong to one process, so the process number can't keep their images apart.
  second.EndDoc();
  pdf.EndDoc();
  ExpectReadersAccept(dir.Path() + "a.pdf", 1, 612, 792);
  ExpectReadersAccept(dir.Path() + "b.pdf", 1, 612, 792);
  ExpectQuadrants(Render(dir.Path() + "a.pdf", 1, dir), 0, 0, 204, 221, first, 2, "first writer");
  ExpectQuadrants(Render(dir.Path() + "b.pdf", 1, dir), 0, 0, 204, 221, other, 2, "second writer");
  EXPECT_EQ(TempListing(), "");
}

// Saving into a folder that cannot take the file raises, writes no file and
// removes the temporary images; the writer can begin again.
TEST_F(PrintPdfTest, UnwritableTargetLeavesNothing) {
  std::ofstream(dir.Path() + "plain") << "x";
  // Three ways to fail: a folder that does not exist, a path leading through a plain file, and a
  // name that is itself a folder.
  const std::string targets[] = {dir.Path() + "missing/out.pdf", dir.Path() + "plain/out.pdf",
                                 dir.Path()};
  for (const std::string& target : targets) {
    pdf.SetFileName(target);
    pdf.BeginDoc();
    pdf.DrawBitmap(0, 0, QuadrantBitmap(8, 8, kColors1, pf24bit));
    EXPECT_THROW(pdf.EndDoc(), EFCreateError) << target;
    EXPECT_EQ(TempListing(), "") << target;
    EXPECT_EQ(dir.Listing(), "plain tmp") << target;
  }
  // The loop has already shown that this target raises; here only the wording of the message is
  // compared.
  try {
    pdf.SetFileName(targets[0]);
    pdf.BeginDoc();
    pdf.EndDoc();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + targets[0] + "\". No such file or directory");
  }
  EXPECT_THROW(pdf.EndDoc(), EPDFError);  // the failed document is closed
  pdf.SetFileName(dir.Path() + "ok.pdf");
  pdf.BeginDoc();
  pdf.EndDoc();
  ExpectReadersAccept(dir.Path() + "ok.pdf", 1, 612, 792);
}

// Refused calls must leave the document usable: after all of them the same document takes one
// image and is saved.
TEST_F(PrintPdfTest, MisuseIsRefused) {
  const TBitmap bitmap = QuadrantBitmap(8, 8, kColors1, pf24bit);
  EXPECT_THROW(pdf.DrawBitmap(0, 0, bitmap), EPDFError);
  EXPECT_THROW(pdf.NewPage(), EPDFError);
  EXPECT_THROW(pdf.EndDoc(), EPDFError);
  pdf.BeginDoc();
  EXPECT_THROW(pdf.DrawBitmap(0, 0, TBitmap()), EPDFError);
  EXPECT_THROW(pdf.DrawBitmapJpeg(0, 0, TBitmap(0, 5)), EPDFError);
  EXPECT_EQ(TempListing(), "");
  // A page without area: nothing to place the image on, nor a media box.
  const int sides[][2] = {{0, 792}, {612, 0}, {-612, 792}};
  // The page size can be changed while a document is open, and it is checked when an image is
  // drawn. A valid size is set again afterwards, for the drawing that follows.
  for (const auto& side : sides) {
    pdf.SetPageWidth(side[0]);
    pdf.SetPageHeight(side[1]);
    EXPECT_THROW(pdf.DrawBitmap(0, 0, bitmap), EPDFError) << side[0] << "x" << side[1];
  }
  pdf.SetPageWidth(612);
  pdf.SetPageHeight(792);

  // No temporary folder can be made: the image is refused, the page stays
  // as it was, and the next image goes in once the folder is there.
  setenv("TMPDIR", (dir.Path() + "missing").c_str(), 1);
  // No image has been stored so far, so the writer has yet to make its folder and meets the
  // missing TMPDIR at this call.
  EXPECT_THROW(pdf.DrawBitmap(0, 0, bitmap), EFCreateError);
  setenv("TMPDIR", (dir.Path() + "tmp").c_str(), 1);
  pdf.DrawBitmap(10, 10, bitmap);
  // The file name may be given after drawing, as long as it is set before EndDoc.
  pdf.SetFileName(dir.Path() + "m.pdf");
  pdf.EndDoc();
  const PdfFile f(dir.Path() + "m.pdf");
  // The count of a document with a single image, and the name /Im1 below, show that the refused
  // images used up neither an object nor a number. 8 pixels give 5 points each way, and 792 - 10 -
  // 5 = 777.
  EXPECT_EQ(f.ObjectCount(), 23);
  EXPECT_EQ(Inflate(f.StreamData(2)), "q\r\n5 0 0 5 10 777 cm\r\n/Im1 Do\r\nQ\r\n");
  ExpectReadersAccept(dir.Path() + "m.pdf", 1, 612, 792);
}

}  // namespace
