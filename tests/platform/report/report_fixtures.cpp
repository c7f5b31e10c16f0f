/*
 * Builds reports over made-up rows held in memory and measures the bitmaps they render to. A
 * ReportFixture holds the data set and the report under one owner, and its Add methods place bands
 * and controls at positions in millimetres. Each Make function fills the rows, lays out the bands
 * and sets BeforePrint handlers that colour rows or work out captions while the report runs. A
 * test then prepares the report, draws a page or a part of it, and looks for ink or exact colours,
 * or compares two pictures block by block.
 */
#include "tests/platform/report/report_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/data/field.h"
#include "platform/gui/canvas.h"

// The owner has to exist before the body runs, since the data set and the report are created with
// it as their owner. Both are plain pointers that nothing here deletes, so use them only while the
// fixture lives.
ReportFixture::ReportFixture() : owner(std::make_unique<TComponent>(nullptr)) {
  data = new TMemoryDataSet(owner.get());
  report = new TBandRep(owner.get());
  report->SetDataSet(data);
  report->SetReportTitle("Test");
}

ReportFixture::~ReportFixture() = default;

// A group header has to be a TRpGroup, because MakeOffer casts the result to one to set its
// expression and footer; the other types get a plain TRpBand.
TRpBand* ReportFixture::AddBand(TRpBandType type, double height) {
  auto* band = type == rbGroupHeader ? new TRpGroup(owner.get()) : new TRpBand(owner.get(), type);
  band->SetHeight(height);
  band->SetReport(report);
  return band;
}

// The box starts as 30 x 5 mm whatever the caption or font size, so callers with long or
// right-aligned text set a width afterwards.
TRpLabel* ReportFixture::AddLabel(TRpBand* band, double left, double top,
                                  const std::string& caption, int size) {
  auto* label = new TRpLabel(owner.get());
  label->SetBand(band);
  label->SetBounds(left, top, 30, 5);
  label->SetCaption(caption);
  label->Font()->SetSize(size);
  return label;
}

TRpDBText* ReportFixture::AddField(TRpBand* band, double left, double top, const std::string& field,
                                   int size) {
  auto* text = new TRpDBText(owner.get());
  text->SetBand(band);
  text->SetBounds(left, top, 30, 4);
  text->SetDataField(field);
  text->Font()->SetSize(size);
  return text;
}

// The box is 20 mm wide and is placed back from its right edge: right = 127.3 gives left = 107.3.
// Changing the width means changing both the offset and SetWidth, or the edge moves.
TRpDBText* ReportFixture::AddRightField(TRpBand* band, double right, double top,
                                        const std::string& field, const std::string& mask,
                                        int size) {
  TRpDBText* text = AddField(band, right - 20, top, field, size);
  text->SetWidth(20);
  text->SetAlignment(taRightJustify);
  text->SetMask(mask);
  return text;
}

// The box has no height; the line shape alone gives the rule its place at `top`.
TRpShape* ReportFixture::AddLine(TRpBand* band, double left, double top, double width) {
  auto* line = new TRpShape(owner.get());
  line->SetBand(band);
  line->SetBounds(left, top, width, 0);
  line->SetShape(stHorLine);
  return line;
}

// Built on the first call and kept for the whole run, so the reference stays valid. Two of the
// eight seeds have an empty grade, which makes the short list take its branch without one.
const std::vector<Seed>& Seeds() {
  static const std::vector<Seed> seeds = {
      {"Jetel luční", "Amos", "C1"},       {"Jílek vytrvalý", "Ovation", "C2"},
      {"Kostřava červená", "Rubína", ""},  {"Lipnice luční", "Balin", "C1"},
      {"Srha laločnatá", "Vaira", "ZS"},   {"Štírovník růžkatý", "Bonu", "C2"},
      {"Ječmen jarní", "Žateckého", "C1"}, {"Tolice dětelová", "Ekola", ""},
  };
  return seeds;
}

