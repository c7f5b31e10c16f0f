#pragma once
// Reports of the tests, laid out as the program's price lists and offer
// are, over in-memory data sets; and helpers that look at rendered pages.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/report/band_rep.h"
#include "platform/report/picture_printables.h"
#include "platform/report/text_printables.h"
#include "tests/platform/data/memory_data_set.h"

// A form-like owner of a report, its data set and its bands and controls.
struct ReportFixture {
  ReportFixture();
  ~ReportFixture();
  std::unique_ptr<TComponent> owner;
  TMemoryDataSet* data;
  TBandRep* report;

  TRpBand* AddBand(TRpBandType type, double height);
  TRpLabel* AddLabel(TRpBand* band, double left, double top, const std::string& caption,
                     int size = 10);
  TRpDBText* AddField(TRpBand* band, double left, double top, const std::string& field,
                      int size = 10);
  // A right-aligned field ending at `right`.
  TRpDBText* AddRightField(TRpBand* band, double right, double top, const std::string& field,
                           const std::string& mask, int size = 10);
  TRpShape* AddLine(TRpBand* band, double left, double top, double width);
};

// The seed names of the price rows: druh, odrůda, stupeň.
struct Seed {
  const char* druh;
  const char* odruda;
  const char* stupen;
};
const std::vector<Seed>& Seeds();

// The full price list: a page header of 24.6 mm (date, page number, title,
// column titles, a line), a 4.0 mm detail of seven columns with the mask
// "## ##0.00", alternating white and grey (15131875) from grey, and a page
// footer of 9.3 mm; `rows` price rows.
std::unique_ptr<ReportFixture> MakePriceList(int rows);
// The short list in two columns (5 mm apart), detail "druh, odrůda, stupeň"
// and price; page footer 7.9 mm.
std::unique_ptr<ReportFixture> MakeShortList(int rows);
// An offer: title band, one group per mixture (header, detail, footer with
// the mixture's price and total from its closing "konec" row), summary
// with a memo, kept with the last footer. `mixtures` mixtures of
// `seedsPerMixture` seeds each.
std::unique_ptr<ReportFixture> MakeOffer(int mixtures, int seedsPerMixture);

// A page rendered at 254 pixels per inch: one pixel is 0.1 mm, so a
// position of x.y mm is pixel xy.
TBitmap RenderTenthMillimetres(TBandRep& report, int page);

// Whether the pixel is dark (text and lines, not band colours).
bool Ink(const TBitmap& page, int x, int y);
// The last column in [x0, x1) with ink in rows [y0, y1), -1 for none.
int LastInkColumn(const TBitmap& page, int x0, int x1, int y0, int y1);
int FirstInkColumn(const TBitmap& page, int x0, int x1, int y0, int y1);
// Rows [y0, y1) in which column x has exactly the colour.
int RowsOfColor(const TBitmap& page, int x, int y0, int y1, TColor color);

// The part of a page from (x0, y0) to (x1, y1) mm drawn at `dpi` on white.
TBitmap RenderRegion(const TMetafile& page, int dpi, double x0, double y0, double x1, double y1);
// The ink of a picture (its dark pixels): the box around it (pixels,
// inclusive) and its pieces (groups of touching dark pixels). A text has as
// many pieces printed small as drawn large, unless something of it is cut
// off or cut through, or it runs into other ink.
struct InkArea {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int pieces = 0;
  bool Any() const { return right >= 0; }
};
InkArea InkAreaOf(const TBitmap& picture);
// The pieces of the text drawn large and whole in the font's face and
// style.
int WholePieces(const std::string& text, const TFont& font);

// The mean absolute difference of two pictures of one size after averaging
// blocks of `block` x `block` pixels, over all channels (0..255), and the
// largest block difference.
struct BlockDifference {
  double mean = 0;
  int max = 0;
};
BlockDifference CompareBlocks(const TBitmap& a, const TBitmap& b, int block);

// "artifacts/" in the test's working directory (made when missing).
std::string ArtifactPath(const std::string& name);
