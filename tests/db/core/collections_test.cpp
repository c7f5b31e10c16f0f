// Base object, collections, read-only views, iterators and hash maps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/core/any_value.h"
#include "db/core/collection.h"
#include "db/core/hash_map.h"
#include "db/core/iterator.h"
#include "db/core/unmodifiable_collection.h"
#include "db/core/variant_manager.h"

namespace {

// A layer object that counts the live instances, so tests can see that each
// item is released exactly once.
class TTestItem : public TDbAbstractObject {
 public:
  TTestItem() { ++Live; }
  ~TTestItem() override { --Live; }
  // One counter serves all tests, so the fixture sets it to zero before each. It is a plain int:
  // items must be created and released on one thread.
  static inline int Live = 0;
};

// An interfaced object that is not an IDbObject.
class TPlainItem : public TInterfacedObject {};

Ref<IInterface> NewItem() { return Ref<IInterface>(new TTestItem()); }

// Keeps the order of the given items and adds null entries too, which the tests of null items and
// of cloning rely on.
Ref<TDbCollection> CollectionOf(const std::vector<Ref<IInterface>>& items) {
  Ref<TDbCollection> result(new TDbCollection());
  for (const auto& item : items) result->Add(item);
  return result;
}

// Each call makes a new object, so two boxes of the same number are equal by value but never the
// same object.
Ref<IInterface> Boxed(int64_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  return Ref<IInterface>(new TDbAnyValue(v));
}

// TearDown runs after the local references of the test body are gone, so an item still counted
// there is held by a reference that was never released.
class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override { TTestItem::Live = 0; }
  void TearDown() override { EXPECT_EQ(TTestItem::Live, 0) << "an item was leaked"; }
};

TEST_F(CollectionTest, IndexErrorsNameTheIndexAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(IDbCollection&)> call;
    const char* message;
  };
  // The collection holds three items. Get, Put and Delete refuse index 3, but Insert accepts it as
  // an append, so its first bad index is 4. When both indexes of Exchange are bad, the message
  // names the first.
  const Case cases[] = {
      {"Get(-1)", [](IDbCollection& c) { c.Get(-1); }, "List index out of bounds (-1)"},
      {"Get(count)", [](IDbCollection& c) { c.Get(3); }, "List index out of bounds (3)"},
      {"Put(count)", [](IDbCollection& c) { c.Put(3, NewItem()); }, "List index out of bounds (3)"},
      {"Insert(count+1)", [](IDbCollection& c) { c.Insert(4, NewItem()); },
       "List index out of bounds (4)"},
      {"Insert(-1)", [](IDbCollection& c) { c.Insert(-1, NewItem()); },
       "List index out of bounds (-1)"},
      {"Delete(count)", [](IDbCollection& c) { c.Delete(3); }, "List index out of bounds (3)"},
      {"Exchange(0,5)", [](IDbCollection& c) { c.Exchange(0, 5); }, "List index out of bounds (5)"},
      {"Exchange(7,5)", [](IDbCollection& c) { c.Exchange(7, 5); }, "List index out of bounds (7)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets a new collection, so a change left by one case cannot hide or cause an error
    // in the next.
    auto col = CollectionOf({NewItem(), NewItem(), NewItem()});
    // The text shows an identity number for each item, so an equal text afterwards means the same
    // objects in the same order.
    const std::string before = col->ToString();
    try {
      test.call(*col);
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), test.message);
    }
    EXPECT_EQ(col->GetCount(), 3);
    EXPECT_EQ(col->ToString(), before);
  }
}

// The messages show which index is tried: First reads index 0, and Last reads count - 1, which is
// -1 when the collection is empty.
TEST_F(CollectionTest, FirstAndLastOnEmptyCollection) {
  Ref<TDbCollection> col(new TDbCollection());
  try {
    col->First();
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (0)");
  }
  try {
    col->Last();
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
  }
}

