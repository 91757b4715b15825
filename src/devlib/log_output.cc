#include "devlib/log_output.h"

#include "devlib/clock.h"
#include "devlib/text.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

// A pipe with room for anything takes at least this much without blocking.
constexpr size_t kPiece = 512;

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The LOG= file, when one is open, and whether standard error (or a FIFO)
// stopped taking lines.
struct SysopLog {
  int fd = -1;
  bool regular = false;
  bool stuck = false;
};
SysopLog sysopLog;

// "yyyy-mm-dd hh:mm:ss [pid] ": a file of its own has no board to date its
// lines, and several nodes may share it.
std::string Stamp() {
  time_t now = static_cast<time_t>(TheClock().UnixSeconds());
  struct tm local;
  char text[64];
  if (localtime_r(&now, &local) == nullptr || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    text[0] = '\0';
  return std::string(text) + " [" + std::to_string(getpid()) + "] ";
}

// One write of the whole line at the file's end; a part written alone is
// cut off again while nobody has appended after it.
bool AppendWhole(int fd, const std::string& line) {
  ssize_t w = write(fd, line.data(), line.size());
  if (w == static_cast<ssize_t>(line.size())) return true;
  if (w > 0) {
    off_t end = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (end >= w && fstat(fd, &st) == 0 && st.st_size == end && ftruncate(fd, end - w) != 0) return false;
  }
  return false;
}

}  // namespace

bool WriteWithin(int fd, const char* data, size_t n, int ms) {
  const long deadline = NowMs() + ms;
  while (n > 0) {
    long left = deadline - NowMs();
    if (left < 0) left = 0;
    struct pollfd p = {fd, POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLOUT)) return false;
    ssize_t w = write(fd, data, n < kPiece ? n : kPiece);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void LogLine(const std::string& text) {
  // A log that took nothing for a whole wait is given only what it takes at
  // once, until it takes a line whole again.
  // A notice may quote a file, a setting or a packet: its control bytes are
  // shown, so that none reaches the sysop's terminal or log file raw.
  const std::string line = "zedezu: " + ShownText(text) + "\n";
  if (sysopLog.fd >= 0 && sysopLog.regular) {
    AppendWhole(sysopLog.fd, Stamp() + line);
    return;
  }
  sysopLog.stuck = !WriteWithin(sysopLog.fd >= 0 ? sysopLog.fd : STDERR_FILENO, line.data(), line.size(),
                                sysopLog.stuck ? 0 : kLogWaitMs);
}

bool SetLogFile(const std::string& path, std::string* err) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    close(fd);
    fd = -1;
    errno = EINVAL;
    *err = "LOG=" + path + " is neither a file nor a FIFO";
    return false;
  }
  if (fd < 0) {
    *err = "LOG=" + path + " cannot be opened (" + std::strerror(errno) + ")";
    return false;
  }
  CloseLogFile();
  sysopLog.fd = fd;
  sysopLog.regular = S_ISREG(st.st_mode);
  return true;
}

bool LogFileSet() { return sysopLog.fd >= 0; }

void CloseLogFile() {
  if (sysopLog.fd >= 0) close(sysopLog.fd);
  sysopLog.fd = -1;
}
