// The caller's input path: a whole door run (see door_run.h) with the input
// as everything the caller types, on a plain line in CP437.
#include <string>

#include "door_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchDirectory();
  EmptyScratchDirectory();
  TestSession session(/*remote=*/true);
  RunDoorForCaller(session, std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
