#pragma once
// Pointer lists: TList (an ordered, indexable, growable list of untyped
// pointers that it does not own) and TObjectList (a TList of objects that,
// by default, frees its objects when they leave the list).
//
// Errors raise EListError: "List index out of bounds (%d)",
// "List capacity out of bounds (%d)", "List count out of bounds (%d)"; the
// list is unchanged when a check fails. Count and capacity are limited to
// MaxListSize items.

#include <functional>
#include <vector>

#include "platform/rtl/classes.h"

inline constexpr int MaxListSize = 134217727;

// Compares two items: negative, zero or positive.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
 public:
  TList() = default;
  ~TList() override;

  // Appends and returns the new index. Grows the capacity first when full:
  // by a quarter above 64 items, by 16 above 8, else by 4.
  int Add(void* Item);
  // 0 <= Index <= Count.
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Deletes the first occurrence; its former index, or -1.
  int Remove(void* Item);
  // Removes the first occurrence without the "deleted" notice (an object
  // list does not free it); the item, or null when absent.
  void* Extract(void* Item);
  int IndexOf(void* Item) const;
  // Empties the list and frees its storage (capacity 0).
  virtual void Clear();
  void Exchange(int Index1, int Index2);
  // Moves the item at CurIndex to NewIndex, shifting the others.
  void Move(int CurIndex, int NewIndex);
  // Removes all null items.
  void Pack();
  // Quicksort (not stable) with the compare function.
  void Sort(const TListSortCompare& Compare);

  int Count() const { return static_cast<int>(items_.size()); }
  // Growing adds null items; shrinking deletes the items beyond.
  void SetCount(int NewCount);
  int Capacity() const { return capacity_; }
  // Below Count or above MaxListSize raises "List capacity out of bounds".
  void SetCapacity(int NewCapacity);

  void* Items(int Index) const;
  void SetItems(int Index, void* Item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  // The items as an array (valid until the list changes).
  void** List() { return items_.data(); }

  // Raises EListError with the message (one "%d") and the value.
  [[noreturn]] static void Error(const char* Msg, int Data);

 protected:
  // Told after an item is added, extracted or deleted (null items are not
  // reported).
  virtual void Notify(void* Ptr, TListNotification Action);
  void Grow();

 private:
  std::vector<void*> items_;
  int capacity_ = 0;
};

// A list of objects. With OwnsObjects (the default) an object that is
// deleted from the list, by Delete, Remove, Clear, SetItems, SetCount or the
// list's destruction, is freed; Extract takes it out without freeing.
class TObjectList : public TList {
 public:
  explicit TObjectList(bool AOwnsObjects = true) : owns_objects_(AOwnsObjects) {}
  ~TObjectList() override;

  bool OwnsObjects() const { return owns_objects_; }
  void SetOwnsObjects(bool Value) { owns_objects_ = Value; }

  int Add(TObject* AObject) { return TList::Add(AObject); }
  void Insert(int Index, TObject* AObject) { TList::Insert(Index, AObject); }
  int Remove(TObject* AObject) { return TList::Remove(AObject); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
  int IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }
  TObject* Items(int Index) const { return static_cast<TObject*>(TList::Items(Index)); }
  void SetItems(int Index, TObject* AObject) { TList::SetItems(Index, AObject); }
  TObject* First() const { return Items(0); }
  TObject* Last() const { return Items(Count() - 1); }

  // The item at Index as class T (dynamic_cast; null for another class).
  template <typename T>
  T* ItemAs(int Index) const {
    return dynamic_cast<T*>(Items(Index));
  }

 protected:
  void Notify(void* Ptr, TListNotification Action) override;

 private:
  bool owns_objects_;
};
