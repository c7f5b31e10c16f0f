// The wildcard matcher and the sorted pointer list.

#include "db/core/wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/core/sorted_list.h"

namespace {

// Runs a case-insensitive wildcard matcher over a table of patterns and texts, then sorts a list
// of untyped pointers through comparisons supplied by the caller. Each table row goes through both
// matcher entry points: one must return the exact code, the other must be true just when that code
// is MATCH_VALID. The sort test reuses one list as it grows from empty to one item to eleven, so
// its steps depend on their order.
TEST(Wildcard, MatchCodes) {
  struct Case {
    const char* pattern;
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"a*", "A", MATCH_VALID},
      {"*c*", "xc", MATCH_VALID},
      {"*x", "ab", MATCH_ABORT},
      {"*a", "b", MATCH_ABORT},
      {"*", "", MATCH_VALID},
      {"*", "anything", MATCH_VALID},
      {"**", "", MATCH_ABORT},
      {"", "", MATCH_VALID},
      {"", "a", MATCH_END},
      {"?", "", MATCH_ABORT},
      {"a", "ab", MATCH_END},
      {"ab", "a", MATCH_ABORT},
      {"a?c", "abc", MATCH_VALID},
      {"abd", "abc", MATCH_LITERAL},
      {"[a-c]x", "Bx", MATCH_VALID},
      {"[c-a]", "b", MATCH_VALID},
      {"[!a-c]", "b", MATCH_RANGE},
      {"[^a-c]", "d", MATCH_VALID},
      {"[xyz]", "a", MATCH_RANGE},
      {"[xa]b", "ab", MATCH_VALID},
      {"[]", "a", MATCH_PATTERN},
      {"[!]", "a", MATCH_PATTERN},
      {"a[", "ab", MATCH_PATTERN},
      {"[a-]", "a", MATCH_PATTERN},
      {"[a-", "a", MATCH_PATTERN},
      {"[ab", "a", MATCH_PATTERN},
      {"*?", "", MATCH_ABORT},
      {"*?b", "ab", MATCH_VALID},
      {"*??", "a", MATCH_ABORT},
      {"*[0-9]", "abc7", MATCH_VALID},
      {"*.txt", "notes.TXT", MATCH_VALID},
      {"*ab", "aab", MATCH_VALID},
      {"\x8A*",
       "\x9A"
       "ek",
       MATCH_VALID},  // Š matches š
      {"????"
       "-??"
       "-??*",
       "2004-05-06 07:08:09", MATCH_VALID},
      {"????"
       "-??"
       "-??*",
       "2004-05-06", MATCH_VALID},
      {"????"
       "-??"
       "-??*",
       "2004/05/06", MATCH_LITERAL},
      {"????"
       "-??"
       "-??*",
       "20040506123", MATCH_LITERAL},
      {"*.*.*.*", "1.2.3.4", MATCH_VALID},
      {"*.*.*.*", "a...", MATCH_VALID},
      {"*.*.*.*", "1.2.3", MATCH_ABORT},
      // Many stars before a tail the text never reaches: each star gives up
      // once a try runs out of text, instead of trying every split (which
      // took seconds for 30 characters and never ended for 40).
      {"*a*a*a*a*a*a*a*a*a*a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", MATCH_ABORT},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*ab", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", MATCH_ABORT},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", std::string(2000, 'a') + "b", MATCH_ABORT},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(2000, 'a') + "b", MATCH_VALID},
      {"*[a-b]*?*a*a*a*a*a*a*b", std::string(300, 'a') + "ba", MATCH_ABORT},
  };
  for (const Case& test : cases) {
    // Both checks run in a loop and share their lines, so the trace tells which pattern and text
    // failed.
    SCOPED_TRACE(std::string(test.pattern) + " on " + test.text);
    EXPECT_EQ(MatchWildcardCode(test.pattern, test.text), test.code);
    EXPECT_EQ(MatchWildcard(test.pattern, test.text), test.code == MATCH_VALID);
  }
}

TEST(SortedList, SortsWithTheGivenComparison) {
  // The value 3 occurs twice, so the sort must cope with a comparison that returns 0 and keep both
  // items.
  int values[] = {5, 3, 9, 1, 3, 7, 2, 8, 6, 4, 0};
  TDbSortedList list;
  int calls = 0;
  auto compare = [&calls](void* a, void* b) {
    ++calls;
    // Plain subtraction is enough here because values from 0 to 9 cannot overflow an int.
    return *static_cast<int*>(a) - *static_cast<int*>(b);
  };
  list.Sort(compare);
  // An empty list has nothing to compare, so the comparison is not called.
  EXPECT_EQ(calls, 0);

  list.Add(&values[0]);
  list.Sort(compare);
  // The list holds the caller's pointers, so the address itself comes back and not a copy of the
  // value.
  EXPECT_EQ(list.Items(0), &values[0]);

  // Starts at 1 because values[0] is already in the list.
  for (size_t i = 1; i < std::size(values); ++i) list.Add(&values[i]);
  list.Sort(compare);
  std::vector<int> sorted;
  for (int i = 0; i < list.Count(); ++i) sorted.push_back(*static_cast<int*>(list.Items(i)));
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));

  // Descending by another comparison.
  list.Sort([](void* a, void* b) { return *static_cast<int*>(b) - *static_cast<int*>(a); });
  // The second sort starts from ascending order and has to reverse it fully: 9 comes first and 0
  // last.
  EXPECT_EQ(*static_cast<int*>(list.First()), 9);
  EXPECT_EQ(*static_cast<int*>(list.Last()), 0);
}

}  // namespace
