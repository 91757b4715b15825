/*
 * Cuts inputs, manages the scratch directory and turns broken checks into abort(), with the reason
 * on stderr first; a door exit with code 0 is caught and becomes a return value instead.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "devlib/process_exit.h"
#include "testsupport/temp_dir.h"

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> parts(count);
  if (count == 0) return parts;
  const std::string all(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  // Stops one part early, so the remainder goes uncut into the last: "a\x1Eb\x1Ec" with count 2
  // gives "a" and "b\x1Ec".
  for (size_t i = 0; i + 1 < count && at <= all.size(); ++i) {
    size_t end = all.find(kPartSeparator, at);
    if (end == std::string::npos) {
      parts[i] = all.substr(at);
      return parts;
    }
    parts[i] = all.substr(at, end - at);
    at = end + 1;
  }
  if (at <= all.size()) parts[count - 1] = all.substr(at);
  return parts;
}

uint8_t ByteAt(const uint8_t* data, size_t size, size_t at) { return at < size ? data[at] : 0; }

void EnterScratchDirectory() {
  // Kept until exit; its destructor puts the old directory back and removes it.
  static std::unique_ptr<TempDirCwd> dir;
  if (!dir) dir = std::make_unique<TempDirCwd>();
}

// Works on ".", so EnterScratchDirectory must have run first, or the files of the directory the
// process started in are deleted.
void EmptyScratchDirectory() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

bool RunUntilDoorEnds(const std::function<void()>& fn) {
  try {
    // Exceptions other than ProcessExitRequested pass through to the caller.
    fn();
  } catch (const ProcessExitRequested& e) {
    if (e.code != 0) {
      std::fprintf(stderr, "the door ended with exit code %d\n", e.code);
      abort();
    }
    return true;
  }
  return false;
}

void Require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  abort();
}
