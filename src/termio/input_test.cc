/*
 * Drives GetInput from first prompt to final line end against a scripted session, checking the
 * answer in inputState.inputBuffer, the bytes the caller received and the local screen. GetInput
 * blocks until something ends it, so keys are queued before the call, or sent from a ScriptedClock
 * callback while it waits. The settings under test live in global state (inputState, kitTexts,
 * callerInfo) and are set after the session is created and before the input starts. Where no Enter
 * is coming, EndsSession wraps the call and expects the door to end.
 */
#include "termio/input.h"
#include "termio/key_wait.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/idle.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "testsupport/scripted_clock.h"
#include "testsupport/session.h"

namespace {

// Looks at one row at a time, so a text that wraps onto the next row is not found.
bool ScreenShows(TestSession& s, const std::string& text) {
  for (int r = 1; r <= 25; ++r) {
    if (s.ScreenRow(r).find(text) != std::string::npos) return true;
  }
  return false;
}

struct LineCase {
  const char* name;
  std::string typed;      // the caller's bytes
  // 0 sets no limit; -1 is kSingleKey, which takes the first allowed key without Enter.
  int maxLength;
  std::string allowed;    // empty: every key
  bool upper;
  std::string answer;     // inputBuffer afterwards
  std::string echoed;     // what the caller sees after the prompt, line end included
};
// Test listings name a case by its name alone.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class GetInputLine : public ::testing::TestWithParam<LineCase> {};

// Upper-casing happens after the echo, so answer and echo can differ: with a limit of 3, "abcd"
// and Enter store "ABC" while the caller sees "abc". The "d" is dropped without an echo.
TEST_P(GetInputLine, AnswerAndEcho) {
  const LineCase& c = GetParam();
  TestSession s(/*remote=*/true);
  if (!c.allowed.empty()) inputState.allowedKeys = c.allowed;
  inputState.upperCaseInput = c.upper ? 1 : 0;
  s.CallerSends(c.typed);
  GetInput("Go? ", 0, c.maxLength, 14);
  EXPECT_EQ(inputState.inputBuffer, c.answer);
  EXPECT_EQ(VisibleText(s.CallerReceived()), "Go? " + c.echoed);
}

// Enter and backspace are handled before the allowedKeys check, so they work even when only "ab"
// is allowed. Erasing shows as backspace, blank, backspace, and on an empty line nothing is sent.
// A NUL pair from the caller must not run a function key, since those count only from the sysop's
// keyboard; just its second byte, "?", enters the line.
INSTANTIATE_TEST_SUITE_P(
    Modes, GetInputLine,
    ::testing::Values(
        LineCase{"MaxLengthStopsTheFourth", "abcd\r", 3, "", true, "ABC", "abc\r\n"},
        LineCase{"NoLimitKeepsCase", "Hello there\r", 0, "", false, "Hello there", "Hello there\r\n"},
        LineCase{"SingleKeyNeedsNoEnter", "yz", -1, "", true, "Y", "y\r\n"},
        LineCase{"SingleKeySkipsDisallowed", "xqN", -1, "YN", false, "N", "N\r\n"},
        LineCase{"EnterAloneIsEmpty", "\r", -1, "", true, "", "\r\n"},
        LineCase{"EnterAndBsNeedNotBeAllowed", "ab\b\r", 0, "ab", false, "a", "ab\b \b\r\n"},
        LineCase{"BsOnEmptyWritesNothing", "\b\bq\r", 0, "", false, "q", "q\r\n"},
        LineCase{"NulFromCallerIsNoSysopKey", std::string("\0\x3F", 2) + "\r", 0, "", false,
                 "?", "?\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// GetInput clears the flag itself, so the second call ends with CR LF again without any reset
// here.
TEST(GetInput, NoLineEndOnceHoldsForOneCall) {
  TestSession s(/*remote=*/true);
  inputState.noLineEndOnce = 1;
  s.CallerSends("a\r");
  GetInput("", 0, 0, 7);
  EXPECT_EQ(VisibleText(s.CallerReceived()), "a");
  EXPECT_EQ(inputState.noLineEndOnce, 0);
  s.CallerSends("b\r");
  GetInput("", 0, 0, 7);
  EXPECT_EQ(VisibleText(s.CallerReceived()), "b\r\n");
}

// Two of the three line ends come from lineEnds; the last is the one written after Enter.
TEST(GetInput, LineEndsGoBetweenPromptAndField) {
  TestSession s(/*remote=*/true);
  s.CallerSends("\r");
  GetInput("Name", 2, 0, 7);
  EXPECT_EQ(VisibleText(s.CallerReceived()), "Name\r\n\r\n\r\n");
}

TEST(GetInput, SysopTypesIntoTheSamePrompt) {
  TestSession s;  // local
  s.SysopTypes("o");
  s.SysopTypes("k");
  s.SysopTypes("\r");
  GetInput("? ", 0, 0, 7);
  EXPECT_EQ(inputState.inputBuffer, "ok");
  EXPECT_TRUE(ScreenShows(s, "? ok"));
}

// The wait handles F3 itself and goes on, so the single-key input is still open for "y". The
// printerOn value shows that the function key did run.
TEST(GetInput, SysopKeysRunDuringTheWait) {
  TestSession s;
  s.SysopTypes(ExtendedKey(kScanF3));
  s.SysopTypes("y");
  GetInput("", 0, -1, 7);
  EXPECT_EQ(inputState.inputBuffer, "y");
  EXPECT_EQ(callerInfo.printerOn, -1);
}

// Inactivity: the session ends keyboardTimeout seconds after the last
// accepted key; a rejected key or a BS does not count as activity.
struct IdleCase {
  const char* name;
  std::string lateKey;  // typed by the caller 200 s into the wait
  // Seconds from the start of the wait to the end of the session.
  double endsAfter;
};
// Test listings name a case by its name alone.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class Inactivity : public ::testing::TestWithParam<IdleCase> {};

TEST_P(Inactivity, EndsTheSession) {
  const IdleCase& c = GetParam();
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
  inputState.allowedKeys = "abc";
  if (!c.lateKey.empty()) clock.At(200, [&] { s.CallerSends(c.lateKey); });
  EXPECT_TRUE(EndsSession([] { GetInput("? ", 0, 0, 7); }));
  EXPECT_DOUBLE_EQ(clock.Elapsed(), c.endsAfter);
  EXPECT_NE(VisibleText(s.CallerReceived()).find("Sorry, but your keyboard time has expired!"),
            std::string::npos);
}

// Only a key that enters the line renews the 300-second allowance: "a" at 200 s moves the end to
// 200 + 300 = 500, while "x" (not in "abc") and a backspace leave it at 300.
INSTANTIATE_TEST_SUITE_P(
    Keys, Inactivity,
    ::testing::Values(IdleCase{"NoKey", "", 300}, IdleCase{"RejectedKey", "x", 300},
                      IdleCase{"Backspace", "\b", 300}, IdleCase{"AcceptedKey", "a", 500}),
    [](const auto& p) { return std::string(p.param.name); });

// The wait starts at 23:58 and must end 300 seconds later, at 00:03, because the deadline is on
// the monotonic clock.
TEST(Inactivity, RunsAcrossMidnight) {
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
  clock.SetTimeOfDay(23 * 3600 + 58 * 60);
  // Minutes past 1440 stand for the next day: 1438 + 60 = 1498. The hour left keeps the caller's
  // time limit from ending the session before the inactivity limit does.
  callerInfo.endMinute = 23 * 60 + 58 + 60;  // an hour left, past midnight
  EXPECT_TRUE(EndsSession([] { GetInput("? ", 0, 0, 7); }));
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 300);
  EXPECT_NE(VisibleText(s.CallerReceived()).find("keyboard time has expired"), std::string::npos);
}

TEST(Carrier, LossDuringAWaitEndsTheDoor) {
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
  clock.At(30, [&] { s.CallerHangsUp(); });
  EXPECT_TRUE(EndsSession([] { GetInput("? ", 0, 0, 7); }));
  // The hang-up at 30 s has to end the wait within a second, long before the inactivity deadline
  // could.
  EXPECT_LT(clock.Elapsed(), 31);
  EXPECT_EQ(inputState.hangUpFlag, 1);
  EXPECT_EQ(callerInfo.rate, 1);
  EXPECT_TRUE(ScreenShows(s, "Carrier Dropped..."));
}

// The board ends a sysop's local session with SIGHUP or SIGTERM too.
TEST(Carrier, TheBoardsSignalEndsALocalSession) {
  for (int sig : {SIGHUP, SIGTERM}) {
    TestSession s;
    // Must come before the raise: the default action of either signal would kill the test process.
    InstallProcessSignals();
    ScriptedClock clock;
    kitTexts.closingLine1 = "Bye";  // a goodbye without pauses
    clock.At(30, [sig] { raise(sig); });
    EXPECT_TRUE(EndsSession([] { GetInput("? ", 0, 0, 7); })) << sig;
    EXPECT_LT(clock.Elapsed(), 31);
  }
}

// The mask replaces what EchoKey shows, one mask character per key, while inputBuffer keeps the
// real keys.
TEST(EchoKey, MaskHidesTheKeyOnBothSides) {
  TestSession s(/*remote=*/true);
  inputState.echoMask = "*";
  s.CallerSends("pw\r");
  GetInput("", 0, 0, 7);
  EXPECT_EQ(inputState.inputBuffer, "pw");
  EXPECT_EQ(VisibleText(s.CallerReceived()), "**\r\n");
  EXPECT_FALSE(ScreenShows(s, "pw"));
}

}  // namespace
