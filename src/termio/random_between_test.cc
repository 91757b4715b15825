#include "termio/random_between.h"

#include <gtest/gtest.h>

#include <set>

#include "devlib/clock.h"

namespace {

TEST(RandomBetween, StaysInRangeAndVariesUnderAStoppedClock) {
  // The fake clock stands still: every draw sees the same time of day.
  static FakeClock clock(2026, 12, 22, 12 * 3600.0);
  SetClock(&clock);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    int v = 0;
    RandomBetween(1, 16, v);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 15);
    seen.insert(v);
    RandomBetween(5, 5, v);
    ASSERT_EQ(v, 5);
    RandomBetween(1, 2, v);
    ASSERT_EQ(v, 1);
  }
  EXPECT_EQ(seen.size(), 15u);

  // Four different values by rejection, as the hidden code is drawn.
  std::set<int> code;
  for (int tries = 0; code.size() < 4 && tries < 1000; ++tries) {
    int v = 0;
    RandomBetween(0, 10, v);
    code.insert(v);
  }
  EXPECT_EQ(code.size(), 4u);
}

}  // namespace
