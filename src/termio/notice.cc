#include "termio/notice.h"

#include <cstdio>

#include "devlib/console.h"
#include "records/door_config.h"
#include "termio/status_line.h"

void ShowSysopNotice(const std::string& text, int colour) {
  int saved = doorConfig.currentWindow;
  doorConfig.currentWindow = 1;
  LocalColour(colour, 0);
  LocalPrint(text, 1);
  doorConfig.currentWindow = saved;
  if (!ConsoleActive()) {
    std::fprintf(stderr, "zedezu: %s\n", text.c_str());
    std::fflush(stderr);
  }
}

void ShowFinalNotice(const std::string& text, int colour) {
  ShowSysopNotice(text, colour);
  ConsoleKeepAfterClose(text);
}