TEST_F(CollectionTest, AddInsertDeleteExchangeKeepOrder) {
  auto a = NewItem(), b = NewItem(), c = NewItem(), d = NewItem();
  Ref<TDbCollection> col(new TDbCollection());
  EXPECT_EQ(col->Add(a), 0);
  EXPECT_EQ(col->Add(c), 1);
  col->Insert(1, b);
  col->Insert(3, d);  // at count: appends
  ASSERT_EQ(col->GetCount(), 4);
  EXPECT_TRUE(col->Get(0) == a && col->Get(1) == b && col->Get(2) == c && col->Get(3) == d);
  EXPECT_TRUE(col->First() == a && col->Last() == d);
  // From a, b, c, d the exchange gives d, b, c, a, and deleting index 1 then leaves d, c, a.
  col->Exchange(0, 3);
  EXPECT_TRUE(col->Get(0) == d && col->Get(3) == a);
  col->Delete(1);
  EXPECT_EQ(col->GetCount(), 3);
  EXPECT_TRUE(col->Get(0) == d && col->Get(1) == c && col->Get(2) == a);
  // Put replaces the item at the index and moves nothing: c gives way to b, so a search for c
  // fails afterwards.
  col->Put(1, b);
  EXPECT_TRUE(col->Get(1) == b);
  EXPECT_EQ(col->IndexOf(c), -1);
}

TEST_F(CollectionTest, EveryItemIsHeldOnceAndReleasedOnce) {
  {
    Ref<TDbCollection> col(new TDbCollection());
    // No reference is kept outside the collection, so the count of live items must equal the
    // collection's count after every change: 20 added, 19 after Delete, 21 after Add and Insert,
    // 20 after Remove.
    for (int i = 0; i < 20; ++i) col->Add(NewItem());  // grows several times
    col->Delete(10);
    col->Add(NewItem());
    col->Insert(5, NewItem());
    // The temporary reference from Get keeps the item alive during the call and ends with the
    // statement, so the item is gone when the next line counts.
    col->Remove(col->Get(0));
    EXPECT_EQ(TTestItem::Live, col->GetCount());
    // Put must release the item it replaces; otherwise one more item than the count would be
    // alive.
    col->Put(3, NewItem());
    EXPECT_EQ(TTestItem::Live, col->GetCount());
  }
  // The collection went out of scope with items still in it, so its destructor has to release
  // them.
  EXPECT_EQ(TTestItem::Live, 0);

  Ref<TDbCollection> col = CollectionOf({NewItem(), NewItem()});
  col->Clear();
  EXPECT_EQ(col->GetCount(), 0);
  EXPECT_EQ(TTestItem::Live, 0);
  col->Add(NewItem());  // usable after Clear
  EXPECT_EQ(col->GetCount(), 1);
}

// One object can be reached through several interface pointers whose addresses may differ. The
// search must therefore compare the identity of the object, not the pointer it was given.
TEST_F(CollectionTest, IdentitySearchDoesNotDependOnTheInterfacePassed) {
  Ref<TTestItem> item(new TTestItem());
  auto col = CollectionOf({NewItem(), Ref<IDbObject>(item)});
  EXPECT_EQ(col->IndexOf(Ref<IInterface>(item)), 1);
  EXPECT_EQ(col->IndexOf(Ref<IDbObject>(item)), 1);
  EXPECT_TRUE(col->Contains(item));
  // Remove returns the index where the item stood, or -1 when it is not there.
  EXPECT_EQ(col->Remove(item), 1);
  EXPECT_EQ(col->Remove(item), -1);
}

TEST_F(CollectionTest, NullItemsAreStoredButNeverFound) {
  auto col = CollectionOf({NewItem()});
  EXPECT_EQ(col->Add(nullptr), 1);
  EXPECT_FALSE(col->Get(1));
  // A null does stand at index 1, yet a search for null answers -1, so code that looks for empty
  // places has to go through the indexes itself.
  EXPECT_EQ(col->IndexOf(nullptr), -1);
  EXPECT_FALSE(col->Contains(nullptr));
  EXPECT_EQ(Ref<TDbCollection>(new TDbCollection())->IndexOf(NewItem()), -1);
}