namespace {

// Adds what both price lists share: date, page number, centred title and the rule at 21.7 mm. The
// callers add their own column titles at 19.3 mm, so the band must be high enough for both.
void PageHeader(ReportFixture& f, TRpBand* header,
                const std::vector<std::pair<double, bool>>& columns) {
  auto* date = new TRpSysData(f.owner.get());
  date->SetBand(header);
  date->SetBounds(0, 0, 40, 4);
  date->SetData(sdDate);
  date->SetText("Ze dne: ");
  date->Font()->SetSize(8);
  auto* page = new TRpSysData(f.owner.get());
  page->SetBand(header);
  page->SetBounds(169.7, 0, 20, 4);
  page->SetAlignment(taRightJustify);
  page->SetData(sdPageNumber);
  page->SetText("Strana:");
  page->Font()->SetSize(8);
  TRpLabel* title = f.AddLabel(header, 0, 4.0, "AKTUÁLNÍ CENY ZÁKAZNÍKA", 15);
  title->Font()->SetStyle(fsBold);
  title->SetAlignment(taCenter);
  title->SetAlignToBand(true);
  title->SetName("RpLabel1");
  (void)columns;
  f.AddLine(header, 0, 21.7, 189.4);
}

TRpBand* PageFooter(ReportFixture& f, double height) {
  TRpBand* footer = f.AddBand(rbPageFooter, height);
  f.AddLine(footer, 0, 0.5, 189.4);
  f.AddLabel(footer, 1.3, 2.6, "Tervan05 - ceník", 7);
  return footer;
}

void AlternateColours(ReportFixture& f, TRpBand* detail) {
  TBandRep* report = f.report;
  // The colour is chosen anew for each record, even numbers white and odd ones grey. The handler
  // keeps plain pointers to the report and the band, so it must not outlive the fixture.
  detail->BeforePrint = [report, detail](TObject*, bool&) {
    detail->SetColor(report->RecordNumber() % 2 == 0 ? TColor(16777215) : TColor(15131875));
  };
}

}  // namespace

std::unique_ptr<ReportFixture> MakePriceList(int rows) {
  auto f = std::make_unique<ReportFixture>();
  f->data->SetColumns({{"naz_dru", ftString, 40},
                       {"naz_odru", ftString, 40},
                       {"stupen", ftString, 10},
                       {"pc", ftFloat},
                       {"ec", ftFloat},
                       {"ncd", ftFloat},
                       {"nch", ftFloat}});
  const auto& seeds = Seeds();
  // Rows count from 1 and the seeds repeat after eight, so row 9 is "Jetel luční" again. The row
  // number added to the variety ("Amos 1", "Amos 9") keeps the rows distinguishable.
  for (int i = 1; i <= rows; ++i) {
    const Seed& s = seeds[(i - 1) % seeds.size()];
    f->data->AddRow({Variant(std::string(s.druh)),
                     Variant(std::string(s.odruda) + " " + std::to_string(i)),
                     Variant(std::string(s.stupen)), Variant(i * 123.456), Variant(i * 4.5),
                     Variant(i % 7 == 0 ? 1234567.891 : i * 100.0), Variant(0.5)});
  }
  TRpBand* header = f->AddBand(rbPageHeader, 24.6);
  PageHeader(*f, header, {});
  const std::pair<const char*, double> lefts[] = {
      {"druh", 1.3}, {"odrůda", 56.9}, {"stupeň", 91.3}};
  for (const auto& [caption, left] : lefts) {
    TRpLabel* l = f->AddLabel(header, left, 19.3, caption, 8);
    l->Font()->SetStyle(fsItalic);
  }
  TRpBand* detail = f->AddBand(rbDetail, 4.0);
  detail->SetName("RpBand3");
  f->AddField(detail, 1.3, 0, "naz_dru", 9);
  f->AddField(detail, 56.9, 0, "naz_odru", 9);
  f->AddField(detail, 91.3, 0, "stupen", 9);
  f->AddRightField(detail, 127.3, 0, "pc", "## ##0.00", 9);
  f->AddRightField(detail, 147.1, 0, "ec", "## ##0.00", 9);
  f->AddRightField(detail, 168.3, 0, "ncd", "## ##0.00", 9);
  f->AddRightField(detail, 189.4, 0, "nch", "## ##0.00", 9);
  AlternateColours(*f, detail);
  PageFooter(*f, 9.3);
  return f;
}

