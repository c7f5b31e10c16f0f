#pragma once
// The production-plan entry ("do plánu"): the saved mixture open in the
// mixture editor goes into the shared table kplansmes as one row with the
// required quantity, the customer, today's date and the running sale price.
// Also the dialogs and value checks that the order-queue entry
// (order_entry.h) shares with it.
//
// Values reach the statement as literals escaped by the server's rules
// (sql_text.h); numbers are written as typed only when the text is a plain
// decimal number, so no typed text can end a literal or add a statement.
//
// Thread rule: user-interface thread.

#include <cstddef>
#include <functional>
#include <string>

class TForm1;

// The dialogs of the plan and order entries. Tests replace them.
struct TEntryDialogs {
  // A message: with the information icon when Info, else the stop icon.
  static std::function<void(const std::string& Text, bool Info)>& MessageProc();
  // A question with the help icon and two buttons; true for "OK".
  static std::function<bool(const std::string& Text)>& ConfirmProc();
  // A prompt with a proposed value in Value; false when cancelled.
  static std::function<bool(const std::string& Prompt, std::string& Value)>& InputProc();
};

// The running price label's caption with every blank (also the no-break
// space of the thousands) removed: "1 234.50" gives "1234.50".
std::string PriceWithoutBlanks(const std::string& Caption);
// A typed number with the Czech decimal comma taken as the decimal point
// and the blanks (also no-break spaces) of the thousands removed: "1 250,5"
// gives "1250.5". A text with both "," and "." is left as it is (refused).
std::string DecimalPointText(const std::string& Text);
// What a typed quantity or price is: a number ("." or "," decimal point)
// above 0, a negative number, or anything else (no number, or 0).
enum class TAmountKind { Usable, Negative, Unusable };
TAmountKind AmountKind(const std::string& Text);
// The message that refuses a typed quantity (a price), "" when it is
// accepted: only a number above 0 is an amount that can be ordered, planned
// or offered, and a price is also one the grids take (whole haléře below
// 10^13, judged as typed and as its value: PriceTextRefusal and
// PriceValueRefusal of price_grid.h).
std::string QuantityRefusal(const std::string& Text);
std::string PriceRefusal(const std::string& Text);
// A number for the statement: the text as typed when it is a plain decimal
// number ("12", "1.5", "2.50", "1e3"), otherwise the number it converts to.
// Only called for texts that were accepted.
std::string AmountLiteral(const std::string& Text);
// The proposed quantity of the prompt: "0" for the unit "kg", else "0.000".
std::string ProposedQuantity(const std::string& Unit);

// The prompt that asks to shorten a customer's text of `Length`
// characters for the plan's column of `Width`.
std::string PlanCustomerPrompt(std::size_t Length, int Width);
// A customer's text longer than the plan's column of `Width` characters
// (-1: any length) is shortened by the user in a prompt that holds the
// whole text, asked again while the answer is too long or empty; Customer
// becomes the answer. False when the prompt was cancelled (nothing is to
// be written then). A text that fits is left as it is, without a prompt.
bool FitPlanCustomer(std::string& Customer, int Width);

// One row of the production plan.
struct TPlanRow {
  std::string Idents;    // the mixture's identity number
  std::string Quantity;  // as typed (passed UsableAmount)
  std::string Customer;  // the customer box's text, "" for the general customer
  std::string Date;      // "YYYY-MM-DD"
  std::string Price;     // the running sale price, blanks removed
};
// The insert statement, in six lines (CR LF between them).
std::string PlanInsertStatement(const TPlanRow& Row);

// "do plánu": the checks, the customer's text fitted to the plan, the
// confirmation, the quantity prompt and the insert, with their messages.
void PlanEntry(TForm1& Form);
