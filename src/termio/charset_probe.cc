#include "termio/charset_probe.h"

#include <string>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "termio/caller_line.h"
#include "termio/charset.h"

namespace {

constexpr double kProbeSeconds = 1.0;
// CR, then U+FEFF (nothing on a UTF-8 terminal, three glyphs on a CP437 one),
// then the cursor position request.
constexpr const char* kProbe = "\r\xEF\xBB\xBF\x1B[6n";
// Over whatever the probe may have shown.
constexpr const char* kProbeErase = "\r   \r";
// Columns a UTF-8 terminal may report after the zero-width space.
constexpr int kFirstCp437Column = 3;

void SendRaw(const std::string& bytes) {
  int result = 0;
  ComSend(CallerPort(), bytes, result);
}

}  // namespace

void ProbeCallerCharset() {
  if (LocalMode() || callerInfo.ansi == 0) {
    SetCallerCharset(CallerCharset::kCp437);
    return;
  }
  CheckCarrier();
  SendRaw(kProbe);
  const double deadline = TheClock().MonotonicSeconds() + kProbeSeconds;
  std::string received;
  int column = 0;
  bool answered = false;
  for (;;) {
    CheckCarrier();
    received += TakeWaitingBytes();
    answered = CutCursorReport(received, &column);
    if (answered || TheClock().MonotonicSeconds() >= deadline) break;
    IdleWait(deadline);
  }
  SetCallerCharset(answered && column >= 1 && column < kFirstCp437Column ? CallerCharset::kUtf8
                                                                        : CallerCharset::kCp437);
  SendRaw(kProbeErase);
  KeepReadAhead(received, !answered);
}
