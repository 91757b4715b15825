// The local log-in: the sysop answers two questions at the local console and
// the rest of the caller record takes fixed values.
#include "door/local_login.h"

#include "devlib/console.h"
#include "devlib/idle.h"
#include "devlib/process_exit.h"
#include "devlib/text.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/status_line.h"
#include "door/drop_frame.h"

namespace {

constexpr char kBackspace = '\b';

// Shows a prompt on window 1 (the local screen only) and reads the sysop's
// answer from the local keyboard: printable keys are echoed, Backspace
// erases, Enter ends. The answer never runs past the end of the row. False,
// with the stop, when there is no local keyboard to answer on.
bool AskLocally(const std::string& prompt, int colour, std::string* reply, std::string* stop) {
  LocalColour(colour, 0);
  LocalPrint(prompt, 0);
  size_t room = prompt.size() < 79 ? 79 - prompt.size() : 0;
  std::string answer;
  for (;;) {
    std::string key = ConsoleReadKey();
    if (key.empty()) {
      // A board's hang-up signal, or the terminal going away, ends the
      // log-in: nothing is left to answer it.
      if (HangupSignalled() || ConsoleKeyboardGone()) ProcessExit(0);
      if (!ConsoleActive() && !ConsoleKeyWaiting()) {
        *stop = "Local mode needs the local console: start the door from a terminal!";
        return false;
      }
      IdleWait(kNoDeadline);
      continue;
    }
    char c = key[0];
    if (key.size() > 1 || c == '\0') continue;  // extended keys mean nothing here
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (answer.empty()) continue;
      answer.pop_back();
      int row = 0, col = 0, result = 0;
      WinGetCursor(1, row, col, result);
      LocalLocate(row, col - 1);
      LocalPrint(" ", 0);
      LocalLocate(row, col - 1);
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || answer.size() >= room) continue;
    answer.push_back(c);
    LocalPrint(key, 0);
  }
  LocalPrint("", 1);
  *reply = ItemText(answer);
  return true;
}

}  // namespace

bool LocalLogin(const DropRead& read, std::string* stop) {
  BeginCallerRecord();
  callerInfo.rate = 1;
  callerInfo.downloadKLimit = 999;
  callerInfo.minutesUsed = 0;
  callerInfo.userRecord = 0;

  int saved = doorConfig.currentWindow;
  doorConfig.currentWindow = 1;
  int result = 0;
  WinClear(1, result);
  std::string name, graphics;
  if (!AskLocally("Please enter your full complete name? ", 14, &name, stop)) return false;
  callerInfo.userName = UpperCase(name);
  SplitNameAtBlank();
  if (!AskLocally("Do you want ANSI graphics (Y/N)? ", 10, &graphics, stop)) return false;
  graphics = UpperCase(graphics);
  callerInfo.ansi = !graphics.empty() && graphics[0] == 'Y' ? 1 : 0;
  doorConfig.currentWindow = saved;

  callerInfo.minutesAtStart = 500;
  callerInfo.commPort = 0;
  callerInfo.pageBell = -1;
  callerInfo.callerAlarm = -1;
  callerInfo.screenOn = 0;
  callerInfo.printerOn = 0;
  callerInfo.nodeNumber = 1;
  callerInfo.conference = 0;
  // The clock, the echo and the colour as at the end of every reader; with
  // rate 1 no port is opened.
  return FinishDropRead(read, stop);
}
