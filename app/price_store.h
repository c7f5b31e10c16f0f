#pragma once
// Storing a customer's prices: the priced rows of the workstation's price
// selection replace every row of that customer in the shared price table
// ("kceny" or "kcenyn"). The statements are written to a script file
// ("dotaz.txt" in the current directory) for the record, and run one by one
// inside one transaction: either the customer's new rows are all there, or,
// when any statement fails, the transaction is rolled back, the customer's
// previous prices stay, and EPriceStoreError says so.
//
// A row counts as priced when any of pc, ec, ncd, nch, ncd2, nch2 is not 0;
// rows without species or variety are left out. The selection may hold a
// seed several times (one row per stock batch); the price table gets one row
// per customer and seed (druh, odruda, stupen), taken from the first of them
// in the selection's order.

#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

class TDbConnection;

MX_DECLARE_EXCEPTION(EPriceStoreError, Exception);

struct TPriceRow {
  std::string Druh, Odruda, Stupen, Nomenkla, Note;  // Note: ncpopis
  bool DruhNull = false, OdrudaNull = false;
  double Pc = 0, Ec = 0, Ncd = 0, Nch = 0, Ncd2 = 0, Nch2 = 0;  // NULL reads as 0
};

// Whether the row is to be stored: species and variety known and a price set.
bool IsPricedRow(const TPriceRow& Row);

// The store's statements in order: "start transaction;", the delete of the
// customer's rows, one insert per priced seed, "commit;". Each statement is
// one string (an insert has several lines).
std::vector<std::string> PriceStoreScript(const std::string& PriceTable,
                                          const std::string& Customer,
                                          const std::vector<TPriceRow>& Rows);

// The rows of a selection table in the grid's order (species name, variety
// name, grade, then the table's order).
std::vector<TPriceRow> ReadPriceSelection(TDbConnection* Connection,
                                          const std::string& SelectionTable);

// Writes the script to `ScriptFile` (when not empty) and runs it on the
// connection as described above.
void StoreCustomerPrices(TDbConnection* Connection, const std::string& PriceTable,
                         const std::string& Customer, const std::vector<TPriceRow>& Rows,
                         const std::string& ScriptFile);
