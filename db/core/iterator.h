#pragma once
// TDbIterator: a forward cursor over a collection. It holds the collection
// for its lifetime and reads its current count at each step, so items added
// after its creation are still reached.

#include "db/core/collection_interfaces.h"

class TDbIterator : public TDbAbstractObject, public virtual IDbIterator {
 public:
  explicit TDbIterator(const Ref<IDbCollection>& Collection);

  bool HasNext() override;
  Ref<IInterface> Next() override;

 private:
  Ref<IDbCollection> collection_;
  int position_ = 0;
};
