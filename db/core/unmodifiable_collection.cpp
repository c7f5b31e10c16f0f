// TDbUnmodifiableCollection: reads pass through, changes are refused.

#include "db/core/unmodifiable_collection.h"

#include "db/core/iterator.h"
#include "db/core/messages.h"
#include "platform/rtl/exceptions.h"

// Wraps a collection so that reads go straight to it while every changing method raises before
// touching anything. Nothing is copied: the view shares the wrapped collection by reference, so
// changes made to that collection through another reference show up here at once. The constructor
// does not check its argument, and the reads call through the reference directly, so it must not
// be null.
TDbUnmodifiableCollection::TDbUnmodifiableCollection(const Ref<IDbCollection>& Collection)
    : collection_(Collection) {}

void TDbUnmodifiableCollection::RaiseImmutable() {
  throw EInvalidOperation(SImmutableOpIsNotAllowed);
}

Ref<IInterface> TDbUnmodifiableCollection::Get(int Index) { return collection_->Get(Index); }

void TDbUnmodifiableCollection::Put(int, const Ref<IInterface>&) { RaiseImmutable(); }

int TDbUnmodifiableCollection::IndexOf(const Ref<IInterface>& Item) {
  return collection_->IndexOf(Item);
}

int TDbUnmodifiableCollection::GetCount() { return collection_->GetCount(); }

Ref<IDbIterator> TDbUnmodifiableCollection::GetIterator() {
  // The iterator is given this view, not collection_, so whatever it reads passes through the
  // methods above and the wrapped collection is not handed out.
  return Ref<IDbIterator>(new TDbIterator(Ref<IDbCollection>(this)));
}

Ref<IInterface> TDbUnmodifiableCollection::First() { return collection_->First(); }

Ref<IInterface> TDbUnmodifiableCollection::Last() { return collection_->Last(); }

// No return statement is needed here or in the other refusing methods with a result, because
// RaiseImmutable is declared [[noreturn]].
int TDbUnmodifiableCollection::Add(const Ref<IInterface>&) { RaiseImmutable(); }

void TDbUnmodifiableCollection::Insert(int, const Ref<IInterface>&) { RaiseImmutable(); }

int TDbUnmodifiableCollection::Remove(const Ref<IInterface>&) { RaiseImmutable(); }

void TDbUnmodifiableCollection::Exchange(int, int) { RaiseImmutable(); }

void TDbUnmodifiableCollection::Delete(int) { RaiseImmutable(); }

void TDbUnmodifiableCollection::Clear() { RaiseImmutable(); }

bool TDbUnmodifiableCollection::Contains(const Ref<IInterface>& Item) {
  return collection_->Contains(Item);
}

bool TDbUnmodifiableCollection::ContainsAll(const Ref<IDbCollection>& Col) {
  return collection_->ContainsAll(Col);
}

bool TDbUnmodifiableCollection::AddAll(const Ref<IDbCollection>&) { RaiseImmutable(); }

bool TDbUnmodifiableCollection::RemoveAll(const Ref<IDbCollection>&) { RaiseImmutable(); }

Ref<IDbObject> TDbUnmodifiableCollection::Clone() {
  return Ref<IDbObject>(new TDbUnmodifiableCollection(collection_));
}

std::string TDbUnmodifiableCollection::ToString() { return collection_->ToString(); }
