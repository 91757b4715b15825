/*
 * Translates between the door's CP437 text and the bytes on the caller's line. LineBytes handles
 * what goes out and DecodeCallerByte what comes in, both steered by the setting in the shared
 * state; in local mode both pass everything through unchanged. CutCursorReport uses no state and
 * works only on the bytes it is given.
 */
#include "termio/charset.h"

#include <algorithm>
#include <cctype>

#include "devlib/key_path.h"
#include "records/caller_info.h"
#include "termio/utf8.h"

namespace {

struct CharsetState {
  CallerCharset setting = CallerCharset::kCp437;
  bool ansiClear = false;
  Utf8Decoder decoder;
};

CharsetState state;

constexpr int kLargestNumber = 9999;

// The digits at `at`, moving past them; -1 when there are none.
int Number(const std::string& bytes, size_t& at) {
  const size_t start = at;
  int value = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    // The cap keeps a long run of digits from overflowing int while the loop still moves past all
    // of them: 123456 reads as 9999.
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
    // The charset is left as it was, so the caller's own value stays in force.
    return false;
  }
  return true;
}

void SetCallerCharset(CallerCharset charset) {
  state.setting = charset;
  // Drops the bytes of a half-received character, which would otherwise mix with the first bytes
  // under the new setting.
  state.decoder.Reset();
}

CallerCharset CallerCharsetSetting() { return state.setting; }

// AUTO counts as not UTF-8, so bytes pass untranslated until a definite setting replaces it.
KEY_PATH bool CallerSpeaksUtf8() { return state.setting == CallerCharset::kUtf8 && !LocalMode(); }

void SetAnsiClear(bool on) { state.ansiClear = on; }
bool AnsiClear() { return state.ansiClear; }

// The ANSI clear in CP437: a caller with ANSI, on a line.
KEY_PATH bool Cp437AnsiClear() { return state.ansiClear && callerInfo.ansi != 0 && !LocalMode(); }

KEY_PATH bool LineTranslated() { return CallerSpeaksUtf8() || Cp437AnsiClear(); }

std::string LineBytes(const std::string& text) {
  // A terminal without ANSI gets no ANSI clear; the form feed is all it has.
  if (CallerSpeaksUtf8()) return Cp437ToUtf8(text, callerInfo.ansi != 0);
  if (!Cp437AnsiClear() || text.find('\f') == std::string::npos) return text;
  std::string out;
  for (const char c : text) out += c == '\f' ? std::string(kAnsiClearSequence) : std::string(1, c);
  return out;
}

KEY_PATH int DecodeCallerByte(uint8_t byte) {
  if (!CallerSpeaksUtf8()) return byte;
  return state.decoder.Feed(byte);
}

// Cuts the first complete report, ESC [ row ; column R, and keeps what surrounds it: "ab", ESC,
// "[12;40Rcd" becomes "abcd" with column 40. An incomplete report stays in place and gives false.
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

void CharsetResetForTests() { state = CharsetState{}; }
