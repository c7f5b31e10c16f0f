// TDbCollection keeps its items in a vector sized to the capacity, grown by
// the platform list's rule, so the count and capacity limits and the errors
// match those of the platform's lists.

#include "db/core/collection.h"

#include <utility>

#include "db/core/iterator.h"
#include "db/core/messages.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"

namespace {

[[noreturn]] void RaiseListError(const char* message, int value) {
  throw EListError(Format(message, value));
}

}  // namespace

// Checks against the count, not the vector's size, which is the capacity. Slots from count_ up
// exist but hold null and are not items.
void TDbCollection::CheckIndex(int Index) const {
  if (Index < 0 || Index >= count_) RaiseListError(SListIndexError, Index);
}

void TDbCollection::Grow() {
  const int capacity = static_cast<int>(items_.size());
  // From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4, then of 16, then a
  // quarter of the current size.
  const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
  SetCapacity(capacity + delta);
}

void TDbCollection::SetCapacity(int NewCapacity) {
  if (NewCapacity < count_ || NewCapacity > MaxListSize) {
    RaiseListError(SListCapacityError, NewCapacity);
  }
  items_.resize(static_cast<size_t>(NewCapacity));
  // Resizing a vector to zero keeps its memory, so giving it back is asked for separately.
  if (NewCapacity == 0) items_.shrink_to_fit();
}

// Raising the count adds null items and grows the capacity to exactly NewCount, without spare
// room.
void TDbCollection::SetCount(int NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) RaiseListError(SListCountError, NewCount);
  if (NewCount > static_cast<int>(items_.size())) SetCapacity(NewCount);
  // Shrinking releases the items beyond the new count.
  for (int i = NewCount; i < count_; ++i) items_[static_cast<size_t>(i)] = nullptr;
  count_ = NewCount;
}

Ref<IInterface> TDbCollection::Get(int Index) {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)];
}

void TDbCollection::Put(int Index, const Ref<IInterface>& Item) {
  CheckIndex(Index);
  items_[static_cast<size_t>(Index)] = Item;
}

// A null Item is never found, even when the collection holds nulls. The sought item's own Equals
// decides, so it must accept null entries; a boxed 1 finds a boxed "1".
int TDbCollection::IndexOf(const Ref<IInterface>& Item) {
  if (count_ == 0 || !Item) return -1;
  Ref<IDbEquatable> equatable;
  if (Supports<IDbEquatable>(Item, equatable)) {
    for (int i = 0; i < count_; ++i) {
      if (equatable->Equals(items_[static_cast<size_t>(i)])) return i;
    }
  } else {
    const void* identity = Identity(Item.Get());
    for (int i = 0; i < count_; ++i) {
      if (Identity(items_[static_cast<size_t>(i)].Get()) == identity) return i;
    }
  }
  return -1;
}

Ref<IDbIterator> TDbCollection::GetIterator() {
  // The count of an object starts at 0, so the collection must already be held by a Ref here;
  // otherwise it would be deleted when the last reference made for the iterator goes.
  return Ref<IDbIterator>(new TDbIterator(Ref<IDbCollection>(this)));
}

Ref<IInterface> TDbCollection::First() { return Get(0); }

// On an empty collection this asks for index -1 and raises EListError, as First does with index 0.
Ref<IInterface> TDbCollection::Last() { return Get(count_ - 1); }

int TDbCollection::Add(const Ref<IInterface>& Item) {
  if (count_ == static_cast<int>(items_.size())) Grow();
  items_[static_cast<size_t>(count_)] = Item;
  return count_++;
}

void TDbCollection::Insert(int Index, const Ref<IInterface>& Item) {
  // Index may equal the count, which appends; CheckIndex would refuse that.
  if (Index < 0 || Index > count_) RaiseListError(SListIndexError, Index);
  if (count_ == static_cast<int>(items_.size())) Grow();
  // Move the references up one place; the free slot at the end is null.
  for (int i = count_; i > Index; --i) {
    items_[static_cast<size_t>(i)] = std::move(items_[static_cast<size_t>(i - 1)]);
  }
  items_[static_cast<size_t>(Index)] = Item;
  ++count_;
}

// Takes out the first match only and returns the place it had, or -1.
int TDbCollection::Remove(const Ref<IInterface>& Item) {
  const int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void TDbCollection::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  items_[static_cast<size_t>(Index1)].Swap(items_[static_cast<size_t>(Index2)]);
}

void TDbCollection::Delete(int Index) {
  CheckIndex(Index);
  Ref<IInterface> removed = std::move(items_[static_cast<size_t>(Index)]);
  for (int i = Index; i < count_ - 1; ++i) {
    items_[static_cast<size_t>(i)] = std::move(items_[static_cast<size_t>(i + 1)]);
  }
  --count_;
  // `removed` is released last, after the collection is consistent again, so
  // a destructor that looks at this collection sees it whole.
}

void TDbCollection::Clear() {
  // The count must drop first, since SetCapacity refuses a capacity below it.
  SetCount(0);
  SetCapacity(0);
}

bool TDbCollection::Contains(const Ref<IInterface>& Item) { return IndexOf(Item) >= 0; }

bool TDbCollection::ContainsAll(const Ref<IDbCollection>& Col) {
  const int count = Col->GetCount();
  // An empty Col gives false, not the true one might expect of an empty set.
  if (count == 0) return false;
  for (int i = 0; i < count; ++i) {
    if (!Contains(Col->Get(i))) return false;
  }
  return true;
}

bool TDbCollection::AddAll(const Ref<IDbCollection>& Col) {
  // The count is read once, so adding a collection to itself doubles it instead of running on
  // without end.
  const int count = Col->GetCount();
  for (int i = 0; i < count; ++i) Add(Col->Get(i));
  return count > 0;
}

bool TDbCollection::RemoveAll(const Ref<IDbCollection>& Col) {
  bool removed = false;
  const int count = Col->GetCount();
  for (int i = 0; i < count; ++i) {
    // One match goes per entry of Col: taking [a] from [a, a] leaves one a.
    if (Remove(Col->Get(i)) >= 0) removed = true;
  }
  return removed;
}

Ref<IDbObject> TDbCollection::Clone() {
  Ref<TDbCollection> copy(new TDbCollection());
  for (int i = 0; i < count_; ++i) {
    const Ref<IInterface>& item = items_[static_cast<size_t>(i)];
    Ref<IDbClonnable> clonnable;
    // Only items marked as clonable are copied; the others are shared between both collections.
    if (Supports<IDbClonnable>(item, clonnable)) {
      copy->Add(clonnable->Clone());
    } else {
      copy->Add(item);
    }
  }
  return copy;
}

std::string TDbCollection::ToString() {
  std::string result = "[";
  for (int i = 0; i < count_; ++i) {
    if (i > 0) result += ',';
    const Ref<IInterface>& item = items_[static_cast<size_t>(i)];
    Ref<IDbObject> object;
    // Items without a text form of their own appear as their address; an empty collection gives
    // "[]".
    if (Supports<IDbObject>(item, object)) {
      result += object->ToString();
    } else {
      result += Format("<%p>", Identity(item.Get()));
    }
  }
  result += ']';
  return result;
}
