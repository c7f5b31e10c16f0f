#pragma once
// TDbUnmodifiableCollection: a read-only view of another collection. Reading
// operations are passed to the wrapped collection; changing operations raise
// EInvalidOperation "The operation is not allowed on not changeable
// collections" and change nothing.

#include <string>

#include "db/core/collection_interfaces.h"

class TDbUnmodifiableCollection : public TDbAbstractObject, public virtual IDbCollection {
 public:
  explicit TDbUnmodifiableCollection(const Ref<IDbCollection>& Collection);

  Ref<IInterface> Get(int Index) override;
  void Put(int Index, const Ref<IInterface>& Item) override;
  int IndexOf(const Ref<IInterface>& Item) override;
  int GetCount() override;
  // An iterator over this view.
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

  // A new view over the same wrapped collection (not a copy of it).
  Ref<IDbObject> Clone() override;
  std::string ToString() override;

 private:
  [[noreturn]] static void RaiseImmutable();

  Ref<IDbCollection> collection_;
};
