// File helpers: whole-file reads, atomic replacement and advisory locks that
// several nodes running in one directory share.
#pragma once

#include <string>

// Reads a whole file (named through ResolveName).
bool ReadWholeFile(const std::string& name, std::string* contents, std::string* err);
// Replaces a file atomically: writes a temporary file in the same directory,
// flushes it and renames it over the name. A crash never leaves half a file.
bool WriteFileAtomic(const std::string& name, const std::string& contents, std::string* err);

// An exclusive advisory lock on a lock file beside the data (flock). Tries
// `tries` times, `delayMs` of real time apart, sleeping in the idle wait in
// between (the caller's line is served meanwhile); false (with err) when
// another node still holds it.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Acquire(const std::string& lockName, int tries, int delayMs, std::string* err);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
