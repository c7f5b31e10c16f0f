// TDbHashMap: parallel key and value lists with read-only views of each.

#include "db/core/hash_map.h"

#include "db/core/collection.h"
#include "db/core/unmodifiable_collection.h"

TDbHashMap::TDbHashMap()
    : TDbHashMap(Ref<IDbCollection>(new TDbCollection()), Ref<IDbCollection>(new TDbCollection())) {
}

// Each read-only view is built over the very list the map writes to, so the two lists are changed
// in place and not replaced.
TDbHashMap::TDbHashMap(const Ref<IDbCollection>& Keys, const Ref<IDbCollection>& Values)
    : keys_(Keys),
      read_only_keys_(new TDbUnmodifiableCollection(Keys)),
      values_(Values),
      read_only_values_(new TDbUnmodifiableCollection(Values)) {}

// A null result can mean an absent key or a stored null value.
Ref<IInterface> TDbHashMap::Get(const Ref<IInterface>& Key) {
  const int index = keys_->IndexOf(Key);
  return index >= 0 ? values_->Get(index) : nullptr;
}

void TDbHashMap::Put(const Ref<IInterface>& Key, const Ref<IInterface>& Value) {
  const int index = keys_->IndexOf(Key);
  if (index >= 0) {
    // The key already held keeps its place, and the equal one passed in is not stored.
    values_->Put(index, Value);
  } else {
    keys_->Add(Key);
    values_->Add(Value);
  }
}

int TDbHashMap::GetCount() { return keys_->GetCount(); }

bool TDbHashMap::Remove(const Ref<IInterface>& Key) {
  const int index = keys_->IndexOf(Key);
  if (index < 0) return false;
  // Both lists lose the same index; otherwise every later key would be paired with the wrong
  // value.
  keys_->Delete(index);
  values_->Delete(index);
  return true;
}

void TDbHashMap::Clear() {
  keys_->Clear();
  values_->Clear();
}

Ref<IDbObject> TDbHashMap::Clone() {
  return Ref<IDbObject>(new TDbHashMap(RefCast<IDbCollection>(keys_->Clone()),
                                       RefCast<IDbCollection>(values_->Clone())));
}
