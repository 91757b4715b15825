#include "devlib/file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devlib/files.h"

namespace {

bool Failed(const std::string& what, int error, std::string* err) {
  *err = what + ": " + std::strerror(error);
  return false;
}

// Every byte of `in` to `out`; false with errno set when a read or write
// fails.
bool CopyAll(int in, int out) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

bool CopyThenRemove(const std::string& from, const std::string& to, std::string* err) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return Failed("cannot read " + from, errno, err);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    *err = "cannot move " + from + ": it is not a regular file";
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0666);
  if (out < 0) {
    const int e = errno;
    close(in);
    return Failed("cannot make " + to, e, err);
  }
  bool ok = CopyAll(in, out) && fsync(out) == 0;
  int e = errno;
  close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) {
    SyncDirectory(DirectoryOf(to));
    if (unlink(from.c_str()) == 0) return true;
    e = errno;
    unlink(to.c_str());
    return Failed("cannot remove " + from, e, err);
  }
  unlink(to.c_str());
  return Failed("cannot copy " + from + " to " + to, e, err);
}

}  // namespace

bool MoveFileTo(const std::string& from, const std::string& to, std::string* err) {
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return Failed("cannot move " + from + " to " + to, EEXIST, err);
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return Failed("cannot move " + from + " to " + to, errno, err);
  return CopyThenRemove(from, to, err);
}
