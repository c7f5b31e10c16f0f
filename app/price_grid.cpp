/*
 * Judges typed prices, builds the statements that write prices into the selection table, and turns
 * numbers into display text. The two refusal functions return "" for an acceptable price, and
 * GuardTypedPrice hangs them on a field's events, so the text is judged before the field converts
 * it and the value before it is set. The statement functions hand back text and run nothing
 * themselves. Display goes through TDecimal, so rounding follows decimal digits; the double
 * overload falls back to snprintf for values a decimal cannot hold.
 */
#include "app/price_grid.h"

#include <cmath>
#include <cstdio>

#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "platform/data/field.h"
#include "platform/report/number_mask.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"

bool IsPriceField(const std::string& FieldName) {
  for (const char* f : {"pc", "ec", "ncd", "nch", "ncd2", "nch2"})
    if (FieldName == f) return true;
  return false;
}

const char* const kPriceTooLargeText = "Příliš vysoká cena! Nelze pokračovat!";
const char* const kPriceDecimalsText = "Cena s více než dvěma desetinnými místy! Nelze pokračovat!";

std::string PriceValueRefusal(double Value) {
  // The finite test is needed besides the size test: a NaN compares false with 1e13 and would go
  // on to the conversion. The limit itself is refused.
  if (!std::isfinite(Value) || std::fabs(Value) >= 1e13) return kPriceTooLargeText;
  const TDecimal price = TDecimal::FromDouble(Value);
  // Rounding changes the price just when a digit follows the second decimal: 8.705 becomes another
  // number and is refused, 8.70 stays equal and passes.
  if (price.Rounded(2) != price) return kPriceDecimalsText;
  return "";
}

std::string PriceTextRefusal(const std::string& Text) {
  std::string plain;
  for (char c : Text)
    if (c != ' ' && c != '\xA0') plain += c;
  TDecimal price;
  // An unreadable text passes here on purpose; in GuardTypedPrice the field's own conversion and
  // the value check still follow.
  if (!TDecimal::TryFromText(plain, price)) return "";
  // Compared as decimals, so digits that a double would round away near the limit still count.
  // Both limits are exclusive.
  if (!(price < TDecimal(10000000000000) && TDecimal(-10000000000000) < price))
    return kPriceTooLargeText;
  if (price.Rounded(2) != price) return kPriceDecimalsText;
  return "";
}

void GuardTypedPrice(TField* Field) {
  Field->OnValidate = [](TField* Sender) {
    // A cleared price has no value to judge, so null is accepted.
    if (Sender->IsNull()) return;
    if (const std::string refusal = PriceValueRefusal(Sender->AsFloat()); !refusal.empty())
      throw Exception(refusal);
  };
  Field->OnSetText = [](TField* Sender, const std::string& Text) {
    if (const std::string refusal = PriceTextRefusal(Text); !refusal.empty())
      throw Exception(refusal);
    // With a handler in OnSetText the field leaves storing to it, so without this call an accepted
    // text would be lost.
    Sender->SetAsString(Text);
  };
}

std::string LowerBoundOf(const std::string& FieldName) {
  if (FieldName == "nch") return "ncd";
  if (FieldName == "nch2") return "ncd2";
  return "";
}

std::string PriceEditStatement(const std::string& WorkPrefix, const std::string& FieldName,
                               const std::string& ValueText, const std::string& Druh,
                               const std::string& Odruda, const std::string& Stupen) {
  // The column name goes into the statement unquoted, so this test must come before the text is
  // built.
  if (!IsPriceField(FieldName)) throw EConvertError("'" + FieldName + "' is not a price field");
  double value = 0;
  // A local copy gets the decimal point; the global settings, which may hold a comma, stay
  // untouched for the rest of the program.
  TFormatSettings dot = FormatSettings;
  dot.DecimalSeparator = '.';
  if (!TryStrToFloat(ValueText, value, dot))
    throw EConvertError("'" + ValueText + "' is not a valid floating point value");
  return "update " + QuoteIdentifier(WorkPrefix + "_kvyber2") + " set " + FieldName + " = " +
         SqlNumber(value) + "\r\nwhere druh = " + SqlInteger(Druh) +
         " and odruda = " + SqlInteger(Odruda) + "\r\nand stupen = " + SqlString(Stupen) + ";";
}