TEST_F(CollectionTest, EquatableItemsAreFoundByValueOthersByIdentity) {
  auto first = Boxed(7), second = Boxed(7);
  auto plain = NewItem();
  auto col = CollectionOf({first, second, plain});
  // Two stored boxes equal 7, and the search answers with the lower index.
  EXPECT_EQ(col->IndexOf(Boxed(7)), 0);
  EXPECT_EQ(col->IndexOf(Boxed(8)), -1);
  EXPECT_EQ(col->IndexOf(plain), 2);
  EXPECT_EQ(col->IndexOf(NewItem()), -1);

  // The searched item decides: a plain object finds a stored equatable one
  // only by identity.
  Ref<TTestItem> stranger(new TTestItem());
  EXPECT_FALSE(Ref<IDbObject>(stranger)->Equals(first));
  EXPECT_EQ(col->IndexOf(stranger), -1);
}

TEST_F(CollectionTest, BulkOperations) {
  auto a = NewItem(), b = NewItem(), c = NewItem();
  auto col = CollectionOf({a, b});
  Ref<IDbCollection> empty(new TDbCollection());
  // An empty argument gives false, although by the usual rule for sets an empty set is contained
  // in any other. Callers must not take false as proof that an item is missing.
  EXPECT_FALSE(col->ContainsAll(empty));
  EXPECT_FALSE(col->AddAll(empty));
  // RemoveAll answers whether anything was removed; unknown items are passed over without an
  // error.
  EXPECT_FALSE(col->RemoveAll(CollectionOf({c, NewItem()})));
  EXPECT_TRUE(col->ContainsAll(CollectionOf({b, a})));
  EXPECT_FALSE(col->ContainsAll(CollectionOf({a, c})));

  // Items are appended in the order of the argument, and duplicates are allowed: a, b becomes a,
  // b, c, a.
  EXPECT_TRUE(col->AddAll(CollectionOf({c, a})));
  EXPECT_EQ(col->GetCount(), 4);
  EXPECT_TRUE(col->Get(2) == c && col->Get(3) == a);

  EXPECT_TRUE(col->RemoveAll(CollectionOf({a, NewItem()})));  // the first a only
  EXPECT_EQ(col->GetCount(), 3);
  EXPECT_TRUE(col->Get(0) == b && col->Get(2) == a);
}

TEST_F(CollectionTest, ToStringShowsItemsAndNestedCollections) {
  Ref<TDbCollection> empty(new TDbCollection());
  EXPECT_EQ(empty->ToString(), "[]");

  auto inner = CollectionOf({Ref<IInterface>(new TPlainItem()), Ref<IInterface>(new TPlainItem())});
  auto outer = CollectionOf({inner});
  // Plain items that are no IDbObject show only a number in angle brackets, while the nested
  // collection writes its own brackets and items.
  EXPECT_THAT(outer->ToString(),
              ::testing::MatchesRegex(R"(\[\[<[0-9A-F]{8,}>,<[0-9A-F]{8,}>\]\])"));
  // An IDbObject writes its own text: the test item gives its class name and number, the boxed
  // value just its content.
  EXPECT_THAT(CollectionOf({NewItem(), Boxed(12)})->ToString(),
              ::testing::MatchesRegex(R"(\[TTestItem <[0-9A-F]{8,}>,12\])"));
}

