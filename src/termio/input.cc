#include "termio/input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/idle.h"
#include "devlib/text.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/caller_line.h"
#include "termio/chat.h"
#include "termio/output.h"
#include "termio/status_line.h"
#include "termio/sysop_keys.h"
#include "termio/time_warnings.h"

namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// The prompt and the echo colour, as a fresh input and a resumed one show them.
void ShowPrompt(const std::string& prompt, int lineEnds, int colour) {
  PrintMessage(prompt, 0, 0, colour);
  if (lineEnds > 0) NewLines(lineEnds);
  int echo = static_cast<int>(inputState.inputColour);
  // Sets the echo colour on both sides; the buffer itself follows as typed.
  PrintMessage("", 0, 0, echo);
  std::string sequence;
  int background = static_cast<int>(outputState.currentBackground);
  SetColour(sequence, echo, background);
  LocalColour(echo, background);
  SendRemote(sequence);
  if (!inputState.inputBuffer.empty()) EchoKey(inputState.inputBuffer);
}

int CursorColumn() {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  return result == kWinOk ? col : 0;
}

}  // namespace

std::string GetKey() {
  // The local keyboard is looked at first: when the sysop typed, the caller's
  // byte stays in the receive ring for the next call instead of being lost.
  std::string local = ConsoleReadKey();
  int count = 0;
  RemoteWaiting(count);  // tests the carrier in remote mode even when a local key wins
  if (!local.empty()) {
    inputState.inputBuffer = local;
  } else {
    inputState.inputBuffer.clear();
    if (count > 0) ReadRemoteChar(inputState.inputBuffer);
  }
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

void EchoKey(const std::string& key) {
  std::string shown = key;
  if (!inputState.echoMask.empty()) shown.assign(key.size(), inputState.echoMask[0]);
  if (inputState.localEcho) LocalPrint(shown, 0);
  SendRemote(shown);
}

void EraseLastChar(std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  const std::string erase = "\b \b";
  LocalPrint(erase, 0);
  SendRemote(erase);
}

double NextMinuteBoundary() {
  double intoMinute = std::fmod(TheClock().SecondsSinceMidnight(), 60.0);
  if (intoMinute < 0) intoMinute += 60.0;
  return TheClock().MonotonicSeconds() + (60.0 - intoMinute);
}

double FullAllowance() { return TheClock().MonotonicSeconds() + inputState.keyboardTimeout; }

void CheckTimeLeft() {
  callerInfo.minutesLeft = MinutesLeft();
  if (callerInfo.minutesLeft < 7) TimeWarnings(callerInfo.minutesLeft);
}

void CheckCallerTime(double inactivityDeadline) {
  CheckTimeLeft();
  if (TheClock().MonotonicSeconds() >= inactivityDeadline) {
    PrintMessage("Sorry, but your keyboard time has expired!", 1, 1, 12);
    EndSession();
  }
}

void GetInput(const std::string& prompt, int lineEnds, int maxLength, int colour) {
  const bool chatCall = lineEnds == 5;
  ChatState chat;
  if (chatCall) {
    ChatStart(chat, maxLength);
  } else {
    inputState.inputBuffer.clear();
    outputState.lineCount = 0;
    ShowPrompt(prompt, lineEnds, colour);
  }

  // Inactivity runs on the monotonic clock, so midnight or a clock change
  // neither fires nor freezes it.
  double deadline = FullAllowance();
  std::string lastTime;
  double lastMinutes = 0;
  bool drawn = false;

  for (;;) {
    CheckCallerTime(deadline);

    if (chat.active) {
      if (CursorColumn() == kChatWrapColumn) {
        // Once per stop at the column: a line without a blank is left to the
        // window's own wrap instead of being tried again and again.
        if (!chat.wrappedAtColumn) {
          chat.wrappedAtColumn = true;
          ChatWordWrap();
          continue;
        }
      } else {
        chat.wrappedAtColumn = false;
      }
    }

    std::string clockText = ClockHoursMinutes();
    if (!drawn || clockText != lastTime || callerInfo.minutesLeft != lastMinutes) {
      drawn = true;
      lastTime = clockText;
      lastMinutes = callerInfo.minutesLeft;
      DrawStatusLine();
    }

    std::string key = ConsoleReadKey();
    const bool fromSysop = !key.empty();
    if (fromSysop && key[0] == '\0') {
      if (!chat.active && key.size() > 1 && static_cast<unsigned char>(key[1]) == kScanF10) {
        ChatStart(chat, maxLength);
      } else {
        SysopKey(key, deadline);
      }
      continue;
    }
    if (fromSysop && chat.active && key == std::string(1, kChatEndKey)) {
      ChatEnd(chat, maxLength);
      if (chatCall) return;
      outputState.lineCount = 0;
      ShowPrompt(prompt, lineEnds, colour);
      continue;
    }
    if (!fromSysop) key = RemoteKey();
    if (key.empty()) {
      IdleWait(std::min(deadline, NextMinuteBoundary()));
      continue;
    }

    const char c = key[0];
    if (c == kEnter) {
      if (chat.active) {
        inputState.inputBuffer.clear();
        outputState.lineCount -= 1;
        NewLines(1);
        continue;
      }
      break;
    }
    if (c == kBackspace) {
      EraseLastChar(inputState.inputBuffer);
      continue;
    }
    if (inputState.allowedKeys.find(c) == std::string::npos) continue;
    if (maxLength == -1) {
      inputState.inputBuffer = key;
      EchoKey(key);
      break;
    }
    if (maxLength > 0 && static_cast<int>(inputState.inputBuffer.size()) >= maxLength) continue;

    inputState.inputBuffer += key;
    if (chat.active) {
      std::string sequence;
      int foreground = fromSysop ? 10 : static_cast<int>(inputState.inputColour);
      SetColour(sequence, foreground, static_cast<int>(outputState.currentBackground));
      SendRemote(sequence);
    }
    deadline = FullAllowance();
    EchoKey(key);
  }

  if (inputState.upperCaseInput == 1) inputState.inputBuffer = UpperCase(inputState.inputBuffer);
  if (inputState.noLineEndOnce == 0) {
    NewLines(1);
  } else {
    inputState.noLineEndOnce = 0;
  }
}
