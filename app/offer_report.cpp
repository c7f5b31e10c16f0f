/*
 * Lays out the printed price offer as a banded report and fills it while it prints. The
 * constructor builds the bands: letterhead, a group per mixture, seed lines, the mixture's prices
 * and a closing summary. Handlers run before a band prints: the letterhead reads its texts and
 * logo from ServiceDir, which must therefore be set before printing. A data row marked "konec" is
 * not printed; its price, quantity and unit are kept in the Closing fields, from which the group
 * footer then takes its figures.
 */
#include "app/offer_report.h"

#include "app/price_grid.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/report/band_rep.h"
#include "platform/report/number_mask.h"
#include "platform/report/picture_printables.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"

namespace {

constexpr const char* kPriceMask = "# ### ##0.00";

// The height follows the font size (size 10 gives 4.5, size 15 gives 6.75), while the width is a
// fixed 40 that callers override for longer texts. A null name leaves the label unnamed.
TRpLabel* Label(TComponent* owner, TRpBand* band, const char* name, double left, double top,
                const std::string& caption, int size, TFontStyles style = {}) {
  auto* l = new TRpLabel(owner);
  if (name) l->SetName(name);
  l->SetBand(band);
  l->SetBounds(left, top, 40, size * 0.45);
  l->SetCaption(caption);
  l->Font()->SetSize(size);
  l->Font()->SetStyle(style);
  return l;
}

// Right-aligned, ending at `right`.
template <class T>
T* EndAt(T* control, double right, double width = 60) {
  // The left edge is worked out from the right one: ending at 175.4 with the default width of 60
  // puts it at 115.4. Columns given the same `right` line up whatever their width.
  control->SetLeft(right - width);
  control->SetWidth(width);
  control->SetAlignment(taRightJustify);
  return control;
}

TRpDBText* Field(TComponent* owner, TRpBand* band, const char* name, double left, double top,
                 const std::string& field, int size = 10) {
  auto* t = new TRpDBText(owner);
  if (name) t->SetName(name);
  t->SetBand(band);
  t->SetBounds(left, top, 55, 4.2);
  t->SetDataField(field);
  t->Font()->SetSize(size);
  return t;
}

}  // namespace

// The parts are joined without adding a separator, so AppDir must end with one. Only exactly "/s"
// selects obj05; an empty parameter gives dispo05.
std::string ServiceFolder(const std::string& AppDir, const std::string& FirstParam) {
  return ExpandFileName(AppDir + (FirstParam == "/s" ? "..\\obj05\\" : "..\\dispo05\\"));
}

// The invariant settings keep the quantity's decimal sign the same whatever the regional settings
// of the machine.
std::string OfferTotalCaption(double Quantity, const std::string& Unit) {
  return "Celková cena za množství - " + FloatToStr(Quantity, TFormatSettings::Invariant()) +
         " " + Unit;
}

TOfferFigures OfferFigures(const TDecimal& Price, const TDecimal& Quantity) {
  // The total follows from the price as printed (an offer table holding a
  // part of a haléř from elsewhere prints 1.01 and 3 x 1.01 = 3.03).
  const TDecimal price = Price.Rounded(2);
  // The quantity goes in unrounded, and the product gets its decimals only from the mask: 1.01 x
  // 2.5 is 2.525 before it is formatted.
  return {FormatMoneyMask(kPriceMask, price), FormatMoneyMask(kPriceMask, price * Quantity)};
}

