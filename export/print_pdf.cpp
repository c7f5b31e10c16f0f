/*
 * Builds a PDF document in memory as numbered objects and saves it when the document ends.
 * BeginDoc writes the header, the information object and the start of the first page's content;
 * NewPage closes one page's content and opens the next; EndDoc adds fonts, images, pages, catalog
 * and cross-reference table, then writes the file. Objects are composed in FObject and flushed to
 * FFile in number order, because FOffsets is indexed by that number. An image drawn in mid-page
 * would break this order, so DrawImage parks it in a temporary file until EndDoc, and the page
 * content refers to it by name.
 */
#include "export/print_pdf.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "export/export_classes.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/jpeg_image.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/safe_file.h"
#include "platform/rtl/text.h"

namespace {

// The position fixes the resource name that WriteFont gives: "Helvetica" becomes /F1, "Courier"
// /F5 and "ZapfDingbats" /F14. Reordering the entries changes the font behind each of these names.
constexpr const char* kStandardFonts[] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

std::string Num(int64_t v) { return std::to_string(v); }

// zlib format at the default level, as a FlateDecode filter reads it.
std::string Deflate(const std::string& data) {
  // compressBound gives the worst case for this length, so compress2 has room even for data that
  // does not shrink. compress2 then replaces size with the length really used, and the string is
  // cut to it.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(data.data()),
                           static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw EPDFError(Format("Compression failed (zlib error %d)", rc));
  out.resize(size);
  return out;
}

// Compresses data given in pieces (zlib format, default level) onto the end
// of a string.
class TDeflater {
 public:
  // The string is kept by reference and grows as data arrives, so it must outlive this object.
  // Bytes already in it stay in front.
  explicit TDeflater(std::string& out) : out_(out) {
    if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK)
      throw EPDFError("Compression failed (zlib cannot start)");
  }
  ~TDeflater() { deflateEnd(&z_); }
  // The destructor frees zlib's state; a copy would hold the same state pointer and free it a
  // second time.
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  void Add(const void* data, size_t size) {
    // zlib declares its input pointer without const but only reads through it. The size is
    // narrowed to uInt, so one piece must stay below 4 GiB; here a piece is one bitmap row.
    z_.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    z_.avail_in = static_cast<uInt>(size);
    Pump(Z_NO_FLUSH);
  }
  // Must follow the last Add: until then zlib may still hold back data, and the stream lacks its
  // end mark and checksum.
  void Finish() { Pump(Z_FINISH); }

 private:
  // Runs deflate until it leaves output space unused, which means it has taken all the input
  // given. With Z_FINISH it also goes on until the end of the stream is written.
  void Pump(int flush) {
    int rc;
    do {
      const size_t at = out_.size();
      // Each round adds 65536 bytes and takes back what deflate left: after 100 bytes of output
      // avail_out is 65436, so the string ends up 100 bytes longer. next_out is set anew each
      // round because resizing may move the buffer.
      out_.resize(at + kChunk);
      z_.next_out = reinterpret_cast<Bytef*>(out_.data() + at);
      z_.avail_out = kChunk;
      rc = deflate(&z_, flush);
      out_.resize(at + kChunk - z_.avail_out);
      // Z_BUF_ERROR is let through: it only says that no progress was possible, as when the round
      // before filled its chunk exactly and nothing was left over.
      if (rc == Z_STREAM_ERROR) throw EPDFError(Format("Compression failed (zlib error %d)", rc));
    } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  }
  static constexpr uInt kChunk = 1 << 16;
  std::string& out_;
  z_stream z_{};
};

