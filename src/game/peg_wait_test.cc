/*
 * Feeds keys to the peg prompt and checks which are skipped and which end the wait.
 */
#include "game/peg_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/clock.h"
#include "testsupport/session.h"

namespace {

constexpr int kBlue = 1;

TEST(ReadPeg, IgnoresOtherKeysAndReturnsColourQuitOrTimeOut) {
  TestSession s;
  // The explicit length keeps the zero byte that starts the two-byte key; without it the string
  // would be empty.
  for (const std::string& key : std::vector<std::string>{"A", "1", "\r", std::string("\0H", 2), "b"}) {
    s.SysopTypes(key);
  }
  double deadline = TheClock().MonotonicSeconds() + 60;
  EXPECT_EQ(ReadPeg(deadline), kBlue);
  s.SysopTypes("!");
  EXPECT_EQ(ReadPeg(deadline), kPegQuit);
  // No key is left, so this waits out the deadline.
  EXPECT_EQ(ReadPeg(deadline), kPegTimedOut);
  EXPECT_GE(TheClock().MonotonicSeconds(), deadline);
  EXPECT_EQ(s.ScreenRow(1), std::string(80, ' '));  // ignored keys show nothing
}

}  // namespace
