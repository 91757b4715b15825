#include "devlib/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "devlib/directory_glance.h"
#include "devlib/directory_reader.h"
#include "devlib/dos.h"
#include "devlib/idle.h"
#include "devlib/serial.h"

namespace {

constexpr int kMostLinks = 40;
constexpr int kTempTries = 8;
constexpr int kOpenOutside = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool SetErr(std::string* err, const std::string& text) {
  if (err) *err = text;
  return false;
}

std::string Reason(int error) { return std::strerror(error); }

constexpr char kNotRegular[] = "not a regular file";

bool WriteAllAt(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::vector<std::pair<std::string, mode_t>> writtenModes;

// The mode a name is given when its file is replaced, or false.
bool WrittenModeOf(const std::string& name, mode_t* mode) {
  for (const auto& [written, m] : writtenModes) {
    if (written != name) continue;
    *mode = m;
    return true;
  }
  return false;
}

mode_t CurrentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

std::string InDir(const std::string& dir, const std::string& entry) {
  return dir == "/" ? "/" + entry : dir + "/" + entry;
}

// Why a file of this kind cannot be read or written as a data file, or "".
std::string KindProblem(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Reason(EISDIR);
  if (!S_ISREG(st.st_mode)) return kNotRegular;
  return "";
}

// Reads to the end straight into `out`, with no buffer of its own: the first
// read asks for `sizeHint` + 1 bytes (the file's size when known: the file
// comes in one read), a read the file filled for twice as many next (up to
// 64 KiB), and after a short one a small read finds the end. The string is
// grown once for the file and that last read.
bool ReadOpenFile(int fd, size_t maxBytes, std::string* out, int* error, size_t sizeHint = 4095) {
  constexpr size_t kMostAtOnce = 65536;
  constexpr size_t kEndRead = 64;
  size_t ask = std::clamp(sizeHint + 1, kEndRead, kMostAtOnce);
  out->reserve(out->size() + ask + kEndRead);
  for (;;) {
    const size_t had = out->size();
    out->resize(had + ask);
    const ssize_t n = read(fd, out->data() + had, ask);
    const int readError = errno;
    out->resize(had + static_cast<size_t>(n > 0 ? n : 0));
    if (n < 0 && readError == EINTR) continue;
    if (n < 0) {
      *error = readError;
      return false;
    }
    if (n == 0) return true;
    if (out->size() > maxBytes) {
      *error = EFBIG;
      return false;
    }
    ask = static_cast<size_t>(n) == ask ? std::min(ask * 2, kMostAtOnce) : kEndRead;
  }
}

// Takes a temporary file as this process's own: locked, and still in the
// directory (a sweeping node may have removed it between creation and lock).
bool ClaimTemporary(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// fsync for a durable write; nothing to do for one that readers on this
// machine see at once. A flush to the disk takes a while: what the door has
// written to its caller goes out before it.
bool Flushed(int fd, Flush flush) {
  if (flush == Flush::kForReaders) return true;
  ComPumpForWait();
  return fsync(fd) == 0;
}

// Puts a temporary file that was not flushed in place of an existing regular
// file: the two names are exchanged in one step, then the old file (now under
// the temporary name) is removed. For every reader this is the same atomic
// replacement as a rename; but a rename over an existing file makes ext4
// write the new file's data out there and then (its guard for programs that
// rename without a flush), a millisecond or more, which a write that needs no
// flush has no use for. False, with nothing changed, when the target is not
// there or the file system cannot exchange: the caller renames instead.
bool ExchangeIntoPlace(PendingFile* p) {
  if (renameat2(AT_FDCWD, p->temp.c_str(), AT_FDCWD, p->target.c_str(), RENAME_EXCHANGE) != 0) return false;
  // A directory put in the file's place meanwhile is not removed: it goes
  // back, and the rename refuses it as it would have.
  if (unlink(p->temp.c_str()) != 0 && errno == EISDIR) {
    renameat2(AT_FDCWD, p->temp.c_str(), AT_FDCWD, p->target.c_str(), RENAME_EXCHANGE);
    return false;
  }
  LetGoOfFile(p);
  return true;
}

// Writes the contents into the pending file's temporary file.
bool FillTemporary(PendingFile* p, const std::string& contents, mode_t mode, std::string* err) {
  if (WriteAllAt(p->fd, contents) && fchmod(p->fd, mode) == 0 && Flushed(p->fd, p->flush)) return true;
  int e = errno;
  AbandonFile(p);
  return SetErr(err, "cannot write " + p->name + ": " + Reason(e));
}

// Rewrites an existing regular file in place; puts the old contents back
// when the new ones cannot all be written.
bool RewriteInPlace(const std::string& name, const std::string& target, const std::string& contents,
                    Flush flush, std::string* err) {
  std::string problem;
  int fd = OpenRegularFile(target, O_RDWR, &problem);
  if (fd < 0) return SetErr(err, "cannot rewrite " + name + " in place: " + problem);
  std::string old;
  int e = 0;
  bool ok = ReadOpenFile(fd, kDisplayFileLimit, &old, &e);
  if (ok && !(WriteAllAt(fd, contents) && ftruncate(fd, static_cast<off_t>(contents.size())) == 0 &&
              Flushed(fd, flush))) {
    e = errno;
    ok = false;
    if (WriteAllAt(fd, old) && ftruncate(fd, static_cast<off_t>(old.size())) == 0) Flushed(fd, flush);
  }
  close(fd);
  if (!ok) return SetErr(err, "cannot rewrite " + name + " in place: " + Reason(e));
  return true;
}

// OpenRegularFile once the path's stat (taken just before) is known: a kind
// that is no regular file is refused before it is opened.
int OpenRegularAfterStat(const std::string& path, int flags, const struct stat* before, std::string* problem) {
  struct stat st;
  if (before) {
    *problem = KindProblem(*before);
    if (!problem->empty()) return -1;
  }
  int fd = open(path.c_str(), flags | kOpenOutside, 0666);
  if (fd < 0) {
    *problem = Reason(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0 || !KindProblem(st).empty()) {
    close(fd);
    *problem = kNotRegular;
    return -1;
  }
  return fd;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncDirectory(const std::string& dir) {
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

int OpenRegularFile(const std::string& path, int flags, std::string* problem) {
  struct stat st;
  return OpenRegularAfterStat(path, flags, stat(path.c_str(), &st) == 0 ? &st : nullptr, problem);
}

bool StatName(const std::string& name, std::string* path, struct stat* st) {
  *path = ResolveName(name, st);
  if (st->st_mode != 0 && !S_ISLNK(st->st_mode)) return true;
  return stat(path->c_str(), st) == 0;
}

bool ReadWholeFile(const std::string& name, std::string* contents, std::string* err, size_t maxBytes) {
  std::string path;
  struct stat st;
  if (!StatName(name, &path, &st)) return SetErr(err, "cannot open " + name + ": " + Reason(errno));
  std::string problem;
  int fd = OpenRegularAfterStat(path, O_RDONLY, &st, &problem);
  if (fd < 0) return SetErr(err, "cannot read " + name + ": " + problem);
  std::string out;
  int e = 0;
  bool ok = ReadOpenFile(fd, maxBytes, &out, &e, static_cast<size_t>(st.st_size));
  close(fd);
  if (!ok && e == EFBIG)
    return SetErr(err, "cannot read " + name + ": larger than " + std::to_string(maxBytes) + " bytes");
  if (!ok) return SetErr(err, "cannot read " + name + ": " + Reason(e));
  if (contents) *contents = std::move(out);
  return true;
}

bool OverwriteFileStart(const std::string& name, const std::string& bytes, std::string* err, Flush flush) {
  std::string problem;
  int fd = OpenRegularFile(ResolveName(name), O_RDWR, &problem);
  if (fd < 0) return SetErr(err, "cannot write " + name + ": " + problem);
  struct stat st;
  std::string old(bytes.size(), '\0');
  ssize_t had = fstat(fd, &st) == 0 ? pread(fd, old.data(), old.size(), 0) : -1;
  bool ok = had >= 0 && WriteAllAt(fd, bytes) && Flushed(fd, flush);
  int e = errno;
  if (!ok && had >= 0) {
    old.resize(static_cast<size_t>(had));
    if (WriteAllAt(fd, old) && ftruncate(fd, st.st_size) == 0) Flushed(fd, flush);
  }
  close(fd);
  if (!ok) return SetErr(err, "cannot write " + name + ": " + Reason(e));
  return true;
}

std::string IrregularKind(const std::string& name) {
  std::string path;
  struct stat st;
  if (!StatName(name, &path, &st) || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

bool WriteTarget(const std::string& name, std::string* target, std::string* err) {
  struct stat st;
  return WriteTarget(name, target, &st, err);
}

bool WriteTarget(const std::string& name, std::string* target, struct stat* found, std::string* err) {
  struct stat& st = *found;
  std::string path = ResolveName(name, &st);
  if (path.empty()) return SetErr(err, "cannot write a file without a name");
  for (int hop = 0; hop < kMostLinks; ++hop) {
    // The resolution's own look at the name serves for the first step.
    if ((hop > 0 || st.st_mode == 0) && lstat(path.c_str(), &st) != 0) {
      st.st_mode = 0;
      if (errno != ENOENT) return SetErr(err, "cannot write " + name + ": " + Reason(errno));
      *target = path;  // a new file (also at the end of a dangling link)
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      std::string problem = KindProblem(st);
      if (!problem.empty()) return SetErr(err, "cannot write " + name + ": " + problem);
      *target = path;
      return true;
    }
    // The link's text in a string, not in a buffer on the stack: every write
    // passes here, and only a link needs the room.
    std::string to(4096, '\0');
    ssize_t n = readlink(path.c_str(), to.data(), to.size() - 1);
    if (n < 0) return SetErr(err, "cannot write " + name + ": " + Reason(errno));
    to.resize(static_cast<size_t>(n));
    path = to[0] == '/' ? to : InDir(DirectoryOf(path), to);
  }
  return SetErr(err, "cannot write " + name + ": " + Reason(ELOOP));
}

void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  if (GlanceRulesOutTemporaries(dir)) return;
  DirectoryReader d(dir);
  while (const char* e = d.Next()) {
    std::string entry = e;
    if (!IsTemporaryFor(entry, base)) continue;
    std::string path = InDir(dir, entry);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | kOpenOutside);
    if (fd < 0) continue;
    struct stat held, now;
    // Unlocked means its writer is gone: a live one holds it until the rename.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino && now.st_dev == held.st_dev) {
      unlink(path.c_str());
    }
    close(fd);
  }
}

bool PrepareFile(const std::string& name, const std::string& contents, PendingFile* p, std::string* err,
                 Flush flush) {
  AbandonFile(p);
  p->name = name;
  p->noNewFile = false;
  p->flush = flush;
  struct stat st;
  if (!WriteTarget(name, &p->target, &st, err)) return false;
  bool existed = st.st_mode != 0;
  mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
  WrittenModeOf(name, &mode);
  const std::string dir = DirectoryOf(p->target);
  const std::string base = BaseNameOf(p->target);
  RemoveStaleTemporaries(dir, base);
  for (int attempt = 0; attempt < kTempTries && p->fd < 0; ++attempt) {
    std::string temp = InDir(dir, "." + base + kTempMark + std::string(kTempLetters, 'X'));
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      // A missing folder says so; any other refusal is the directory's.
      if (e == ENOENT || e == ENOTDIR) return SetErr(err, "cannot write " + name + ": " + Reason(e));
      p->noNewFile = true;
      const std::string where = dir == "." ? "the working directory" : dir;
      return SetErr(err, "cannot write " + name + ": no new file can be made in " + where + " (" + Reason(e) + ")");
    }
    if (ClaimTemporary(fd)) {
      p->fd = fd;
      p->temp = temp;
    } else {
      close(fd);
    }
  }
  if (p->fd < 0) return SetErr(err, "cannot write " + name + ": " + Reason(EAGAIN));
  return FillTemporary(p, contents, mode, err);
}

bool FlushTogether(std::vector<PendingFile>* files, std::string* err) {
  ComPumpForWait();
  for (PendingFile& p : *files) sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  for (PendingFile& p : *files) {
    if (fsync(p.fd) != 0) return SetErr(err, "cannot write " + p.name + ": " + Reason(errno));
    p.flush = Flush::kDurable;
  }
  return true;
}

bool RenameIntoPlace(PendingFile* p, std::string* err) {
  if (rename(p->temp.c_str(), p->target.c_str()) != 0) {
    int e = errno;
    AbandonFile(p);
    return SetErr(err, "cannot write " + p->name + ": " + Reason(e));
  }
  LetGoOfFile(p);
  return true;
}

bool CommitFile(PendingFile* p, std::string* err) {
  const Flush flush = p->flush;
  if (flush == Flush::kForReaders && ExchangeIntoPlace(p)) return true;
  const std::string dir = DirectoryOf(p->target);
  if (!RenameIntoPlace(p, err)) return false;
  if (flush == Flush::kDurable) SyncDirectory(dir);
  return true;
}

void AbandonFile(PendingFile* p) {
  if (p->fd < 0) return;
  unlink(p->temp.c_str());
  LetGoOfFile(p);
}

void LetGoOfFile(PendingFile* p) {
  if (p->fd >= 0) close(p->fd);
  p->fd = -1;
  p->temp.clear();
}

void SetWrittenMode(const std::string& name, unsigned mode) {
  for (auto& [written, m] : writtenModes) {
    if (written != name) continue;
    m = static_cast<mode_t>(mode & 07777);
    return;
  }
  writtenModes.emplace_back(name, static_cast<mode_t>(mode & 07777));
}

void ForgetWrittenModes() { writtenModes.clear(); }

bool WriteFileAtomic(const std::string& name, const std::string& contents, std::string* err) {
  PendingFile pending;
  return PrepareFile(name, contents, &pending, err) && CommitFile(&pending, err);
}

bool WriteFileAtomicOrInPlace(const std::string& name, const std::string& contents, std::string* err,
                              Flush flush) {
  PendingFile pending;
  std::string why;
  if (PrepareFile(name, contents, &pending, &why, flush)) return CommitFile(&pending, err);
  struct stat st;
  if (!pending.noNewFile || stat(pending.target.c_str(), &st) != 0) return SetErr(err, why);
  std::string inPlace;
  if (RewriteInPlace(name, pending.target, contents, flush, &inPlace)) return true;
  return SetErr(err, why + "; " + inPlace);
}

// ---- FileLock ----

FileLock::~FileLock() { Release(); }

bool FileLock::Acquire(const std::string& lockName, int tries, int delayMs, std::string* err) {
  Release();
  contended_ = false;
  std::string path;
  struct stat st;
  const bool there = StatName(lockName, &path, &st);
  std::string problem;
  int fd = OpenRegularAfterStat(path, O_RDWR | O_CREAT, there ? &st : nullptr, &problem);
  // A lock file that exists but may not be written still locks.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    std::string ignored;
    fd = OpenRegularFile(path, O_RDONLY, &ignored);
  }
  if (fd < 0) return SetErr(err, "cannot open lock file " + lockName + ": " + problem);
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
      return SetErr(err, "cannot lock " + lockName + ": " + Reason(e));
    }
  }
  close(fd);
  contended_ = true;
  return SetErr(err, lockName + " is held by another node");
}

void FileLock::Release() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
  }
}
