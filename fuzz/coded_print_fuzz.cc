// The colour-code and macro printer, to a remote caller and the local window.
// Input: "text\x1Ekeys\x1Eflags": the text is printed (flags byte: bit 0 a
// caller without ANSI, bits 1-2 the line ends, bit 3 as a message with the
// bell), the keys are what the caller has typed ahead for the prompts a macro
// may show (@MORE@, @WAIT@). A prompt with no key left ends the session
// through the inactivity limit, as it would on a silent line.
#include <string>
#include <vector>

#include "termio/output.h"
#include "fuzz_support.h"
#include "testsupport/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 3);
  const uint8_t flags = parts[2].empty() ? 0 : static_cast<uint8_t>(parts[2][0]);
  TestSession session(/*remote=*/true, /*ansi=*/!(flags & 1));
  session.CallerSends(parts[1]);
  const int lineEnds = (flags >> 1) & 3;
  RunUntilDoorEnds([&] {
    if (flags & 8)
      PrintMessage(parts[0], 1, lineEnds, flags >> 4);
    else
      PrintText(parts[0], lineEnds);
  });
  session.CallerReceived();
  return 0;
}
