// The caller's character set: CP437 as the kit speaks it, or UTF-8 for
// today's terminals, set by the board or asked of the caller's terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class CallerCharset {
  kCp437,  // the kit's bytes as they are
  kUtf8,   // glyphs as UTF-8, the ANSI clear for the form feed, UTF-8 keys
  kAuto,   // not known yet: ask the terminal (ProbeCallerCharset)
};

// The value of the CHARSET= option (in capitals): CP437, UTF-8 or UTF8, AUTO.
bool ParseCharset(const std::string& value, CallerCharset* charset, std::string* err);
void SetCallerCharset(CallerCharset charset);
CallerCharset CallerCharsetSetting();
// True when the line speaks UTF-8 (never while the probe has not decided,
// never in local mode, where there is no line).
bool CallerSpeaksUtf8();

// The bytes that go on the line for a text of the kit.
std::string LineBytes(const std::string& text);
// The CP437 key for one byte from the caller, or -1 while there is none.
int DecodeCallerByte(uint8_t byte);

// CHARSET=AUTO at start-up: sends CR, the UTF-8 zero-width no-break space
// and a cursor position request, and waits up to a second for the answer. A
// terminal that showed the space as nothing (column 1 or 2) speaks UTF-8;
// any other answer, or none, means CP437, as does a caller without ANSI or
// local mode. What the probe showed is erased, the answer is taken out of
// what the caller sent, and keys typed meanwhile are kept for the game.
void ProbeCallerCharset();
// Caller bytes read ahead of the ring, served before it: what the probe read
// besides the answer, and, once it gave up waiting, what arrives until the
// answer has come late (and been cut out).
bool TakeReadAheadByte(uint8_t* byte);
size_t ReadAheadCount();
// Finds the first cursor position report (ESC [ row ; column R) in the
// bytes, cuts it out and gives its column; false when there is none.
bool CutCursorReport(std::string& bytes, int* column);

void CharsetResetForTests();
