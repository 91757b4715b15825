#include "termio/charset.h"

#include <algorithm>
#include <cctype>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "termio/input.h"
#include "termio/utf8.h"

namespace {

constexpr double kProbeSeconds = 1.0;
// CR, then U+FEFF (nothing on a UTF-8 terminal, three glyphs on a CP437 one),
// then the cursor position request.
constexpr const char* kProbe = "\r\xEF\xBB\xBF\x1B[6n";
// Over whatever the probe may have shown.
constexpr const char* kProbeErase = "\r   \r";
// Columns a UTF-8 terminal may report after the zero-width space.
constexpr int kFirstCp437Column = 3;

CallerCharset setting = CallerCharset::kCp437;
Utf8Decoder decoder;
// Caller bytes read ahead of the decoder.
std::string kept;
size_t keptAt = 0;
// The probe gave up waiting: the answer may still come, and must not become keys.
bool lateAnswerPossible = false;

int Port() { return static_cast<int>(callerInfo.commPort); }

void SendRaw(const std::string& bytes) {
  int result = 0;
  ComSend(Port(), bytes, result);
}

// Everything waiting in the receive ring.
std::string ReadWaiting() {
  int waiting = 0, result = 0;
  ComRxCount(Port(), waiting, result);
  if (result != kComOk || waiting < 1) return "";
  return ComReadString(Port(), waiting, result);
}

constexpr int kLargestNumber = 9999;

// The digits at `at`, moving past them; -1 when there are none.
int Number(const std::string& bytes, size_t& at) {
  const size_t start = at;
  int value = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    value = std::min(kLargestNumber, value * 10 + (bytes[at] - '0'));
    ++at;
  }
  return at == start ? -1 : value;
}

}  // namespace

bool ParseCharset(const std::string& value, CallerCharset* charset, std::string* err) {
  if (value == "CP437") {
    *charset = CallerCharset::kCp437;
  } else if (value == "UTF-8" || value == "UTF8") {
    *charset = CallerCharset::kUtf8;
  } else if (value == "AUTO") {
    *charset = CallerCharset::kAuto;
  } else {
    *err = "CHARSET=" + value + " is not known (CP437, UTF-8 or AUTO); the caller gets CP437";
    return false;
  }
  return true;
}

void SetCallerCharset(CallerCharset charset) {
  setting = charset;
  decoder.Reset();
}

CallerCharset CallerCharsetSetting() { return setting; }

bool CallerSpeaksUtf8() { return setting == CallerCharset::kUtf8 && !LocalMode(); }

std::string LineBytes(const std::string& text) {
  if (!CallerSpeaksUtf8()) return text;
  // A terminal without ANSI gets no ANSI clear; the form feed is all it has.
  return Cp437ToUtf8(text, callerInfo.ansi != 0);
}

int DecodeCallerByte(uint8_t byte) {
  if (!CallerSpeaksUtf8()) return byte;
  return decoder.Feed(byte);
}

bool CutCursorReport(std::string& bytes, int* column) {
  for (size_t start = bytes.find('\x1B'); start != std::string::npos;
       start = bytes.find('\x1B', start + 1)) {
    size_t at = start + 1;
    if (at >= bytes.size() || bytes[at] != '[') continue;
    ++at;
    if (Number(bytes, at) < 0 || at >= bytes.size() || bytes[at] != ';') continue;
    ++at;
    const int col = Number(bytes, at);
    if (col < 0 || at >= bytes.size() || bytes[at] != 'R') continue;
    bytes.erase(start, at + 1 - start);
    *column = col;
    return true;
  }
  return false;
}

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
    received += ReadWaiting();
    answered = CutCursorReport(received, &column);
    if (answered || TheClock().MonotonicSeconds() >= deadline) break;
    IdleWait(deadline);
  }
  SetCallerCharset(answered && column >= 1 && column < kFirstCp437Column ? CallerCharset::kUtf8
                                                                        : CallerCharset::kCp437);
  SendRaw(kProbeErase);
  kept = received;
  keptAt = 0;
  lateAnswerPossible = !answered;
}

bool TakeReadAheadByte(uint8_t* byte) {
  if (keptAt >= kept.size() && lateAnswerPossible) {
    kept = ReadWaiting();
    keptAt = 0;
    int column = 0;
    if (CutCursorReport(kept, &column)) lateAnswerPossible = false;
  }
  if (keptAt >= kept.size()) return false;
  *byte = static_cast<uint8_t>(kept[keptAt++]);
  if (keptAt == kept.size()) {
    kept.clear();
    keptAt = 0;
  }
  return true;
}

size_t ReadAheadCount() { return kept.size() - keptAt; }

void CharsetResetForTests() {
  setting = CallerCharset::kCp437;
  decoder.Reset();
  kept.clear();
  keptAt = 0;
  lateAnswerPossible = false;
}
