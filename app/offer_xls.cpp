/*
 * Walks the offer's records once and turns them into sheet rows. ExportOfferTableXls opens the
 * query and picks the file name, then hands the open dataset to ExportOfferXls, which sends seed
 * lines to WriteFieldCell and closing rows to WritePriceCell. Seed cells are picked by field
 * position and closing values by field name, so the column order of the select matters as much as
 * its sort order. The sheet calls keep a fixed sequence: BeginFile, font, cells, EndFile,
 * SaveToFile.
 */
#include "app/offer_xls.h"

#include <cmath>
#include <memory>

#include "app/busy_window.h"
#include "app/sql_helpers.h"
#include "db/components/read_only_query.h"
#include "export/native_excel.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/numeric_fields.h"
#include "platform/gui/font.h"
#include "platform/os/system_info.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "util/helpers.h"
#include "util/window_utils.h"

namespace {

// Bytes 0x80 to 0xFF of Windows-1250: accented letters to their base
// letters, everything else to itself.
constexpr char kPlainLetters[128] = {
    '\x80', '\x81', '\x82', '\x83', '\x84', '\x85', '\x86', '\x87',  // 0x80
    '\x88', '\x89', 'S',    '\x8B', 'S',    'T',    'Z',    'Z',     //
    '\x90', '\x91', '\x92', '\x93', '\x94', '\x95', '\x96', '\x97',  // 0x90
    '\x98', '\x99', 's',    '\x9B', 's',    't',    'z',    'z',     //
    '\xA0', '\xA1', '\xA2', 'L',    '\xA4', 'A',    '\xA6', '\xA7',  // 0xA0
    '\xA8', '\xA9', 'S',    '\xAB', '\xAC', '\xAD', '\xAE', 'Z',     //
    '\xB0', '\xB1', '\xB2', '\xB3', '\xB4', '\xB5', '\xB6', '\xB7',  // 0xB0
    '\xB8', 'a',    's',    '\xBB', 'L',    '\xBD', 'l',    'z',     //
    'R',    'A',    'A',    'A',    'A',    'L',    'C',    'C',     // 0xC0
    'C',    'E',    'E',    'E',    'E',    'I',    'I',    'D',     //
    'D',    'N',    'N',    'O',    'O',    'O',    'O',    '\xD7',  // 0xD0
    'R',    'U',    'U',    'U',    'U',    'Y',    'T',    '\xDF',  //
    'r',    'a',    'a',    'a',    'a',    'l',    'c',    'c',     // 0xE0
    'c',    'e',    'e',    'e',    'e',    'i',    'i',    'd',     //
    'd',    'n',    'n',    'o',    'o',    'o',    'o',    '\xF7',  // 0xF0
    'r',    'u',    'u',    'u',    'u',    'y',    't',    '\xFF',  //
};

// Which cell a field gives, by its type in the dataset.
void WriteFieldCell(TNativeExcel& Sheet, int Row, int Column, TField* Field) {
  // A type outside these cases writes no cell, so a column of a new type would stay blank in the
  // sheet until it gets a case here.
  switch (Field->DataType()) {
    case ftFloat:
    case ftCurrency:
      Sheet.WriteNumberAt(Row, Column, Field->AsFloat());
      break;
    case ftString:
      Sheet.WriteValueAt(Row, Column, Variant(StripDiacritics(Field->AsString())));
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      Sheet.WriteIntegerAt(Row, Column, Field->AsInteger());
      break;
    case ftLargeint:
      // Written whole: beyond 32 bits as a number cell, or refused where a
      // number cell would round it.
      if (auto* large = dynamic_cast<TLargeintField*>(Field))
        Sheet.WriteValueAt(Row, Column, Variant(static_cast<int64_t>(large->AsLargeInt())));
      break;
    default:
      break;
  }
}

// The closing row's price as the offer's report prints it (to the haléř):
// a number cell while a double holds it to the haléř and a reader shows
// every digit of it (below 10^13: at most 15 digits), else the decimal's
// text, which a reader shows as it is.
void WritePriceCell(TNativeExcel& Sheet, int Row, int Column, double Value) {
  // A NaN compares false with everything, so the size test alone would let it through to the
  // decimal conversion.
  if (!std::isfinite(Value) || std::fabs(Value) >= 1e30) {
    Sheet.WriteNumberAt(Row, Column, Value);  // beyond what a decimal keeps
    return;
  }
  // Rounding works on the typed decimal, not on the binary fraction: a double holds 1.015 slightly
  // low, yet the cell gets 1.02.
  const TDecimal price = TDecimal::FromDouble(Value).Rounded(2);
  if (std::fabs(Value) < 1e13)
    Sheet.WriteNumberAt(Row, Column, price.ToDouble());
  else
    Sheet.WriteValueAt(Row, Column, Variant(price.FixedText(2)));
}

}  // namespace

