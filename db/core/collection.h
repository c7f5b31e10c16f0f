#pragma once
// TDbCollection: the layer's list of interface references. It holds one
// reference on each item and searches linearly (see IDbCollection).

#include <string>
#include <vector>

#include "db/core/collection_interfaces.h"

class TDbCollection : public TDbAbstractObject, public virtual IDbCollection {
 public:
  TDbCollection() = default;

  Ref<IInterface> Get(int Index) override;
  void Put(int Index, const Ref<IInterface>& Item) override;
  int IndexOf(const Ref<IInterface>& Item) override;
  int GetCount() override { return count_; }
  Ref<IDbIterator> GetIterator() override;
  Ref<IInterface> First() override;
  Ref<IInterface> Last() override;
  int Add(const Ref<IInterface>& Item) override;
  void Insert(int Index, const Ref<IInterface>& Item) override;
  int Remove(const Ref<IInterface>& Item) override;
  void Exchange(int Index1, int Index2) override;
  void Delete(int Index) override;
  void Clear() override;
  bool Contains(const Ref<IInterface>& Item) override;
  bool ContainsAll(const Ref<IDbCollection>& Col) override;
  bool AddAll(const Ref<IDbCollection>& Col) override;
  bool RemoveAll(const Ref<IDbCollection>& Col) override;

  // A new collection with the same items in order; items that implement
  // IDbClonnable are replaced by their clones, the others are shared.
  Ref<IDbObject> Clone() override;
  // "[" + the items' texts joined with "," + "]".
  std::string ToString() override;

 private:
  void CheckIndex(int Index) const;
  void Grow();
  void SetCapacity(int NewCapacity);
  void SetCount(int NewCount);

  // Slots 0 .. count-1 hold the items, the rest up to the capacity are null.
  std::vector<Ref<IInterface>> items_;
  int count_ = 0;
};
