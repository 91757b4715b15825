// The caller's bytes through the line's own decoding: a whole door run (see
// door_run.h) on a telnet line or a plain one, in CP437, UTF-8, or with the
// start-up's probe of the caller's terminal (whose answer, a cursor position
// report, comes from the input too). The first byte: bit 0 telnet, bits 1-2
// the character set (0 CP437, 1 UTF-8, 2 the probe); the rest is what the
// caller sends.
#include <string>

#include "termio/charset.h"
#include "termio/charset_probe.h"
#include "door_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnterScratchDirectory();
  EmptyScratchDirectory();
  const bool telnet = data[0] & 1;
  const CallerCharset charsets[] = {CallerCharset::kCp437, CallerCharset::kUtf8, CallerCharset::kAuto};
  const CallerCharset charset = charsets[((data[0] >> 1) & 3) % 3];
  TestSession session(/*remote=*/true, /*ansi=*/true, telnet ? "+telnet" : "");
  SetCallerCharset(charset);
  RunDoorForCaller(session, std::string(reinterpret_cast<const char*>(data + 1), size - 1), [charset] {
    if (charset == CallerCharset::kAuto) ProbeCallerCharset();
  });
  return 0;
}
