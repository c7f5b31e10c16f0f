#pragma once
// TCollection and TCollectionItem: an ordered list of items of one class that
// the collection owns (grid columns, header sections, title-bar buttons).
// Items are made by the collection (Add, Insert), know their collection and
// index, and tell the collection when they change, so that the component
// that holds the collection can react (repaint, relayout). A change made
// between BeginUpdate and the matching EndUpdate is reported once, as a
// change of all items, at the last EndUpdate.
//
// Form descriptions fill a collection in place: each item is added with Add
// and its published properties are set by name.

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/classes.h"

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting };

class TCollectionItem : public TPersistent {
 public:
  // Adds the new item at the end of `Collection` (none: a free item).
  explicit TCollectionItem(TCollection* Collection);
  // Takes the item out of its collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (at its end), or out of any.
  void SetCollection(TCollection* Value);
  // The position in the collection, -1 without one.
  int Index() const;
  // Moves the item to another position (clamped to the collection).
  virtual void SetIndex(int Value);
  // A number unique among the items ever added to the collection.
  int ID() const { return id_; }
  // The name shown for the item; the base gives the class name.
  virtual std::string DisplayName() const;
  std::string GetNamePath() const override;

 protected:
  // Tells the collection that this item (or, with AllItems, the whole
  // collection) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;

  // `Factory` makes one item of the collection's item class and adds it
  // (by constructing it with the collection).
  explicit TCollection(TItemFactory Factory);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
  TCollectionItem* Items(int Index) const;
  TCollectionItem* Add();
  // A new item at Index (0 .. Count).
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  // The item with that ID, or null.
  TCollectionItem* FindItemID(int ID) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies another collection of the same item class: as many items, each
  // assigned from its counterpart.
  void Assign(TPersistent* Source) override;

  // The object that holds the collection (a component), for name paths.
  virtual TPersistent* GetOwner() const { return nullptr; }
  std::string GetNamePath() const override;

 protected:
  // Called after a change of `Item`, or of the whole collection when Item
  // is null (items added, deleted or moved, or a change of all items).
  // Not called while an update is running; the base does nothing.
  virtual void Update(TCollectionItem* Item);
  // Told when an item joined (cnAdded) or is about to leave the collection.
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  // Reports a change (or remembers it while updating).
  void Changed(TCollectionItem* Item);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(TCollectionItem* Item, int NewIndex);

  TItemFactory factory_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
  bool destroying_ = false;
};

// A collection that names the persistent object holding it.
class TOwnedCollection : public TCollection {
 public:
  TOwnedCollection(TPersistent* AOwner, TItemFactory Factory)
      : TCollection(std::move(Factory)), owner_(AOwner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};
