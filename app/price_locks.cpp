/*
 * Decides which workstation may store prices, with the existence of a table as the lock.
 * TakePriceLocks at start-up and RetakePriceLocks after a reconnect both hold a TStartupLock from
 * the first check to the last create, so no other workstation can step in between. Inside it,
 * ReadLockHolder finds the holder and StoringAllowed judges it by the holder's text.
 * ReadLockHolder takes no named lock itself, so an answer read outside those two functions may be
 * outdated at once.
 */
#include "app/price_locks.h"

#include <vector>

#include "app/sql_helpers.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace {

// The PC number of a lock table "_NN_zsmes" listed by the pattern (two
// characters between the underscores).
std::string PcOfTable(const std::string& table) { return table.substr(1, 2); }

// The holder's lock time, "čas neznámý" when its table is missing or empty.
std::string LockTime(TDbConnection* connection, const std::string& pc) {
  const std::string table = "_" + pc + "_kzmeny";
  // The PC number comes from a listed table name: it is bound, not pasted.
  const std::vector<std::string> found = FirstColumn(
      connection,
      "select count(*) from information_schema.tables where table_schema = database() and "
      "table_name = :t",
      {{"t", table}});
  // The count arrives as text. Selecting from a missing table would raise an error, so its
  // existence is settled first.
  if (found.empty() || found[0] == "0") return "čas neznámý";
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(connection);
  // The text holds no parameters; with the check off, nothing in it is searched for ":name" marks.
  query.SetParamCheck(false);
  query.SQL()->SetText("select kdy from " + QuoteIdentifier(table));
  query.Open();
  std::string text = "čas neznámý";
  if (!query.IsEmpty())
    text = FormatDateTime("dd.mm.yyyy hh:nn:ss", query.FieldByName("kdy")->AsDateTime());
  query.Close();
  return text;
}

// Takes the database's start-up lock for the life of the object.
class TStartupLock {
 public:
  // The server's named locks span all its databases, so the name includes the database. The prefix
  // takes 21 of the 64 characters; two databases alike in their first 43 share a lock and merely
  // wait for each other.
  TStartupLock(TDbConnection* connection, const std::string& database)
      // The server's lock names have at most 64 characters.
      : connection_(connection), name_(("mixolvar.price_locks." + database).substr(0, 64)) {
    const std::vector<std::string> got =
        FirstColumn(connection_, "select get_lock(:name, 30)", {{"name", name_}});
    // get_lock gives 1 when taken, 0 after 30 seconds of waiting and null on an error; the last
    // two both throw. As the constructor then has not finished, the destructor does not run and
    // releases nothing.
    if (got.empty() || got[0] != "1")
      throw Exception("Nelze zjistit stav zámků cen: jiné PC právě spouští program.");
  }
  ~TStartupLock() {
    // An exception leaving a destructor would end the program, so a failed release is swallowed.
    try {
      FirstColumn(connection_, "select release_lock(:name)", {{"name", name_}});
    } catch (...) {
      // The server drops the lock with the session anyway.
    }
  }
  // A copy would release the lock while the first object still relies on it.
  TStartupLock(const TStartupLock&) = delete;
  TStartupLock& operator=(const TStartupLock&) = delete;

 private:
  TDbConnection* connection_;
  std::string name_;
};

}  // namespace

const char* LockTableSuffix(TPriceLockKind Kind) { return Kind == plSale ? "_zsmes" : "_vsmes"; }

TLockHolder ReadLockHolder(TDbConnection* Connection, TPriceLockKind Kind,
                           const std::string& OwnPcNumber) {
  // The pattern becomes \___\_zsmes: an escaped underscore, two free characters, and the suffix's
  // own underscore, escaped by the last backslash. So "_01_zsmes" matches and "_123_zsmes" does
  // not.
  const std::vector<std::string> tables = FirstColumn(
      Connection, std::string("show tables like \"\\___\\") + LockTableSuffix(Kind) + "\"");
  std::string pc;
  for (const std::string& table : tables) {
    // The own table is passed over first, so a leftover one cannot hide another holder: with _01
    // and _03 listed, PC 01 gets 03 as the answer.
    if (PcOfTable(table) == OwnPcNumber) continue;
    pc = PcOfTable(table);
    break;
  }
  if (pc.empty()) {
    for (const std::string& table : tables)
      if (PcOfTable(table) == OwnPcNumber) pc = OwnPcNumber;
  }
  TLockHolder holder;
  if (pc.empty()) return holder;
  holder.PcNumber = pc;
  const std::vector<std::string> names =
      FirstColumn(Connection, "select jmeno from dealertopc where pc = :pc", {{"pc", pc}});
  // The text has to begin with the PC number, since StoringAllowed compares its first two
  // characters.
  holder.Text =
      pc + ", " + (names.empty() ? std::string() : names[0]) + ", od: " + LockTime(Connection, pc);
  return holder;
}

