#pragma once
// TDbHashMap: a map of interface references kept as two parallel lists (key i
// belongs to value i). Lookups scan the key list with IndexOf, so keys that
// implement IDbEquatable are found by value, others by identity.

#include "db/core/collection_interfaces.h"

class TDbHashMap : public TDbAbstractObject, public virtual IDbHashMap {
 public:
  TDbHashMap();

  Ref<IInterface> Get(const Ref<IInterface>& Key) override;
  void Put(const Ref<IInterface>& Key, const Ref<IInterface>& Value) override;
  Ref<IDbCollection> GetKeys() override { return read_only_keys_; }
  Ref<IDbCollection> GetValues() override { return read_only_values_; }
  int GetCount() override;
  bool Remove(const Ref<IInterface>& Key) override;
  void Clear() override;

  // A new map over clones of the key and value lists.
  Ref<IDbObject> Clone() override;

 private:
  TDbHashMap(const Ref<IDbCollection>& Keys, const Ref<IDbCollection>& Values);

  Ref<IDbCollection> keys_;
  Ref<IDbCollection> read_only_keys_;
  Ref<IDbCollection> values_;
  Ref<IDbCollection> read_only_values_;
};
