#include "termio/notice.h"

#include <unistd.h>

#include <vector>

#include "devlib/console.h"
#include "devlib/log_output.h"
#include "devlib/serial.h"
#include "records/door_config.h"
#include "termio/error_log.h"
#include "termio/status_line.h"

namespace {

struct NoticeState {
  bool onScreen = false;  // window 1 is the door's
  // A notice about ERROR.LOG itself goes no further than the screen.
  bool inErrorLog = false;
  // Only a door session writes ERROR.LOG; the set-up check writes no file.
  bool errorLogAllowed = false;
};
NoticeState notices;

void ShowOnWindow(const std::string& text, int colour) {
  if (!notices.onScreen) return;
  int saved = doorConfig.currentWindow;
  doorConfig.currentWindow = 1;
  LocalColour(colour, 0);
  LocalPrint(text, 1);
  doorConfig.currentWindow = saved;
}

// Standard error is the sysop's unless it is the caller's line, or, when the
// caller's line is the door's standard input and output, unless it is a
// terminal of its own: a board that runs the door on its standard input and
// output may read standard error and pass it on to the caller too.
bool StandardErrorIsTheSysops() {
  if (ComAnyLineIsStandardError()) return false;
  return !ComAnyLineIsConsole() || isatty(STDERR_FILENO) == 1;
}

// Besides the local screen: the LOG= file in every mode; without a screen
// standard error when that is the sysop's (else ERROR.LOG, when the notice
// is not put there anyway).
void TellOutsideTheScreen(const std::string& text, bool errorLogToo) {
  if (LogFileSet()) {
    LogLine(text);
  } else if (ConsoleActive()) {
    return;
  } else if (StandardErrorIsTheSysops()) {
    LogLine(text);
  } else if (errorLogToo && notices.errorLogAllowed && !notices.inErrorLog) {
    notices.inErrorLog = true;
    RecordInErrorLog(ErrorLogHeaderNow(), text);
    notices.inErrorLog = false;
  }
}

}  // namespace

void RecordInErrorLog(const std::string& header, const std::string& what) {
  std::vector<std::string> problems;
  AppendErrorLog(header, what, &problems);
  for (const std::string& p : problems) ShowSysopNotice(p);
}

void LetNoticesReachErrorLog(bool on) { notices.errorLogAllowed = on; }

void ShowNoticesOnTheDoorScreen(bool on) { notices.onScreen = on; }

std::string NoticeDestination() {
  if (ConsoleActive()) return "the local screen";
  return StandardErrorIsTheSysops() ? "standard error" : "ERROR.LOG";
}

void ShowSysopNotice(const std::string& text, int colour) {
  ShowOnWindow(text, colour);
  TellOutsideTheScreen(text, true);
}

void ShowLoggedNotice(const std::string& text, const std::string& header) {
  ShowOnWindow(text, 12);
  TellOutsideTheScreen(text, false);
  notices.inErrorLog = true;
  RecordInErrorLog(header, text);
  notices.inErrorLog = false;
}

void ShowFinalNotice(const std::string& text, int colour) {
  ShowSysopNotice(text, colour);
  ConsoleKeepAfterClose(text);
}