// A text string of the document information. Printable ASCII goes into a
// literal string with "\", "(" and ")" escaped, so that a title such as
// "Offer (draft)" cannot end the string early. Any other byte goes the UTF-16
// way, with its byte-order mark: readers take a literal string's bytes in
// their own encoding, where a line end is any of CR, LF or CR LF, some
// control bytes are accents and cp1250's letters are other letters; in
// UTF-16 each character reads as it is.
std::string InfoText(const std::string& text) {
  // An empty text counts as printable and gives "()".
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (!printable) {
    std::string out = "<FEFF";
    // Four digits per UTF-16 unit, high byte first, as the mark FEFF announces: the cp1250 byte E9
    // becomes U+00E9 and the whole string <FEFF00E9>.
    for (char16_t c : Cp1250ToUtf16(text)) out += IntToHex(static_cast<uint16_t>(c), 4);
    return out + ">";
  }
  std::string out = "(";
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

TPrintPDF::TPrintPDF(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TPDFFont>()) {}

// A document begun but not ended is dropped here: nothing is saved, and its image files are
// removed.
TPrintPDF::~TPrintPDF() { RemoveTemporaryFiles(); }

// --- Low-level writing -------------------------------------------------------

void TPrintPDF::WriteLine(std::string& Stream, const std::string& Text) {
  Stream += Text;
  Stream += "\r\n";
}

// Ten digits is the fixed width of an offset in the cross-reference table: "10" becomes
// "0000000010".
std::string TPrintPDF::PadOffset(const std::string& Text) {
  return Text.size() >= 10 ? Text : std::string(10 - Text.size(), '0') + Text;
}

// Adds an object's size to the running offset; the list then holds the offset
// at which the next object (or finally the xref table) starts.
void TPrintPDF::AddOffset(int64_t Size) {
  FOffset += Size;
  FOffsets.push_back(Num(FOffset));
}

// Call it once per object number, in rising order. The offset it pushes belongs to the next
// number, so a skipped or swapped object would shift the cross-reference entries after it.
void TPrintPDF::FlushObject() {
  FFile += FObject;
  AddOffset(static_cast<int64_t>(FObject.size()));
  FObject.clear();
}

void TPrintPDF::CheckInDoc(const char* Operation) const {
  if (!FInDoc) throw EPDFError(Format("%s: no document begun (BeginDoc)", Operation));
}

// The placement divides by the page's sides and the media box needs an area.
void TPrintPDF::CheckPageSize() const {
  if (FPageWidth < 1 || FPageHeight < 1)
    throw EPDFError(Format("Page size %d x %d points has no area", FPageWidth, FPageHeight));
}

// --- Document ----------------------------------------------------------------

void TPrintPDF::BeginDoc() {
  // Comes before the counters are reset: FImageCount tells which image files to delete, and a
  // folder that still holds files cannot be removed.
  RemoveTemporaryFiles();
  FPageNumber = 1;
  FFile.clear();
  FObject.clear();
  FContent.clear();
  FImage.clear();
  FImageObject.clear();
  FObjectCount = 0;
  FOffset = 0;
  FOffsets.clear();
  FContentObjects.clear();
  FFontObjects.clear();
  FImageCount = 0;
  FFontCount = 0;
  FPageIndex = 0;
  FPagesObject = FResourcesObject = FOutlinesObject = FCatalogObject = 0;
  FInDoc = true;
  WriteFileHeader();
  // Has to be the first object, since the trailer names it as 1 0 R. Title, author and the other
  // texts are read now, so a later change does not reach this document.
  WriteInfo();
  StartPageContent();
}

void TPrintPDF::NewPage() {
  CheckInDoc("NewPage");
  ++FPageNumber;
  EndPageContent();
  StartPageContent();
}

void TPrintPDF::DrawBitmap(int X, int Y, const TBitmap& Bitmap, int PixelsPerInch) {
  DrawImage(X, Y, Bitmap, ImageKind::Indexed, PixelsPerInch);
}

void TPrintPDF::DrawBitmapJpeg(int X, int Y, const TBitmap& Bitmap, int PixelsPerInch) {
  DrawImage(X, Y, Bitmap, ImageKind::Jpeg, PixelsPerInch);
}

void TPrintPDF::EndDoc() {
  // Outside the try block, so a call without a document throws before any state is touched.
  CheckInDoc("EndDoc");
  try {
    // The page size is read again at the end and goes into the media box of every page. A change
    // made after drawing therefore alters the boxes, but not the placement of images already
    // drawn.
    CheckPageSize();
    EndPageContent();
    WriteOutlines();
    WriteStandardFonts();
    // From here to the page objects the order is fixed: WritePages and WriteResources compute the
    // numbers of objects that are written only after them.
    WritePages();
    WriteResources();
    for (int n = 1; n <= FImageCount; ++n) WriteImageObject(n);
    // The loop runs on the member itself, because WritePage reads FPageIndex to find its content
    // object.
    for (FPageIndex = 1; FPageIndex <= FPageNumber; ++FPageIndex) WritePage();
    WriteCatalog();
    WriteXref();
    WriteFileSafely(FFileName, FFile);
  } catch (...) {
    // A failed document cannot be resumed: it counts as ended, its image files go, and the caller
    // gets the original exception.
    FInDoc = false;
    RemoveTemporaryFiles();
    throw;
  }
  FInDoc = false;
  RemoveTemporaryFiles();
  FFile.clear();
  FFile.shrink_to_fit();
}

// --- Objects -----------------------------------------------------------------

void TPrintPDF::WriteFileHeader() {
  WriteLine(FObject, "%PDF-1.4");
  FFile += FObject;
  FOffset = 0;
  // The header is no object, but its size starts the offset list: 8 characters plus CR LF make 10,
  // the offset of object 1.
  AddOffset(static_cast<int64_t>(FObject.size()));
  FObject.clear();
}

void TPrintPDF::WriteInfo() {
  const int n = ++FObjectCount;
  WriteLine(FObject, Num(n) + " 0 obj");
  WriteLine(FObject, "<<");
  WriteLine(FObject, "/Producer " + InfoText(FProducer));
  WriteLine(FObject, "/Author " + InfoText(FAuthor));
  // In this format notation "nn" is the minutes, "mm" being the month.
  WriteLine(FObject, "/CreationDate (D:" + FormatDateTime("yyyymmddhhnnss", Now()) + ")");
  WriteLine(FObject, "/Creator " + InfoText(FCreator));
  WriteLine(FObject, "/Keywords " + InfoText(FKeywords));
  WriteLine(FObject, "/Subject " + InfoText(FSubject));
  WriteLine(FObject, "/Title " + InfoText(FTitle));
  WriteLine(FObject, "/ModDate ()");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::StartPageContent() {
  FContent.clear();
  // The length is unknown until the page ends, so the dictionary points to object n + 1, which
  // EndPageContent writes. FObject stays half built until then: code that runs in between must
  // neither write to it nor take an object number.
  const int n = ++FObjectCount;
  FContentObjects.push_back(n);
  WriteLine(FObject, Num(n) + " 0 obj");
  WriteLine(FObject, "<< /Length " + Num(n + 1) + " 0 R");
  FContentCompressed = FCompress;
  if (FContentCompressed) WriteLine(FObject, "/Filter [/FlateDecode]");
  WriteLine(FObject, " >>");
  WriteLine(FObject, "stream");
}

// The content object (its data directly followed by "endstream"), then the
// object holding the data's byte count. The data is compressed when the
// dictionary said so at the page's start, even if Compress changed since.
void TPrintPDF::EndPageContent() {
  const std::string data = FContentCompressed ? Deflate(FContent) : FContent;
  FObject += data;
  WriteLine(FObject, "endstream");
  WriteLine(FObject, "endobj");
  FlushObject();
  // This must be the number StartPageContent promised as the length, which holds only if no other
  // number was taken during the page.
  const int n = ++FObjectCount;
  WriteLine(FObject, Num(n) + " 0 obj");
  WriteLine(FObject, Num(static_cast<int64_t>(data.size())));
  WriteLine(FObject, "endobj");
  FlushObject();
  FContent.clear();
}

void TPrintPDF::WriteOutlines() {
  FOutlinesObject = ++FObjectCount;
  WriteLine(FObject, Num(FOutlinesObject) + " 0 obj");
  WriteLine(FObject, "<< /Type /Outlines");
  WriteLine(FObject, "/Count 0");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::WriteStandardFonts() {
  for (const char* name : kStandardFonts) WriteFont("Type1", name, "WinAnsiEncoding");
}

// Also records the object number in FFontObjects, from which WriteResources maps /F1, /F2 and so
// on to objects; fonts must therefore be written before the resources.
void TPrintPDF::WriteFont(const std::string& Subtype, const std::string& BaseFont,
                          const std::string& Encoding) {
  const int n = ++FObjectCount;
  ++FFontCount;
  FFontObjects.push_back(n);
  WriteLine(FObject, Num(n) + " 0 obj");
  WriteLine(FObject, "<< /Type /Font");
  WriteLine(FObject, "/Subtype /" + Subtype);
  WriteLine(FObject, "/Name /F" + Num(FFontCount));
  WriteLine(FObject, "/BaseFont /" + BaseFont);
  WriteLine(FObject, "/Encoding /" + Encoding);
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::WritePages() {
  FPagesObject = ++FObjectCount;
  WriteLine(FObject, Num(FPagesObject) + " 0 obj");
  WriteLine(FObject, "<< /Type /Pages");
  WriteLine(FObject, "/Kids [");
  // The page objects do not exist yet; their numbers follow from the order in EndDoc: this object,
  // the resources, the images, then the pages. With this object as 19 and two images, the
  // resources are 20, the images 21 and 22, and page 1 is 19 + 1 + 2 + 1 = 23.
  for (int j = 1; j <= FPageNumber; ++j)
    WriteLine(FObject, Num(FPagesObject + 1 + FImageCount + j) + " 0 R");
  WriteLine(FObject, "]");
  WriteLine(FObject, "/Count " + Num(FPageNumber));
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::WriteResources() {
  FResourcesObject = ++FObjectCount;
  WriteLine(FObject, Num(FResourcesObject) + " 0 obj");
  WriteLine(FObject, "<< /ProcSet [ /PDF /Text /ImageC]");
  WriteLine(FObject, "/XObject << ");
  // The images come directly after this object, in the order of their numbers, so image n is
  // object FResourcesObject + n.
  for (int n = 1; n <= FImageCount; ++n)
    WriteLine(FObject, "/Im" + Num(n) + " " + Num(FResourcesObject + n) + " 0 R");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "/Font << ");
  for (int k = 1; k <= FFontCount; ++k)
    WriteLine(FObject, "/F" + Num(k) + " " + Num(FFontObjects[k - 1]) + " 0 R ");
  WriteLine(FObject, ">>");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

// Image n, read back from its temporary file.
void TPrintPDF::WriteImageObject(int n) {
  const std::string name = ImageFileName(n);
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    // Saved at once, as the calls that build the message may change errno.
    const int error = errno;
    throw EFOpenError(
        Format("Cannot open file \"%s\". %s", SystemPath(name), SystemErrorText(error)));
  }
  const std::string prepared((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw EReadError(Format("Cannot read file \"%s\"", SystemPath(name)));
  // The file already holds the dictionary, the "stream" line and the data, so only the object's
  // opening and closing lines are added around it.
  WriteLine(FObject, Num(++FObjectCount) + " 0 obj");
  FObject += prepared;
  // Ends the data with a line break that /Length does not count.
  WriteLine(FObject, "");
  WriteLine(FObject, "endstream");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::WritePage() {
  const int n = ++FObjectCount;
  WriteLine(FObject, Num(n) + " 0 obj");
  WriteLine(FObject, "<< /Type /Page");
  WriteLine(FObject, "/Parent " + Num(FPagesObject) + " 0 R");
  WriteLine(FObject, "/MediaBox [ 0 0 " + Num(FPageWidth) + " " + Num(FPageHeight) + "]");
  // Page numbers start at 1, the list at 0; StartPageContent added one entry per page.
  WriteLine(FObject, "/Contents " + Num(FContentObjects[FPageIndex - 1]) + " 0 R");
  WriteLine(FObject, "/Resources " + Num(FResourcesObject) + " 0 R");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

void TPrintPDF::WriteCatalog() {
  FCatalogObject = ++FObjectCount;
  WriteLine(FObject, Num(FCatalogObject) + " 0 obj");
  WriteLine(FObject, "<< /Type /Catalog");
  WriteLine(FObject, "/Pages " + Num(FPagesObject) + " 0 R");
  WriteLine(FObject, "/Outlines " + Num(FOutlinesObject) + " 0 R");
  WriteLine(FObject, ">>");
  WriteLine(FObject, "endobj");
  FlushObject();
}

// The offset list holds the offsets of objects 1..N and, last, of the table.
void TPrintPDF::WriteXref() {
  const int n = FObjectCount;
  // Goes straight to FFile, as the table is not an object and needs no offset of its own after it.
  WriteLine(FFile, "xref");
  WriteLine(FFile, "0 " + Num(n + 1));
  // Object 0 heads the list of free entries, hence the count n + 1. Every entry must be exactly 20
  // bytes: 10 digits, a space, 5 digits, a space, a letter and CR LF.
  WriteLine(FFile, "0000000000 65535 f");
  for (int i = 0; i < n; ++i) WriteLine(FFile, PadOffset(FOffsets[i]) + " 00000 n");
  WriteLine(FFile, "trailer");
  WriteLine(FFile, "<< /Size " + Num(n + 1));
  WriteLine(FFile, "/Root " + Num(FCatalogObject) + " 0 R");
  WriteLine(FFile, "/Info 1 0 R");
  WriteLine(FFile, ">>");
  WriteLine(FFile, "startxref");
  WriteLine(FFile, FOffsets[n]);
  WriteLine(FFile, "%%EOF");
}

// --- Images --------------------------------------------------------------------

// Places the bitmap on the current page, scaled by the page's proportions
// against the bitmap's resolution (the screen's unless told), and prepares
// its image object.
void TPrintPDF::DrawImage(int X, int Y, const TBitmap& Bitmap, ImageKind Kind, int PixelsPerInch) {
  CheckInDoc(Kind == ImageKind::Jpeg ? "DrawBitmapJpeg" : "DrawBitmap");
  CheckPageSize();
  if (Bitmap.Empty())
    throw EPDFError(Format("Cannot draw an empty bitmap (%d x %d pixels)", Bitmap.GetWidth(),
                           Bitmap.GetHeight()));
  if (PixelsPerInch < 1) throw EPDFError(Format("Invalid resolution %d", PixelsPerInch));
  const double lx = PixelsPerInch;
  const double ly = PixelsPerInch;
  double sx, sy;
  // Actual size is 72 points per inch. Otherwise an area of 10 x 11.9 inches (13 x 8 if the page
  // is not taller than wide) is stretched over the page, so the two scales may differ. For 612 x
  // 792 points at 96 pixels per inch they are 0.6375 and about 0.693: a bitmap of 500 x 500 pixels
  // becomes 318 x 346 points, fractions cut.
  if (FActualSize) {
    sx = 72 / lx;
    sy = 72 / ly;
  } else if (FPageWidth < FPageHeight) {
    sx = FPageWidth / (lx * 10);
    sy = FPageHeight / (ly * 11.9);
  } else {
    sx = FPageWidth / (lx * 13);
    sy = FPageHeight / (ly * 8);
  }
  // True size is rounded, so a page picture meets the media box's edges. A
  // bitmap smaller than a point takes one: at size 0 it would not show.
  const auto points = [this](int pixels, double scale) {
    return std::max<int64_t>(
        1, FActualSize ? std::llround(pixels * scale) : static_cast<int64_t>(pixels * scale));
  };
  const int64_t w = points(Bitmap.GetWidth(), sx);
  const int64_t h = points(Bitmap.GetHeight(), sy);

  // The image file first: a failure leaves the page's content unchanged.
  const int n = FImageCount + 1;
  FImage.clear();
  FImageObject.clear();
  if (Kind == ImageKind::Jpeg)
    WriteJpegImage(Bitmap);
  else
    WriteIndexedImage(Bitmap);
  // Both writers leave the dictionary open and the finished data in FImage, so the length can
  // stand here directly, unlike that of a page's content.
  WriteLine(FImageObject, "/Length " + Num(static_cast<int64_t>(FImage.size())));
  WriteLine(FImageObject, "/Name /Im" + Num(n));
  if (Kind == ImageKind::Jpeg)
    WriteLine(FImageObject, "/Filter [/DCTDecode]");
  else if (FCompress)
    WriteLine(FImageObject, "/Filter [/FlateDecode]");
  WriteLine(FImageObject, ">>");
  WriteLine(FImageObject, "stream");
  FImageObject += FImage;

  // The folder is made at the first image, so a document without images needs none. Its name
  // carries the process number, which RemoveAbandonedTemporaryFolders parses; the two must keep
  // the same pattern. mkdtemp replaces the six X with a unique ending.
  if (FTempFolder.empty()) {
    RemoveAbandonedTemporaryFolders();
    std::string pattern =
        MapFilePath(GetTempDir()) + "~tmpim." + std::to_string(getpid()) + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
      const int error = errno;
      throw EFCreateError(Format("Cannot create a temporary folder in \"%s\". %s", GetTempDir(),
                                 SystemErrorText(error)));
    }
    FTempFolder = pattern + "/";
  }
  const std::string name = ImageFileName(n);
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) {
      const int error = errno;
      throw EFCreateError(
          Format("Cannot create file \"%s\". %s", SystemPath(name), SystemErrorText(error)));
    }
    out.write(FImageObject.data(), static_cast<std::streamsize>(FImageObject.size()));
    // Closed before the check, because buffered data may reach the disk only now and a full disk
    // shows up here.
    out.close();
    if (!out) {
      std::remove(name.c_str());
      throw EWriteError(Format("Cannot write file \"%s\"", SystemPath(name)));
    }
  }
  FImageCount = n;
  FImage.clear();
  FImageObject.clear();

  // q and Q keep the scaling from affecting what is drawn later. PDF measures from the bottom of
  // the page while Y counts from the top: with page height 792, Y = 100 and h = 346, the lower
  // edge lies at 346.
  WriteLine(FContent, "q");
  WriteLine(FContent,
            Num(w) + " 0 0 " + Num(h) + " " + Num(X) + " " + Num(FPageHeight - Y - h) + " cm");
  WriteLine(FContent, "/Im" + Num(n) + " Do");
  WriteLine(FContent, "Q");
}

// The dictionary lines up to the colour space, and the palette indices, one
// byte per pixel, rows from the top, compressed when Compress is set.
void TPrintPDF::WriteIndexedImage(const TBitmap& Bitmap) {
  const TBitmap* source = &Bitmap;
  TBitmap converted;
  // The conversion works on a copy, so the caller's bitmap keeps its format.
  if (Bitmap.GetPixelFormat() != pf8bit) {
    converted.Assign(Bitmap);
    converted.SetPixelFormat(pf8bit);
    source = &converted;
  }
  const int width = source->GetWidth();
  const int height = source->GetHeight();
  std::string palette;
  palette.reserve(256 * 7);
  const std::vector<TColor>& colors = source->GetPalette();
  // The colour space below declares 255 as the highest index, so 256 entries are written and those
  // the bitmap lacks become black. TColor keeps red in the lowest byte: 0x0000FF gives "FF0000 ",
  // 7 characters as reserved above.
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t c = i < colors.size() ? static_cast<uint32_t>(colors[i]) : 0;
    palette +=
        IntToHex(c & 0xFF, 2) + IntToHex((c >> 8) & 0xFF, 2) + IntToHex((c >> 16) & 0xFF, 2) + " ";
  }
  // The rows go straight into the compressor (or the buffer), without a
  // copy of the whole picture.
  FImage.clear();
  if (FCompress) {
    TDeflater deflater(FImage);
    // Only width bytes are taken from each row, so padding at a row's end stays out of the data.
    for (int y = 0; y < height; ++y) deflater.Add(source->ScanLine(y), static_cast<size_t>(width));
    deflater.Finish();
  } else {
    FImage.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      FImage.append(reinterpret_cast<const char*>(source->ScanLine(y)), static_cast<size_t>(width));
  }

  WriteLine(FImageObject, "<< /Type /XObject");
  WriteLine(FImageObject, "/Subtype /Image");
  WriteLine(FImageObject, "/Width " + Num(width));
  WriteLine(FImageObject, "/Height " + Num(height));
  WriteLine(FImageObject, "/ColorSpace [/Indexed /DeviceRGB 255 <" + palette + ">]");
  WriteLine(FImageObject, "/BitsPerComponent 8");
}

void TPrintPDF::WriteJpegImage(const TBitmap& Bitmap) {
  TJPEGImage jpeg;
  jpeg.Assign(Bitmap);
  const std::vector<uint8_t>& data = jpeg.GetData();
  // The JPEG data goes in as it is, whatever Compress says: DrawImage names DCTDecode as its only
  // filter. It is copied because jpeg owns it and ends with this method.
  FImage.assign(reinterpret_cast<const char*>(data.data()), data.size());

  WriteLine(FImageObject, "<< /Type /XObject");
  WriteLine(FImageObject, "/Subtype /Image");
  WriteLine(FImageObject, "/Width " + Num(Bitmap.GetWidth()));
  WriteLine(FImageObject, "/Height " + Num(Bitmap.GetHeight()));
  WriteLine(FImageObject, "/ColorSpace /DeviceRGB");
  WriteLine(FImageObject, "/BitsPerComponent 8");
}

// --- Temporary files -------------------------------------------------------------

std::string TPrintPDF::ImageFileName(int n) const { return FTempFolder + "~tmpim" + Num(n); }

// Folders "~tmpim.<process>.<random>" of processes that no longer run were
// left by a run that ended before it cleaned up (a crash, a kill): their
// image files are of no use to anyone, so the next run removes them.
void TPrintPDF::RemoveAbandonedTemporaryFolders() {
  // A name such as "~tmpim.4321.aB3xYz" has its process number from position 7 up to the next dot,
  // here at 11. Names where that part is not wholly a positive number are passed over.
  const std::string temp = MapFilePath(GetTempDir());
  DIR* dir = opendir(temp.c_str());
  if (!dir) return;
  std::vector<std::string> abandoned;
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.rfind("~tmpim.", 0) != 0) continue;
    const size_t dot = name.find('.', 7);
    if (dot == std::string::npos || dot == 7) continue;
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(name.data() + 7, name.data() + dot, pid);
    // Zero and negative values must not reach kill, which takes them for groups of processes.
    if (ec != std::errc() || end != name.data() + dot || pid <= 0) continue;
    // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone means it is
    // gone; a permission error means that it runs under another user.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    abandoned.push_back(temp + name);
  }
  closedir(dir);
  // Deleting starts after the listing is closed, so the directory does not change while it is
  // read.
  for (const std::string& folder : abandoned) {
    struct stat st;
    // lstat looks at a symbolic link itself, so a link with such a name is skipped, as is a folder
    // of another user.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if (DIR* inner = opendir(folder.c_str())) {
      while (const dirent* e = readdir(inner))
        if (std::string(e->d_name).rfind("~tmpim", 0) == 0)
          unlink((folder + "/" + e->d_name).c_str());
      closedir(inner);
    }
    // Fails when files with other names remain, and the folder then stays.
    rmdir(folder.c_str());
  }
}

void TPrintPDF::RemoveTemporaryFiles() {
  if (FTempFolder.empty()) return;
  // Goes one past the count, because DrawImage creates the file before it raises FImageCount.
  // Unlinking a missing file does no harm.
  for (int n = 1; n <= FImageCount + 1; ++n) unlink(ImageFileName(n).c_str());
  rmdir(FTempFolder.c_str());
  // The empty name makes a second call do nothing and lets the next DrawImage create a new folder.
  FTempFolder.clear();
}

// --- Published properties ------------------------------------------------------

namespace {

// PageNumber has no setter and is read-only here.
void Register() {
  TClassRegistrar<TPrintPDF>("TPrintPDF", "TComponent")
      .Prop("FileName", &TPrintPDF::GetFileName, &TPrintPDF::SetFileName, "")
      .Prop("TITLE", &TPrintPDF::GetTITLE, &TPrintPDF::SetTITLE, "")
      .Prop("PageNumber", &TPrintPDF::GetPageNumber, nullptr)
      .Prop("PageWidth", &TPrintPDF::GetPageWidth, &TPrintPDF::SetPageWidth, 612)
      .Prop("PageHeight", &TPrintPDF::GetPageHeight, &TPrintPDF::SetPageHeight, 792)
      .Prop("LineWidth", &TPrintPDF::GetLineWidth, &TPrintPDF::SetLineWidth, 1)
      .Prop("Author", &TPrintPDF::GetAuthor, &TPrintPDF::SetAuthor, "")
      .Prop("Creator", &TPrintPDF::GetCreator, &TPrintPDF::SetCreator, "")
      .Prop("Keywords", &TPrintPDF::GetKeywords, &TPrintPDF::SetKeywords, "")
      .Prop("Subject", &TPrintPDF::GetSubject, &TPrintPDF::SetSubject, "")
      .Prop("Producer", &TPrintPDF::GetProducer, &TPrintPDF::SetProducer, "")
      .Prop("Compress", &TPrintPDF::GetCompress, &TPrintPDF::SetCompress, true)
      .Prop("ActualSize", &TPrintPDF::GetActualSize, &TPrintPDF::SetActualSize, false);
}

}  // namespace

void RegisterPrintPDFClass() {
  // The static's initialiser runs once, so repeated calls do not register the class again.
  static const bool registered = (Register(), true);
  (void)registered;
}
