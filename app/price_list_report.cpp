#include "app/price_list_report.h"

#include "app/price_grid.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/report/band_rep.h"
#include "platform/report/picture_printables.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/decimal.h"

namespace {

constexpr const char* kMask = "## ##0.00";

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
  control->SetLeft(right - width);
  control->SetWidth(width);
  control->SetAlignment(taRightJustify);
  return control;
}

TRpDBText* ListField(TComponent* owner, TRpBand* band, double left, double top,
                     const std::string& field, int size) {
  auto* t = new TRpDBText(owner);
  t->SetBand(band);
  t->SetBounds(left, top, 40, 3.8);
  t->SetDataField(field);
  t->Font()->SetSize(size);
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
  ListEndAt(page, 189.7);
  RpLabel1 = ListLabel(this, RpBand1, 0, 4.0, "AKTUÁLNÍ CENY ZÁKAZNÍKA", 15, {fsBold});
  RpLabel1->SetName("RpLabel1");
  RpLabel1->SetAlignToBand(true);
  RpLabel1->SetAlignment(taCenter);
  RpLabel2 = ListLabel(this, RpBand1, 0, 10.6, "", 15, {fsBold});
  RpLabel2->SetName("RpLabel2");
  RpLabel2->SetAlignToBand(true);
  RpLabel2->SetAlignment(taCenter);
  auto title = [this](double left, const char* text) {
    return ListLabel(this, RpBand1, left, 19.3, text, 8, {fsItalic});
  };
  if (Short) {
    for (double left : {1.3, 99.2}) title(left, "druh, odrůda, stupeň");
    for (double right : {89.7, 187.6}) ListEndAt(title(0, "prodej.cena"), right);
  } else {
    title(1.3, "druh");
    title(56.9, "odrůda");
    title(91.3, "stupeň");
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
  if (Short) {
    RpLabel4 = ListLabel(this, RpBand3, 1.3, 0, "", 9);
    RpLabel4->SetName("RpLabel4");
    RpLabel4->SetWidth(70);
    RpLabel4->SetAutoSize(false);  // a long name stops before the price
    ListEndAt(ListField(this, RpBand3, 0, 0, "pc", 9), 90.2, 20);
  } else {
    ListField(this, RpBand3, 1.3, 0, "naz_dru", 9);
    ListField(this, RpBand3, 56.9, 0, "naz_odru", 9);
    ListField(this, RpBand3, 91.3, 0, "stupen", 9);
    ListEndAt(ListField(this, RpBand3, 0, 0, "pc", 9), 127.3, 20);
    ListEndAt(ListField(this, RpBand3, 0, 0, "ec", 9), 147.1, 20);
    ListEndAt(ListField(this, RpBand3, 0, 0, "ncd", 9), 168.3, 20);
    ListEndAt(ListField(this, RpBand3, 0, 0, "nch", 9), 189.4, 20);
  }
  RpBand3->BeforePrint = [this](TObject*, bool&) {
    RpBand3->SetColor(BandRep1->RecordNumber() % 2 == 0 ? TColor(16777215) : TColor(15131875));
    if (RpLabel4) {
      std::string text = prac->FieldByName("naz_dru")->AsString() + ", " +
                         prac->FieldByName("naz_odru")->AsString();
      const std::string stupen = prac->FieldByName("stupen")->AsString();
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
    RpLabel2->SetCaption(OwnerCaption ? OwnerCaption() : std::string());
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

TPriceListReport::~TPriceListReport() = default;
