#include "termio/key_wait.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/keys.h"
#include "devlib/serial.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/caller_line.h"
#include "termio/chat.h"
#include "termio/error_log.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/status_line.h"
#include "termio/sysop_keys.h"
#include "termio/time_warnings.h"

namespace {

int CursorColumn() {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  return result == kWinOk ? col : 0;
}

// NUL + scan code, as the sysop's keyboard gives a function key.
// The sysop's terminal has gone away (closed, or at end of file). A local
// session has nothing left to be played on and closes as on a lost carrier;
// a caller plays on, and the log says once that the local screen is gone.
KEY_PATH void CheckSysopTerminal() {
  if (!ConsoleKeyboardGone()) return;
  if (LocalMode()) CarrierLost();
  if (inputState.sysopTerminalLossNoted) return;
  inputState.sysopTerminalLossNoted = true;
  ShowLoggedNotice("The sysop's terminal has gone away; the caller plays on without the local screen",
                   ErrorLogHeaderNow());
}

bool IsFunctionKey(const std::string& key) { return !key.empty() && key[0] == '\0'; }

// The chat keys the line input handles itself.
bool IsChatKey(const ChatState& chat, const std::string& key) {
  if (chat.active) return key == std::string(1, kChatEndKey);
  return key.size() > 1 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == kScanF10;
}

// Once per stop at the wrap column: a line without a blank is left to the
// window's own wrap instead of being tried again and again. True when it
// wrapped.
bool WrapChatLine(ChatState& chat) {
  if (CursorColumn() != kChatWrapColumn) {
    chat.wrappedAtColumn = false;
    return false;
  }
  if (chat.wrappedAtColumn) return false;
  chat.wrappedAtColumn = true;
  ChatWordWrap();
  return true;
}

// Redraws the status line when its clock or the minutes left have changed
// since the prompt's wait last drew it (and at its first wait).
KEY_PATH void UpdateStatusLine(KeyWaitLive::StatusShown& shown) {
  const int clockMinute = ClockMinute();
  if (shown.drawn && clockMinute == shown.clockMinute && callerInfo.minutesLeft == shown.minutesLeft) return;
  shown.drawn = true;
  shown.clockMinute = clockMinute;
  shown.minutesLeft = callerInfo.minutesLeft;
  DrawStatusLine();
}

}  // namespace

KEY_PATH std::string NextKey(bool* fromSysop) {
  // The local keyboard is looked at first: when the sysop typed, the caller's
  // byte stays in the receive ring for the next call instead of being lost.
  std::string key = ConsoleReadKey();
  CheckSysopTerminal();
  // The carrier is tested in remote mode even when a local key wins.
  std::string remote = RemoteKey(key.empty());
  if (fromSysop) *fromSysop = !key.empty();
  return key.empty() ? remote : key;
}

std::string GetKey() {
  inputState.inputBuffer = NextKey(nullptr);
  return inputState.inputBuffer;
}

std::string WaitKey(double monotonicDeadline) {
  for (;;) {
    std::string key = GetKey();
    if (!key.empty()) return key;
    if (monotonicDeadline >= 0 && TheClock().MonotonicSeconds() >= monotonicDeadline) return key;
    IdleWait(monotonicDeadline);
  }
}

KEY_PATH WaitedKey WaitForKey(double monotonicDeadline, KeyWaitLive& live) {
  // What the door wrote since the last wait (the whole answer to the key
  // before, in one write) leaves first, ahead of the wait's own looks at the
  // caller's time, the status line and the keyboard.
  ComPumpForWait();
  for (;;) {
    if (live.inactivity) {
      CheckCallerTime(*live.inactivity);
    } else {
      CheckTimeLeft();
    }
    if (live.chat && live.chat->active && WrapChatLine(*live.chat)) continue;
    UpdateStatusLine(live.shown);

    WaitedKey got;
    got.key = NextKey(&got.fromSysop);
    got.chatKey = got.fromSysop && live.chat && IsChatKey(*live.chat, got.key);
    if (got.chatKey) return got;
    if (got.fromSysop && live.sysopKeys && IsFunctionKey(got.key)) {
      double noLimit = kNoDeadline;
      SysopKey(got.key, live.inactivity ? *live.inactivity : noLimit);
      continue;
    }
    if (!got.key.empty()) return got;

    const double now = TheClock().MonotonicSeconds();
    if (monotonicDeadline >= 0 && now >= monotonicDeadline) return got;
    double wake = NextMinuteBoundary();
    if (monotonicDeadline >= 0) wake = std::min(wake, monotonicDeadline);
    if (live.inactivity) wake = std::min(wake, *live.inactivity);
    IdleWait(wake);
  }
}

KEY_PATH void CheckTimeLeft() {
  callerInfo.minutesLeft = MinutesLeft();
  if (callerInfo.minutesLeft < 7) TimeWarnings(callerInfo.minutesLeft);
}

double LookWhileLineStalled() {
  // Only the end of the time: a warning printed here would find no room and
  // be lost, so the next prompt gives it as always.
  if (MinutesLeft() <= 0) CheckTimeLeft();
  // The allowance the shell gives back is a prompt's; the stall counts its
  // own from the last byte the line took.
  double shellAllowance = kNoDeadline;
  for (std::string key = ConsoleTakeKey(IsSysopKey); !key.empty(); key = ConsoleTakeKey(IsSysopKey))
    SysopKey(key, shellAllowance);
  return NextMinuteBoundary();
}

void CheckCallerTime(double inactivityDeadline) {
  CheckTimeLeft();
  if (TheClock().MonotonicSeconds() >= inactivityDeadline) {
    PrintMessage("Sorry, but your keyboard time has expired!", 1, 1, 12);
    EndSession();
  }
}
