/*
 * Checks TList, a growing array of untyped pointers, and TObjectList, which can own the objects
 * put in it. The TList tests store small integers disguised as pointers, so contents can be
 * compared as plain numbers. The ownership test instead counts destructor runs through a counter
 * that each object points to.
 */
#include "platform/rtl/lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// The result is only a value to store and compare; it must never be dereferenced.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Items(const TList& list) {
  std::vector<intptr_t> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(reinterpret_cast<intptr_t>(list.Items(i)));
  return out;
}

// Returns a fixed text when nothing is thrown, so a missing error shows up as a wrong message.
// Exceptions of other types pass through.
std::string ListErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EListError& e) {
    return e.Message();
  }
  return "no error";
}

TEST(ListTest, EditsKeepOrder) {
  TList list;
  for (intptr_t v : {1, 2, 3}) list.Add(P(v));
  list.Insert(0, P(9));
  list.Insert(4, P(8));  // at Count: appends
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{9, 1, 2, 3, 8}));
  // Remove returns the index where the item was found, here 2, or -1 when it is absent.
  EXPECT_EQ(list.Remove(P(2)), 2);
  EXPECT_EQ(list.Remove(P(2)), -1);
  // The target is the item's final index: 9 leaves the front of 9, 1, 3, 8 and ends up at index 3.
  list.Move(0, 3);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{1, 3, 8, 9}));
  list.Move(3, 1);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{1, 9, 3, 8}));
  list.Exchange(0, 3);
  list.Delete(1);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{8, 3, 1}));
  EXPECT_EQ(list.IndexOf(P(1)), 2);
  // Growing the count fills the new places with nulls, which Pack then drops.
  list.SetCount(5);
  EXPECT_EQ(list.Items(4), nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(ListTest, CapacityGrowsInTheUsualSteps) {
  TList list;
  std::vector<int> capacities;
  for (int i = 0; i < 100; ++i) {
    list.Add(nullptr);
    if (capacities.empty() || capacities.back() != list.Capacity())
      capacities.push_back(list.Capacity());
  }
  // The steps depend on the capacity reached: 4 up to 8, then 16 from 12 up to 60, then a quarter,
  // as in 76 + 19 = 95 and 95 + 23 = 118.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
}

TEST(ListTest, ErrorsNameTheOffendingValue) {
  TList list;
  list.Add(P(1));
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { list.Items(1); }, "List index out of bounds (1)"},
      {[&] { list.Items(-1); }, "List index out of bounds (-1)"},
      {[&] { list.Insert(2, nullptr); }, "List index out of bounds (2)"},
      {[&] { list.Delete(5); }, "List index out of bounds (5)"},
      {[&] { list.Exchange(0, 3); }, "List index out of bounds (3)"},
      {[&] { list.SetCapacity(0); }, "List capacity out of bounds (0)"},
      {[&] { list.SetCapacity(MaxListSize + 1); }, "List capacity out of bounds (134217728)"},
      {[&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListErrorOf(c.call), c.message);
  // None of the failed calls changed the list.
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{1}));
}

TEST(ListTest, SortOrdersByTheCompareFunction) {
  TList list;
  const intptr_t values[] = {5, 3, 9, 1, 5, 7, 2, 8, 0, 6, 4, 5};
  for (intptr_t v : values) list.Add(P(v));
  // Compares instead of subtracting, since a pointer-sized difference may not fit the int result.
  list.Sort([](void* a, void* b) {
    auto x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  });
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{0, 1, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9}));
}

class TCounted : public TObject {
 public:
  explicit TCounted(int* frees) : frees_(frees) {}
  ~TCounted() override { ++*frees_; }

 private:
  int* frees_;
};

TEST(ObjectListTest, OwnedObjectsAreFreedWhenTheyLeave) {
  int frees = 0;
  {
    TObjectList list;
    for (int i = 0; i < 5; ++i) list.Add(new TCounted(&frees));
    TObject* kept = list.Items(0);
    // Extract gives the object back to the caller unfreed, so the test deletes it itself further
    // down.
    EXPECT_EQ(list.Extract(kept), kept);
    list.Delete(0);
    EXPECT_EQ(frees, 1);
    list.Remove(list.Items(0));
    EXPECT_EQ(frees, 2);
    // Replacing an item frees the old one, while the count of items stays at 2.
    list.SetItems(0, new TCounted(&frees));
    EXPECT_EQ(frees, 3);
    delete kept;
    EXPECT_EQ(frees, 4);
  }
  EXPECT_EQ(frees, 6);  // the two left are freed with the list

  // With false the list does not own its items. That is essential here, because item lives on the
  // stack and must not be deleted by Clear.
  TObjectList borrowed(false);
  TCounted item(&frees);
  borrowed.Add(&item);
  borrowed.Clear();
  EXPECT_EQ(frees, 6);
}

}  // namespace
