/*
 * Keeps the rows of the edited mixture and its running price in step. Reopen opens the work table
 * and hangs the handlers on its fields, so it has to run before grid edits are noticed. From then
 * on a typed share, a typed price or a deleted row leads to Recompute, which posts the edit, scans
 * the rows and hands them to the decimal helpers at the top. The results go into the state shared
 * with the owner and out through OnTotals. New and repriced rows are written by SQL past the data
 * set, so those paths reopen it before recomputing.
 */
#include "app/mixture_editor.h"

#include <cmath>

#include "app/price_grid.h"
#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "util/helpers.h"

namespace {

double Round6(double v) { return std::round(v * 1e6) / 1e6; }

std::optional<double> FieldValue(TField* f) {
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsFloat();
}

}  // namespace

TDecimal MixtureRowValue(const std::optional<double>& Price, double Percent) {
  if (!Price) return TDecimal();
  // Moving the decimal point divides by 100 without loss: 64.50 becomes 0.6450, times 15 gives
  // 9.675, and the half rounds up to 9.68. A double cannot hold 9.675 exactly, so the same product
  // in binary could fall on either side of the half.
  return (TDecimal::FromDouble(*Price).Shifted(2) * TDecimal::FromDouble(Percent)).Rounded(2);
}

TRunningPrice SumRunningPrice(const std::vector<TMixtureLine>& Lines) {
  TRunningPrice r;
  TDecimal percent;
  for (const TMixtureLine& l : Lines) {
    percent += TDecimal::FromDouble(l.Percent);
    // Each row is rounded before it is added. Two rows priced 0.33 at 50 % give 0.165 each,
    // rounded to 0.17, so the total is 0.34 and not 0.33.
    r.Nc += MixtureRowValue(l.Cena, l.Percent);
    r.Pc += MixtureRowValue(l.Pc, l.Percent);
  }
  r.PercentTotal = percent.ToDouble();
  return r;
}

std::string RunningPriceText(const TDecimal& Value) {
  return FormatDisplayNumber("### ##0.00", Value);
}

double MissingPercent(double PercentTotal) {
  const double total = Round6(PercentTotal);
  return total >= 100 ? 0 : Round6(100 - total);
}

TPercentColours PercentCellColours(double PercentTotal) {
  const double total = Round6(PercentTotal);
  if (total < 100) return {false, TColor(32768), TColor(65535)};
  if (total > 100) return {false, TColor(255), TColor(65535)};
  return {};
}

const char* const kNegativePercentText = "Záporné procento! Nelze pokračovat!";

TMixtureEditor::TMixtureEditor(TDbConnection* Connection, TDbQuery* Mixture, std::string WorkPrefix,
                               TMixtureState& State)
    : connection_(Connection),
      mixture_(Mixture),
      workPrefix_(std::move(WorkPrefix)),
      state_(State) {
  // A row of the mixture is made only by choosing a seed (AddSeed): typing
  // into the grid (an empty one, Down on the last row, Insert) makes none.
  if (mixture_) mixture_->BeforeInsert = [](TDataSet*) { Abort(); };
}

void TMixtureEditor::Reopen() {
  mixture_->Close();
  mixture_->SQL()->Clear();
  mixture_->SQL()->Add("select * from " + QuoteIdentifier(workPrefix_ + "_psmes"));
  mixture_->Open();
  // The formatted text is for display; while a cell is edited it gets the plain number, without
  // the blank between thousands. An empty price shows as nothing, not as 0.00.
  for (const char* name : {"cena", "pc"})
    if (TField* f = mixture_->FindField(name))
      f->OnGetText = [](TField* Sender, std::string& Text, bool DisplayText) {
        if (Sender->IsNull())
          Text.clear();
        else
          Text = DisplayText ? FormatDisplayNumber("### ##0.00", Sender->AsFloat())
                             : Sender->AsString();
      };
  if (TField* f = mixture_->FindField("procent")) {
    // A share is never below 0: a negative one would make a negative price.
    f->OnValidate = [](TField* Sender) {
      // The exception is thrown while the value is being validated, so the refused share does not
      // reach OnChange and the totals.
      if (!Sender->IsNull() && Sender->AsFloat() < 0) throw Exception(kNegativePercentText);
    };
    f->OnChange = [this](TField*) { PercentChanged(); };
  }
  // A price typed into the grid enters the totals at once, as a share does.
  for (const char* name : {"cena", "pc"})
    if (TField* f = mixture_->FindField(name)) {
      GuardTypedPrice(f);
      f->OnChange = [this](TField*) { PriceChanged(); };
    }
  mixture_->AfterDelete = [this](TDataSet*) { RowDeleted(); };
}

void TMixtureEditor::RowDeleted() {
  // The running price follows at once, whoever deleted the row.
  state_.Unsaved = true;
  Recompute();
  if (OnChanged) OnChanged();
}

void TMixtureEditor::PercentChanged() {
  // Recompute posts and walks the rows itself, so a change reported while it runs is dropped here
  // instead of starting a second pass.
  if (!state_.RecalcEnabled || recomputing_) return;
  if (PurchaseWrite && PurchaseWrite()) return;
  TField* cena = mixture_->FindField("cena");
  if (cena && cena->IsNull()) return;
  state_.Unsaved = true;
  Recompute();
  if (OnChanged) OnChanged();
}

void TMixtureEditor::PriceChanged() {
  // The prices make no share: the mixture's composition stays as saved.
  if (!state_.RecalcEnabled || recomputing_) return;
  Recompute();
}

