#pragma once
// `TOfferReport` (the component "TBandReport1"): the printed offer. A
// banded report over the report query `tiskn` opened on the workstation's
// offer table: a letterhead from the service folder's "vtervan.ini" and its
// "logo.bmp", one group per mixture with its seed lines, a group footer
// with the mixture's price per unit and its total for the ordered
// quantity, and a summary with the offer's extra text and the time of
// printing. The closing rows ("konec") are not printed; they give their
// group's footer its values.
//
// Groups follow the query's "skupina" column (the id of the group's closing
// row, OfferReportSql), so two mixtures of one name print two groups, each
// with its own totals.
//
// Thread rule: user-interface thread.

#include <string>

#include "platform/rtl/classes.h"
#include "platform/rtl/decimal.h"

class TBandRep;
class TDataSet;
class TRpBand;
class TRpDBText;
class TRpGroup;
class TRpImage;
class TRpLabel;
class TRpMemo;

// The service folder: "../obj05/" beside the program's folder when the
// first command-line parameter is exactly "/s", else "../dispo05/" (a
// system path with a trailing "/").
std::string ServiceFolder(const std::string& AppDir, const std::string& FirstParam);

// The footer's total line: "Celková cena za množství - " + the quantity in
// the shortest general format ("." decimal) + " " + the unit.
std::string OfferTotalCaption(double Quantity, const std::string& Unit);

// The footer's money, from the closing row's price per unit and quantity:
// the price rounded to two decimals, and that price x quantity rounded to
// two decimals (halves away from zero) in decimal arithmetic, each with the
// picture "# ### ##0.00" ("1 234.50") from the decimal's own digits, however
// many. Read from the offer table's columns, price and quantity count as
// the decimals typed (TDecimal::FromDouble).
struct TOfferFigures {
  std::string Price;
  std::string Total;
};
TOfferFigures OfferFigures(const TDecimal& Price, const TDecimal& Quantity);

class TOfferReport : public TComponent {
 public:
  TOfferReport(TComponent* AOwner, TDataSet* DataSet);
  ~TOfferReport() override;

  // Where "vtervan.ini" and "logo.bmp" are read from (with a trailing "/").
  std::string ServiceDir;

  TBandRep* BandRep1 = nullptr;
  TRpBand* RpBand1 = nullptr;   // title: the letterhead
  TRpGroup* RpGroup1 = nullptr;  // group header: the mixture's name, column titles
  TRpBand* RpBand2 = nullptr;   // detail: a seed line
  TRpBand* RpBand3 = nullptr;   // group footer: price per unit and total
  TRpBand* RpBand4 = nullptr;   // summary: the extra text, the time of printing
  TRpImage* RpImage1 = nullptr;
  TRpLabel* RpLabel31 = nullptr;
  TRpLabel* RpLabel34 = nullptr;
  TRpLabel* RpLabel35 = nullptr;
  TRpLabel* RpLabel37 = nullptr;
  TRpLabel* RpLabel2 = nullptr;
  TRpDBText* RpDBText5 = nullptr;
  TRpLabel* RpLabel8 = nullptr;
  TRpLabel* RpLabel9 = nullptr;
  TRpLabel* RpLabel10 = nullptr;
  TRpMemo* RpMemo1 = nullptr;

  // The group's closing values, from its closing row.
  TDecimal ClosingPrice;
  double ClosingQuantity = 0;
  std::string ClosingUnit;

  // Band handlers.
  void RpBand1BeforePrint(bool& PrintBand);
  void RpBand2BeforePrint(bool& PrintBand);
  void RpBand3BeforePrint(bool& PrintBand);
};
