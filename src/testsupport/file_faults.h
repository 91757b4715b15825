// Faults of the file system for tests: a file-size limit (writes past it fail
// with EFBIG) and an unprivileged file identity (so that a directory without
// write permission refuses new files even to a test run as root).
#pragma once

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

// Writes past `bytes` fail while it lives; SIGXFSZ is ignored meanwhile, as
// the door ignores it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  sighandler_t oldHandler_ = SIG_DFL;
};

// File access is checked as user and group 65534 while it lives (a root test
// loses its override of permissions); nothing changes for other users.
class Unprivileged {
 public:
  Unprivileged() : root_(geteuid() == 0) {
    if (!root_) return;
    setfsgid(kNobody);
    setfsuid(kNobody);
  }
  ~Unprivileged() {
    if (!root_) return;
    setfsuid(0);
    setfsgid(0);
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

 private:
  static constexpr unsigned kNobody = 65534;
  bool root_;
};