void TMixtureEditor::Recompute() {
  if (recomputing_) return;
  // Done puts both flags back on every way out, an exception from Post included. RecalcEnabled
  // ends up true whatever it was before the call, so an owner that switched it off has to do so
  // again afterwards.
  recomputing_ = true;
  state_.RecalcEnabled = false;
  struct Done {
    TMixtureEditor& e;
    ~Done() {
      e.state_.RecalcEnabled = true;
      e.recomputing_ = false;
    }
  } done{*this};
  std::vector<TMixtureLine> lines;
  if (mixture_->Active()) {
    // The pending edit is posted before the row number is taken and the cursor moves, so the scan
    // reads the typed value from the row.
    if (mixture_->State() == dsEdit || mixture_->State() == dsInsert) mixture_->Post();
    mixture_->DisableControls();
    const int row = mixture_->RecNo();
    TField* procent = mixture_->FieldByName("procent");
    TField* cena = mixture_->FieldByName("cena");
    TField* pc = mixture_->FieldByName("pc");
    for (mixture_->First(); !mixture_->Eof(); mixture_->Next()) {
      // An emptied percentage counts as 0 (the share is not there).
      lines.push_back({procent->IsNull() ? 0.0 : procent->AsFloat(), FieldValue(cena),
                       FieldValue(pc)});
    }
    if (row > 0) mixture_->SetRecNo(row);
    mixture_->EnableControls();
  }
  // A closed data set leaves the list empty: the totals become 0 and OnTotals still reports them.
  state_.Totals = SumRunningPrice(lines);
  state_.PercentTotal = state_.Totals.PercentTotal;
  if (OnTotals) OnTotals(RunningPriceText(state_.Totals.Nc), RunningPriceText(state_.Totals.Pc));
}

bool TMixtureEditor::AddSeed(const TSeedValues& Seed) {
  if (mixture_->Active() && (mixture_->State() == dsEdit || mixture_->State() == dsInsert))
    mixture_->Post();
  double sum = 0;
  if (mixture_->Active()) {
    TField* procent = mixture_->FieldByName("procent");
    mixture_->DisableControls();
    for (mixture_->First(); !mixture_->Eof(); mixture_->Next())
      sum += procent->IsNull() ? 0.0 : procent->AsFloat();
    mixture_->EnableControls();
  }
  const double missing = MissingPercent(sum);
  bool added = false;
  // With shares of 60 and 25 the seed gets 15; the next one finds nothing missing and is refused.
  // In a closed or empty mixture the first seed gets 100.
  if (missing > 0) {
    ++state_.LastRowId;
    RunStatement(connection_,
                 "insert into " + QuoteIdentifier(workPrefix_ + "_psmes") +
                     " (id, druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc, nazevs, "
                     "idents, nomenkla) values (:id, :druh, :odruda, :stupen, :naz_dru, "
                     ":naz_odru, :procent, :cena, :pc, :nazevs, 0, :nomenkla)",
                 {{"id", std::to_string(state_.LastRowId)},
                  {"druh", Seed.Druh},
                  {"odruda", Seed.Odruda},
                  {"stupen", Seed.Stupen},
                  {"naz_dru", Seed.NazDru},
                  {"naz_odru", Seed.NazOdru},
                  {"procent", SqlNumber(missing)},
                  {"cena", SqlNumber(Seed.Nc)},
                  {"pc", SqlNumber(Seed.Pc)},
                  {"nazevs", state_.Name},
                  {"nomenkla", Seed.Nomenkla}});
    Reopen();
    added = true;
    Recompute();
  }
  if (mixture_->Active()) mixture_->Last();
  state_.Unsaved = true;
  return added;
}

bool TMixtureEditor::DeleteCurrentRow() {
  if (!mixture_->Active() || mixture_->IsEmpty()) return false;
  // The row is about to go, so its unposted edit is thrown away rather than written.
  if (mixture_->State() == dsEdit || mixture_->State() == dsInsert) mixture_->Cancel();
  const int row = mixture_->RecNo();
  mixture_->Delete();  // recomputes (RowDeleted)
  // The cursor stays at the same position: deleting row 2 of 4 leaves it on the former row 3, and
  // deleting row 3 of 3 moves it to row 2.
  if (row > 1 && !mixture_->IsEmpty())
    mixture_->SetRecNo(std::min(row, mixture_->RecordCount()));
  return true;
}

void TMixtureEditor::Reprice() {
  // A typed share or price has to be in the table before the SQL update runs on it and Reopen
  // closes the data set.
  if (mixture_->Active() && (mixture_->State() == dsEdit || mixture_->State() == dsInsert))
    mixture_->Post();
  const int row = mixture_->Active() ? mixture_->RecNo() : 0;
  RepriceMixture(connection_, workPrefix_);
  Reopen();
  if (row > 0 && !mixture_->IsEmpty()) mixture_->SetRecNo(std::min(row, mixture_->RecordCount()));
  Recompute();
}

void TMixtureEditor::RepriceSeed(const std::string& Druh, const std::string& Odruda,
                                 const std::string& Stupen, double Pc) {
  if (mixture_->Active() && (mixture_->State() == dsEdit || mixture_->State() == dsInsert))
    mixture_->Post();
  const int row = mixture_->Active() ? mixture_->RecNo() : 0;
  RepriceMixtureSeed(connection_, workPrefix_, Druh, Odruda, Stupen, Pc);
  Reopen();
  if (row > 0 && !mixture_->IsEmpty()) mixture_->SetRecNo(std::min(row, mixture_->RecordCount()));
  Recompute();
}
