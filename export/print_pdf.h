#pragma once
// TPrintPDF: writes a PDF 1.4 file whose pages are bitmaps. For each page the
// caller draws one or more bitmaps, which become image XObjects (8-bit
// indexed images, Flate-compressed, or JPEG images) placed by a
// transformation matrix. The whole file is assembled in memory and saved at
// EndDoc; object numbers and byte offsets are tracked as the objects are
// written, so the cross-reference table is exact.
//
// Objects for P pages and I images (Q = 2P + 17): 1 Info; 2k the content
// stream of page k and 2k+1 its length; 2P+2 Outlines; 2P+3..2P+16 the 14
// standard fonts; Q Pages; Q+1 Resources; Q+1+n image n; Q+1+I+j page j;
// Q+2+I+P Catalog.
//
// Image objects are prepared when drawn, but their numbers depend on the page
// count, known only at EndDoc; meanwhile each is parked in a temporary file
// "~tmpim" + n inside a folder of its own that the writer creates in the
// temporary-files folder. Several writers (in one process or many) therefore
// never share a file, and the folder is removed at EndDoc, whether saving
// succeeds or fails, at a new BeginDoc and when the writer is destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/graphics.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

class TBitmap;

// Raised for operations outside BeginDoc..EndDoc, for empty bitmaps and for
// a page width or height below 1 point when drawing or ending the document.
MX_DECLARE_EXCEPTION(EPDFError, Exception);

// A font setting (face index and size); no operation of the writer uses it.
class TPDFFont : public TObject {
 public:
  int FaceIndex = 4;
  int Size = 12;
};

class TPrintPDF : public TComponent {
 public:
  explicit TPrintPDF(TComponent* AOwner = nullptr);
  ~TPrintPDF() override;

  // --- Properties ---------------------------------------------------------
  // The file written by EndDoc, used as it stands.
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // Entries of the document information (cp1250 texts; a text with any byte
  // other than printable ASCII is written in UTF-16, so that readers read
  // line ends, control bytes and letters exactly).
  const std::string& GetTITLE() const { return FTitle; }
  void SetTITLE(const std::string& Value) { FTitle = Value; }
  const std::string& GetAuthor() const { return FAuthor; }
  void SetAuthor(const std::string& Value) { FAuthor = Value; }
  const std::string& GetCreator() const { return FCreator; }
  void SetCreator(const std::string& Value) { FCreator = Value; }
  const std::string& GetKeywords() const { return FKeywords; }
  void SetKeywords(const std::string& Value) { FKeywords = Value; }
  const std::string& GetSubject() const { return FSubject; }
  void SetSubject(const std::string& Value) { FSubject = Value; }
  const std::string& GetProducer() const { return FProducer; }
  void SetProducer(const std::string& Value) { FProducer = Value; }
  // Pages begun so far (1 after BeginDoc).
  int GetPageNumber() const { return FPageNumber; }
  // The media box in points (612 x 792 by default: portrait letter).
  int GetPageWidth() const { return FPageWidth; }
  void SetPageWidth(int Value) { FPageWidth = Value; }
  int GetPageHeight() const { return FPageHeight; }
  void SetPageHeight(int Value) { FPageHeight = Value; }
  // Settings kept for callers; no operation here uses them.
  int GetLineWidth() const { return FLineWidth; }
  void SetLineWidth(int Value) { FLineWidth = Value; }
  TPDFFont& GetFont() { return *FFont; }
  // How a bitmap is sized on the page. Off (the default): by the page's
  // room, a portrait page taking 10 inches of pixels across and 11.9 down
  // (13 and 8 for a landscape one), so a picture is stretched to the media
  // box's proportions. On: at its true size, 72 points per inch of pixels,
  // so a page picture drawn at 0, 0 on a media box of its own paper fills
  // it exactly.
  bool GetActualSize() const { return FActualSize; }
  void SetActualSize(bool Value) { FActualSize = Value; }
  // Flate compression of content streams and indexed images.
  bool GetCompress() const { return FCompress; }
  void SetCompress(bool Value) { FCompress = Value; }

  // --- Document -----------------------------------------------------------
  // Starts a new document (dropping any unfinished one): page 1, the header
  // and the Info object, the first page's content opened.
  void BeginDoc();
  // Closes the current page's content and opens the next page.
  void NewPage();
  // Adds an 8-bit indexed image of the bitmap (other formats are converted
  // on a copy) placed at X, Y (points from the page's top left corner).
  // The bitmap's size on the page is figured from the screen's pixels per
  // inch; a bitmap made at another resolution says which, and takes the
  // same place as its screen-resolution twin. It takes at least one point
  // each way.
  void DrawBitmap(int X, int Y, const TBitmap& Bitmap, int PixelsPerInch = ScreenPixelsPerInch);
  // The same with a JPEG image (default quality).
  void DrawBitmapJpeg(int X, int Y, const TBitmap& Bitmap, int PixelsPerInch = ScreenPixelsPerInch);
  // Writes the rest of the document and saves it to FileName (written under
  // a temporary name and renamed when complete). The temporary image files
  // are removed in every case; on failure the exception is passed on, no
  // file is left at FileName (an old one stays unchanged) and the document
  // is closed.
  void EndDoc();

 private:
  enum class ImageKind { Indexed, Jpeg };

  static void WriteLine(std::string& Stream, const std::string& Text);
  static std::string PadOffset(const std::string& Text);
  void AddOffset(int64_t Size);
  // Appends the object in FObject to the file and counts it.
  void FlushObject();
  void WriteFileHeader();
  void WriteInfo();
  void WriteOutlines();
  void WriteStandardFonts();
  void WriteFont(const std::string& Subtype, const std::string& BaseFont,
                 const std::string& Encoding);
  void WritePages();
  void WriteResources();
  void WriteImageObject(int n);
  void WritePage();
  void WriteCatalog();
  void WriteXref();
  void StartPageContent();
  void EndPageContent();
  void DrawImage(int X, int Y, const TBitmap& Bitmap, ImageKind Kind, int PixelsPerInch);
  void WriteIndexedImage(const TBitmap& Bitmap);
  void WriteJpegImage(const TBitmap& Bitmap);
  void CheckInDoc(const char* Operation) const;
  void CheckPageSize() const;
  std::string ImageFileName(int n) const;
  void RemoveTemporaryFiles();

  std::string FFileName, FTitle, FAuthor, FCreator, FKeywords, FSubject, FProducer;
  int FPageNumber = 0;
  int FPageWidth = 612;
  int FPageHeight = 792;
  int FLineWidth = 1;
  std::unique_ptr<TPDFFont> FFont;
  bool FCompress = true;
  bool FActualSize = false;

  bool FInDoc = false;
  std::string FFile;                  // the whole document
  std::string FObject;                // the object being written
  std::string FContent;               // the current page's content
  bool FContentCompressed = false;    // its dictionary names the Flate filter
  std::string FImage;                 // the image data being prepared
  std::string FImageObject;           // the prepared image object
  int FObjectCount = 0;               // the last object number used
  int64_t FOffset = 0;                // the running byte offset
  std::vector<std::string> FOffsets;  // one per object, then the xref's
  std::vector<int> FContentObjects;   // per page
  std::vector<int> FFontObjects;
  int FImageCount = 0;
  int FFontCount = 0;
  int FPageIndex = 0;
  int FPagesObject = 0, FResourcesObject = 0, FOutlinesObject = 0, FCatalogObject = 0;
  void RemoveAbandonedTemporaryFolders();
  std::string FTempFolder;  // holds "~tmpim" + n; empty until the first image
};
