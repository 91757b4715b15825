/*
 * Checks what CloseDoor leaves behind: the bytes sent to the caller, the drop file, the retry
 * settings, the port and the exit code. Each test writes a DOOR.SYS, reads it through the start-up
 * path and then adjusts callerInfo, doorConfig or kitTexts, the globals CloseDoor works from.
 * These changes must come after ReadAtStartup and before Close.
 */
#include "door/close_door.h"

#include <gtest/gtest.h>

#include "devlib/dos.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "door/drop_files.h"
#include "testsupport/drop_fixture.h"

namespace {

// Index 6 starts as "N"; the carrier test relies on the write-back turning it into "Y".
const std::vector<std::string> kDoorSys = {
    "COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH", "CITY", "1", "2", "PW",
    "10", "1", "01-01-2026", "3600", "60", "GR", "23", "Y", "1", "0", "12-31-2027", "4", "Z",
    "0", "0", "0", "0"};

// The caller's bytes without the ANSI colour sequences.
std::string Plain(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The inner loop stops on the 'm' and the outer ++i steps past it; a sequence without an 'm'
    // drops the rest.
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && bytes[i] != 'm') ++i;
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

// CloseDoor never returns, so EndsSession has to catch the end; code starts at -1 so that an exit
// code nobody set cannot pass for 0.
int Close() {
  int code = -1;
  EXPECT_TRUE(EndsSession([] { CloseDoor(); }, &code));
  return code;
}

TEST(CloseDoor, TheGamesClosingLinesAndNothingElse) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", kDoorSys);
  ReadAtStartup(ReadDoorSys);
  f.Received(1);
  kitTexts.closingLine1 = "Thank you for playing.";
  kitTexts.closingLine2 = "Back to the board...";
  double before = f.session().clock().MonotonicSeconds();
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(f.Received(1), "\x1b[1;32;40mThank you for playing.\r\n"
                           "\x1b[1;35;40mBack to the board...\r\n");
  // The game's own lines are printed without WaitSeconds, so the clock must not move at all.
  EXPECT_EQ(f.session().clock().MonotonicSeconds(), before);
  EXPECT_FALSE(DropFixture::PortOpen(1));
}

TEST(CloseDoor, TheKitsOwnGoodbyeTakesThreeSeconds) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", kDoorSys);
  ReadAtStartup(ReadDoorSys);
  doorConfig.boardName = "THE BOARD";
  f.Received(1);
  // Blanks trim to nothing, which selects the built-in goodbye.
  kitTexts.closingLine1 = "   ";
  double before = f.session().clock().MonotonicSeconds();
  EXPECT_EQ(Close(), 0);
  // One WaitSeconds(1) before each of the three dots.
  EXPECT_GE(f.session().clock().MonotonicSeconds() - before, 3.0);
  EXPECT_LT(f.session().clock().MonotonicSeconds() - before, 4.0);
  EXPECT_EQ(Plain(f.Received(1)),
            "Closing Door . . . Click!\r\n"
            "Returning you to THE BOARD . . . Please wait . . .\r\n");
}

TEST(CloseDoor, WritesBackByDropTypeAndRestoresTheRetryCount) {
  struct Case {
    const char* type;
    bool written;
  } cases[] = {{"DOORSYS", true}, {"LOCAL", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    DropFixture f;
    std::vector<std::string> lines = kDoorSys;
    // "COM0:" makes CloseDoor skip the port calls.
    lines[0] = "COM0:";
    f.UseDropLines("DOOR.SYS", lines);
    ReadAtStartup(ReadDoorSys);
    doorConfig.dropType = k.type;
    doorConfig.networkMode = 1;
    // Values other than 3 and 1, so the final check proves that CloseDoor set them.
    SetNetworkRetry(5, 2);
    kitTexts.closingLine1 = "Bye";
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(DropFixture::Read("DOOR.SYS") != DropFixture::Joined(lines), k.written);
    EXPECT_EQ(NetworkRetryCount(), 3);
    EXPECT_EQ(NetworkRetryDelay(), 1);
  }
}

TEST(CloseDoor, CarrierLostDuringTheGoodbyeClosesOnce) {
  DropFixture f;
  f.UseDropLines("DOOR.SYS", kDoorSys);
  ReadAtStartup(ReadDoorSys);
  doorConfig.dropType = "DOORSYS";
  callerInfo.printerOn = -1;
  // Printing the goodbye meets the lost carrier and enters CloseDoor again; closing is already
  // true, so that call goes straight to the write-back.
  f.HangUp(1);
  EXPECT_EQ(Close(), 0);
  std::vector<std::string> lines = DropFixture::ReadLines("DOOR.SYS");
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[6], "Y") << f.LocalText(23);  // the write-back ran
  std::string screen = f.LocalText(23);
  EXPECT_NE(screen.find("Carrier Dropped..."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Click!"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Closing Door"), screen.rfind("Closing Door")) << screen;
}

}  // namespace
