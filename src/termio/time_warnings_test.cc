#include "termio/time_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

const std::string E = "\x1B";

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // The search goes on one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(TimeWarnings, EachWarningOnceWhenItsMinuteIsSeen) {
  const struct {
    std::vector<double> minutes;
    int fives, threes, ones;
  } cases[] = {
      {{6, 5, 5, 4}, 1, 0, 0},
      {{6, 4, 3}, 0, 1, 0},
      {{5, 3, 5}, 2, 1, 0},  // time added after the 3-minute warning
      {{2, 1, 1}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    TestSession s(true);
    for (double m : c.minutes) TimeWarnings(m);
    const std::string got = s.CallerReceived();
    EXPECT_EQ(Count(got, "You have 5 minutes remaining."), c.fives);
    EXPECT_EQ(Count(got, "You have 3 minutes remaining."), c.threes);
    EXPECT_EQ(Count(got, "You have 1 minute remaining."), c.ones);
    EXPECT_EQ(Count(got, "\x07"), c.fives + c.threes + c.ones);
  }
}

TEST(TimeWarnings, NoTimeLeftAtTheFirstPrintEndsTheSession) {
  TestSession s(true);
  // The end is minute 720 and so is the clock, which leaves 0 minutes: the ending must come before
  // any of "Welcome" is sent.
  callerInfo.endMinute = 12 * 60;  // the clock reads 12:00
  callerInfo.minutesAtStart = 60;
  int code = -1;
  EXPECT_TRUE(EndsSession([] { PrintMessage("Welcome", 0, 1, 7); }, &code));
  EXPECT_EQ(code, 0);
  const std::string got = s.CallerReceived();
  EXPECT_EQ(Count(got, "Sorry, but your time is up!"), 1);
  EXPECT_EQ(got.find("Welcome"), std::string::npos);
  EXPECT_EQ(outputState.lastWarning, 99);
}

TEST(TimeWarnings, AWarningInTheMiddleOfALineStartsANewOneAndTheMessageKeepsItsColour) {
  TestSession s(true);
  callerInfo.endMinute = 12 * 60 + 5;
  callerInfo.minutesAtStart = 5;
  PrintText("half", 0);
  PrintMessage("abc", 0, 0, 10);
  // The message's bright green goes out first, then the warning breaks the line and prints in
  // bright red. The green has to be sent again before "abc", or the message would take the
  // warning's colour.
  EXPECT_EQ(s.CallerReceived(), "half" + E + "[1;32;40m\r\n" + E + "[1;31;40mYou have 5 minutes remaining.\x07\r\n" +
                                    E + "[1;32;40mabc");
  EXPECT_EQ(s.ScreenRow(2).substr(0, 29), "You have 5 minutes remaining.");
  EXPECT_EQ(s.Attribute(2, 1), 0x0C);
  EXPECT_EQ(s.ScreenRow(3).substr(0, 3), "abc");
  EXPECT_EQ(s.Attribute(3, 1), 0x0A);
  EXPECT_EQ(callerInfo.minutesLeft, 5);

  // The same minute again: no second warning.
  PrintMessage("d", 0, 0, -5);
  // CallerReceived gives only what came since the last call, so the lone "d" shows that neither a
  // warning nor a colour change was sent.
  EXPECT_EQ(s.CallerReceived(), "d");
}

}  // namespace
