#include "devlib/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "devlib/dos.h"
#include "devlib/idle.h"

namespace {

void SetErr(std::string* err, const std::string& text) {
  if (err) *err = text;
}

std::string Reason(int error) { return std::strerror(error); }

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t CurrentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

}  // namespace

bool ReadWholeFile(const std::string& name, std::string* contents, std::string* err) {
  std::string path = ResolveName(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetErr(err, "cannot open " + name + ": " + Reason(errno));
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    SetErr(err, "cannot read " + name + ": " + Reason(EISDIR));
    return false;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      SetErr(err, "cannot read " + name + ": " + Reason(e));
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (contents) *contents = std::move(out);
  return true;
}

bool WriteFileAtomic(const std::string& name, const std::string& contents, std::string* err) {
  std::string path = ResolveName(name);
  if (path.empty()) {
    SetErr(err, "cannot write a file without a name");
    return false;
  }
  // Replace what a symbolic link points at, not the link itself.
  struct stat lst;
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) path = real;
  }
  struct stat st;
  bool existed = stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    SetErr(err, "cannot write " + name + ": " + Reason(EISDIR));
    return false;
  }
  mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());

  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + base + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetErr(err, "cannot write " + name + ": " + Reason(errno));
    return false;
  }
  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    SetErr(err, "cannot write " + name + ": " + Reason(error));
    return false;
  };
  if (!WriteAll(fd, contents)) return fail(errno);
  if (fchmod(fd, mode) != 0) return fail(errno);
  if (fsync(fd) != 0) return fail(errno);
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  // Make the rename itself durable.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// ---- FileLock ----

FileLock::~FileLock() { Release(); }

bool FileLock::Acquire(const std::string& lockName, int tries, int delayMs, std::string* err) {
  Release();
  std::string path = ResolveName(lockName);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetErr(err, "cannot open lock file " + lockName + ": " + Reason(errno));
    return false;
  }
  if (tries < 1) tries = 1;
  if (delayMs < 0) delayMs = 0;
  for (int attempt = 0; attempt < tries; ++attempt) {
    // Between tries the door sleeps in its idle wait, so the caller's line
    // is still served while another node holds the lock.
    if (attempt > 0) IdleNap(delayMs);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      int e = errno;
      close(fd);
      SetErr(err, "cannot lock " + lockName + ": " + Reason(e));
      return false;
    }
  }
  close(fd);
  SetErr(err, lockName + " is held by another node");
  return false;
}

void FileLock::Release() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}