TEST_F(CollectionTest, CloneCopiesClonableItemsAndSharesTheRest) {
  auto plain = NewItem();
  auto inner = CollectionOf({NewItem()});
  auto col = CollectionOf({plain, inner, nullptr});
  auto copy = RefCast<IDbCollection>(col->Clone());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->GetCount(), 3);
  // The test item cannot be cloned, so the copy refers to the same object.
  EXPECT_TRUE(copy->Get(0) == plain);
  // A nested collection can be cloned, so the copy gets its own, and the same rule applies inside
  // it: the unclonable item there is shared again.
  EXPECT_FALSE(copy->Get(1) == inner);
  auto innerCopy = RefCast<IDbCollection>(copy->Get(1));
  ASSERT_TRUE(innerCopy);
  EXPECT_TRUE(innerCopy->Get(0) == inner->Get(0));
  EXPECT_FALSE(copy->Get(2));

  copy->Add(NewItem());
  EXPECT_EQ(col->GetCount(), 3);
}

TEST_F(CollectionTest, AbstractObjectBasics) {
  Ref<TTestItem> item(new TTestItem());
  Ref<IDbObject> object(item);
  EXPECT_TRUE(object->Equals(Ref<IInterface>(item)));
  EXPECT_FALSE(object->Equals(nullptr));
  EXPECT_FALSE(object->Equals(NewItem()));
  // The hash code comes from the object's identity, so it is the same through whichever interface
  // the object is reached.
  EXPECT_EQ(object->GetHashCode(), reinterpret_cast<intptr_t>(Identity(item.Get())));
  EXPECT_THAT(object->ToString(), ::testing::MatchesRegex("TTestItem <[0-9A-F]{16}>"));
  EXPECT_TRUE(object->SupportsInterface(IDbObject::IID));
  // Clone can be called on any IDbObject but raises an error here, so code that copies unknown
  // objects should first ask for IDbClonnable.
  EXPECT_FALSE(object->SupportsInterface(IDbClonnable::IID));
  EXPECT_TRUE(Ref<TDbCollection>(new TDbCollection())->SupportsInterface(IDbClonnable::IID));
  try {
    object->Clone();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Clonning is not supported by this class");
  }
}

TEST_F(CollectionTest, ReadOnlyViewPassesReadsAndRefusesChanges) {
  auto a = NewItem(), b = NewItem();
  auto col = CollectionOf({a, b});
  Ref<IDbCollection> view(new TDbUnmodifiableCollection(col));
  // The changes capture the local variables by reference and run in the loop below. Each would be
  // valid on the collection itself, so the error can come only from the view.
  const std::function<void()> changes[] = {
      [&] { view->Put(0, a); }, [&] { view->Add(a); },         [&] { view->Insert(0, a); },
      [&] { view->Remove(a); }, [&] { view->Exchange(0, 1); }, [&] { view->Delete(0); },
      [&] { view->Clear(); },   [&] { view->AddAll(col); },    [&] { view->RemoveAll(col); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    try {
      changes[i]();
      ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "The operation is not allowed on not changeable collections");
    }
  }
  // The refusal has to come before anything reaches the collection behind the view.
  EXPECT_EQ(col->GetCount(), 2);
  EXPECT_TRUE(col->Get(0) == a && col->Get(1) == b);

  EXPECT_EQ(view->GetCount(), 2);
  EXPECT_TRUE(view->Get(1) == b && view->First() == a && view->Last() == b);
  EXPECT_EQ(view->IndexOf(b), 1);
  EXPECT_TRUE(view->Contains(a));
  EXPECT_TRUE(view->ContainsAll(CollectionOf({b})));
  EXPECT_EQ(view->ToString(), col->ToString());

  // A clone of the view is another view of the same collection.
  auto viewCopy = RefCast<IDbCollection>(view->Clone());
  ASSERT_TRUE(viewCopy);
  EXPECT_FALSE(viewCopy == view);
  // The item is added to the collection directly, and both views must show it, since neither holds
  // a copy of the items.
  col->Add(NewItem());
  EXPECT_EQ(view->GetCount(), 3);
  EXPECT_EQ(viewCopy->GetCount(), 3);
  // Views are equal only as the same object, even when they show the same collection.
  EXPECT_FALSE(view->Equals(viewCopy));
}