std::unique_ptr<ReportFixture> MakeShortList(int rows) {
  auto f = std::make_unique<ReportFixture>();
  f->data->SetColumns({{"naz_dru", ftString, 40},
                       {"naz_odru", ftString, 40},
                       {"stupen", ftString, 10},
                       {"pc", ftFloat}});
  const auto& seeds = Seeds();
  for (int i = 1; i <= rows; ++i) {
    const Seed& s = seeds[(i - 1) % seeds.size()];
    f->data->AddRow({Variant(std::string(s.druh)), Variant(std::string(s.odruda)),
                     Variant(std::string(s.stupen)), Variant(i * 10.25)});
  }
  f->report->SetColumns(2);
  f->report->SetColumnSpace(5);
  TRpBand* header = f->AddBand(rbPageHeader, 24.6);
  PageHeader(*f, header, {});
  for (double left : {1.3, 99.2}) f->AddLabel(header, left, 19.3, "druh, odrůda, stupeň", 8);
  TRpBand* detail = f->AddBand(rbDetail, 4.0);
  // The label has no caption of its own: its text joins up to three fields, which a single data
  // field cannot do, so the handler below sets it for each record.
  auto* name = new TRpLabel(f->owner.get());
  name->SetName("RpLabel4");
  name->SetBand(detail);
  name->SetBounds(1.3, 0, 70, 4);
  name->Font()->SetSize(9);
  f->AddRightField(detail, 90.2, 0, "pc", "## ##0.00", 9);
  TBandRep* report = f->report;
  TMemoryDataSet* data = f->data;
  // Colour and caption share one handler because BeforePrint is assigned: calling AlternateColours
  // for this band as well would replace one with the other.
  detail->BeforePrint = [report, detail, name, data](TObject*, bool&) {
    detail->SetColor(report->RecordNumber() % 2 == 0 ? TColor(16777215) : TColor(15131875));
    std::string text =
        data->FieldByName("naz_dru")->AsString() + ", " + data->FieldByName("naz_odru")->AsString();
    const std::string grade = data->FieldByName("stupen")->AsString();
    // An empty grade adds no comma, so the third row reads "Kostřava červená, Rubína".
    if (!grade.empty()) text += ", " + grade;
    name->SetCaption(text);
  };
  PageFooter(*f, 7.9);
  return f;
}

