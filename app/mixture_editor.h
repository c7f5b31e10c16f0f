#pragma once
// The mixture being edited: the workstation's table <prefix>_psmes (laid out
// as ksmes) behind the mixture grid's data set. Seeds come from the price
// grid, each with the percentage still missing to 100; percentages are
// edited in the grid; rows are deleted. After each change of a share or of a
// price the running price per unit is worked out twice, from the purchase
// prices (cena) and from the sale prices (pc), each as the sum of the rows'
// values rounded one by one to two decimals, in decimal arithmetic.
//
// Thread rule: user-interface thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/rtl/decimal.h"

class TDbConnection;
class TDataSet;
class TDbQuery;

// What a negative share typed into the mixture grid is refused with.
extern const char* const kNegativePercentText;

// One row's share and prices (absent: the value cannot be formed), as the
// table's columns hold them; each counts as the decimal it was typed as.
struct TMixtureLine {
  double Percent = 0;
  std::optional<double> Cena;
  std::optional<double> Pc;
};

struct TRunningPrice {
  double PercentTotal = 0;
  TDecimal Nc;
  TDecimal Pc;
};

// A row's value: price / 100 x percent, rounded to 2 decimals, halves away
// from zero (64.50 at 15 % is 9.68); 0 without a price.
TDecimal MixtureRowValue(const std::optional<double>& Price, double Percent);
// The totals: the rows' values summed; a row without a price adds 0.
TRunningPrice SumRunningPrice(const std::vector<TMixtureLine>& Lines);
// The total as the panel shows it ("### ##0.00").
std::string RunningPriceText(const TDecimal& Value);
// The percentage the next seed gets: 100 minus the total, 0 when the total
// reaches 100. Totals are compared at six decimals, so 33.33 + 33.33 +
// 33.34 is 100.
double MissingPercent(double PercentTotal);

// The colours of the percentage cells: green with yellow text below 100,
// red with yellow text above, the grid's own at exactly 100.
struct TPercentColours {
  bool Own = true;  // the grid's colours
  TColor Background = 0;
  TColor Text = 0;
};
TPercentColours PercentCellColours(double PercentTotal);

// The values a seed brings from the price grid's row.
struct TSeedValues {
  std::string Druh, Odruda, Stupen, NazDru, NazOdru, Nomenkla;
  double Nc = 0, Pc = 0;
};

// The mixture's state shared with the main form.
struct TMixtureState {
  std::string Name;            // saved or loaded name, "" when unnamed
  std::string Idents = "0";    // identity of the saved mixture as text
  int LastRowId = 0;           // the largest id; additions count on
  bool Unsaved = false;        // changed since saved, loaded or deleted
  bool RecalcEnabled = true;   // percentage edits recompute
  double PercentTotal = 100;
  TRunningPrice Totals;
};

class TMixtureEditor {
 public:
  // `Mixture` is the grid's query (`smes`); `State` is kept by the owner.
  TMixtureEditor(TDbConnection* Connection, TDbQuery* Mixture, std::string WorkPrefix,
                 TMixtureState& State);

  // Opens the mixture data set on the work table again, with the display
  // formats and the percentage handlers (a negative share is refused with
  // kNegativePercentText). Rows are never inserted through the data set.
  void Reopen();
  // Recomputes PercentTotal and the two totals (posting a pending edit)
  // and reports them through OnTotals.
  void Recompute();
  // Adds the seed with the missing percentage at the end; false (nothing
  // added) when the percentages reach 100. The mixture goes to its last row
  // and becomes unsaved in either case.
  bool AddSeed(const TSeedValues& Seed);
  // Deletes the current row; false when there is none. A row deleted
  // through the grid's data set (Ctrl+Del) recomputes and marks the
  // mixture unsaved just the same.
  bool DeleteCurrentRow();
  // Gives the rows the current selection's prices in place and recomputes.
  void Reprice();
  // The sale price of one seed was edited in the selection: its rows take
  // it, and the totals are recomputed.
  void RepriceSeed(const std::string& Druh, const std::string& Odruda, const std::string& Stupen,
                   double Pc);

  // When the purchase write flag is on, percentage edits change nothing of
  // the state (the purchase side prices no mixture).
  std::function<bool()> PurchaseWrite;
  // The totals as texts, after each computation.
  std::function<void(const std::string& Nc, const std::string& Pc)> OnTotals;
  // After a change made in the grid's data set itself (a percentage edited,
  // a row deleted): the state changed without a command of the owner.
  std::function<void()> OnChanged;

  TDbQuery* Mixture() const { return mixture_; }
  const std::string& WorkPrefix() const { return workPrefix_; }

 private:
  void PercentChanged();
  void PriceChanged();
  void RowDeleted();
  TDbConnection* connection_;
  TDbQuery* mixture_;
  std::string workPrefix_;
  TMixtureState& state_;
  bool recomputing_ = false;
};
