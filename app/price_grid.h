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

// A price typed into the price grid or the mixture grid is below 10^13 in
// magnitude: two decimals more make the 15 digits a DOUBLE column keeps
// exactly, and its products and sums stay within the decimal arithmetic.
// RefuseOversizedPrice is a price field's OnValidate: a larger value, or
// none that is a finite number, raises kPriceTooLargeText and leaves the
// field as it was.
extern const char* const kPriceTooLargeText;
void RefuseOversizedPrice(TField* Sender);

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
// as a decimal to the picture's decimals, halves away from zero.
std::string FormatMoneyMask(const std::string& Mask, const TDecimal& Value);