std::string StripDiacritics(const std::string& Text) {
  std::string out = Text;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    // The unsigned value is needed for the index, since a plain char may be negative here. Byte
    // 0xC8 gives index 72, which holds "C".
    if (b >= 0x80) c = kPlainLetters[b - 0x80];
  }
  return out;
}

std::string OfferFileNamePart(const std::string& Customer) {
  std::string out = Customer;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    // One character gives one character, so the length stays: "A/B s.r.o." becomes "A_B_s.r.o.".
    if (b < 0x20 || b == 0x7F || c == ' ' ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
      c = '_';
  }
  return out;
}

std::string OfferXlsFileName(const std::string& Customer) {
  std::string home;
  // The search has no break, so a later match replaces an earlier one; the name matches in any
  // letter case.
  for (const std::string& line : GetEnvironmentStrings())
    if (line.size() >= 5 && UpperCase(line.substr(0, 5)) == "HOME=") home = line.substr(5);
  return IncludeTrailingPathDelimiter(home) + "dokumenty/nabidka" + OfferFileNamePart(Customer) +
         ".xls";
}

std::string ExportOfferXls(TDataSet* Offer, const std::string& FileName, const TFont* Font,
                           int DelayMs) {
  TNativeExcel sheet;
  sheet.SetFileName(FileName);
  TBusyWindow busy("Mixolvar - export výběru do souboru NABIDKA.XLS");
  if (DelayMs > 0) Delay(DelayMs);
  // The folder is taken from the sheet's own name, which the writer may have changed from the one
  // passed in.
  ForceDirectories(ExtractFilePath(sheet.GetFileName()));

  sheet.BeginFile();
  const TFont plain;
  sheet.AddFont(Font ? Font : &plain);
  sheet.SetActiveFont(0);
  Offer->First();
  sheet.SetColumnWidth(2, 30);
  sheet.SetColumnWidth(3, 20);
  sheet.SetColumnWidth(7, 40);
  TField* variety = Offer->FieldByName("naz_odru");
  TField* price = Offer->FieldByName("cena");
  TField* quantity = Offer->FieldByName("pc");
  int record = 0, closing = 0;
  for (; !Offer->Eof(); Offer->Next()) {
    // Row 1 gets no cells, and each closing row passed shifts later rows down by one. With two
    // seed lines and a closing row, records 1 to 3 land in rows 2, 3 and 4, and record 4 in row 4
    // + 1 + 1 = 6, leaving row 5 empty.
    const int row = ++record + 1 + closing;
    if (variety->AsString() == "konec") {
      WritePriceCell(sheet, row, 5, price->AsFloat());
      sheet.WriteNumberAt(row, 6, quantity->AsFloat());
      ++closing;
      continue;
    }
    // Positions 4, 5, 6 and 9 go to columns 2, 3, 4 and 7; columns 5 and 6 belong to the closing
    // row's price and quantity.
    for (int position : {4, 5, 6, 9})
      WriteFieldCell(sheet, row, position - 2, Offer->Fields()->Fields(position));
  }
  sheet.EndFile();
  sheet.SaveToFile();
  return sheet.GetFileName();
}

std::string ExportOfferTableXls(TDbConnection* Connection, const std::string& WorkPrefix,
                                const std::string& Customer, const TFont* Font, int DelayMs) {
  TDbReadOnlyQuery offer(nullptr);
  offer.SetConnection(Connection);
  offer.SetParamCheck(false);
  // Sorting by nazevs and then id fixes the row order the export relies on, since it neither sorts
  // nor groups by itself.
  offer.SQL()->SetText("select * from " + QuoteIdentifier(WorkPrefix + "_nsmes") +
                       " order by nazevs, id");
  offer.Open();
  return ExportOfferXls(&offer, OfferXlsFileName(Customer), Font, DelayMs);
}
