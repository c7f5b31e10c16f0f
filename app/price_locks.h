#pragma once
// The price-writing locks. Customer prices are stored by one workstation at
// a time, one lock for sale prices and one for purchase bounds. A lock is
// the existence of an empty work table "_NN_zsmes" (sale) or "_NN_vsmes"
// (purchase), NN being the holding workstation's PC number; "_NN_kzmeny"
// holds the time the lock was taken.
//
// Testing and taking a lock happen under one server-wide named lock of the
// database, so two workstations starting at the same moment cannot both
// find a lock free, and a workstation that is refused creates no lock table
// of its own. A lock table of this workstation left behind by an earlier run
// counts as its own only when no other workstation holds that lock.
//
// Thread rule: user-interface thread (the connection component's).

#include <string>

class TDbConnection;

enum TPriceLockKind { plSale, plPurchase };

// The table suffix of a lock: "_zsmes" or "_vsmes".
const char* LockTableSuffix(TPriceLockKind Kind);

struct TLockHolder {
  // The holder's PC number; "" when the lock is free.
  std::string PcNumber;
  // "PC, name, od: dd.mm.yyyy hh:nn:ss"; "" when the lock is free. The name
  // is empty when dealertopc has no row for the PC; the time is "čas
  // neznámý" when the holder's lock-time table is missing or empty.
  std::string Text;
};

// The holder of the lock seen by the workstation `OwnPcNumber`: the first
// listed lock table of another workstation, else this workstation's own
// table, else none.
TLockHolder ReadLockHolder(TDbConnection* Connection, TPriceLockKind Kind,
                           const std::string& OwnPcNumber);

// Whether storing is allowed under that holder: the lock is free or its
// holder text begins with the own PC number.
bool StoringAllowed(const TLockHolder& Holder, const std::string& OwnPcNumber);

// What the start-up found and took.
struct TPriceLocks {
  bool SaleChecked = false, PurchaseChecked = false;
  TLockHolder SaleHolder, PurchaseHolder;
  bool SaleAllowed = false, PurchaseAllowed = false;
  // The holder of the last lock checked (purchase before sale), which
  // decides whether the lock time is recorded.
  const TLockHolder& LastHolder() const {
    static const TLockHolder none;
    return PurchaseChecked ? PurchaseHolder : SaleChecked ? SaleHolder : none;
  }
};

// Reads the holders of the locks the workstation may write and takes each
// that is free or its own: this workstation's lock tables are dropped, and
// created again only for a lock it may write and now holds. Everything
// happens under the database's named lock (waits up to 30 seconds for
// another workstation's start-up, else Exception with a Czech message).
TPriceLocks TakePriceLocks(TDbConnection* Connection, const std::string& Database,
                           const std::string& OwnPcNumber, bool SaleWrite, bool PurchaseWrite);

// After the connection was lost and made again: each lock the workstation
// held is kept while its lock table is still there; a missing one (a server
// that lost its tables) is taken again, under the same rules and named lock
// as at start-up, when it is free, and refused when another workstation
// took it meanwhile. Locks the workstation did not hold stay as they were.
TPriceLocks RetakePriceLocks(TDbConnection* Connection, const std::string& Database,
                             const std::string& OwnPcNumber, const TPriceLocks& Held);

// The message shown when storing is refused.
std::string LockRefusedMessage(const TLockHolder& Holder);
