// The price lists print every name and figure whole: the customer's name
// and address inside the page, each field of a line inside its own column
// and never over another. Each text is looked at alone on the page (the
// other texts of its band switched off), at 600 pixels per inch: where its
// ink lies, and whether it has as many pieces of ink as the same text
// drawn large on a canvas of its own (a letter or digit cut off, or cut
// through, or run into another, changes the count).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/price_list_report.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/report/band.h"
#include "platform/report/band_rep.h"
#include "platform/report/text_printables.h"
#include "tests/app/main_form/form_support.h"
#include "tests/export/external_tools.h"

namespace {

constexpr int kDpi = 600;
double Px(double mm) { return mm * kDpi / 25.4; }

// The page area from (x0, y0) to (x1, y1) mm drawn at kDpi.
TBitmap Region(const TMetafile& page, double x0, double y0, double x1, double y1) {
  const double scale = kDpi / static_cast<double>(page.GetUnitsPerInch());
  const int w = static_cast<int>(std::lround(page.GetExtent().cx * scale));
  const int h = static_cast<int>(std::lround(page.GetExtent().cy * scale));
  const int left = static_cast<int>(Px(x0)), top = static_cast<int>(Px(y0));
  TBitmap region(static_cast<int>(Px(x1)) - left, static_cast<int>(Px(y1)) - top, pf24bit);
  region.GetCanvas().GetBrush().SetColor(clWhite);
  region.GetCanvas().FillRect({0, 0, region.GetWidth(), region.GetHeight()});
  page.Draw(region.GetCanvas(), {-left, -top, w - left, h - top});
  return region;
}

bool Dark(const TBitmap& b, int x, int y) {
  const TColor c = b.GetPixel(x, y);
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
}

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // pixels, inclusive
  int pieces = 0;                                              // 8-connected groups of dark pixels
  bool Any() const { return right >= 0; }
};

Ink InkOf(const TBitmap& b) {
  Ink ink;
  const int w = b.GetWidth(), h = b.GetHeight();
  std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[static_cast<std::size_t>(y) * w + x] || !Dark(b, x, y)) continue;
      ++ink.pieces;
      stack.push_back({x, y});
      seen[static_cast<std::size_t>(y) * w + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ink.left = std::min(ink.left, px);
        ink.right = std::max(ink.right, px);
        ink.top = std::min(ink.top, py);
        ink.bottom = std::max(ink.bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t at = static_cast<std::size_t>(ny) * w + nx;
            if (seen[at] || !Dark(b, nx, ny)) continue;
            seen[at] = 1;
            stack.push_back({nx, ny});
          }
      }
    }
  return ink;
}

// The pieces of ink of the text drawn large, whole, in the printable's face
// and style.
int WholePieces(const std::string& text, const TFont& font) {
  TFont large = font;
  large.SetHeight(-120);
  TBitmap probe(1, 1, pf24bit);
  probe.GetCanvas().SetFont(large);
  TBitmap b(probe.GetCanvas().TextWidth(text) + 80, 240, pf24bit);
  b.GetCanvas().GetBrush().SetColor(clWhite);
  b.GetCanvas().FillRect({0, 0, b.GetWidth(), b.GetHeight()});
  b.GetCanvas().SetFont(large);
  b.GetCanvas().GetFont().SetColor(clBlack);
  b.GetCanvas().TextOut(40, 40, text);
  return InkOf(b).pieces;
}

// Where a text lies and which part of the page is its own, in mm on the
// page.
struct Own {
  std::string what;  // the field or label
  std::string text;  // what it prints
  double left, right, top, bottom;
};

class PriceListPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    BuildSelection(connection_.get(), "_57", "kceny", "26012341");
    // One priced seed, so that its line is the list's only one: long names,
    // a cent beside the largest figure of the column's range.
    RunStatement(connection_.get(), "update _57_kvyber2 set pc = 0, ec = 0, ncd = 0, nch = 0");
    RunStatement(connection_.get(),
                 "update _57_kvyber2 set naz_dru = 'Jílek mnohokvětý jednoletý westerwoldský', "
                 "naz_odru = 'Žďárský ležák mimořádně odolný poléhání', stupen = 'C2', "
                 "pc = 0.01, ec = 9999999999999.99, ncd = 1234.5, nch = 99999999999.99 "
                 "where nomenkla = '1010011'");
  }
  TPriceListReport* Make(bool shortList, const std::string& caption) {
    owner_ = std::make_unique<TComponent>(nullptr);
    auto* r = new TPriceListReport(owner_.get(), connection_.get(), shortList);
    r->PcNumber = "57";
    r->OwnerCaption = [caption] { return caption; };
    return r;
  }
  // The text printable of the report that prints `what` (a field's name or
  // a label's name).
  static TRpCustomText* Find(TPriceListReport* r, const std::string& what) {
    for (int i = 0; i < r->ComponentCount(); ++i) {
      auto* text = dynamic_cast<TRpCustomText*>(r->Components(i));
      auto* field = dynamic_cast<TRpDBText*>(text);
      if (text && (text->Name() == what || (field && field->DataField() == what))) return text;
    }
    return nullptr;
  }
  // Each text alone on page 1 (nothing else of the report prints): inside
  // its own part of the page, whole, and apart from every other one of its
  // line. The top of the page as printed is kept as an artifact.
  void ExpectWholeAndApart(TPriceListReport* r, const std::vector<Own>& texts,
                           const std::string& artifact) {
    std::vector<Ink> inks;
    for (const Own& own : texts) {
      SCOPED_TRACE(own.what + " \"" + own.text + "\"");
      TRpCustomText* text = Find(r, own.what);
      ASSERT_NE(text, nullptr);
      std::vector<TRpPrintable*> off;
      for (int i = 0; i < r->ComponentCount(); ++i) {
        auto* other = dynamic_cast<TRpPrintable*>(r->Components(i));
        if (other && other != text && other->Enabled()) {
          off.push_back(other);
          other->SetEnabled(false);
        }
      }
      r->BandRep1->Prepare();
      for (TRpPrintable* p : off) p->SetEnabled(true);
      ASSERT_EQ(r->BandRep1->Printer()->PageCount(), 1);
      // The whole width of the sheet, a little above and below the text's
      // part: whatever of it lies beyond shows.
      const double above = 2.0, below = 2.0;
      const TBitmap region =
          Region(*r->BandRep1->Printer()->Pages(1), 0, own.top - above, 210, own.bottom + below);
      const Ink ink = InkOf(region);
      ASSERT_TRUE(ink.Any());
      EXPECT_GE(ink.left, Px(own.left)) << "ink left of its own part";
      EXPECT_LE(ink.right, Px(own.right)) << "ink right of its own part";
      EXPECT_GE(ink.top, Px(above) - 1) << "ink above its own part";
      EXPECT_LE(ink.bottom, Px(above + own.bottom - own.top)) << "ink below its own part";
      EXPECT_EQ(ink.pieces, WholePieces(own.text, text->PrintFont())) << "not whole";
      inks.push_back(ink);
    }
    r->BandRep1->Prepare();
    const TMetafile& page = *r->BandRep1->Printer()->Pages(1);
    const double scale = 254.0 / page.GetUnitsPerInch();
    TBitmap top(2100, 500, pf24bit);
    top.GetCanvas().GetBrush().SetColor(clWhite);
    top.GetCanvas().FillRect({0, 0, 2100, 500});
    page.Draw(top.GetCanvas(), {0, 0, static_cast<int>(std::lround(page.GetExtent().cx * scale)),
                                static_cast<int>(std::lround(page.GetExtent().cy * scale))});
    top.SaveToFile(ArtifactDir() + artifact + ".png");
    // Apart: no two texts' ink boxes of one line meet.
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j)
        if (texts[i].top == texts[j].top) {
          EXPECT_TRUE(inks[i].right < inks[j].left || inks[j].right < inks[i].left)
              << texts[i].what << " and " << texts[j].what << " overprint";
        }
  }
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TComponent> owner_;
};

// The page's printable width runs from 10 to 200 mm. The customer's line
// lies between the title (down to about 10 + 9.3 mm) and the column titles
// (their letters from about 10 + 18.7 mm). The detail line starts at
// 10 + 24.6 mm and is 4 mm high; each of its columns reaches to the next:
// the names from their titles, the figures up to where they end. In the
// short list the seed's name and its price share the column's 92.3 mm,
// the price ending at 90.2 mm. Capitals' accents reach a little above a
// text's top.
TEST_F(PriceListPagesTest, PriceListsPrintEveryNameAndFigureWhole) {
  const std::string oneLine =
      "Ceny pro: Zemědělské obchodní družstvo Žďár nad Sázavou, 591 01 Žďár nad Sázavou";
  const std::string twoLines =
      "Ceny pro: Zemědělské obchodní družstvo Žďár nad Sázavou a Velké Meziříčí, "
      "Novoměstská 1234, 591 01 Žďár nad Sázavou";
  auto name = [](const std::string& caption) {
    return Own{"RpLabel2", caption, 10, 200, 10 + 9.4, 10 + 18.7};
  };
  const double top = 10 + 24.6 - 0.8, bottom = 10 + 24.6 + 4.0;
  auto own = [&](const char* field, const char* text, double left, double right) {
    return Own{field, text, 10 + left, 10 + right, top, bottom};
  };
  {
    SCOPED_TRACE("the full list");
    ExpectWholeAndApart(
        Make(false, twoLines),
        {name(twoLines), own("naz_dru", "Jílek mnohokvětý jednoletý westerwoldský", 1.3, 56.9),
         own("naz_odru", "Žďárský ležák mimořádně odolný poléhání", 56.9, 91.3),
         own("stupen", "C2", 91.3, 127.3), own("pc", "0.01", 91.3, 127.3),
         own("ec", "9 999 999 999 999.99", 127.3, 147.1), own("ncd", "1 234.50", 147.1, 168.3),
         own("nch", "99 999 999 999.99", 168.3, 189.4)},
        "price_list_whole_full");
  }
  {
    SCOPED_TRACE("a name on one line");
    ExpectWholeAndApart(Make(false, oneLine), {name(oneLine)}, "price_list_whole_name");
  }
  {
    SCOPED_TRACE("the short list");
    RunStatement(connection_.get(),
                 "update _57_kvyber2 set pc = 9999999999999.99 where nomenkla = '1010011'");
    ExpectWholeAndApart(Make(true, "Ceny pro: Agro 0002"),
                        {own("RpLabel4",
                             "Jílek mnohokvětý jednoletý westerwoldský, Žďárský ležák mimořádně "
                             "odolný poléhání, C2",
                             1.3, 92.3),
                         own("pc", "9 999 999 999 999.99", 1.3, 90.2)},
                        "price_list_whole_short");
  }
}

}  // namespace
