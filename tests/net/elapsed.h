#pragma once
// Assertions on elapsed time (and on processor time) of the network tests.
// They hold in the plain build, where a step takes about its own time; the
// sanitizer builds run many times slower, on a machine other work shares,
// so there such an assertion would fail on load alone. They are compiled
// out of those builds, and the behaviour assertions beside them speak
// alone; the cases about time itself run in the plain build as well.
//   EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, limit));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kTimedAssertions = false;
#else
inline constexpr bool kTimedAssertions = true;
#endif

#define EXPECT_TIMED(assertion) \
  if (!kTimedAssertions) {      \
  } else                        \
    assertion