// Every component is created with this report as its owner, so nothing here deletes one. The data
// set is only referred to and has to outlive the printing.
TOfferReport::TOfferReport(TComponent* AOwner, TDataSet* DataSet) : TComponent(AOwner) {
  SetName("TBandReport1");
  BandRep1 = new TBandRep(this);
  BandRep1->SetName("BandRep1");
  BandRep1->SetDataSet(DataSet);
  BandRep1->SetPrintFirstPageHeader(true);
  BandRep1->SetPrintLastPageFooter(true);
  BandRep1->SetPrintIfEmpty(true);
  BandRep1->SetZoom(100);
  BandRep1->Font()->SetName("Tahoma");
  BandRep1->Font()->SetSize(10);
  BandRep1->SetReportTitle("Nabídka - cenová kalkulace směsi");

  // The letterhead.
  RpBand1 = new TRpBand(this, rbTitle);
  RpBand1->SetName("RpBand1");
  RpBand1->SetReport(BandRep1);
  RpBand1->SetHeight(47.1);
  RpImage1 = new TRpImage(this);
  RpImage1->SetName("RpImage1");
  RpImage1->SetBand(RpBand1);
  RpImage1->SetBounds(4.2, 1.1, 22.5, 21.2);
  RpLabel31 = Label(this, RpBand1, "RpLabel31", 74.1, 0.0, "", 14, {fsBold});
  RpLabel34 = Label(this, RpBand1, "RpLabel34", 74.1, 6.6, "", 10);
  RpLabel35 = Label(this, RpBand1, "RpLabel35", 74.1, 10.8, "", 10);
  RpLabel37 = Label(this, RpBand1, "RpLabel37", 74.1, 15.1, "", 7, {fsBold});
  // The company's further lines (register, bank, web address) wrap in the
  // label: it reaches down to the title, room for five lines.
  RpLabel37->SetBounds(74.1, 15.1, 114.0, 17.0);
  // With automatic sizing off the label keeps its rectangle, which ends at 15.1 + 17.0 = 32.1,
  // just above the title at 32.8.
  RpLabel37->SetAutoSize(false);
  RpLabel37->SetWordWrap(true);
  RpLabel2 = Label(this, RpBand1, "RpLabel2", 5.3, 32.8, "NABÍDKA - CENOVÁ KALKULACE SMĚSI", 15,
                   {fsBold});
  RpLabel2->SetWidth(155.0);
  RpLabel2->Font()->SetColor(clNavy);
  RpBand1->BeforePrint = [this](TObject*, bool& p) { RpBand1BeforePrint(p); };

  // One group per mixture.
  RpGroup1 = new TRpGroup(this);
  RpGroup1->SetName("RpGroup1");
  RpGroup1->SetReport(BandRep1);
  RpGroup1->SetHeight(18.5);
  // A change in the value of "skupina" starts a new group, so the rows of one mixture must follow
  // each other in the data set.
  RpGroup1->SetExpression("skupina");
  RpDBText5 = Field(this, RpGroup1, "RpDBText5", 5.3, 2.6, "nazevs", 12);
  RpDBText5->SetWidth(180);
  RpDBText5->Font()->SetStyle(fsBold);
  Label(this, RpGroup1, nullptr, 14.6, 11.6, "druh", 10);
  Label(this, RpGroup1, nullptr, 70.1, 11.6, "odrůda", 10);
  Label(this, RpGroup1, nullptr, 113.8, 11.6, "stupeň", 10);
  EndAt(Label(this, RpGroup1, nullptr, 0, 11.6, "procentuální poměr", 10), 175.1);
  auto* rule = new TRpShape(this);
  rule->SetName("RpShape1");
  rule->SetBand(RpGroup1);
  rule->SetBounds(0, 14.6, 189.4, 0);
  rule->SetShape(stHorLine);

  // A seed line.
  RpBand2 = new TRpBand(this, rbDetail);
  RpBand2->SetName("RpBand2");
  RpBand2->SetReport(BandRep1);
  RpBand2->SetHeight(5.3);
  Field(this, RpBand2, nullptr, 14.6, 0, "naz_dru");
  Field(this, RpBand2, nullptr, 70.1, 0, "naz_odru")->SetWidth(43);
  Field(this, RpBand2, nullptr, 113.8, 0, "stupen")->SetWidth(20);
  // The number ends at 171.2 and the percent sign starts at 172.0, which keeps the sign beside the
  // figure however many digits it has.
  EndAt(Field(this, RpBand2, nullptr, 0, 0, "procent"), 171.2, 30)->SetMask("0.00");
  Label(this, RpBand2, nullptr, 172.0, 0, "%", 10);
  RpBand2->BeforePrint = [this](TObject*, bool& p) { RpBand2BeforePrint(p); };

  // The mixture's prices.
  RpBand3 = new TRpBand(this, rbGroupFooter);
  RpBand3->SetName("RpBand3");
  RpBand3->SetReport(BandRep1);
  RpBand3->SetHeight(14.6);
  // Ties the price band to the group, so it prints once per mixture, after that mixture's rows
  // have passed through RpBand2BeforePrint.
  RpGroup1->SetFooterBand(RpBand3);
  Label(this, RpBand3, nullptr, 5.3, 1.3, "Cena směsi za jednotku", 12, {fsBold});
  RpLabel8 = EndAt(Label(this, RpBand3, "RpLabel8", 0, 1.3, "", 12, {fsBold}), 175.4);
  RpLabel9 = Label(this, RpBand3, "RpLabel9", 5.3, 6.6, "", 12, {fsBold});
  RpLabel9->SetWidth(120);
  RpLabel10 = EndAt(Label(this, RpBand3, "RpLabel10", 0, 6.6, "", 12, {fsBold}), 175.4);
  RpBand3->BeforePrint = [this](TObject*, bool& p) { RpBand3BeforePrint(p); };

  // The extra text and the time of printing, after the last footer.
  RpBand4 = new TRpBand(this, rbSummary);
  RpBand4->SetName("RpBand4");
  RpBand4->SetReport(BandRep1);
  // Holds the memo, which ends at 2.6 + 24.1 = 26.7, and the time line, which ends at 31.0 + 3 =
  // 34.0. Moving either means checking this height.
  RpBand4->SetHeight(34.4);
  RpBand4->SetLinkBand(RpBand3);
  RpMemo1 = new TRpMemo(this);
  RpMemo1->SetName("RpMemo1");
  RpMemo1->SetBand(RpBand4);
  RpMemo1->SetBounds(5.3, 2.6, 169.6, 24.1);
  auto* generated = new TRpSysData(this);
  generated->SetBand(RpBand4);
  generated->SetBounds(1.3, 31.0, 80, 3);
  generated->SetData(sdDateTime);
  generated->SetText("Generováno: ");
  generated->Font()->SetSize(7);
}

