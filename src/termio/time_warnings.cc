#include "termio/time_warnings.h"

#include "devlib/key_path.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/output.h"
#include "termio/status_line.h"

namespace {

constexpr int kWarningColour = 12;

// One warning per value: a check in the same minute finds it given already.
KEY_PATH void WarnAt(double minutes, int at, const char* text) {
  if (outputState.lastWarning == at || minutes != at) return;
  NewLines(1);
  PrintUnhooked(text, 1, 1, kWarningColour);
  outputState.lastWarning = at;
}

}  // namespace

KEY_PATH void TimeWarnings(double minutes) {
  WarnAt(minutes, 5, "You have 5 minutes remaining.");
  WarnAt(minutes, 3, "You have 3 minutes remaining.");
  WarnAt(minutes, 1, "You have 1 minute remaining.");
  if (outputState.lastWarning != 99 && minutes <= 0) {
    NewLines(2);
    outputState.lastWarning = 99;
    PrintUnhooked("Sorry, but your time is up!", 1, 1, kWarningColour);
    EndSession();
  }
}

KEY_PATH bool TimeWarningsBeforeMessage() {
  const double warnedBefore = outputState.lastWarning;
  callerInfo.minutesLeft = MinutesLeft();
  TimeWarnings(callerInfo.minutesLeft);
  return outputState.lastWarning != warnedBefore;
}
