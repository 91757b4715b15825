/*
 * Checks macro values directly through ExpandMacro, then through WriteCoded, where the order of
 * output and the handling of a value's own "@" signs matter. The tests set the global records
 * after TestSession is built and compare what the caller and the local screen got.
 */
#include "termio/macro.h"

#include <gtest/gtest.h>

#include <string>

#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

const std::string E = "\x1B";

TEST(ExpandMacro, ValuesOfTheCallerTheBoardAndTheClock) {
  TestSession s(true);
  s.clock().SetTimeOfDay(9 * 3600 + 5 * 60 + 30);  // 09:05:30
  // The end is minute 590 and the clock stands in minute 545, so 45 are left; the 30 seconds do
  // not lower the figure.
  callerInfo.endMinute = 9 * 60 + 5 + 45;
  callerInfo.minutesAtStart = 45;
  callerInfo.userFirstName = "mARY-ann";
  callerInfo.city = "SPRINGFIELD";
  callerInfo.lastDateOn = "12-01-26";
  callerInfo.securityLevel = 20;
  callerInfo.timesOn = 7;
  callerInfo.nodeNumber = 3;
  callerInfo.downloadKLimit = 1024;

  const struct {
    const char* span;
    std::string value;
  } cases[] = {
      {"@USER@", "JOHN SMITH"},
      {"@FIRSTU@", "mARY-ann"},
      {"@FIRST@", "Mary-ann"},
      {"@MINLEFT@", " 45"},
      {"@TIMELEFT@", " 45"},
      {"@SYSTIME@", "09:05"},
      {"@SYSDATE@", "12-22-2026"},
      {"@NODE@", " 3"},
      {"@SECURITY@", " 20"},
      {"@NUMTIMESON@", " 7"},
      {"@BYTELIMIT@", " 1024"},
      {"@BYTESLEFT@", " 0"},
      {"@KBLEFT@", " 0"},
      {"@BOARDNAME@", "TEST BOARD"},
      {"@CITY@", "SPRINGFIELD             "},  // full 24-character field
      {"@LASTDATEON@", "12-01-26            "},
      {"@user@", ""},
      {"@USER", ""},
      {"@NOSUCH@", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandMacro(c.span), c.value) << c.span;
}

// In "@USER@@X0F" the second "@" closes the macro and the third opens the colour code, so the two
// are not taken for an empty "@@".
TEST(ExpandMacro, MacrosInPrintedText) {
  const struct {
    const char* text;
    std::string caller;
  } cases[] = {
      {"Hello @USER@!", "Hello JOHN SMITH!"},
      {"@USER@@X0F", "JOHN SMITH" + E + "[1;37;40m"},
      {"[@user@]", "[]"},
      {"@BEEP@!", "\x07!"},
  };
  for (const auto& c : cases) {
    TestSession s(true);
    WriteCoded(c.text);
    EXPECT_EQ(s.CallerReceived(), c.caller) << c.text;
  }
}

// A scan of the value would set foreground 12 and expand "@USER@" into itself without end.
TEST(ExpandMacro, AValueIsShownLiterally) {
  TestSession s(true);
  callerInfo.userName = "EVIL @X0C@USER@";
  WriteCoded("@USER@");
  EXPECT_EQ(s.CallerReceived(), "EVIL @X0C@USER@");
  EXPECT_EQ(s.ScreenRow(1).substr(0, 15), "EVIL @X0C@USER@");
  EXPECT_EQ(outputState.currentForeground, 7);
}

TEST(ExpandMacro, ClearScreenActsAtItsPlaceInTheText) {
  TestSession s(true);
  WriteCoded("xx@CLS@y");
  const std::string got = s.CallerReceived();
  EXPECT_EQ(got.substr(0, 2), "xx");
  // Only the presence of the form feed is tested, not its exact position.
  ASSERT_NE(got.find('\x0C'), std::string::npos);
  EXPECT_EQ(got.back(), 'y');
  EXPECT_EQ(s.ScreenRow(1).substr(0, 2), "y ");  // the x's were cleared first
}

}  // namespace