TOfferReport::~TOfferReport() = default;

// The ini file is read at printing, not at construction. A missing key leaves its caption empty.
void TOfferReport::RpBand1BeforePrint(bool&) {
  TIniFile ini(ServiceDir + "vtervan.ini");
  RpLabel31->SetCaption(ini.ReadString("TServisni", "ScEdit2_text", ""));
  RpLabel34->SetCaption(ini.ReadString("TServisni", "ScEdit4_text", ""));
  RpLabel35->SetCaption(ini.ReadString("TServisni", "ScEdit5_text", ""));
  std::string lines;
  // Items are numbered from 0: a Count of 3 reads Item0 to Item2. They are joined with spaces into
  // one text, and the label's word wrap decides where lines break.
  const int count = ini.ReadInteger("Tservisni.scMemo1_Lines", "Count", 0);
  for (int i = 0; i < count; ++i)
    lines += ini.ReadString("Tservisni.scMemo1_Lines", "Item" + std::to_string(i), "") + " ";
  RpLabel37->SetCaption(lines);
  const std::string logo = ServiceDir + "logo.bmp";
  if (FileExists(logo)) RpImage1->LoadFromFile(logo);
}

// Ordinary seed rows leave PrintBand as it came. In the "konec" row the columns carry other
// things: "naz_dru" holds the unit, "pc" the quantity and "cena" the price.
void TOfferReport::RpBand2BeforePrint(bool& PrintBand) {
  TDataSet* ds = BandRep1->DataSet();
  if (!ds || ds->FieldByName("naz_odru")->AsString() != "konec") return;
  PrintBand = false;
  ClosingPrice = TDecimal::FromDouble(ds->FieldByName("cena")->AsFloat());
  ClosingQuantity = ds->FieldByName("pc")->AsFloat();
  ClosingUnit = ds->FieldByName("naz_dru")->AsString();
}

// Relies on the group's "konec" row having been met already. The Closing fields are not reset
// between groups, so each mixture needs such a row of its own.
void TOfferReport::RpBand3BeforePrint(bool&) {
  const TOfferFigures figures = OfferFigures(ClosingPrice, TDecimal::FromDouble(ClosingQuantity));
  RpLabel8->SetCaption(figures.Price);
  RpLabel9->SetCaption(OfferTotalCaption(ClosingQuantity, ClosingUnit));
  RpLabel10->SetCaption(figures.Total);
}
