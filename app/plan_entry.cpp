/*
 * Puts the mixture open in the main form into the table kplansmes as a new plan row. PlanEntry
 * leads the way: it settles a pending edit, refuses an empty or unsaved mixture and a negative
 * price, fits the customer's text to the column, asks for confirmation and a quantity, and then
 * runs one insert. Each refusal or cancelled prompt ends it with nothing inserted. Typed amounts
 * share one path, from DecimalPointText through AmountKind to AmountLiteral, so what is judged is
 * also what is written. All talk with the user goes through the replaceable functions of
 * TEntryDialogs.
 */
#include "app/plan_entry.h"

#include <cmath>
#include <memory>

#include "app/connect_database.h"
#include "app/database_guard.h"
#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "app/price_grid.h"
#include "app/program_dialogs.h"
#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "app/startup_settings.h"
#include "app/text_prompt.h"
#include "app/text_width.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"

namespace {

// True only if the main form is showing and the screen backend is not the headless one. Otherwise
// the default confirmation and input functions answer false without opening a dialog, so PlanEntry
// inserts nothing.
bool OnDisplay() {
  return Application && Application->MainForm() && Application->MainForm()->Showing() &&
         !dynamic_cast<THeadlessBackend*>(&GetScreenBackend());
}

// The main form's message dialog with the given icon and buttons.
bool RunEntryDialog(const std::string& Text, TProgramIcon Icon, bool TwoButtons) {
  if (!TwoButtons)
    return ProgramMessageDialog("Tervan05 - mixolvar", Text, Icon, {{"OK", mrOk}}) == mrOk;
  return ProgramMessageDialog("Tervan05 - mixolvar", Text, Icon,
                              {{"OK", mrOk}, {"storno", mrCancel}}) == mrOk;
}

void Say(const std::string& Text, bool Info = false) {
  if (TEntryDialogs::MessageProc()) TEntryDialogs::MessageProc()(Text, Info);
}

}  // namespace

std::function<void(const std::string&, bool)>& TEntryDialogs::MessageProc() {
  static std::function<void(const std::string&, bool)> proc = [](const std::string& text,
                                                                 bool info) {
    // Only an information message on a visible screen gets its own dialog with the information
    // icon. Everything else goes to the main form's message function, which takes no icon choice.
    if (info && OnDisplay()) {
      RunEntryDialog(text, TProgramIcon::Information, false);
      return;
    }
    if (TForm1::MessageProc()) TForm1::MessageProc()(text);
  };
  return proc;
}

std::function<bool(const std::string&)>& TEntryDialogs::ConfirmProc() {
  // PlanEntry calls this function and InputProc without testing them, so a replacement must be
  // callable; an empty std::function would throw.
  static std::function<bool(const std::string&)> proc = [](const std::string& text) {
    return OnDisplay() && RunEntryDialog(text, TProgramIcon::Question, true);
  };
  return proc;
}

std::function<bool(const std::string&, std::string&)>& TEntryDialogs::InputProc() {
  static std::function<bool(const std::string&, std::string&)> proc = [](const std::string& prompt,
                                                                         std::string& value) {
    if (!OnDisplay()) return false;
    return PromptForText(prompt, value, "OK");
  };
  return proc;
}

std::string PriceWithoutBlanks(const std::string& Caption) {
  std::string out;
  for (char c : Caption)
    if (c != ' ' && c != '\xA0') out += c;
  return out;
}

std::string DecimalPointText(const std::string& Text) {
  std::string out = PriceWithoutBlanks(Text);
  const std::size_t comma = out.find(',');
  // A comma becomes a point only if it is the single one and there is no point yet. "1 234,5"
  // gives "1234.5", while "1,234.5" and "1,2,3" keep their commas, because there the comma may
  // separate groups.
  if (comma != std::string::npos && out.find(',', comma + 1) == std::string::npos &&
      out.find('.') == std::string::npos)
    out[comma] = '.';
  return out;
}

TAmountKind AmountKind(const std::string& Typed) {
  const std::string Text = DecimalPointText(Typed);
  if (!IsNumber(Text)) return TAmountKind::Unusable;
  long double value = 0;
  if (!TryStrToFloat(Text, value, TFormatSettings::Invariant()) ||
      !std::isfinite(static_cast<double>(value)) || value == 0)
    return TAmountKind::Unusable;
  return value < 0 ? TAmountKind::Negative : TAmountKind::Usable;
}

