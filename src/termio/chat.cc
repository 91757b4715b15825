#include "termio/chat.h"

#include <cmath>
#include <string>

#include "devlib/clock.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/output.h"
#include "termio/status_line.h"

void ChatStart(ChatState& chat, int& maxLength) {
  NewLines(3);
  PrintMessage("Sysop started chat at " + ClockHoursMinutes(), 0, 1, 15);
  NewLines(1);
  std::string greeting =
      "Hello, " + callerInfo.userName + ". This is " + doorConfig.sysopName + ". ";
  PrintMessage(greeting, 0, 0, 10);

  chat.savedBuffer = inputState.inputBuffer;
  chat.savedMaxLength = maxLength;
  chat.savedAllowed = inputState.allowedKeys;
  inputState.inputBuffer = greeting;
  maxLength = 0;
  inputState.allowedKeys = inputState.allKeys;

  chat.active = true;
  chat.wrappedAtColumn = false;
  chat.startSecond = std::floor(TheClock().SecondsSinceMidnight());
}

void ChatWordWrap() {
  std::string& line = inputState.inputBuffer;
  std::string::size_type blank = line.rfind(' ');
  if (blank == std::string::npos) {
    // One long word: the window wraps it by itself.
    line.clear();
    return;
  }
  std::string tail = line.substr(blank + 1);

  // Erase the blank and the partial word, one column at a time. The line
  // starts in column 1, so the count is the cursor column less the blank's
  // column; never more than the columns left of the cursor.
  int row = 0, col = 1, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  int count = static_cast<int>(tail.size()) + 1;
  if (result == kWinOk && count > col - 1) count = col - 1;
  std::string erase;
  for (int i = 0; i < count; ++i) erase += "\b \b";
  if (!erase.empty()) {
    LocalPrint(erase, 0);
    SendRemote(erase);
  }
  NewLines(1);

  // The word continues on the new line in the current colours. It is the
  // typists' own text, so it is written as typed: a caller's "@" never
  // becomes a colour code or a macro here.
  line = tail;
  if (!tail.empty()) {
    LocalPrint(tail, 0);
    SendRemote(tail);
  }
}

void ChatEnd(ChatState& chat, int& maxLength) {
  chat.active = false;
  NewLines(3);
  PrintMessage("Sysop ended chat at " + ClockHoursMinutes(), 0, 1, 15);
  inputState.inputBuffer.clear();
  NewLines(2);
  inputState.allowedKeys = chat.savedAllowed;
  maxLength = chat.savedMaxLength;
  CreditTime(chat.startSecond);
  inputState.inputBuffer = chat.savedBuffer;
}
