#pragma once
// The two price lists of the customer whose prices are loaded: the full list
// (`Ttisk`: sale price, EUR price and the purchase-price bounds per seed, one
// column) and the short list (`Ttiskjc`: seed name and sale price, two
// columns a page). Each carries a report of the report engine (`BandRep1`)
// over its own query `prac` on the main form's connection, reading the
// workstation's price selection; rows of one seed print once, lines
// alternate grey and white from grey.
//
// Thread rule: user-interface thread.

#include <functional>
#include <string>

#include "platform/rtl/classes.h"

class TBandRep;
class TDbConnection;
class TDbReadOnlyQuery;
class TRpBand;
class TRpLabel;

// The selection rows with any sale price or bound, one per seed, in seed
// order.
std::string PriceListSql(const std::string& PcNumber);

class TPriceListReport : public TComponent {
 public:
  // Short: the two-column list `Ttiskjc`, else the full `Ttisk`.
  TPriceListReport(TComponent* AOwner, TDbConnection* Connection, bool Short);
  ~TPriceListReport() override;

  // The workstation number whose selection is printed.
  std::string PcNumber = "01";
  // The price owner's caption ("Ceny pro: ..."), read when a run starts.
  std::function<std::string()> OwnerCaption;

  TBandRep* BandRep1 = nullptr;
  TDbReadOnlyQuery* prac = nullptr;
  TRpBand* RpBand1 = nullptr;  // page header
  TRpBand* RpBand3 = nullptr;  // detail
  TRpBand* RpBand4 = nullptr;  // page footer
  TRpLabel* RpLabel1 = nullptr;
  TRpLabel* RpLabel2 = nullptr;
  TRpLabel* RpLabel4 = nullptr;  // the short list's seed name

  bool IsShort() const { return short_; }

 private:
  bool short_;
};