std::unique_ptr<ReportFixture> MakeOffer(int mixtures, int seedsPerMixture) {
  auto f = std::make_unique<ReportFixture>();
  f->data->SetColumns({{"id", ftInteger},
                       {"nazevs", ftString, 40},
                       {"naz_dru", ftString, 40},
                       {"naz_odru", ftString, 40},
                       {"stupen", ftString, 10},
                       {"procent", ftFloat},
                       {"cena", ftFloat},
                       {"pc", ftFloat}});
  const auto& seeds = Seeds();
  int id = 0;
  // Each mixture adds its seeds and then one closing row, all under the same name and next to each
  // other, as grouping by "nazevs" needs. Two mixtures of three seeds make eight rows, with
  // closing rows 4 and 8.
  for (int m = 1; m <= mixtures; ++m) {
    const std::string name = "Směs č. " + std::to_string(m);
    for (int s = 0; s < seedsPerMixture; ++s) {
      const Seed& seed = seeds[s % seeds.size()];
      f->data->AddRow({Variant(++id), Variant(name), Variant(std::string(seed.druh)),
                       Variant(std::string(seed.odruda)), Variant(std::string(seed.stupen)),
                       Variant(100.0 / seedsPerMixture), Variant(0.0), Variant(0.0)});
    }
    // The word "konec" in naz_odru marks the closing row; the detail handler compares against the
    // same word, so change both together.
    f->data->AddRow({Variant(++id), Variant(name), Variant(std::string("t")),
                     Variant(std::string("konec")), Variant(std::string()), Variant(0.0),
                     Variant(1234.5 * m), Variant(2.5)});
  }
  f->report->SetPrintIfEmpty(true);
  TRpBand* title = f->AddBand(rbTitle, 47.1);
  title->SetName("RpBand1");
  TRpLabel* heading = f->AddLabel(title, 5.3, 32.8, "NABÍDKA - CENOVÁ KALKULACE SMĚSI", 15);
  heading->Font()->SetStyle(fsBold);
  heading->Font()->SetColor(clNavy);
  heading->SetWidth(155.0);

  // The cast succeeds only because AddBand creates a TRpGroup for rbGroupHeader; otherwise the
  // next line would use a null pointer.
  auto* group = dynamic_cast<TRpGroup*>(f->AddBand(rbGroupHeader, 18.5));
  group->SetName("RpGroup1");
  group->SetExpression("nazevs");
  TRpDBText* mixture = f->AddField(group, 5.3, 2.6, "nazevs", 12);
  mixture->Font()->SetStyle(fsBold);
  f->AddLabel(group, 14.6, 11.6, "druh");
  f->AddLabel(group, 70.1, 11.6, "odrůda");
  f->AddLabel(group, 113.8, 11.6, "stupeň");
  TRpLabel* share = f->AddLabel(group, 135.1, 11.6, "procentuální poměr");
  share->SetWidth(40);
  share->SetAlignment(taRightJustify);
  f->AddLine(group, 0, 14.6, 189.4);

  TRpBand* detail = f->AddBand(rbDetail, 5.3);
  detail->SetName("RpBand2");
  f->AddField(detail, 14.6, 0, "naz_dru");
  f->AddField(detail, 70.1, 0, "naz_odru");
  f->AddField(detail, 113.8, 0, "stupen");
  f->AddRightField(detail, 171.2, 0, "procent", "0.00");
  f->AddLabel(detail, 172.0, 0, "%");

  TRpBand* footer = f->AddBand(rbGroupFooter, 14.6);
  footer->SetName("RpBand3");
  group->SetFooterBand(footer);
  TRpLabel* caption = f->AddLabel(footer, 5.3, 1.3, "Cena směsi za jednotku", 12);
  caption->Font()->SetStyle(fsBold);
  // This label and the total below start empty; the footer's handler fills them for each mixture.
  TRpLabel* price = f->AddLabel(footer, 135.4, 1.3, "", 12);
  price->SetName("RpLabel8");
  price->SetWidth(40);
  price->SetAlignment(taRightJustify);
  price->Font()->SetStyle(fsBold);
  TRpLabel* total = f->AddLabel(footer, 5.3, 6.6, "", 12);
  total->SetName("RpLabel9");
  total->Font()->SetStyle(fsBold);

  TRpBand* summary = f->AddBand(rbSummary, 34.4);
  summary->SetName("RpBand4");
  summary->SetLinkBand(footer);
  auto* memo = new TRpMemo(f->owner.get());
  memo->SetName("RpMemo1");
  memo->SetBand(summary);
  memo->SetBounds(5.3, 2.6, 169.6, 24.1);
  memo->Lines()->Add(
      "Nabídka platí 30 dní. Ceny jsou uvedeny bez DPH a bez dopravy, "
      "dodání do 14 dnů od objednávky; žluťoučký kůň úpěl ďábelské ódy.");
  auto* generated = new TRpSysData(f->owner.get());
  generated->SetBand(summary);
  generated->SetBounds(1.3, 31.0, 60, 3);
  generated->SetData(sdDateTime);
  generated->SetText("Generováno: ");
  generated->Font()->SetSize(7);

  // The closing row is not printed: it carries the mixture's values.
  auto closing = std::make_shared<std::vector<double>>(2, 0.0);
  TMemoryDataSet* data = f->data;
  // The vector outlives this function because both handlers share it. The detail handler stores
  // the closing row's price and amount and keeps that row off the page; the footer handler reads
  // them afterwards, so the closing row must come last in its group.
  detail->BeforePrint = [data, closing](TObject*, bool& print) {
    if (data->FieldByName("naz_odru")->AsString() == "konec") {
      print = false;
      (*closing)[0] = data->FieldByName("cena")->AsFloat();
      (*closing)[1] = data->FieldByName("pc")->AsFloat();
    }
  };
  footer->BeforePrint = [closing, price, total](TObject*, bool&) {
    // The price is shown in hundredths as a whole number, cut rather than rounded: mixture 2 has
    // 2469.0 and prints "246900". The total goes through std::to_string, which writes six
    // decimals, so 2.5 becomes "2.500000".
    price->SetCaption(std::to_string(static_cast<long long>((*closing)[0] * 100)));
    total->SetCaption("Celková cena za množství - " + std::to_string((*closing)[1]));
  };
  return f;
}

