// Closing the door: the goodbye, the drop-file write-back, the sharing retry
// count, the port, and the end of the program with exit code 0.
#include "door/close_door.h"

#include "devlib/dos.h"
#include "devlib/process_exit.h"
#include "devlib/serial.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/display.h"
#include "termio/output.h"
#include "door/drop_formats.h"

namespace {

// Set once the goodbye has begun. A session-ending condition found while the
// goodbye is printed (carrier lost, time up) calls CloseDoor again; that call
// skips the goodbye and finishes the closing from the write-back on.
bool closing = false;

void SayGoodbye() {
  if (!TrimRight(kitTexts.closingLine1).empty()) {
    PrintMessage(kitTexts.closingLine1, 0, 1, 10);
    PrintMessage(kitTexts.closingLine2, 0, 1, 13);
    return;
  }
  PrintMessage("Closing Door ", 0, 0, 10);
  for (int i = 0; i < 3; ++i) {
    WaitSeconds(1);
    PrintMessage(". ", 0, 0, 13);
  }
  PrintMessage("@X0CClick!", 0, 1, 12);
  PrintMessage("@X0EReturning you to @BOARDNAME@ @X0D. . . @X0FPlease wait @X0D. . .", 0, 1, 14);
}

// "LOCAL" and DOOR32.SYS have none.
void WriteBack() {
  if (auto writeBack = DropFormatOf(doorConfig.dropType).writeBack) writeBack();
}

}  // namespace

void CloseDoorResetForTests() { closing = false; }

void CloseDoor() {
  if (!closing) {
    closing = true;
    SayGoodbye();
  }
  WriteBack();
  if (doorConfig.networkMode == 1) SetNetworkRetry(3, 1);
  if (callerInfo.rate != 1 && callerInfo.comPortName != "COM0:") {
    int port = static_cast<int>(callerInfo.commPort);
    int result = 0;
    ComSetCtsFlow(port, false, result);
    ComClose(port, result);
  }
  ProcessExit(0);
}