std::string GeneralPricesStatement(const std::string& WorkPrefix, const std::string& PriceTable) {
  // The grouped subquery gives one row per seed. With several general rows, pc and ec are each the
  // lowest, possibly from different rows. The inner join is what leaves seeds without a general
  // price unchanged.
  const std::string T = QuoteIdentifier(PriceTable);
  return "update " + QuoteIdentifier(WorkPrefix + "_kvyber2") +
         " as a join (select druh, odruda, stupen, min(pc) as pc, min(ec) as ec from " + T +
         " where ico = \"\" group by druh, odruda, stupen) as g\r\n"
         "on a.druh = g.druh and a.odruda = g.odruda and a.stupen = g.stupen\r\n"
         "set a.pc = g.pc, a.ec = g.ec;";
}

namespace {

int DisplayDecimals(const std::string& Format) {
  // "# ##0.00" has 8 characters with the point at index 5, so 8 - 5 - 1 = 2 decimals.
  const std::size_t dot = Format.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(Format.size() - dot - 1);
}

// A number's fixed text with blank-separated thousands, the sign in front
// unless the text is all zeros.
std::string GroupThousands(std::string digits) {
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string out = point == std::string::npos ? "" : digits.substr(point);
  // Builds the text from the right, n counting the digits already placed: "1234567.50" starts as
  // ".50", takes 567, a blank, 234, a blank and 1, giving "1 234 567.50".
  for (int i = static_cast<int>(whole.size()), n = 0; i > 0; --i, ++n) {
    if (n > 0 && n % 3 == 0) out.insert(out.begin(), ' ');
    out.insert(out.begin(), whole[i - 1]);
  }
  // A small negative value can round to "-0.00"; it is shown as "0.00".
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return (negative && !zero ? "-" : "") + out;
}

}  // namespace

std::string FormatDisplayNumber(const std::string& Format, const TDecimal& Value) {
  return GroupThousands(Value.FixedText(DisplayDecimals(Format)));
}

std::string FormatMoneyMask(const std::string& Mask, const TDecimal& Value) {
  // The picture's decimals: "0" always printed, "#" only when not zero.
  int required = 0, decimals = 0;
  if (const std::size_t dot = Mask.find('.'); dot != std::string::npos)
    for (char c : Mask.substr(dot + 1)) {
      // A "0" makes every decimal up to its place required, also a "#" before it: ".0#" gives 1
      // required of 2, ".#0" gives 2 of 2.
      if (c == '0') required = ++decimals;
      if (c == '#') ++decimals;
    }
  std::string number = Value.FixedText(decimals);
  if (decimals > required) {
    // keep is the length with the required decimals alone. For "0.##" the text "3.00" has keep 2,
    // shrinks to "3." and then loses the point; "2.50" stops at "2.5".
    std::size_t keep = number.size() - static_cast<std::size_t>(decimals - required);
    while (number.size() > keep && number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return FormatNumberTextMask(Mask, number);
}

std::string FormatDisplayNumber(const std::string& Format, double Value) {
  // Beyond what a decimal keeps (or no number at all): the binary value's
  // own digits.
  if (!std::isfinite(Value) || std::fabs(Value) >= 1e30) {
    // The largest double has 309 digits before the point, so 400 characters leave room for the
    // sign, the point and the format's decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", DisplayDecimals(Format), Value);
    return GroupThousands(buf);
  }
  return FormatDisplayNumber(Format, TDecimal::FromDouble(Value));
}
