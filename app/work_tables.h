#pragma once
// The workstation's work tables: the start-up statements (the mixture work
// table), the work-table script that builds the customer's price selection
// "_NN_kvyber2", the de-duplication of the shared price tables, and the
// removal of all the workstation's tables at exit.
//
// Thread rule: user-interface thread (the connection component's).

#include <memory>
#include <string>

#include "platform/rtl/datetime.h"

class TDbConnection;
class TDbSQLProcessor;
class TComponent;

// Drops "_NN_psmes" and creates it empty with the columns of ksmes (the lock
// tables "_NN_zsmes" and "_NN_vsmes" are made by TakePriceLocks).
void RunStartupStatements(TDbConnection* Connection, const std::string& WorkPrefix);

// Whether "show table status from <database>" lists a table named exactly
// `Table` (case-sensitive).
bool TableExists(TDbConnection* Connection, const std::string& Database, const std::string& Table);

// Removes the duplicates of one customer-and-seed key (ico, druh, odruda,
// stupen) from a shared price table in place: one row of each such key
// stays. The table keeps its definition (keys, indexes, grants); the change
// is one transaction, so a failure midway leaves the table as it was (the
// error propagates). `WorkPrefix` names the session's scratch table.
void DeduplicatePriceTable(TDbConnection* Connection, const std::string& Table,
                           const std::string& WorkPrefix);

// What the work-table script is built from.
struct TWorkTableOptions {
  std::string WorkPrefix;  // "_07"
  std::string PriceTable;  // "kceny" or "kcenyn"
  bool PurchaseAccess = false;
  // The lock was found free or own: the lock time is recorded.
  bool RecordLockTime = false;
  TDateTime StartTime = 0;
  // The price tables to de-duplicate after the stock selection (only where
  // the workstation holds that table's lock and the price table exists).
  bool DeduplicateSale = false;
  bool DeduplicatePurchase = false;
};

// The script's text: statements separated by ";", parameters :ico (the
// customer, "" for general prices) and :merj (the unit of measure).
std::string BuildWorkTableScript(const TWorkTableOptions& Options);

// The work-table script on the program's first script runner: built once,
// run at start-up and at each customer's price loading. Before its first
// run its text is saved to "tt.txt" in the current directory.
class TWorkTableScript {
 public:
  // `Processor` belongs to the caller (the main form); its Delimiter becomes
  // ";" and its script this one's text.
  TWorkTableScript(TDbSQLProcessor* Processor, const TWorkTableOptions& Options,
                   const std::string& UnitOfMeasure);
  // Takes its step back from the processor.
  ~TWorkTableScript();
  TWorkTableScript(const TWorkTableScript&) = delete;
  TWorkTableScript& operator=(const TWorkTableScript&) = delete;
  // Runs the script for the customer `Ico` ("" for general prices).
  void Run(const std::string& Ico);
  const std::string& Text() const { return text_; }

 private:
  TDbSQLProcessor* processor_;
  TWorkTableOptions options_;
  std::string text_;
  std::string unit_;
  bool saved_ = false;
  int selectionAt_ = -1;  // the stock selection's statement index
};

// Drops every table of the workstation: the names listed by
// "show tables like "\_NN\_%"" that begin exactly with "_" + PcNumber + "_".
// Returns the number of tables dropped.
int RemoveWorkTables(TDbConnection* Connection, const std::string& PcNumber);
