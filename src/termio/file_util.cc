// Data files by number and mode letter.
//
// Sharing: on Linux every file may be opened by several processes at once,
// so the door's "shared" open and its normal open are the same open; the
// nodes that run in one directory coordinate through whole-file replacement
// and lock files (devlib/files.h), not through sharing modes.
#include "termio/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "records/door_config.h"
#include "termio/notice.h"
#include "termio/output.h"

namespace {

struct OpenedFile {
  std::FILE* stream = nullptr;
  int recordLength = 0;
};

std::map<int, OpenedFile> openFiles;

int LowestFreeNumber() {
  int n = 1;
  for (const auto& [number, file] : openFiles) {
    if (number != n) break;
    ++n;
  }
  return n;
}


}  // namespace

void OpenFile(const std::string& name, const std::string& mode, int shared, int recordLength,
              int& fileNumber) {
  (void)shared;  // every open is shareable on Linux
  if (mode == "I" && !FileIsThere(name)) {
    PrintMessage(kitTexts.missingFileText, 1, 1, 12);
    fileNumber = -1;
    return;
  }
  fileNumber = LowestFreeNumber();
  std::string path = ResolveName(name);
  // Random and binary files are read and written in place, created when
  // missing. "O" empties the file only once it is known to be a regular one.
  static const struct {
    char mode[2];
    int flags;
    char stdioMode[4];
  } kModes[] = {{"I", O_RDONLY, "rb"},
                {"O", O_WRONLY | O_CREAT, "wb"},
                {"A", O_WRONLY | O_CREAT | O_APPEND, "ab"},
                {"R", O_RDWR | O_CREAT, "r+b"},
                {"B", O_RDWR | O_CREAT, "r+b"}};
  const auto* kind = std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& m) { return mode == m.mode; });
  if (kind == std::end(kModes)) return;  // no such mode: nothing is opened
  std::string problem;
  int fd = OpenRegularFile(path, kind->flags, &problem);
  if (fd >= 0 && mode == "O" && ftruncate(fd, 0) != 0) {
    problem = std::strerror(errno);
    close(fd);
    fd = -1;
  }
  std::FILE* f = fd >= 0 ? fdopen(fd, kind->stdioMode) : nullptr;
  if (fd >= 0 && !f) {
    problem = std::strerror(errno);
    close(fd);
  }
  if (!f) {
    // The number would name no file: say so and give none.
    ShowSysopNotice("Cannot open " + name + ": " + problem);
    fileNumber = -1;
    return;
  }
  openFiles[fileNumber] = OpenedFile{f, recordLength};
}

std::FILE* FileStream(int fileNumber) {
  auto it = openFiles.find(fileNumber);
  return it == openFiles.end() ? nullptr : it->second.stream;
}

void CloseFile(int fileNumber) {
  auto it = openFiles.find(fileNumber);
  if (it == openFiles.end()) return;
  std::fclose(it->second.stream);
  openFiles.erase(it);
}

void CloseAllFiles() {
  for (auto& [number, file] : openFiles) std::fclose(file.stream);
  openFiles.clear();
}

void FileUtilResetForTests() { CloseAllFiles(); }

