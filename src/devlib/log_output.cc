#include "devlib/log_output.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

// A pipe with room for anything takes at least this much without blocking.
constexpr size_t kPiece = 512;

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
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
  static bool stuck = false;
  const std::string line = "zedezu: " + text + "\n";
  stuck = !WriteWithin(STDERR_FILENO, line.data(), line.size(), stuck ? 0 : kLogWaitMs);
}
