#pragma once
// Collections: TCollection, an owning list of items of one item class, and
// TCollectionItem, the base of those items. A collection makes its items
// itself (through the item factory it was given), frees them with itself,
// and tells Update when its content changed, unless an update block is
// open. TOwnedCollection adds an owner (the component it belongs to), so
// that names and storage can find their way up.
//
// Thread rule: a collection and its items belong to one thread at a time.

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/classes.h"

class TCollection;

// What a collection tells Notify: an item joined it, or is leaving it.
enum TCollectionNotification { cnAdded, cnExtracting };

class TCollectionItem : public TPersistent {
 public:
  // Creates the item and appends it to `Collection` (when given).
  explicit TCollectionItem(TCollection* Collection);
  // Leaves the collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (null: none).
  void SetCollection(TCollection* Value);
  // The position in the collection, -1 without one.
  int Index() const;
  // Moves the item to another position (clipped to the collection).
  void SetIndex(int Value);
  // A number unique in the collection, kept for the item's life.
  int ID() const { return id_; }

  // The text that names the item in lists and messages; the base gives the
  // class name.
  virtual std::string DisplayName() const;
  // "<collection's name path>[<index>]".
  std::string GetNamePath() const override;

 protected:
  // Tells the collection the item changed (AllItems: the whole collection).
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<TCollectionItem*(TCollection* Collection)>;

  // `ItemClass` makes one new item in the collection it is given.
  explicit TCollection(TItemFactory ItemClass);
  // Frees the items.
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // The item at `Index`; EListError "List index out of bounds (%d)"
  // outside 0..Count-1.
  TCollectionItem* Items(int Index) const;
  // A new item at the end (Add) or at `Index` (Insert; EListError outside
  // 0..Count).
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  // Frees the item at `Index`.
  void Delete(int Index);
  // Frees every item (one update block).
  void Clear();
  // The item with that ID, or null.
  TCollectionItem* FindItemID(int ID) const;

  // Copies a collection: clears this one and adds one item per source item,
  // each assigned from its source (one update block). Other sources go to
  // TPersistent::Assign.
  void Assign(TPersistent* Source) override;

  // Update blocks nest; the last EndUpdate calls Changed.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // The object the collection belongs to; the base has none.
  virtual TPersistent* Owner() const { return nullptr; }
  // "<owner's name path>.<property name>" when the owner is known, else the
  // class name. The property name is set by the owner (SetPropName).
  std::string GetNamePath() const override;
  void SetPropName(const std::string& Value) { propName_ = Value; }

 protected:
  // Runs Update(nullptr) unless an update block is open.
  void Changed();
  // Told after a change: the item that changed, or null for many.
  virtual void Update(TCollectionItem* Item);
  // Told when an item has joined the collection or is about to leave it
  // (also inside update blocks); the base does nothing.
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TItemFactory itemClass_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
  std::string propName_;
};

class TOwnedCollection : public TCollection {
 public:
  TOwnedCollection(TPersistent* AOwner, TItemFactory ItemClass)
      : TCollection(std::move(ItemClass)), owner_(AOwner) {}
  TPersistent* Owner() const override { return owner_; }

 private:
  TPersistent* owner_;
};

// The factory of an item class T (constructible from a TCollection*).
template <class T>
TCollection::TItemFactory CollectionItemClass() {
  return [](TCollection* c) -> TCollectionItem* { return new T(c); };
}
