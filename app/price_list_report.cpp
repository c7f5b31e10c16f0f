/*
 * Lays out a customer's price list, full or short, as report bands over one query, and fills it
 * while printing. The constructor creates the bands and controls and hangs up the handlers but
 * reads no data. When a run starts, the report's BeforePrint fetches the caption, opens the query
 * for the current PcNumber and hooks the price formatting to its fields; the detail band's
 * BeforePrint then colours each line and, in the short list, composes the seed name. AfterPrint
 * closes the query. PcNumber and OwnerCaption therefore have to be set before a run, not before
 * construction.
 */
#include "app/price_list_report.h"

#include "app/price_grid.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/report/band_rep.h"
#include "platform/report/picture_printables.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/decimal.h"

namespace {

// Both decimals are "0", so FormatMoneyMask prints them even when they are zero.
constexpr const char* kMask = "## ##0.00";

// The height follows the font size (8 pt gives 3.6), while the width of 40 is a start value that
// callers replace where the place matters. The owner frees the label.
TRpLabel* ListLabel(TComponent* owner, TRpBand* band, double left, double top,
                    const std::string& text, int size, TFontStyles style = {}) {
  auto* l = new TRpLabel(owner);
  l->SetBand(band);
  l->SetBounds(left, top, 40, size * 0.45);
  l->SetCaption(text);
  l->Font()->SetSize(size);
  l->Font()->SetStyle(style);
  return l;
}

// Right-aligned text ending at `right`.
template <class T>
T* ListEndAt(T* control, double right, double width = 30) {
  // Overrides the left edge and width set before: right 89.7 with the default width puts the
  // control from 59.7 to 89.7.
  control->SetLeft(right - width);
  control->SetWidth(width);
  control->SetAlignment(taRightJustify);
  return control;
}

// A field of the detail line in its column, from `left` to `right`: a
// figure or a name too wide for its column prints smaller, whole, and never
// over the next column. A name that would get too small breaks onto a
// second line within the line's height.
TRpDBText* ListField(TComponent* owner, TRpBand* band, double left, double right,
                     const std::string& field, int size, TAlignment alignment = taLeftJustify) {
  auto* t = new TRpDBText(owner);
  t->SetBand(band);
  t->SetBounds(left, 0, right - left, 4.0);
  t->SetDataField(field);
  t->Font()->SetSize(size);
  t->SetAlignment(alignment);
  t->SetShrinkToFit(true);
  // Names may wrap once they have shrunk to 6 pt. Figures get neither wrapping nor a smallest
  // size, so a price stays on one line however small it prints.
  if (alignment == taLeftJustify) {
    t->SetWordWrap(true);
    t->SetMinFontSize(6);
  }
  return t;
}

void Line(TComponent* owner, TRpBand* band, double top, double width) {
  auto* s = new TRpShape(owner);
  s->SetBand(band);
  s->SetBounds(0, top, width, 0);
  s->SetShape(stHorLine);
}

}  // namespace

std::string PriceListSql(const std::string& PcNumber) {
  // Grouping folds the batches of a seed into one row. Since all columns are selected, the server
  // must permit columns outside the group, and which batch supplies them is not fixed; that fits
  // prices written to every batch alike, as PriceEditStatement does. A seed whose four prices are
  // null or 0 is left out, because null <> 0 is not true.
  return "select * from _" + PcNumber +
         "_kvyber2 where pc <> 0 or ec <> 0\n"
         "or ncd <> 0 or nch <> 0 group by\n"
         "druh, odruda, stupen order by druh, odruda, stupen";
}

