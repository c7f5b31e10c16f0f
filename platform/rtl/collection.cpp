/*
 * Keeps an ordered list of owned items and reports changes to it. The link is held twice, in the
 * collection's list and in the item's back pointer, and InsertItem and RemoveItem set both sides
 * together. Destroying an item unlinks it, so the clearing loops delete the last item until the
 * list is empty. Changes reach Update through Changed, which stays silent while an update block is
 * open.
 */
#include "platform/rtl/collection.h"

#include <algorithm>

#include "platform/rtl/format.h"

// --- TCollectionItem ---------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  // Derived destructors have already run here, so a Notify override sees only the TCollectionItem
  // part of a deleted item.
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int current = Index();
  if (current < 0) return;
  auto& items = collection_->items_;
  // Value is the final position, counted after the removal: in A B C D, moving A to 2 gives B C A
  // D.
  Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
  if (Value == current) return;
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

std::string TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  return Format("%s[%d]", collection_->GetNamePath(), Index());
}

void TCollectionItem::Changed(bool AllItems) {
  if (!collection_ || collection_->updateCount_ > 0) return;
  collection_->Update(AllItems ? nullptr : this);
}

// --- TCollection ---------------------------------------------------------------------

TCollection::TCollection(TItemFactory ItemClass) : itemClass_(std::move(ItemClass)) {}

TCollection::~TCollection() {
  ++updateCount_;  // no notices while going
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = itemClass_(this);
  // Covers a factory that returns an item without joining it to the collection.
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count())
    throw EListError(Format("List index out of bounds (%d)", Index));
  // The block merges the notices of the append and the move into one. Both exits must close it, or
  // the collection would stay silent for good.
  BeginUpdate();
  TCollectionItem* item;
  try {
    item = Add();
    item->SetIndex(Index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == ID) return item;
  return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TCollection*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  BeginUpdate();
  try {
    while (!items_.empty()) delete items_.back();
    for (TCollectionItem* item : source->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  // A call without an open block is ignored, so the count can't go negative.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

std::string TCollection::GetNamePath() const {
  TPersistent* owner = Owner();
  if (!owner || propName_.empty()) return ClassName();
  std::string path = owner->GetNamePath();
  return path.empty() ? propName_ : path + "." + propName_;
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // The counter only grows, so the ID of a removed item isn't given out again. An item that moves
  // to another collection gets a new ID there.
  Item->id_ = nextId_++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Sent before the erase, so the handler still finds the item at its index.
  Notify(Item, cnExtracting);
  std::erase(items_, Item);
  Item->collection_ = nullptr;
  Changed();
}
