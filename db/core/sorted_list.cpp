// TDbSortedList: the classic in-place quicksort with the middle item as pivot.

#include "db/core/sorted_list.h"

void TDbSortedList::Sort(const TListSortCompare& Compare) {
  if (Count() > 0) QuickSort(0, Count() - 1, Compare);
}

void TDbSortedList::QuickSort(int Low, int High, const TListSortCompare& Compare) {
  void** items = List();
  do {
    int left = Low;
    int right = High;
    // Adding as unsigned keeps the sum of two large positions from overflowing int. The pivot is
    // kept as a pointer because swaps may move it to another slot.
    void* pivot = items[(static_cast<unsigned>(Low) + static_cast<unsigned>(High)) >> 1];
    do {
      while (Compare(items[left], pivot) < 0) ++left;
      while (Compare(items[right], pivot) > 0) --right;
      if (left <= right) {
        std::swap(items[left], items[right]);
        ++left;
        --right;
      }
    } while (left <= right);
    // Only the left part recurses; the right part is handled by the outer loop.
    if (Low < right) QuickSort(Low, right, Compare);
    Low = left;
  } while (Low < High);
}
