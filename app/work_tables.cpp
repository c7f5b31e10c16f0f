#include "app/work_tables.h"

#include <vector>

#include "app/fixed_name_file.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/sql_processor.h"
#include "db/components/sql_strings.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The statements of the lock time: three statements.
constexpr int kLockTimeStatements = 3;
// Statements before the lock time: the three drops.
constexpr int kLeadingDrops = 3;

// The engine the script's tables are made in. They are the workstation's
// own scratch tables, rebuilt by every run and never part of a
// transaction, so they need none of the transactional engine's undo and
// log work: the seven "update ... where ... is null" statements that
// rewrite the whole selection take several times longer there. A server
// without the engine keeps its default one.
constexpr const char* kWorkTableEngine = "Aria";

// Makes the session's new tables use the work-table engine while it lives,
// then gives the session its default back.
class TWorkTableEngine {
 public:
  explicit TWorkTableEngine(TDbConnection* Connection) : connection_(Connection) {
    try {
      RunStatement(connection_, std::string("set session default_storage_engine = ") +
                                    kWorkTableEngine);
      set_ = true;
    } catch (const std::exception&) {
      // The server has no such engine: the tables take its default.
    }
  }
  ~TWorkTableEngine() {
    if (!set_) return;
    try {
      RunStatement(connection_, "set session default_storage_engine = default");
    } catch (...) {
      // A connection lost under the script: the next session starts with
      // the server's default anyway.
    }
  }
  TWorkTableEngine(const TWorkTableEngine&) = delete;
  TWorkTableEngine& operator=(const TWorkTableEngine&) = delete;

 private:
  TDbConnection* connection_;
  bool set_ = false;
};

}  // namespace

void RunStartupStatements(TDbConnection* Connection, const std::string& WorkPrefix) {
  RunStatement(Connection, "drop table if exists " + WorkPrefix + "_psmes");
  RunStatement(Connection, "create table " + WorkPrefix + "_psmes select * from ksmes limit 1, 0");
}

bool TableExists(TDbConnection* Connection, const std::string& Database, const std::string& Table) {
  for (const std::string& name :
       FirstColumn(Connection, "show table status from " + QuoteIdentifier(Database)))
    if (name == Table) return true;
  return false;
}

void DeduplicatePriceTable(TDbConnection* Connection, const std::string& Table,
                           const std::string& WorkPrefix) {
  const std::string scratch = WorkPrefix + "_kdup";
  RunStatement(Connection, "drop temporary table if exists " + scratch);
  Connection->StartTransaction();
  try {
    RunStatement(Connection, "create temporary table " + scratch + " select * from " + Table +
                                 " group by ico, druh, odruda, stupen having count(*) > 1");
    RunStatement(Connection, "delete " + Table + " from " + Table + " join " + scratch + " d on " +
                                 Table + ".ico <=> d.ico and " + Table + ".druh <=> d.druh and " +
                                 Table + ".odruda <=> d.odruda and " + Table +
                                 ".stupen <=> d.stupen");
    RunStatement(Connection, "insert into " + Table + " select * from " + scratch);
    Connection->Commit();
  } catch (...) {
    try {
      Connection->Rollback();
    } catch (...) {
      // The connection closed under the rollback: the server discards it.
    }
    throw;
  }
  RunStatement(Connection, "drop temporary table if exists " + scratch);
}