// Draws a page that already exists, so the report has to be prepared first. Callers count pages
// from 1.
TBitmap RenderTenthMillimetres(TBandRep& report, int page) {
  return TRpPrinter::RenderPage(*report.Printer()->Pages(page), 254);
}

bool Ink(const TBitmap& page, int x, int y) {
  const TColor c = page.GetPixel(x, y);
  // The three channels must average below 160, a sum under 480. The grey band colour sums to 685
  // and is not ink, while pure red sums to 255 and is.
  return c != -1 && (GetRValue(c) + GetGValue(c) + GetBValue(c)) < 3 * 160;
}

// Scans from the right and stops at the first column with ink, so it reads little of the page when
// the text ends near x1.
int LastInkColumn(const TBitmap& page, int x0, int x1, int y0, int y1) {
  for (int x = x1 - 1; x >= x0; --x)
    for (int y = y0; y < y1; ++y)
      if (Ink(page, x, y)) return x;
  return -1;
}

int FirstInkColumn(const TBitmap& page, int x0, int x1, int y0, int y1) {
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y)
      if (Ink(page, x, y)) return x;
  return -1;
}

// Only exact matches count, so a pixel blended at an edge is left out.
int RowsOfColor(const TBitmap& page, int x, int y0, int y1, TColor color) {
  int n = 0;
  for (int y = y0; y < y1; ++y) n += page.GetPixel(x, y) == color;
  return n;
}

TBitmap RenderRegion(const TMetafile& page, int dpi, double x0, double y0, double x1, double y1) {
  const double perMm = dpi / 25.4;
  // The cast keeps the division from being done in whole numbers, where a dpi below the page's
  // units would give 0.
  const double scale = dpi / static_cast<double>(page.GetUnitsPerInch());
  const int w = static_cast<int>(std::lround(page.GetExtent().cx * scale));
  const int h = static_cast<int>(std::lround(page.GetExtent().cy * scale));
  const int left = static_cast<int>(x0 * perMm), top = static_cast<int>(y0 * perMm);
  // The size is the difference of the two cut edges, not the cut width, so neighbouring regions
  // meet without a gap. At 96 dpi, 15.3 to 75.3 mm runs from pixel 57 to 284 and is 227 wide.
  TBitmap region(static_cast<int>(x1 * perMm) - left, static_cast<int>(y1 * perMm) - top, pf24bit);
  region.GetCanvas().GetBrush().SetColor(clWhite);
  region.GetCanvas().FillRect({0, 0, region.GetWidth(), region.GetHeight()});
  // The whole page is drawn at its full size, shifted so that the region's corner lands at (0, 0),
  // and the bitmap cuts off the rest. Scaling only the part would place things differently than on
  // a full page.
  page.Draw(region.GetCanvas(), {-left, -top, w - left, h - top});
  return region;
}

