// TList keeps its items in a vector and its capacity as a separate number, so
// the growth steps and capacity errors behave as the list's contract says
// whatever the vector does underneath.

#include "platform/rtl/lists.h"

#include <algorithm>

#include "platform/rtl/format.h"

// Implements a list of untyped pointers and a variant that can own the objects in it. Add, Insert,
// Delete, Extract and SetItems change the vector first and then call the virtual Notify, which is
// where TObjectList frees items. Remove, Pack, SetCount and Clear take items out through Delete,
// so they notify too. The count stays within capacity_, because adding grows the capacity first
// and SetCapacity refuses a value below the count.
TList::~TList() { Clear(); }

void TList::Error(const char* Msg, int Data) { throw EListError(Format(Msg, Data)); }

void TList::Grow() {
  // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, then grows by a quarter: 76 + 19 = 95.
  int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

int TList::Add(void* Item) {
  int index = Count();
  if (index == capacity_) Grow();
  items_.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return index;
}

void TList::Insert(int Index, void* Item) {
  // An index equal to the count is allowed and appends.
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  if (Count() == capacity_) Grow();
  items_.insert(items_.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  void* item = items_[static_cast<std::size_t>(Index)];
  // The item leaves the list before Notify, so code run by the notification, such as an object's
  // destructor, no longer finds it here.
  items_.erase(items_.begin() + Index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* Item) {
  int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* Item) {
  int index = IndexOf(Item);
  if (index < 0) return nullptr;
  void* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  // Reported as lnExtracted, not lnDeleted, so an owning TObjectList does not free the item and
  // the caller takes it over.
  Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() {
  // The items must go first, since SetCapacity(0) raises an error while the list still holds some.
  SetCount(0);
  SetCapacity(0);
}

void TList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error("List index out of bounds (%d)", Index1);
  if (Index2 < 0 || Index2 >= Count()) Error("List index out of bounds (%d)", Index2);
  std::swap(items_[static_cast<std::size_t>(Index1)], items_[static_cast<std::size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (CurIndex < 0 || CurIndex >= Count()) Error("List index out of bounds (%d)", CurIndex);
  if (NewIndex < 0 || NewIndex >= Count()) Error("List index out of bounds (%d)", NewIndex);
  auto cur = items_.begin() + CurIndex;
  auto dest = items_.begin() + NewIndex;
  // The items between the two places shift by one. With A B C D, Move(0, 2) gives B C A D and
  // Move(3, 1) gives A D B C.
  if (CurIndex < NewIndex)
    std::rotate(cur, cur + 1, dest + 1);
  else
    std::rotate(dest, cur, cur + 1);
}

void TList::Pack() {
  // Runs backwards so that a removal shifts only places already checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!items_[static_cast<std::size_t>(i)]) Delete(i);
}

namespace {

// Hoare partitioning around the middle item, recursing into the left part
// and looping over the right one. The bounds guards only matter for a
// compare function that is not consistent; they keep it inside the list.
void QuickSort(std::vector<void*>& list, int L, int R, const TListSortCompare& compare) {
  do {
    int i = L;
    int j = R;
    void* p = list[static_cast<std::size_t>((L + R) >> 1)];
    do {
      while (i < R && compare(list[static_cast<std::size_t>(i)], p) < 0) ++i;
      while (j > L && compare(list[static_cast<std::size_t>(j)], p) > 0) --j;
      // Swapping also when i equals j moves both indexes past each other and ends the loop. Equal
      // items may change their relative order.
      if (i <= j) {
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSort(list, L, j, compare);
    L = i;
  } while (L < R);
}

}  // namespace

void TList::Sort(const TListSortCompare& Compare) {
  if (Count() > 1 && Compare) QuickSort(items_, 0, Count() - 1, Compare);
}

void TList::SetCount(int NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error("List count out of bounds (%d)", NewCount);
  if (NewCount > capacity_) SetCapacity(NewCount);
  // Growing fills with nulls and sends no notification; shrinking deletes from the end, notifying
  // for each item that is not null.
  if (NewCount > Count())
    items_.resize(static_cast<std::size_t>(NewCount), nullptr);
  else
    for (int i = Count() - 1; i >= NewCount; --i) Delete(i);
}

void TList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count() || NewCapacity > MaxListSize)
    Error("List capacity out of bounds (%d)", NewCapacity);
  if (NewCapacity == capacity_) return;
  // Zero releases the vector's memory, while a smaller nonzero capacity only changes the number.
  if (NewCapacity == 0) {
    std::vector<void*>().swap(items_);
  } else if (NewCapacity > capacity_) {
    items_.reserve(static_cast<std::size_t>(NewCapacity));
  }
  capacity_ = NewCapacity;
}

void* TList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  return items_[static_cast<std::size_t>(Index)];
}

void TList::SetItems(int Index, void* Item) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  void* old = items_[static_cast<std::size_t>(Index)];
  // Storing the same pointer again must do nothing, or an owning list would free an object it
  // still holds.
  if (old == Item) return;
  items_[static_cast<std::size_t>(Index)] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

// --- TObjectList -------------------------------------------------------------------

TObjectList::~TObjectList() {
  // ~TList cannot reach this class's Notify any more; free the items here.
  Clear();
}

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // Items of an owning list must be stored as TObject pointers, as the cast from void* adjusts no
  // address. An item replaced through SetItems is freed here as well.
  if (owns_objects_ && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
  TList::Notify(Ptr, Action);
}
