/*
 * Feeds scan codes to SysopKey in a test session and looks at what they leave behind: the flags in
 * callerInfo, the marks on the status rows, and the text sent to the caller or shown locally.
 * Toggles runs one body over a table of key sequences. The F8 tests wrap the call in EndsSession,
 * because that key ends the session and the test has to go on to its checks.
 */
#include "termio/sysop_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "devlib/console.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "testsupport/session.h"

namespace {

// The scans are pressed in order within one session; the five numbers are the flags after the last
// of them, -1 for on and 0 for off.
struct ToggleCase {
  const char* name;
  std::vector<int> scans;
  double printerOn, pageBell, callerAlarm, exitToDos, sysopNext;
};
// Test listings name a case by its name alone.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class Toggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggles, LeaveTheFlags) {
  const ToggleCase& c = GetParam();
  TestSession s;
  double deadline = 123;
  for (int scan : c.scans) SysopKey(ExtendedKey(scan), deadline);
  EXPECT_EQ(callerInfo.printerOn, c.printerOn);
  EXPECT_EQ(callerInfo.pageBell, c.pageBell);
  EXPECT_EQ(callerInfo.callerAlarm, c.callerAlarm);
  EXPECT_EQ(callerInfo.exitToDos, c.exitToDos);
  EXPECT_EQ(callerInfo.sysopNext, c.sysopNext);
  // None of the keys in the table opens the shell, so the deadline must come back untouched.
  EXPECT_EQ(deadline, 123);
}

// The case name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores; hence AltXThenAltN without blanks or dashes. Names must also differ from each
// other.
INSTANTIATE_TEST_SUITE_P(
    Keys, Toggles,
    ::testing::Values(ToggleCase{"F3", {kScanF3}, -1, 0, 0, 0, 0},
                      ToggleCase{"F3Twice", {kScanF3, kScanF3}, 0, 0, 0, 0, 0},
                      ToggleCase{"F4", {kScanF4}, 0, -1, 0, 0, 0},
                      ToggleCase{"F7", {kScanF7}, 0, 0, -1, 0, 0},
                      ToggleCase{"AltX", {kScanAltX}, 0, 0, 0, -1, 0},
                      ToggleCase{"AltXThenAltN", {kScanAltX, kScanAltN}, 0, 0, 0, 0, -1},
                      ToggleCase{"AltNThenAltX", {kScanAltN, kScanAltX}, 0, 0, 0, -1, 0},
                      ToggleCase{"OtherKeys", {kScanF1, kScanF10, 72}, 0, 0, 0, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SysopKey, TogglesShowOnTheStatusLine) {
  TestSession s;
  double deadline = 0;
  // Alt-N comes after Alt-X and clears its flag, so the mark checked below is N and not X.
  for (int scan : {kScanF3, kScanF4, kScanF7, kScanAltX, kScanAltN}) {
    SysopKey(ExtendedKey(scan), deadline);
  }
  EXPECT_EQ(s.ScreenRow(24).substr(39, 5), "(PBA)");
  EXPECT_EQ(s.ScreenRow(25)[72], 'N');
  EXPECT_EQ(s.Attribute(25, 73), 0x87);  // blinking white on black
}

TEST(SysopKey, F8SendsTheCallerBack) {
  TestSession s(/*remote=*/true);
  double deadline = 0;
  EXPECT_TRUE(EndsSession([&] { SysopKey(ExtendedKey(kScanF8), deadline); }));
  // The three line ends come from NewLines(3), and colour 12 reaches the caller as bright red,
  // 1;31.
  EXPECT_NE(s.CallerReceived().find("\r\n\r\n\r\n\x1b[1;31;40mSysop requested you return to TEST BOARD...\r\n"),
            std::string::npos);
}

TEST(SysopKey, F8OnALocalSessionEndsTheDoor) {
  TestSession s;
  double deadline = 0;
  EXPECT_TRUE(EndsSession([&] { SysopKey(ExtendedKey(kScanF8), deadline); }));
  bool shown = false;
  // Rows 24 and 25 belong to the status line, so the notice is looked for in the rows above,
  // wherever it landed.
  for (int r = 1; r <= 23; ++r) {
    shown = shown || s.ScreenRow(r).find("Sysop requested you return to TEST BOARD...") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(inputState.hangUpFlag, 1);
}

TEST(SysopKey, NormalKeysAreNotSysopKeys) {
  TestSession s;
  double deadline = 0;
  // The same number as a single byte is an ordinary character, and a lone NUL has no scan code.
  // Had the first passed for F3, printerOn would be -1.
  SysopKey(std::string(1, static_cast<char>(kScanF3)), deadline);
  SysopKey(std::string(1, '\0'), deadline);
  EXPECT_EQ(callerInfo.printerOn, 0);
}

}  // namespace
