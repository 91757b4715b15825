/*
 * Checks the date and time formatting, the calendar arithmetic of the fake clock and the ranges
 * the real clock must keep. The fake clock is driven in the order of an idle wait: PollBudgetMs
 * stores a deadline, then AfterPoll drops it or moves both clocks up to it. The last test alone
 * replaces the process-wide clock.
 */
#include "devlib/clock.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(Clock, FormatsDatesAndTimes) {
  EXPECT_EQ(FormatDateText(2026, 12, 22), "12-22-2026");
  EXPECT_EQ(FormatDateText(2027, 1, 5), "01-05-2027");
  // Fractions are floored, so 86399.9 stays 23:59:59; -1 has a day added and becomes 86399.
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {3661.5, "01:01:01"}, {86399.9, "23:59:59"}, {86400, "00:00:00"}, {-1, "23:59:59"}};
  for (const Case& c : cases) EXPECT_EQ(FormatTimeText(c.seconds), c.text) << c.seconds;
}

TEST(Clock, FakeClockAdvancesBothClocksAndWrapsTheDate) {
  FakeClock clock(2026, 12, 31, 86400 - 30);
  double start = clock.MonotonicSeconds();
  clock.Advance(45);
  EXPECT_EQ(clock.DateText(), "01-01-2027");
  EXPECT_EQ(clock.TimeText(), "00:00:15");
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds() - start, 45);

  // 2028 divides by 4 and not by 100, so February has a 29th.
  FakeClock leap(2028, 2, 28, 86399);
  leap.Advance(1);
  EXPECT_EQ(leap.DateText(), "02-29-2028");
  FakeClock common(2026, 2, 28, 86399);
  common.Advance(1);
  EXPECT_EQ(common.DateText(), "03-01-2026");

  // Setting the time of day leaves the monotonic clock alone.
  double mono = clock.MonotonicSeconds();
  clock.SetTimeOfDay(3600);
  EXPECT_EQ(clock.TimeText(), "01:00:00");
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), mono);
}

TEST(Clock, FakeClockJumpsToTheDeadlineOnlyWhenNothingWokeThePoll) {
  FakeClock clock(2026, 12, 22, 12 * 3600.0);
  double now = clock.MonotonicSeconds();
  EXPECT_EQ(clock.PollBudgetMs(now + 300), 0);
  clock.AfterPoll(true);
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), now);
  // The deadline is given again because AfterPoll(true) cleared the first one.
  clock.PollBudgetMs(now + 300);
  clock.AfterPoll(false);
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), now + 300);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 12 * 3600.0 + 300);
  clock.PollBudgetMs(-1);  // no deadline: one second passes
  clock.AfterPoll(false);
  EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), now + 301);
}

TEST(Clock, SystemClockAndSubstitution) {
  SystemClock sys;
  double s = sys.SecondsSinceMidnight();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);
  EXPECT_TRUE(std::regex_match(sys.DateText(), std::regex(R"(\d\d-\d\d-\d{4})")));
  EXPECT_TRUE(std::regex_match(sys.TimeText(), std::regex(R"(\d\d:\d\d:\d\d)")));
  double now = sys.MonotonicSeconds();
  EXPECT_EQ(sys.PollBudgetMs(-1), -1);
  EXPECT_EQ(sys.PollBudgetMs(now - 1), 0);
  // The clock is read again inside the call, so slightly less than 500 ms may remain.
  int budget = sys.PollBudgetMs(now + 0.5);
  EXPECT_GT(budget, 0);
  EXPECT_LE(budget, 500);

  FakeClock fake(2026, 12, 22, 100);
  SetClock(&fake);
  EXPECT_EQ(&TheClock(), &fake);
  // SetClock keeps a bare pointer, which must not outlive the local fake.
  SetClock(nullptr);
  EXPECT_NE(&TheClock(), &fake);
}

}  // namespace