namespace {

std::string AmountRefusal(const std::string& Text, const char* Unusable, const char* Negative) {
  // An empty result means the amount is accepted; QuantityRefusal and PriceRefusal pass that
  // meaning on to their callers.
  switch (AmountKind(Text)) {
    case TAmountKind::Usable:
      return "";
    case TAmountKind::Negative:
      return Negative;
    case TAmountKind::Unusable:
      break;
  }
  return Unusable;
}

}  // namespace

std::string QuantityRefusal(const std::string& Text) {
  return AmountRefusal(Text, "Chybně vyplněné množství nebo 0! Nelze pokračovat!",
                       "Záporné množství! Nelze pokračovat!");
}

std::string PriceRefusal(const std::string& Text) {
  const std::string refusal = AmountRefusal(Text, "Chybná cena nebo 0! Nelze pokračovat!",
                                            "Záporná cena! Nelze pokračovat!");
  if (!refusal.empty()) return refusal;
  // Whole haléře below 10^13, as the grids take a price: judged as typed,
  // and as the DOUBLE column keeps it.
  if (const std::string typed = PriceTextRefusal(DecimalPointText(Text)); !typed.empty())
    return typed;
  double value = 0;
  // The result needs no test, because AmountRefusal has already parsed the same text successfully.
  TryStrToFloat(DecimalPointText(Text), value, TFormatSettings::Invariant());
  return PriceValueRefusal(value);
}

