/*
 * Drives sysop chat from outside, through GetInput, with keys from both sides and a scripted clock
 * where timing matters. Two ways in are covered: F10 during a prompt, which is resumed afterwards,
 * and a second argument of 5, which opens the chat at once and returns when it ends. The checks
 * read the caller's byte stream, the local screen and the input state that ChatStart saves and
 * ChatEnd puts back.
 */
#include "termio/chat.h"

#include <gtest/gtest.h>

#include <string>

#include "devlib/console.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/input.h"
#include "testsupport/scripted_clock.h"
#include "testsupport/session.h"

namespace {

const std::string kEsc(1, kChatEndKey);
const std::string kGreeting = "Hello, JOHN SMITH. This is SYS OP. ";

// Searches the 23 rows above the status line and gives 0 when none has the text, so callers check
// for a row above 0 before reading from it.
int RowWith(TestSession& s, const std::string& text) {
  for (int r = 1; r <= 23; ++r) {
    if (s.ScreenRow(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

void SysopTypesText(TestSession& s, const std::string& text) {
  for (char c : text) s.SysopTypes(std::string(1, c));
}

TEST(Chat, InterruptsAPromptCreditsTheTimeAndResumesIt) {
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  inputState.upperCaseInput = 1;
  inputState.keyboardTimeout = 600;
  double endMinute = callerInfo.endMinute;
  s.CallerSends("ab");
  // Times count from 12:00:00. The 60 seconds plus the 20 added here put the chat's start at
  // 12:01:20.
  clock.At(60, [&] {
    clock.Advance(20);  // F10 at 12:01:20
    s.SysopTypes(ExtendedKey(kScanF10));
  });
  clock.At(120, [&] {
    s.CallerSends("hi\r");  // Enter only starts a new chat line
    SysopTypesText(s, "yo");
  });
  // The sysop's keys are read first, so ESC closes the chat and the Enter then completes the
  // resumed prompt instead of starting a chat line.
  clock.At(420, [&] {  // 12:07:00, 5 minutes 40 seconds of chat
    s.SysopTypes(kEsc);
    s.CallerSends("\r");
  });

  GetInput("Go? ", 0, 0, 14);

  // The letters typed before the chat survive it. Capitals are made in the result only; the echo
  // stays "ab".
  EXPECT_EQ(inputState.inputBuffer, "AB");
  // 12:01:20 to 12:07:00 is 340 seconds, credited as 5 whole minutes.
  EXPECT_EQ(callerInfo.endMinute, endMinute + 5);
  EXPECT_EQ(callerInfo.timeAdjust, 5);
  EXPECT_EQ(inputState.allowedKeys, inputState.allKeys);

  std::string got = s.CallerReceived();
  std::string seen = VisibleText(got);
  EXPECT_NE(seen.find("Go? ab\r\n\r\n\r\nSysop started chat at 12:01\r\n\r\n" + kGreeting +
                      "yohi\r\n"),
            std::string::npos)
      << seen;
  // One line end closes the message and two more follow it; then the prompt is drawn again with
  // the text typed so far.
  EXPECT_NE(seen.find("\r\n\r\n\r\nSysop ended chat at 12:07\r\n\r\n\r\nGo? ab\r\n"),
            std::string::npos)
      << seen;
  // The sysop's keys in light green, the caller's in light cyan, on both sides.
  EXPECT_NE(got.find("\x1b[1;32;40my"), std::string::npos);
  EXPECT_NE(got.find("\x1b[1;36;40mh"), std::string::npos);
  int row = RowWith(s, kGreeting + "yohi");
  ASSERT_GT(row, 0);
  // The greeting has 35 characters, so "y" stands in column 36 and the caller's "h" two further
  // on, in 38.
  int col = static_cast<int>(kGreeting.size()) + 1;
  EXPECT_EQ(s.Attribute(row, 1), 0x0A);
  EXPECT_EQ(s.Attribute(row, col), 0x0A);
  EXPECT_EQ(s.Attribute(row, col + 2), 0x0B);
}

TEST(Chat, CalledDirectlyReturnsAtTheEndAndOnlyTheSysopEndsIt) {
  TestSession s(/*remote=*/true);
  ScriptedClock clock;
  inputState.inputBuffer = "kept";
  inputState.allowedKeys = "xyz";
  s.CallerSends(kEsc + "!");  // a caller's ESC is chat text like any other
  clock.At(10, [&] { s.SysopTypes(kEsc); });

  GetInput("never shown", 5, -1, 7);

  // The caller's ESC at the start did not end the chat, and ten seconds are less than a minute, so
  // no time is credited.
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 10);
  EXPECT_EQ(inputState.inputBuffer, "kept");
  EXPECT_EQ(inputState.allowedKeys, "xyz");
  EXPECT_EQ(callerInfo.timeAdjust, 0);
  std::string seen = VisibleText(s.CallerReceived());
  EXPECT_EQ(seen, "\r\n\r\n\r\nSysop started chat at 12:00\r\n\r\n" + kGreeting + kEsc +
                      "!\r\n\r\n\r\nSysop ended chat at 12:00\r\n\r\n\r\n");
}

TEST(Chat, WrapsAtTheLastWordBoundary) {
  TestSession s(/*remote=*/true);
  // The greeting ends in column 35; these 43 characters bring the cursor to 79.
  SysopTypesText(s, "the quick brown fox jumps over the lazy dog again");
  s.SysopTypes(kEsc);

  GetInput("", 5, 0, 7);

  int row = RowWith(s, kGreeting);
  ASSERT_GT(row, 0);
  // The wrap comes as soon as "dog" is complete, before the next blank is typed. The last blank in
  // the line is then the one before "dog", so the row keeps everything up to "lazy".
  std::string first = kGreeting + "the quick brown fox jumps over the lazy";
  EXPECT_EQ(s.ScreenRow(row), first + std::string(80 - first.size(), ' '));
  EXPECT_EQ(s.ScreenRow(row + 1).substr(0, 10), "dog again ");
  // Four erasures: three for "dog" and one for the blank before it.
  EXPECT_NE(VisibleText(s.CallerReceived()).find("lazy dog\b \b\b \b\b \b\b \b\r\ndog again"),
            std::string::npos);
}

TEST(Chat, ALineWithoutBlanksIsLeftToTheWindow) {
  TestSession s(/*remote=*/true);
  // Enter starts an empty chat line; the greeting's blanks would otherwise give the wrap a place
  // to break.
  s.SysopTypes("\r");
  SysopTypesText(s, std::string(78, 'x') + "yz");
  s.SysopTypes(kEsc);

  GetInput("", 5, 0, 7);

  EXPECT_GT(RowWith(s, std::string(78, 'x') + "yz"), 0);
  EXPECT_EQ(s.CallerReceived().find("\b \b"), std::string::npos);
}

TEST(Chat, MacrosTypedByTheCallerStayText) {
  TestSession s(/*remote=*/true);
  // "@CLS@" lands in the partial word the wrap carries to the next line.
  s.SysopTypes("\r");
  // 72 letters, a blank and the five characters of "@CLS@" make 78, so the cursor reaches column
  // 79 and the wrap runs before "z" arrives.
  s.CallerSends(std::string(72, 'w') + " @CLS@z");
  // ESC only after the caller's bytes are in.
  ScriptedClock clock;
  // The sysop's keys are read before the caller's, so an ESC queued at once would end the chat
  // before this text was shown.
  clock.At(1, [&] { s.SysopTypes(kEsc); });

  GetInput("", 5, 0, 7);

  EXPECT_GT(RowWith(s, std::string(72, 'w')), 0);
  EXPECT_GT(RowWith(s, "@CLS@z"), 0);
}

}  // namespace
