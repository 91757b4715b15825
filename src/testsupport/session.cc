#include "testsupport/session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "devlib/files.h"
#include "devlib/console.h"
#include "devlib/dos.h"
#include "devlib/idle.h"
#include "devlib/log_output.h"
#include "devlib/process_exit.h"
#include "devlib/serial.h"
#include "devlib/video.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/caller_line.h"
#include "termio/charset.h"
#include "termio/file_util.h"
#include "termio/notice.h"
#include "termio/output_hooks.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/start_door.h"
#include "game/game_shell.h"
#include "game/score_followers.h"

void ResetDoorForTests() {
  ComResetForTests();
  DosResetForTests();
  ForgetWrittenModes();
  FileUtilResetForTests();
  CloseDoorResetForTests();
  SetSessionEnd(CloseDoor);
  BindOutputHooks();
  GameShellResetForTests();
  FollowScoreChanges();
  StatusLineResetForTests();
  CharsetResetForTests();
  CallerLineResetForTests();
  LetNoticesReachErrorLog(false);
  CloseLogFile();
  LocalKeyboardClear();
  ClearHangupSignal();
  WinResetAll();
  ResetVideo();
  callerInfo = CallerInfo{};
  doorConfig = DoorConfig{};
  kitTexts = KitTexts{};
  outputState = OutputState{};
  inputState = InputState{};
  for (int c = 1; c <= 255; ++c) inputState.allKeys.push_back(static_cast<char>(c));
  inputState.allowedKeys = inputState.allKeys;
  DefineDoorWindows();
  ShowNoticesOnTheDoorScreen(true);
}

TestSession::TestSession(bool remote, bool ansi, const std::string& lineSuffix) : clock_(2026, 12, 22, 12 * 3600.0) {
  SetClock(&clock_);
  SetExitHook(ThrowingExitHook);
  ResetDoorForTests();
  callerInfo.userName = "JOHN SMITH";
  callerInfo.userFirstName = "JOHN";
  callerInfo.userLastName = "SMITH";
  callerInfo.ansi = ansi ? 1 : 0;
  callerInfo.dataBits = 8;
  callerInfo.nodeNumber = 1;
  callerInfo.minutesAtStart = 60;
  // At the noon start this is 43200 / 60 + 60 = 780, which is 13:00 in minutes since midnight and
  // agrees with the 60 minutes left.
  callerInfo.endMinute = static_cast<int>(clock_.SecondsSinceMidnight() / 60) + 60;
  callerInfo.minutesLeft = 60;
  callerInfo.doorStartTime = clock_.TimeText().substr(0, 5);
  doorConfig.boardName = "TEST BOARD";
  doorConfig.sysopFirstName = "SYS";
  doorConfig.sysopLastName = "OP";
  doorConfig.sysopName = "SYS OP";
  doorConfig.dropType = "LOCAL";
  kitTexts.doorName = "QOR*ZAN DOOR";
  kitTexts.doorVersion = "1.04";
  if (!remote) {
    callerInfo.rate = 1;
    return;
  }
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  peerFd_ = sv[0];
  lineFd_ = sv[1];
  // Non-blocking, so that a read with nothing waiting returns at once and CallerReceived can go on
  // to check the port.
  fcntl(peerFd_, F_SETFL, fcntl(peerFd_, F_GETFL) | O_NONBLOCK);
  // With descriptor 7 and the suffix "+telnet" the value is "fd:7+telnet".
  setenv("ZEDEZU_COM1", ("fd:" + std::to_string(sv[1]) + lineSuffix).c_str(), 1);
  int result = 0;
  ComOpen(1, 2400, 0, 1, 8, result);
  if (result != 0) std::abort();
  callerInfo.rate = 2400;
  callerInfo.commPort = 1;
  callerInfo.comPortName = "COM1:";
}

TestSession::~TestSession() {
  ComResetForTests();
  // The driver leaves an inherited line open once the door has closed the
  // port (it belongs to whoever passed it), so it is closed here.
  if (lineFd_ >= 0 && fcntl(lineFd_, F_GETFD) != -1) close(lineFd_);
  if (peerFd_ >= 0) close(peerFd_);
  unsetenv("ZEDEZU_COM1");
  LocalKeyboardClear();
  SetExitHook(nullptr);
  SetClock(nullptr);
}

// Turns "\x1b[1;31mHi" into "Hi". The inner loop stops on the sequence's final byte and the for
// loop steps past it. An unfinished sequence swallows the rest of the text, and an ESC without "["
// is kept.
std::string VisibleText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

std::string TestSession::CallerReceived() {
  std::string got;
  if (peerFd_ < 0) return got;
  for (int round = 0; round < 1000; ++round) {
    ComServicePump();
    char buf[4096];
    ssize_t n = read(peerFd_, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<size_t>(n));
      continue;
    }
    // Nothing to read is not yet the end: while the port still reports pending bytes, wait up to
    // 10 ms and pump again. The round limit keeps a stuck line from hanging the test.
    int pending = 0, sent = 0, result = 0;
    ComTxStatus(1, sent, pending, result);
    if (result != 0 || pending == 0) break;
    struct pollfd p = {peerFd_, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return got;
}

// Carries on after a partial write, but drops the remainder without notice once a write fails or
// the socket is full.
void TestSession::CallerSends(const std::string& bytes) {
  if (peerFd_ < 0) return;
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(peerFd_, bytes.data() + off, bytes.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
}

void TestSession::CallerHangsUp() {
  if (peerFd_ >= 0) {
    close(peerFd_);
    // Makes later sends and receives do nothing and keeps the destructor from closing the
    // descriptor twice.
    peerFd_ = -1;
  }
}

void TestSession::SysopTypes(const std::string& key) { LocalKeyboardPush(key); }

std::string TestSession::ScreenRow(int row) const {
  const uint8_t* mem = VideoSegmentMemory(kColourSegment);
  std::string out;
  for (int c = 0; c < kScreenCols; ++c) out.push_back(static_cast<char>(mem[((row - 1) * kScreenCols + c) * 2]));
  return out;
}

int TestSession::Attribute(int row, int col) const {
  const uint8_t* mem = VideoSegmentMemory(kColourSegment);
  // Each cell is a glyph byte followed by its attribute. With 80 columns, row 2 column 3 is (80 +
  // 2) * 2 + 1 = 165.
  return mem[((row - 1) * kScreenCols + (col - 1)) * 2 + 1];
}

// Other exceptions pass through to the test, and *code is left untouched when fn simply returns.
bool EndsSession(const std::function<void()>& fn, int* code) {
  try {
    fn();
  } catch (const ProcessExitRequested& e) {
    if (code) *code = e.code;
    return true;
  }
  return false;
}