TEST_F(CollectionTest, IteratorReadsTheCurrentCount) {
  Ref<TDbCollection> col(new TDbCollection());
  // The iterator is made while the collection is empty and must still see items added later, so it
  // cannot keep the count from its start.
  auto it = col->GetIterator();
  EXPECT_FALSE(it->HasNext());
  // Next at the end returns null and must not move the position: the first item added afterwards
  // is still the one returned below.
  EXPECT_FALSE(it->Next());
  auto a = NewItem(), b = NewItem();
  col->Add(a);
  col->Add(b);
  ASSERT_TRUE(it->HasNext());
  EXPECT_TRUE(it->Next() == a);
  EXPECT_TRUE(it->Next() == b);
  EXPECT_FALSE(it->HasNext());
  EXPECT_FALSE(it->Next());

  Ref<IDbCollection> view(new TDbUnmodifiableCollection(col));
  auto viewIt = view->GetIterator();
  int seen = 0;
  while (viewIt->HasNext()) {
    viewIt->Next();
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(CollectionTest, HashMapPutGetRemove) {
  Ref<TDbHashMap> map(new TDbHashMap());
  auto key = NewItem(), v1 = NewItem(), v2 = NewItem();
  // A missing key gives null, so Get alone cannot tell it from a key stored with a null value.
  EXPECT_FALSE(map->Get(key));
  map->Put(key, v1);
  map->Put(key, v2);  // replaces
  EXPECT_EQ(map->GetCount(), 1);
  EXPECT_TRUE(map->Get(key) == v2);
  EXPECT_FALSE(map->Get(NewItem()));

  // Boxed keys are found by value.
  map->Put(TDbAnyValue::CreateFromString("abc"), v1);
  EXPECT_TRUE(map->Get(TDbAnyValue::CreateFromString("abc")) == v1);
  EXPECT_TRUE(map->Get(Boxed(1)) == nullptr);

  auto keys = map->GetKeys();
  // The map hands out the same view object each time, so a caller may keep it.
  EXPECT_TRUE(keys == map->GetKeys());
  EXPECT_EQ(keys->GetCount(), 2);
  EXPECT_THROW(keys->Add(key), EInvalidOperation);
  // Keys and values stand at matching indexes in the order they were put: "abc" came second, so
  // its value is at index 1.
  EXPECT_TRUE(map->GetValues()->Get(1) == v1);

  EXPECT_FALSE(map->Remove(NewItem()));
  EXPECT_TRUE(map->Remove(key));
  EXPECT_EQ(keys->GetCount(), 1);  // the view follows the map
  // Removing the first key takes the value at the same index away, and v1 moves from 1 to 0.
  EXPECT_TRUE(map->GetValues()->Get(0) == v1);
  map->Clear();
  EXPECT_EQ(map->GetCount(), 0);
  EXPECT_EQ(map->GetValues()->GetCount(), 0);
}

TEST_F(CollectionTest, HashMapCloneIsIndependent) {
  Ref<TDbHashMap> map(new TDbHashMap());
  auto key = NewItem(), value = NewItem();
  map->Put(key, value);
  auto keys = map->GetKeys();
  auto copy = RefCast<IDbHashMap>(map->Clone());
  ASSERT_TRUE(copy);
  // Only the containers are copied: the clone finds the very same value object under the same key
  // object.
  EXPECT_TRUE(copy->Get(key) == value);
  copy->Put(NewItem(), NewItem());
  EXPECT_EQ(copy->GetCount(), 2);
  // The views of the clone must follow the clone, while the key view taken before from the first
  // map still shows one key.
  EXPECT_EQ(copy->GetKeys()->GetCount(), 2);
  EXPECT_EQ(map->GetCount(), 1);
  EXPECT_EQ(keys->GetCount(), 1);
}

}  // namespace