// Flood fill with its own stack, so a large piece cannot exhaust the call stack. A picture without
// ink keeps pieces at 0 and right at -1, which makes Any() false.
InkArea InkAreaOf(const TBitmap& picture) {
  InkArea ink;
  const int w = picture.GetWidth(), h = picture.GetHeight();
  std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> stack;
  auto visit = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * w + x;
    if (seen[at] || !Ink(picture, x, y)) return false;
    // Marked when pushed, not when popped, so a pixel enters the stack only once.
    seen[at] = 1;
    stack.push_back({x, y});
    return true;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Passes only for ink that no earlier fill reached, which is why each pass counts one new
      // piece.
      if (!visit(x, y)) continue;
      ++ink.pieces;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ink.left = std::min(ink.left, px);
        ink.right = std::max(ink.right, px);
        ink.top = std::min(ink.top, py);
        ink.bottom = std::max(ink.bottom, py);
        // The eight neighbours count, so strokes touching only at a corner are one piece. The
        // clamping keeps the index inside `seen` at the picture's edges.
        for (int ny = std::max(0, py - 1); ny <= std::min(h - 1, py + 1); ++ny)
          for (int nx = std::max(0, px - 1); nx <= std::min(w - 1, px + 1); ++nx) visit(nx, ny);
      }
    }
  return ink;
}

int WholePieces(const std::string& text, const TFont& font) {
  // Works on a copy, so the caller's font is unchanged. Black makes pale text count as ink too.
  TFont large = font;
  large.SetHeight(-120);
  large.SetColor(clBlack);
  // The text has to be measured before the picture's width is known, so a one-pixel bitmap lends
  // its canvas. The 80 extra pixels leave 40 on each side, so overhanging strokes are not cut
  // into.
  TBitmap probe(1, 1, pf24bit);
  probe.GetCanvas().SetFont(large);
  TBitmap picture(probe.GetCanvas().TextWidth(text) + 80, 240, pf24bit);
  picture.GetCanvas().GetBrush().SetColor(clWhite);
  picture.GetCanvas().FillRect({0, 0, picture.GetWidth(), picture.GetHeight()});
  picture.GetCanvas().SetFont(large);
  picture.GetCanvas().TextOut(40, 40, text);
  return InkAreaOf(picture).pieces;
}

BlockDifference CompareBlocks(const TBitmap& a, const TBitmap& b, int block) {
  BlockDifference d;
  // Only whole blocks are compared: a width of 794 with blocks of 8 gives 99, and the last two
  // columns are ignored. `block` must be above 0.
  const int w = std::min(a.GetWidth(), b.GetWidth()) / block;
  const int h = std::min(a.GetHeight(), b.GetHeight()) / block;
  double sum = 0;
  for (int by = 0; by < h; ++by)
    for (int bx = 0; bx < w; ++bx) {
      long long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
      for (int y = by * block; y < (by + 1) * block; ++y)
        for (int x = bx * block; x < (bx + 1) * block; ++x) {
          const TColor ca = a.GetPixel(x, y), cb = b.GetPixel(x, y);
          sa[0] += GetRValue(ca), sa[1] += GetGValue(ca), sa[2] += GetBValue(ca);
          sb[0] += GetRValue(cb), sb[1] += GetGValue(cb), sb[2] += GetBValue(cb);
        }
      for (int c = 0; c < 3; ++c) {
        // The average is cut to a whole number, so with blocks of 8 a channel total differing by
        // less than 64 counts as 0. With a block of 1 each pixel is compared exactly.
        const int diff = static_cast<int>(std::llabs(sa[c] - sb[c]) / (block * block));
        sum += diff;
        d.max = std::max(d.max, diff);
      }
    }
  // Without a single whole block the mean and the maximum stay 0, the same as for equal pictures,
  // so check the sizes first.
  if (w > 0 && h > 0) d.mean = sum / (3.0 * w * h);
  return d;
}

// Makes only the directory; writing the file is left to the caller.
std::string ArtifactPath(const std::string& name) {
  std::filesystem::create_directories("artifacts");
  return "artifacts/" + name;
}