std::string AmountLiteral(const std::string& Typed) {
  // The amount goes into the statement unquoted, so it is returned as typed only if the scan below
  // accounts for every character. That keeps the typed digits without a detour through a double.
  // Callers judge the amount beforehand; this function refuses nothing.
  const std::string Text = DecimalPointText(Typed);
  // [sign] digits [. digits] [e [sign] digits], at least one digit before
  // the exponent.
  std::size_t i = 0;
  const std::size_t n = Text.size();
  if (i < n && (Text[i] == '-' || Text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < n && Text[i] >= '0' && Text[i] <= '9') ++i, ++digits;
  if (i < n && Text[i] == '.') {
    ++i;
    while (i < n && Text[i] >= '0' && Text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" passes with one digit and a
  // lone "." fails with none. An exponent mark needs at least one digit of its own.
  bool plain = digits > 0;
  if (plain && i < n && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < n && (Text[i] == '-' || Text[i] == '+')) ++i;
    std::size_t exponent = 0;
    while (i < n && Text[i] >= '0' && Text[i] <= '9') ++i, ++exponent;
    plain = exponent > 0;
  }
  // "1 250,5" has become "1250.5", five digits and a point, and the scan ends at its length 6, so
  // it is returned unchanged. Text with anything left over is written from its parsed value
  // instead.
  if (plain && i == n) return Text;
  long double value = 0;
  TryStrToFloat(Text, value, TFormatSettings::Invariant());
  return SqlNumber(static_cast<double>(value));
}

// Both proposals are zero, which QuantityRefusal rejects, so confirming the prompt without typing
// an amount cannot plan a mixture.
std::string ProposedQuantity(const std::string& Unit) { return Unit == "kg" ? "0" : "0.000"; }

std::string PlanCustomerPrompt(std::size_t Length, int Width) {
  return "Text zákazníka má " + std::to_string(Length) + " znaků, plán jich pojme nejvýše " +
         std::to_string(Width) + ".\r\nZkraťte ho; do plánu se zapíše takto:";
}

bool FitPlanCustomer(std::string& Customer, int Width) {
  // A negative width means no known limit. An empty Customer also passes here at once; only an
  // empty answer to the prompt is asked again.
  if (Width < 0 || Customer.size() <= static_cast<std::size_t>(Width)) return true;
  // Asked again while the answer is still too long, or empty (which would
  // make the mixture the general customer's).
  std::string text = Customer;
  while (text.empty() || text.size() > static_cast<std::size_t>(Width)) {
    // With a width of 30 and a text of 42, the first prompt names 42. An answer of 35 is asked
    // again with 35, and an empty answer brings back the original text and its 42. Customer
    // changes only when an answer fits, so cancelling leaves it alone.
    const std::size_t length = text.empty() ? Customer.size() : text.size();
    if (text.empty()) text = Customer;
    if (!TEntryDialogs::InputProc()(PlanCustomerPrompt(length, Width), text)) return false;
  }
  Customer = text;
  return true;
}

// One line of the statement per line of the template.
// clang-format off
std::string PlanInsertStatement(const TPlanRow& Row) {
  // Quantity and Price must have been judged before they get here, as AmountLiteral does not
  // refuse. Every new row starts with hotovo set to "N".
  return "insert into kplansmes set idents = " + SqlInteger(Row.Idents) + ",\r\n" +
         "mnozstvi = " + AmountLiteral(Row.Quantity) + ",\r\n" +
         "majitelsmesi = " + SqlString(Row.Customer) + ",\r\n" +
         "zarazeno = " + SqlString(Row.Date) + ",\r\n" +
         "pc = " + AmountLiteral(Row.Price) + ",\r\n" +
         "hotovo = \"N\";";
}
// clang-format on

void PlanEntry(TForm1& Form) {
  TDbQuery* smes = Form.smes;
  if (!smes || !smes->Active()) return;
  // An edit still in the mixture grid is written, and the running price
  // follows the rows, before the price is taken.
  if (Form.Mixtures ? !Form.Mixtures->SettleEdit()
                    : !Form.Guard().Run([smes] { smes->CheckBrowseMode(); }, TStepKind::Repeatable))
    return;
  if (smes->IsEmpty()) {
    Say("Prázdná směs! Nelze pokračovat!");
    return;
  }
  if (Form.MixtureUnsaved) {
    Say("Neuložená směs! Nelze pokračovat!");
    return;
  }
  // The running sale price as the panel shows it; a caption that is no
  // number (no price worked out) is written as 0. A negative price is
  // refused, as the order and the offer refuse it.
  const TLabel* priceLabel = dynamic_cast<TLabel*>(Form.FindComponent("Label4"));
  std::string price = PriceWithoutBlanks(priceLabel ? priceLabel->Caption() : std::string());
  // A price of 0 is let through here, because only the negative kind is refused below. The
  // quantity is stricter and must not be zero.
  if (!IsNumber(price)) price = "0";
  if (AmountKind(price) == TAmountKind::Negative) {
    Say(PriceRefusal(price));
    return;
  }
  std::string boxText = Form.scComboBox1 ? Form.scComboBox1->GetText() : std::string();
  // The customer's text fits the plan's column before anything is asked: a
  // longer one (an address-book entry the salesperson cannot change) is
  // shortened in a prompt, and the confirmation shows what is written.
  int width = -1;
  if (!Form.Guard().Run(
          [&] { width = ColumnWidth(Form.Zmysqldatabase1, "kplansmes", "majitelsmesi"); },
          TStepKind::Repeatable))
    return;
  if (!FitPlanCustomer(boxText, width)) return;
  // The words for the general customer appear only in the question. The row gets boxText, which
  // stays empty in that case.
  const std::string customer = boxText.empty() ? std::string("(běžný zákazník)") : boxText;
  const std::string owner = Form.Label6 ? Form.Label6->Caption() : std::string();
  if (!TEntryDialogs::ConfirmProc()("Opravdu směs: " + Form.MixtureName + " pro\r\n" + customer +
                                    "\r\n" + owner + "\r\nvložit do plánu?"))
    return;
  // The unit is read from the workstation file at every entry, so a change made there while the
  // program runs shows in the proposal and the prompt.
  Form.Workstation.UnitOfMeasure = ReadWorkstationSettings(Form.WorkstationFile).UnitOfMeasure;
  const std::string unit = Form.Workstation.UnitOfMeasure;
  std::string quantity = ProposedQuantity(unit);
  if (!TEntryDialogs::InputProc()("Požadované množství směsi (" + unit + "):", quantity)) return;
  if (const std::string refusal = QuantityRefusal(quantity); !refusal.empty()) {
    Say(refusal);
    return;
  }
  // AmountLiteral converts the text again, which changes nothing the second time: "1250.5" stays
  // "1250.5".
  quantity = DecimalPointText(quantity);
  // The idents value is taken from the first row of the mixture, whichever row was selected in the
  // grid.
  smes->First();
  TPlanRow row{smes->FieldByName("idents")->AsString(), quantity, boxText,
               FormatDateTime("yyyy-mm-dd", Date()), price};
  // Marked WritesOnce, unlike the repeatable steps above, because running the insert twice would
  // put the mixture into the plan twice.
  if (!Form.Guard().Run([&] { RunStatement(Form.Zmysqldatabase1, PlanInsertStatement(row)); },
                        TStepKind::WritesOnce))
    return;
  Say("Směs uložena do plánu!", true);
}
