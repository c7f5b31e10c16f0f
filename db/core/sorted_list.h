#pragma once
// TDbSortedList: the platform's pointer list with an in-place quicksort by a
// caller-given comparison. The list does not own its items.

#include "platform/rtl/lists.h"

class TDbSortedList : public TList {
 public:
  // Sorts the items in place with `Compare` (negative, zero or positive for
  // two items). Not stable; an empty list calls no comparison.
  void Sort(const TListSortCompare& Compare);

 private:
  void QuickSort(int Low, int High, const TListSortCompare& Compare);
};
