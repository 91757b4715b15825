// The caller's character set: CP437 as the kit speaks it, or UTF-8 for
// today's terminals, set by the board or asked of the caller's terminal.
#pragma once

#include <cstdint>
#include <string>

enum class CallerCharset {
  kCp437,  // the kit's bytes as they are
  kUtf8,   // glyphs as UTF-8, the ANSI clear for the form feed, UTF-8 keys
  kAuto,   // not known yet: ask the terminal (ProbeCallerCharset, charset_probe.h)
};

// The value of the CHARSET= option (in capitals): CP437, UTF-8 or UTF8, AUTO.
bool ParseCharset(const std::string& value, CallerCharset* charset, std::string* err);
// The character set the caller's line speaks from now on (a fresh decoder).
void SetCallerCharset(CallerCharset charset);
CallerCharset CallerCharsetSetting();
// True when the line speaks UTF-8 (never while the probe has not decided,
// never in local mode, where there is no line).
bool CallerSpeaksUtf8();

// CLS=ANSI: an ANSI caller's screen clear is ESC [ 2 J ESC [ H in place of
// the form feed in CP437 too, for boards that turn the glyphs into UTF-8 but
// pass the form feed on. (A UTF-8 caller always gets the ANSI clear.)
void SetAnsiClear(bool on);
bool AnsiClear();
// True when the kit's bytes are changed on their way to the line.
bool LineTranslated();
// The bytes that go on the line for a text of the kit.
std::string LineBytes(const std::string& text);
// The CP437 key for one byte from the caller, or -1 while there is none.
int DecodeCallerByte(uint8_t byte);

// Finds the first cursor position report (ESC [ row ; column R) in the
// bytes, cuts it out and gives its column; false when there is none.
bool CutCursorReport(std::string& bytes, int* column);

void CharsetResetForTests();
