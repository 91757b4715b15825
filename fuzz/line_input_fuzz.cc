// The kit's line input with the sysop at the keyboard: the caller's bytes,
// the sysop's keys (chat on F10 and off on Escape, the time and hang-up keys)
// and the limits of the input. Input: "caller bytes\x1Esysop keys\x1Eflags".
// A sysop key is one byte, or NUL and a scan code for an extended key (the
// shell key is left out: it would start a real shell). Flags byte: the
// length limit (-1 one key, 0 none, 1-80) and, with bit 7, the input is a
// chat call. An input that returns holds no more than its limit.
#include <string>
#include <vector>

#include "devlib/keys.h"
#include "records/kit_state.h"
#include "termio/input.h"
#include "fuzz_support.h"
#include "testsupport/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 3);
  const uint8_t flags = parts[2].empty() ? 0 : static_cast<uint8_t>(parts[2][0]);
  const int maxLength = (flags & 0x7F) % 82 - 1;
  const bool chat = flags & 0x80;
  TestSession session(/*remote=*/true);
  session.CallerSends(parts[0]);
  const std::string& sysop = parts[1];
  for (size_t i = 0; i < sysop.size(); ++i) {
    if (sysop[i] != '\0') {
      session.SysopTypes(sysop.substr(i, 1));
      continue;
    }
    const int scan = i + 1 < sysop.size() ? static_cast<unsigned char>(sysop[++i]) : kScanF10;
    session.SysopTypes(ExtendedKey(scan == kScanF5 ? kScanF10 : scan));
  }
  const bool ended = RunUntilDoorEnds([&] { GetInput("Your name: ", chat ? 5 : 0, maxLength, 14); });
  if (!ended && !chat && maxLength > 0) {
    Require(inputState.inputBuffer.size() <= static_cast<size_t>(maxLength),
            "line input: " + std::to_string(inputState.inputBuffer.size()) + " characters past a limit of " +
                std::to_string(maxLength));
  }
  session.CallerReceived();
  return 0;
}
