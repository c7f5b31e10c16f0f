// TDbIterator: reads the collection's count at every step.

#include "db/core/iterator.h"

TDbIterator::TDbIterator(const Ref<IDbCollection>& Collection) : collection_(Collection) {}

bool TDbIterator::HasNext() { return position_ < collection_->GetCount(); }

Ref<IInterface> TDbIterator::Next() {
  if (position_ >= collection_->GetCount()) return nullptr;
  return collection_->Get(position_++);
}
