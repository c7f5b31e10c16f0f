/*
 * Turns one customer's price rows into a list of SQL statements and runs them on the connection.
 * ReadPriceSelection fills the rows from a selection table, IsPricedRow decides which of them
 * count, and PriceStoreScript builds the whole script in memory without touching the database.
 * StoreCustomerPrices then writes that script to the file, if one is named, and executes its
 * middle part in a transaction. The two share a convention about the script's first and last
 * entries, so they must be changed together.
 */
#include "app/price_store.h"

#include <set>
#include <tuple>

#include "app/failure_texts.h"
#include "app/fixed_name_file.h"
#include "app/sql_text.h"
#include "db/components/connection.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

bool IsPricedRow(const TPriceRow& Row) {
  // The null flags are tested apart from the texts. A negative price counts as priced, because
  // each price is only compared with 0.
  if (Row.DruhNull || Row.OdrudaNull) return false;
  return Row.Pc != 0 || Row.Ec != 0 || Row.Ncd != 0 || Row.Nch != 0 || Row.Ncd2 != 0 ||
         Row.Nch2 != 0;
}

std::vector<std::string> PriceStoreScript(const std::string& PriceTable,
                                          const std::string& Customer,
                                          const std::vector<TPriceRow>& Rows) {
  const std::string T = SqlIdentifier(PriceTable);
  const std::string ico = SqlString(Customer);
  std::vector<std::string> script;
  // Must stay the first entry, as "commit;" must stay the last: StoreCustomerPrices skips both by
  // position.
  script.push_back("start transaction;");
  script.push_back("delete from " + T + " where ico = " + ico + ";");
  std::set<std::tuple<std::string, std::string, std::string>> stored;
  for (const TPriceRow& r : Rows) {
    if (!IsPricedRow(r)) continue;
    // Unpriced rows are dropped before this test, so they do not use up their seed. If a seed
    // comes with all prices 0, then with pc 12, then with pc 15, the row with pc 12 is inserted.
    if (!stored.emplace(r.Druh, r.Odruda, r.Stupen).second) continue;
    script.push_back("insert into " + T + " set ico = " + ico + ", druh = " + SqlInteger(r.Druh) +
                     ",\r\nodruda = " + SqlInteger(r.Odruda) + ", stupen = " + SqlString(r.Stupen) +
                     ",\r\nmisto = \"\", nazevpartner = \"\",\r\nec = " + SqlNumber(r.Ec) +
                     ",\r\nncd = " + SqlNumber(r.Ncd) + ",\r\nnch = " + SqlNumber(r.Nch) +
                     ",\r\nncd2 = " + SqlNumber(r.Ncd2) + ",\r\nnch2 = " + SqlNumber(r.Nch2) +
                     ",\r\nncpopis = " + SqlString(r.Note) + ",\r\npc = " + SqlNumber(r.Pc) +
                     ", nomenkla = " + SqlString(r.Nomenkla) + ";");
  }
  script.push_back("commit;");
  return script;
}

std::vector<TPriceRow> ReadPriceSelection(TDbConnection* Connection,
                                          const std::string& SelectionTable) {
  // The column order here fixes the numbers used below: 1 to 5 are the texts, 6 to 11 the prices.
  Ref<IDbResultSet> rs = Connection->DbcConnection()->CreateStatement()->ExecuteQuery(
      "select druh, odruda, stupen, nomenkla, ncpopis, pc, ec, ncd, nch, ncd2, nch2 from " +
      SqlIdentifier(SelectionTable));
  std::vector<TPriceRow> rows;
  while (rs->Next()) {
    TPriceRow r;
    r.DruhNull = rs->IsNull(1);
    r.Druh = rs->GetString(1);
    r.OdrudaNull = rs->IsNull(2);
    r.Odruda = rs->GetString(2);
    r.Stupen = rs->GetString(3);
    r.Nomenkla = rs->GetString(4);
    r.Note = rs->GetString(5);
    // Same order as the price columns of the query: i = 0 reads column 6 into Pc, i = 5 reads
    // column 11 into Nch2.
    double* prices[] = {&r.Pc, &r.Ec, &r.Ncd, &r.Nch, &r.Ncd2, &r.Nch2};
    for (int i = 0; i < 6; ++i) *prices[i] = rs->IsNull(6 + i) ? 0 : rs->GetDouble(6 + i);
    rows.push_back(std::move(r));
  }
  return rows;
}

void StoreCustomerPrices(TDbConnection* Connection, const std::string& PriceTable,
                         const std::string& Customer, const std::vector<TPriceRow>& Rows,
                         const std::string& ScriptFile) {
  std::vector<std::string> script = PriceStoreScript(PriceTable, Customer, Rows);
  // The file is written before the transaction starts, so an exception here leaves the price table
  // untouched.
  if (!ScriptFile.empty()) {
    TStringList copy;
    for (const std::string& s : script) copy.Add(s);
    WriteFixedNameFile(ScriptFile, Cp1250ToUtf8(copy.Text()));
  }
  // The transaction is the connection's own; the script's first and last
  // lines stand for it in the file.
  Connection->StartTransaction();
  try {
    Ref<IDbStatement> st = Connection->DbcConnection()->CreateStatement();
    // With two inserts the script has five entries and 1 to 3 are executed. With no priced row
    // only the delete runs, which leaves the customer without prices.
    for (std::size_t i = 1; i + 1 < script.size(); ++i) st->ExecuteUpdate(script[i]);
    Connection->Commit();
  } catch (const std::exception& e) {
    // The inner try keeps a failed rollback from replacing the first error, whose text goes into
    // the message below.
    try {
      Connection->Rollback();
    } catch (...) {
      // A rollback that fails closes the connection, which discards the
      // transaction on the server just the same.
    }
    throw EPriceStoreError(
        WithDetail("Ceny se nepodařilo uložit, původní ceny zůstaly!", e.what()));
  }
}
