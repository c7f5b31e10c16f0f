#include "platform/rtl/collection.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(c.updates, 2);
  auto* first = static_cast<TItem*>(c.Insert(0));
  first->Text = "first";
  EXPECT_EQ(c.updates, 3);  // one notice for the whole insert
  EXPECT_EQ(c.At(0), first);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(c.FindItemID(b->ID()), b);
  b->SetIndex(0);
  EXPECT_EQ(c.At(0)->Text, "b");
  delete a;  // an item leaves its collection when freed
  EXPECT_EQ(c.Count(), 2);
  EXPECT_THROW(c.Items(2), EListError);

  TCounting copy;
  copy.Add();
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.At(0)->Text, "b");
  EXPECT_EQ(copy.At(1)->Text, "first");
  c.BeginUpdate();
  c.Clear();
  int before = c.updates;
  c.EndUpdate();
  EXPECT_EQ(c.updates, before + 1);
  EXPECT_EQ(c.Count(), 0);
}

}  // namespace
