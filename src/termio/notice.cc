#include "termio/notice.h"

#include "devlib/console.h"
#include "devlib/log_output.h"
#include "records/door_config.h"
#include "termio/status_line.h"

void ShowSysopNotice(const std::string& text, int colour) {
  int saved = doorConfig.currentWindow;
  doorConfig.currentWindow = 1;
  LocalColour(colour, 0);
  LocalPrint(text, 1);
  doorConfig.currentWindow = saved;
  if (!ConsoleActive()) LogLine(text);
}

void ShowFinalNotice(const std::string& text, int colour) {
  ShowSysopNotice(text, colour);
  ConsoleKeepAfterClose(text);
}