bool StoringAllowed(const TLockHolder& Holder, const std::string& OwnPcNumber) {
  // Exactly two characters are compared, so the own number must be written with two, "01" and not
  // "1".
  return Holder.Text.empty() || Holder.Text.substr(0, 2) == OwnPcNumber;
}

TPriceLocks TakePriceLocks(TDbConnection* Connection, const std::string& Database,
                           const std::string& OwnPcNumber, bool SaleWrite, bool PurchaseWrite) {
  // Declared first and so destroyed last: the named lock covers every step below and is released
  // also when a statement throws.
  TStartupLock guard(Connection, Database);
  TPriceLocks locks;
  if (SaleWrite) {
    locks.SaleChecked = true;
    locks.SaleHolder = ReadLockHolder(Connection, plSale, OwnPcNumber);
    // The holder stays as found before taking: a lock that was free keeps an empty holder although
    // this workstation now has it.
    locks.SaleAllowed = StoringAllowed(locks.SaleHolder, OwnPcNumber);
  }
  if (PurchaseWrite) {
    locks.PurchaseChecked = true;
    locks.PurchaseHolder = ReadLockHolder(Connection, plPurchase, OwnPcNumber);
    locks.PurchaseAllowed = StoringAllowed(locks.PurchaseHolder, OwnPcNumber);
  }
  const std::string prefix = "_" + OwnPcNumber;
  // Both own tables go, whatever the rights, so that a leftover from an earlier run does not keep
  // others out of a lock this workstation no longer takes.
  RunStatement(Connection, "drop table if exists " + prefix + "_zsmes");
  RunStatement(Connection, "drop table if exists " + prefix + "_vsmes");
  // "limit 1, 0" skips one row and takes none, so the new table has the columns of ksmes and no
  // rows; its existence is all that counts.
  if (SaleWrite && locks.SaleAllowed)
    RunStatement(Connection, "create table " + prefix + "_zsmes select * from ksmes limit 1, 0");
  if (PurchaseWrite && locks.PurchaseAllowed)
    RunStatement(Connection, "create table " + prefix + "_vsmes select * from ksmes limit 1, 0");
  return locks;
}

TPriceLocks RetakePriceLocks(TDbConnection* Connection, const std::string& Database,
                             const std::string& OwnPcNumber, const TPriceLocks& Held) {
  TStartupLock guard(Connection, Database);
  // The work is done on a copy, which the lambda changes through its references; Held itself stays
  // as passed.
  TPriceLocks locks = Held;
  const std::string prefix = "_" + OwnPcNumber;
  auto retake = [&](TPriceLockKind kind, bool checked, TLockHolder& holder, bool& allowed) {
    if (!checked || !allowed) return;
    const std::string own = prefix + LockTableSuffix(kind);
    const std::vector<std::string> found = FirstColumn(
        Connection,
        "select count(*) from information_schema.tables where table_schema = database() and "
        "table_name = :t",
        {{"t", own}});
    if (!found.empty() && found[0] != "0") return;  // still held
    // The own table is gone at this point, so the holder is another workstation or nobody. In the
    // first case allowed turns false and the holder tells the caller who took the lock.
    holder = ReadLockHolder(Connection, kind, OwnPcNumber);
    allowed = StoringAllowed(holder, OwnPcNumber);
    if (allowed) RunStatement(Connection, "create table " + own + " select * from ksmes limit 1, 0");
  };
  // The two locks are judged apart: one may be kept while the other is refused.
  retake(plSale, locks.SaleChecked, locks.SaleHolder, locks.SaleAllowed);
  retake(plPurchase, locks.PurchaseChecked, locks.PurchaseHolder, locks.PurchaseAllowed);
  return locks;
}

std::string LockRefusedMessage(const TLockHolder& Holder) {
  // Meant for a lock that is taken; a free lock has an empty text and would name no PC.
  return "Nelze ukládat ceny, ceny uzamčeny!\r\nAktivní PC: " + Holder.Text + "!";
}
