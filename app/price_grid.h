#pragma once
// The price grid's pieces that need no form: the statements that write a
// price edit into the workstation's selection table and copy the general
// prices into it, and the display of numbers with blank-separated
// thousands ("# ##0.00").

#include <string>

class TDecimal;
class TField;

// The price fields a user edits in the grid, with the statement's column.
bool IsPriceField(const std::string& FieldName);
// nch and nch2: upper bounds, checked against ncd and ncd2.
std::string LowerBoundOf(const std::string& FieldName);

// A price the user types (into the price grid or the mixture grid, the
// offer's and the order's corrected price) is a whole number of haléře
// below 10^13 in magnitude: two decimals more make the 15 digits a DOUBLE
// column keeps exactly, and its products and sums stay within the decimal
// arithmetic. A typed price is never rounded: what is stored is what every
// document of it shows.
extern const char* const kPriceTooLargeText;
extern const char* const kPriceDecimalsText;
// "" when `Value` (as a double counts: the decimal it was typed as) is such
// a price; else the message that refuses it: kPriceTooLargeText for a
// larger value or none that is a finite number, kPriceDecimalsText for a
// part of a haléř ("8.705", "0.001").
std::string PriceValueRefusal(double Value);
// The same for a price as typed, judged by its digits (a part of a haléř
// beyond what a double tells apart, "4555408826769.339", is one still):
// blanks and no-break spaces left out. "" also for a text that is no plain
// decimal number ("1e3", "1,5", "abc", ""), which the value's own checks
// judge.
std::string PriceTextRefusal(const std::string& Text);
// Guards a price field the user types into: its text is judged by
// PriceTextRefusal before the field reads it (OnSetText), its value by
// PriceValueRefusal before it is set (OnValidate); a refusal raises its
// message and leaves the field as it was.
void GuardTypedPrice(TField* Field);

// "update <P>_kvyber2 set <field> = <value> where druh = .. and odruda = ..
// and stupen = ..": every batch of one seed gets the value. The value must
// be a number's text ("." decimal point); EConvertError otherwise.
std::string PriceEditStatement(const std::string& WorkPrefix, const std::string& FieldName,
                               const std::string& ValueText, const std::string& Druh,
                               const std::string& Odruda, const std::string& Stupen);

// Sets pc and ec of every selection row that has a general price (ico "")
// for its seed in `PriceTable` to that price; other rows stay.
std::string GeneralPricesStatement(const std::string& WorkPrefix, const std::string& PriceTable);

// The number in a display format made of "#", "0", a blank for the
// thousands and "." with the decimals ("# ##0.00", "### ##0.000"): as many
// decimals as the format has after ".", thousands separated by a blank. The
// value is rounded as a decimal, halves away from zero; a double counts as
// the decimal it was typed as (2.675 shows "2.68").
std::string FormatDisplayNumber(const std::string& Format, const TDecimal& Value);
std::string FormatDisplayNumber(const std::string& Format, double Value);
// The value with a report's number picture ("# ### ##0.00"), rounded first
// as a decimal to the picture's decimals, halves away from zero; every
// digit comes from the decimal itself, however many
// ("99 999 999 999 999.90").
std::string FormatMoneyMask(const std::string& Mask, const TDecimal& Value);
