// A door idling in the idle wait for 10 seconds with its caller's line open:
// the CPU it uses and how often it wakes on its own. Runs the idle in a child
// process and reads the child's resource usage; prints the figures.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial.h"

namespace {

constexpr double kSeconds = 10.0;

struct Figures {
  double cpuMs;
  long polls;
  long voluntarySwitches;
};

// tick: the deadline step the waiting code uses (0: one deadline at the end,
// as a prompt with a long limit; 1: once a second, as a status-line clock).
bool RunIdle(double tick, Figures* out) {
  int report[2];
  if (pipe(report) != 0) return false;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(report[0]);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) _exit(2);
    setenv("ZEDEZU_COM1", ("fd:" + std::to_string(sv[1])).c_str(), 1);
    int result = 0;
    ComOpen(1, 2400, 0, 1, 8, result);
    if (result != 0) _exit(3);
    InstallProcessSignals();
    double start = TheClock().MonotonicSeconds();
    double end = start + kSeconds;
    long before = IdleWakeCount();
    double next = tick > 0 ? start + tick : end;
    while (TheClock().MonotonicSeconds() < end) {
      IdleWait(next < end ? next : end);
      if (tick > 0 && TheClock().MonotonicSeconds() >= next) next += tick;
    }
    long polls = IdleWakeCount() - before;
    if (write(report[1], &polls, sizeof polls) != sizeof polls) _exit(4);
    ComClose(1, result);
    _exit(0);
  }
  close(report[1]);
  long polls = -1;
  bool ok = read(report[0], &polls, sizeof polls) == sizeof polls;
  close(report[0]);
  int status = 0;
  struct rusage ru;
  if (wait4(child, &status, 0, &ru) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  out->cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
               (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  out->polls = polls;
  out->voluntarySwitches = ru.ru_nvcsw;
  return ok;
}

}  // namespace

int main() {
  int status = 0;
  for (double tick : {0.0, 1.0}) {
    Figures f{};
    if (!RunIdle(tick, &f)) {
      std::printf("idle %s: failed\n", tick > 0 ? "with a 1 s clock" : "until one deadline");
      status = 1;
      continue;
    }
    std::printf("idle %.0f s %-22s cpu %6.2f ms (target <= 5)   wake-ups %5.2f/s (target <= 1)"
                "   voluntary switches %ld\n",
                kSeconds, tick > 0 ? "with a 1 s clock:" : "until one deadline:", f.cpuMs,
                f.polls / kSeconds, f.voluntarySwitches);
  }
  return status;
}