TPriceListReport::TPriceListReport(TComponent* AOwner, TDbConnection* Connection, bool Short)
    : TComponent(AOwner), short_(Short) {
  SetName(Short ? "Ttiskjc" : "Ttisk");
  prac = new TDbReadOnlyQuery(this);
  prac->SetName("prac");
  prac->SetConnection(Connection);
  BandRep1 = new TBandRep(this);
  BandRep1->SetName("BandRep1");
  BandRep1->SetDataSet(prac);
  BandRep1->SetPrintFirstPageHeader(true);
  BandRep1->SetPrintLastPageFooter(true);
  // A selection without any price still gives a page with its header instead of no output.
  BandRep1->SetPrintIfEmpty(true);
  BandRep1->SetZoom(100);
  BandRep1->Font()->SetName("Tahoma");
  BandRep1->SetReportTitle(Short ? "Ceník zákazníka" : "Aktuální ceny zákazníka");
  if (Short) {
    BandRep1->SetColumns(2);
    BandRep1->SetColumnSpace(5);
  }

  RpBand1 = new TRpBand(this, rbPageHeader);
  RpBand1->SetName("RpBand1");
  RpBand1->SetHeight(24.6);
  RpBand1->SetReport(BandRep1);
  auto* date = new TRpSysData(this);
  date->SetBand(RpBand1);
  date->SetBounds(0, 0, 60, 3.5);
  date->SetData(sdDate);
  date->SetText("Ze dne: ");
  date->Font()->SetSize(8);
  auto* page = new TRpSysData(this);
  page->SetBand(RpBand1);
  page->SetBounds(0, 0, 0, 3.5);
  page->SetData(sdPageNumber);
  page->SetText("Strana:");
  page->Font()->SetSize(8);
  // The zero width set above is only a placeholder; this call gives the page number its real
  // place, 159.7 to 189.7.
  ListEndAt(page, 189.7);
  RpLabel1 = ListLabel(this, RpBand1, 0, 4.0, "AKTUÁLNÍ CENY ZÁKAZNÍKA", 15, {fsBold});
  RpLabel1->SetName("RpLabel1");
  RpLabel1->SetAlignToBand(true);
  RpLabel1->SetAlignment(taCenter);
  RpLabel2 = ListLabel(this, RpBand1, 0, 10.6, "", 15, {fsBold});
  RpLabel2->SetName("RpLabel2");
  RpLabel2->SetAlignToBand(true);
  RpLabel2->SetAlignment(taCenter);
  // The customer's name and address, whole across the page: a long one
  // prints smaller, down to 10 pt, and beyond that on two lines (or more,
  // smaller still) in the room above the column titles; the bands keep
  // their places.
  RpLabel2->SetHeight(8.0);
  RpLabel2->SetShrinkToFit(true);
  RpLabel2->SetWordWrap(true);
  RpLabel2->SetMinFontSize(10);
  // Titles that end at a right edge are created with left 0, which ListEndAt then replaces.
  auto title = [this](double left, const char* text) {
    return ListLabel(this, RpBand1, left, 19.3, text, 8, {fsItalic});
  };
  if (Short) {
    // The page header prints once above both columns, so it carries the titles twice, the second
    // set shifted by 97.9 (1.3 to 99.2, 89.7 to 187.6). A change to the column count or spacing
    // needs these positions changed too.
    for (double left : {1.3, 99.2}) title(left, "druh, odrůda, stupeň");
    for (double right : {89.7, 187.6}) ListEndAt(title(0, "prodej.cena"), right);
  } else {
    title(1.3, "druh");
    title(56.9, "odrůda");
    title(91.3, "stupeň");
    // These right edges follow those of the price fields in RpBand3 (126.7 against 127.3, for
    // example), so a title and its column have to be moved together.
    ListEndAt(title(0, "prodej.cena"), 126.7);
    ListEndAt(title(0, "eur"), 146.8);
    ListEndAt(title(0, "výk.cena od"), 167.5);
    ListEndAt(title(0, "výk.cena do"), 188.6);
  }
  Line(this, RpBand1, 21.7, 189.4);

  RpBand3 = new TRpBand(this, rbDetail);
  RpBand3->SetName("RpBand3");
  RpBand3->SetHeight(4.0);
  RpBand3->SetReport(BandRep1);
  // Each field has its column to itself, a little apart from the next.
  if (Short) {
    // Created for the short list alone; in the full list the pointer stays null, which the band's
    // BeforePrint tests.
    RpLabel4 = ListLabel(this, RpBand3, 1.3, 0, "", 9);
    RpLabel4->SetName("RpLabel4");
    // Widens the label from the 40 that ListLabel set; it ends at 69.3, leaving a gap of 2 before
    // the price at 71.3.
    RpLabel4->SetBounds(1.3, 0, 68.0, 4.0);
    RpLabel4->SetShrinkToFit(true);
    RpLabel4->SetWordWrap(true);
    RpLabel4->SetMinFontSize(6);
    ListField(this, RpBand3, 71.3, 90.2, "pc", 9, taRightJustify);
  } else {
    ListField(this, RpBand3, 1.3, 55.9, "naz_dru", 9);
    ListField(this, RpBand3, 56.9, 90.3, "naz_odru", 9);
    ListField(this, RpBand3, 91.3, 104.3, "stupen", 9);
    ListField(this, RpBand3, 106.3, 127.3, "pc", 9, taRightJustify);
    ListField(this, RpBand3, 129.3, 147.1, "ec", 9, taRightJustify);
    ListField(this, RpBand3, 149.1, 168.3, "ncd", 9, taRightJustify);
    ListField(this, RpBand3, 170.3, 189.4, "nch", 9, taRightJustify);
  }
  RpBand3->BeforePrint = [this](TObject*, bool&) {
    // Odd records are grey and even ones white, so record 1 starts with grey.
    RpBand3->SetColor(BandRep1->RecordNumber() % 2 == 0 ? TColor(16777215) : TColor(15131875));
    if (RpLabel4) {
      std::string text = prac->FieldByName("naz_dru")->AsString() + ", " +
                         prac->FieldByName("naz_odru")->AsString();
      const std::string stupen = prac->FieldByName("stupen")->AsString();
      // The grade is added with its comma only when there is one, so a seed without it does not
      // end in ", ".
      if (!stupen.empty()) text += ", " + stupen;
      RpLabel4->SetCaption(text);
    }
  };

  RpBand4 = new TRpBand(this, rbPageFooter);
  RpBand4->SetName("RpBand4");
  RpBand4->SetHeight(Short ? 7.9 : 9.3);
  RpBand4->SetReport(BandRep1);
  Line(this, RpBand4, 0.5, 189.4);
  ListLabel(this, RpBand4, 1.3, 2.6, "Tervan05 - mixolvar: ceny zákazníka", 7);

  BandRep1->BeforePrint = [this](TObject*, bool&) {
    // Calling an empty std::function would throw, so without a callback the label is simply blank.
    RpLabel2->SetCaption(OwnerCaption ? OwnerCaption() : std::string());
    // The query is closed before its text changes, and the text is rebuilt on each run, so a
    // PcNumber changed between two runs takes effect.
    prac->Close();
    prac->SQL()->SetText(PriceListSql(PcNumber));
    prac->Open();
    // The prices with the list's picture, rounded as the decimals they were
    // typed as (a binary 2.675 would print 2.67).
    for (const char* name : {"pc", "ec", "ncd", "nch"})
      if (TField* f = prac->FindField(name))
        f->OnGetText = [](TField* Sender, std::string& Text, bool) {
          Text = Sender->IsNull() ? std::string()
                                  : FormatMoneyMask(kMask, TDecimal::FromDouble(Sender->AsFloat()));
        };
  };
  BandRep1->AfterPrint = [this](TObject*) { prac->Close(); };
}

// The query, the report, the bands and their controls were all created with this component as
// owner, so the base class frees them.
TPriceListReport::~TPriceListReport() = default;