std::string BuildWorkTableScript(const TWorkTableOptions& Options) {
  const std::string& P = Options.WorkPrefix;
  const std::string& T = Options.PriceTable;
  const std::string Q = "\"";
  std::string s;
  s += "drop table if exists " + P + "_kvyber;\n";
  s += "drop table if exists " + P + "_kvyber2;\n";
  s += "drop table if exists " + P + "_dov;\n";
  if (Options.RecordLockTime) {
    s += "drop table if exists " + P + "_kzmeny;\n";
    s += "create table " + P + "_kzmeny (kdy datetime not null);\n";
    s += "insert into " + P + "_kzmeny set kdy = " + Q +
         FormatDateTime("yyyy-mm-dd hh:nn:ss", Options.StartTime) + Q + ";\n";
  }
  s += "create table " + P +
       "_kvyber select skarta.partiecela, skarta.lomeni, skarta.nc, (skarta.zustatek - "
       "skarta.rezervace) as dzustatek,\n"
       "skarta.nomenkla,\n"
       "cenik.naz_dru, cenik.naz_odru, cenik.stupen, cenik.druh, cenik.odruda from skarta left "
       "join cenik\n"
       "on (skarta.druh = cenik.druh and skarta.odruda = cenik.odruda and skarta.stupen = "
       "cenik.stupen)\n"
       "where\n"
       "length(skarta.partiecela) = 16 and skarta.druh <> 0 and skarta.odruda <> 0 and "
       "skarta.mj = :merj\n";
  if (Options.PurchaseAccess) s += "group by nomenkla\n";
  s += "order by naz_dru, naz_odru, stupen, dzustatek desc, nc;\n";
  s += "create table " + P + "_dov select " + T + ".*, " + Q + Q + " as naz_dru, " + Q + Q +
       " as naz_odru, " + P + "_kvyber.nomenkla as knomenkla\n";
  s += "from " + T + " left join " + P + "_kvyber on " + T + ".nomenkla = " + P +
       "_kvyber.nomenkla;\n";
  s += "insert into " + P + "_kvyber (nomenkla, druh, odruda, stupen,\n";
  s += "naz_dru, naz_odru) select nomenkla, druh, odruda, stupen,\n";
  s += "naz_dru, naz_odru from " + P + "_dov where ico = :ico and knomenkla is null;\n";
  s += "drop table if exists " + P + "_dov;\n";
  s += "create table " + P + "_kvyber2 select " + P + "_kvyber.*, " + T + ".pc, " + T + ".ec,\n";
  s += T + ".ncd, " + T + ".nch, " + T + ".ncd2, " + T + ".nch2, " + T + ".ncpopis from " + P +
       "_kvyber left join " + T + " on\n";
  s += "(" + P + "_kvyber.druh = " + T + ".druh and " + P + "_kvyber.odruda = " + T + ".odruda\n";
  s += "and " + P + "_kvyber.stupen = " + T +
       ".stupen and ico = :ico) order by naz_dru, naz_odru, stupen;\n";
  s += "update " + P +
       "_kvyber2 as a, cenik as b set a.naz_dru = b.naz_dru, a.naz_odru = b.naz_odru where "
       "a.nomenkla = b.nomenkla\n";
  s += "and a.partiecela = " + Q + Q + ";\n";
  for (const char* column : {"pc", "ec", "ncd", "nch", "ncd2", "nch2"})
    s += "update " + P + "_kvyber2 set " + column + " = 0 where " + column + " is null;\n";
  s += "update " + P + "_kvyber2 set ncpopis = " + Q + Q + " where ncpopis is null;\n";
  return s;
}

TWorkTableScript::TWorkTableScript(TDbSQLProcessor* Processor, const TWorkTableOptions& Options,
                                   const std::string& UnitOfMeasure)
    : processor_(Processor), options_(Options), unit_(UnitOfMeasure) {
  text_ = BuildWorkTableScript(options_);
  selectionAt_ = kLeadingDrops + (options_.RecordLockTime ? kLockTimeStatements : 0);
  processor_->SetDelimiter(";");
  processor_->Script()->SetText(text_);
  processor_->AfterExecute = [this](TDbSQLProcessor* processor, int32_t index) {
    if (index != selectionAt_) return;
    // The next statement joins every price row to the stock selection by
    // catalogue number: without a key on it the server compares each price
    // row with each batch (minutes at tens of thousands of batches).
    RunStatement(processor->Connection(),
                 "alter table " + QuoteIdentifier(options_.WorkPrefix + "_kvyber") +
                     " add index (nomenkla)");
    // The price tables are de-duplicated right after the stock selection,
    // in a transaction of their own, as the script's next step.
    if (options_.DeduplicateSale)
      DeduplicatePriceTable(processor->Connection(), "kceny", options_.WorkPrefix);
    if (options_.DeduplicatePurchase)
      DeduplicatePriceTable(processor->Connection(), "kcenyn", options_.WorkPrefix);
  };
}

TWorkTableScript::~TWorkTableScript() { processor_->AfterExecute = nullptr; }

void TWorkTableScript::Run(const std::string& Ico) {
  processor_->ParamByName("ico")->SetAsString(Ico);
  processor_->ParamByName("merj")->SetAsString(unit_);
  if (!saved_) {
    WriteFixedNameFile("tt.txt", Cp1250ToUtf8(processor_->Script()->Text()));
    saved_ = true;
  }
  TWorkTableEngine engine(processor_->Connection());
  processor_->Execute();
}

int RemoveWorkTables(TDbConnection* Connection, const std::string& PcNumber) {
  const std::string prefix = "_" + PcNumber + "_";
  int dropped = 0;
  for (const std::string& table :
       FirstColumn(Connection, "show tables like \"\\_" + PcNumber + "\\_%\"")) {
    if (table.compare(0, prefix.size(), prefix) != 0) continue;
    RunStatement(Connection, "drop table if exists " + QuoteIdentifier(table));
    ++dropped;
  }
  return dropped;
}
