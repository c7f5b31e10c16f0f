#pragma once
// The layer's containers of interface references: IDbCollection (an
// indexable, growable list), IDbIterator (a forward cursor over a collection)
// and IDbHashMap (a map kept as two parallel lists). Indexes are 0-based.
// Searches compare by the searched item's Equals when it implements
// IDbEquatable, otherwise by identity.

#include "db/core/abstract_object.h"

class IDbIterator : public virtual IDbObject {
 public:
  MX_INTERFACE_ID("{D964DDD0-2308-4D9B-BD36-5810632512F7}")
  // Whether Next has an item to give.
  virtual bool HasNext() = 0;
  // The next item, or null at the end (the position then stays).
  virtual Ref<IInterface> Next() = 0;
};
MX_REGISTER_INTERFACE(IDbIterator);

class IDbCollection : public virtual IDbClonnable {
 public:
  MX_INTERFACE_ID("{51417C87-F992-4CAD-BC53-CF3925DD6E4C}")
  // Index errors raise EListError "List index out of bounds (%d)".
  virtual Ref<IInterface> Get(int Index) = 0;
  virtual void Put(int Index, const Ref<IInterface>& Item) = 0;
  // The index of the first item that matches, or -1 (also for null).
  virtual int IndexOf(const Ref<IInterface>& Item) = 0;
  virtual int GetCount() = 0;
  virtual Ref<IDbIterator> GetIterator() = 0;
  virtual Ref<IInterface> First() = 0;
  virtual Ref<IInterface> Last() = 0;
  // Appends the item (null is stored as null) and returns its index.
  virtual int Add(const Ref<IInterface>& Item) = 0;
  // Inserts at 0 <= Index <= count.
  virtual void Insert(int Index, const Ref<IInterface>& Item) = 0;
  // Deletes the first matching item; its index, or -1 when none matched.
  virtual int Remove(const Ref<IInterface>& Item) = 0;
  virtual void Exchange(int Index1, int Index2) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual bool Contains(const Ref<IInterface>& Item) = 0;
  // False for an empty argument; otherwise whether every item is contained.
  virtual bool ContainsAll(const Ref<IDbCollection>& Col) = 0;
  // Appends every item; false when the argument was empty.
  virtual bool AddAll(const Ref<IDbCollection>& Col) = 0;
  // Removes every item of the argument; true when something was removed.
  virtual bool RemoveAll(const Ref<IDbCollection>& Col) = 0;
};
MX_REGISTER_INTERFACE(IDbCollection);

class IDbHashMap : public virtual IDbClonnable {
 public:
  MX_INTERFACE_ID("{782C64F4-AD09-4F56-AF2B-E4193A05BBCE}")
  // The value of the key, or null when the key is absent.
  virtual Ref<IInterface> Get(const Ref<IInterface>& Key) = 0;
  // Adds the key or replaces its value.
  virtual void Put(const Ref<IInterface>& Key, const Ref<IInterface>& Value) = 0;
  // Read-only views of the keys and values; the same views on every call,
  // following later changes of the map.
  virtual Ref<IDbCollection> GetKeys() = 0;
  virtual Ref<IDbCollection> GetValues() = 0;
  virtual int GetCount() = 0;
  // Deletes the key and its value; false when the key is absent.
  virtual bool Remove(const Ref<IInterface>& Key) = 0;
  virtual void Clear() = 0;
};
MX_REGISTER_INTERFACE(IDbHashMap);
