/*
 * Exercises TCollection through two item and collection pairs whose Update overrides record every
 * notice, one as a count and one as a log. The tests edit a collection by Add, Insert, SetIndex,
 * delete or Assign, then compare both the resulting order and the notices sent. Items are created
 * by the factory handed to the collection's constructor, which is why the results of Add and
 * Insert can be cast to the concrete item type.
 */
#include "platform/rtl/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TItem : TCollectionItem {
  explicit TItem(TCollection* c) : TCollectionItem(c) {}
  std::string Text;
  void Assign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TItem*>(Source))
      Text = s->Text;
    else
      TCollectionItem::Assign(Source);
  }
};

struct TCounting : TCollection {
  TCounting() : TCollection(CollectionItemClass<TItem>()) {}
  int updates = 0;
  void Update(TCollectionItem*) override { ++updates; }
  TItem* At(int i) const { return static_cast<TItem*>(Items(i)); }
};

TEST(CollectionTest, ItemsOrderIdsAndUpdates) {
  TCounting c;
  auto* a = static_cast<TItem*>(c.Add());
  auto* b = static_cast<TItem*>(c.Add());
  a->Text = "a";
  b->Text = "b";
  // One notice for each Add. Text is a plain field, so setting it sends none.
  EXPECT_EQ(c.updates, 2);
  auto* first = static_cast<TItem*>(c.Insert(0));
  first->Text = "first";
  EXPECT_EQ(c.updates, 3);  // one notice for the whole insert
  EXPECT_EQ(c.At(0), first);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(c.FindItemID(b->ID()), b);
  // The order goes from first, a, b to b, first, a; deleting a below then leaves b, first.
  b->SetIndex(0);
  EXPECT_EQ(c.At(0)->Text, "b");
  delete a;  // an item leaves its collection when freed
  EXPECT_EQ(c.Count(), 2);
  EXPECT_THROW(c.Items(2), EListError);

  TCounting copy;
  // This item must be gone after Assign, which replaces the contents and does not append to them.
  copy.Add();
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.At(0)->Text, "b");
  EXPECT_EQ(copy.At(1)->Text, "first");
  c.BeginUpdate();
  c.Clear();
  // Read while the block is still open, so the difference checked below is just what EndUpdate
  // sends.
  int before = c.updates;
  c.EndUpdate();
  EXPECT_EQ(c.updates, before + 1);
  EXPECT_EQ(c.Count(), 0);
}

class TNamedItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  std::string Name;
  void SetName(const std::string& Value) {
    Name = Value;
    // Comes after the field is set, because Update reads Name for the log.
    Changed(false);
  }
  void Assign(TPersistent* Source) override {
    auto* other = dynamic_cast<TNamedItem*>(Source);
    if (!other) return TCollectionItem::Assign(Source);
    // Sets the field directly and not through SetName, so copying an item sends no notice of its
    // own.
    Name = other->Name;
  }
};

// Writes down what it is told: "item <name>" or "all".
class TNamedItems : public TCollection {
 public:
  TNamedItems() : TCollection([](TCollection* c) { return new TNamedItem(c); }) {}
  TNamedItem* Item(int i) const { return static_cast<TNamedItem*>(Items(i)); }
  std::vector<std::string> Log;

 protected:
  void Update(TCollectionItem* Item) override {
    Log.push_back(Item ? "item " + static_cast<TNamedItem*>(Item)->Name : "all");
  }
};

std::vector<std::string> Names(const TNamedItems& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back(c.Item(i)->Name);
  return out;
}

TEST(Collection, ItemsKnowTheirPlaceAndChangesAreTold) {
  TNamedItems c;
  static_cast<TNamedItem*>(c.Add())->SetName("a");
  static_cast<TNamedItem*>(c.Add())->SetName("c");
  static_cast<TNamedItem*>(c.Insert(1))->SetName("b");
  EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(c.Item(2)->Index(), 2);
  EXPECT_EQ(c.FindItemID(c.Item(1)->ID()), c.Item(1));
  EXPECT_EQ(c.Log, (std::vector<std::string>{"all", "item a", "all", "item c", "all", "item b"}));

  // With three items the last index is 2, so a, b, c becomes b, c, a.
  c.Item(0)->SetIndex(5);  // clamped to the end
  EXPECT_EQ(Names(c), (std::vector<std::string>{"b", "c", "a"}));
  delete c.Item(1);  // an item that goes leaves its collection
  EXPECT_EQ(Names(c), (std::vector<std::string>{"b", "a"}));
  EXPECT_THROW(c.Items(2), EListError);
  EXPECT_THROW(c.Insert(3), EListError);

  c.Log.clear();
  c.BeginUpdate();
  c.Item(0)->SetName("x");
  c.Add();
  c.Delete(0);
  c.EndUpdate();
  EXPECT_EQ(c.Log, (std::vector<std::string>{"all"})) << "one change for the whole update";
}

TEST(Collection, AssignCopiesEveryItem) {
  TNamedItems from, to;
  for (const char* n : {"jetel", "vojtěška"}) static_cast<TNamedItem*>(from.Add())->SetName(n);
  // Three items against two in the source, so Assign also has to shrink the target.
  to.Add();
  to.Add();
  to.Add();
  to.Log.clear();
  to.Assign(&from);
  EXPECT_EQ(Names(to), Names(from));
  EXPECT_EQ(to.Log, (std::vector<std::string>{"all"}));
  TNamedItem free(nullptr);
  EXPECT_THROW(to.Assign(&free), EConvertError);
}

}  // namespace
