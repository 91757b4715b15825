/*
 * Acts on the sysop's extended keys, which come as two bytes, NUL and a scan code. A toggle key
 * flips a flag in callerInfo and then redraws the status line, while the others open the shell or
 * end the session. SysopKey checks the key's form itself, so a key that IsSysopKey refuses does
 * nothing there either.
 */
#include "termio/sysop_keys.h"

#include <string>

#include "devlib/console.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/output.h"
#include "termio/shell.h"
#include "termio/status_line.h"

namespace {

// Board toggles are -1 (on) and 0 (off).
void Toggle(double& flag) { flag = flag == 0 ? -1 : 0; }

}  // namespace

bool IsSysopKey(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return false;
  // Keep this list in step with the cases of SysopKey.
  switch (static_cast<unsigned char>(key[1])) {
    case kScanF3:
    case kScanF4:
    case kScanF5:
    case kScanF7:
    case kScanF8:
    case kScanAltX:
    case kScanAltN:
      return true;
    default:
      return false;
  }
}

void SysopKey(const std::string& key, double& inactivityDeadline) {
  if (key.size() != 2 || key[0] != '\0') return;
  switch (static_cast<unsigned char>(key[1])) {
    case kScanF8:
      NewLines(3);
      PrintMessage("Sysop requested you return to " + doorConfig.boardName + "...", 0, 1, 12);
      inputState.hangUpFlag = 1;
      EndSession();
    case kScanF3:
      Toggle(callerInfo.printerOn);
      break;
    case kScanF4:
      Toggle(callerInfo.pageBell);
      break;
    case kScanF5:
      DosShell(inactivityDeadline);
      return;  // the restored screen already holds the status line
    case kScanF7:
      Toggle(callerInfo.callerAlarm);
      break;
    case kScanAltX:
      // These two flags share one mark on the status line, so each key clears the other's flag:
      // Alt-N then Alt-X leaves sysopNext 0 and exitToDos -1.
      Toggle(callerInfo.exitToDos);
      callerInfo.sysopNext = 0;
      break;
    case kScanAltN:
      Toggle(callerInfo.sysopNext);
      callerInfo.exitToDos = 0;
      break;
    default:
      return;
  }
  DrawStatusLine();
}
