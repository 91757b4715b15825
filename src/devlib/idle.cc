#include "devlib/idle.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/key_path.h"

namespace {

// Until a driver binds its lines: none.
const IdleLines kNoLines = {
    [] {}, [] { return 0L; }, [](struct pollfd*, int) { return 0; }, [](const struct pollfd*, int) {},
    [] { return kNoDeadline; }, [] {},
};

// The idle wait's state for the process.
struct IdleState {
  IdleLines lines = kNoLines;
  volatile sig_atomic_t hangupFlag = 0;
  // Set while the sysop's shell has the terminal: its interrupt and quit
  // keys are the shell's, not an ending of the door.
  volatile sig_atomic_t terminalKeysToShell = 0;
  int wakePipe[2] = {-1, -1};
  long wakeCount = 0;
  bool fatalSignalsInstalled = false;
  bool endingSignalsTaken = false;  // the ending signals are carrier loss
};

IdleState idle;

// Signals whose default action ends the process: the line and the terminal
// are put back before it does.
constexpr int kFatalSignals[] = {SIGILL,  SIGTRAP, SIGABRT, SIGBUS,   SIGFPE,
                                 SIGSEGV, SIGSYS,  SIGVTALRM, SIGPROF};

// Signals another process sends to end the door (a board, a supervisor, a
// CPU limit): each is a lost carrier, so the door closes as it always does.
constexpr int kEndingSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

void OnFatalSignal(int sig) {
  int saved = errno;
  idle.lines.restoreAll();
  ConsoleClose();
  errno = saved;
  // The handler was reset on entry and the signal is not blocked: this ends
  // the process with the signal's own status.
  raise(sig);
}

void OnHangupSignal(int sig, siginfo_t* info, void*) {
  // A key typed at the terminal comes from the kernel; kill() and sigqueue()
  // from a process.
  bool fromTerminal = info != nullptr && info->si_code == SI_KERNEL;
  if (idle.terminalKeysToShell && fromTerminal && (sig == SIGINT || sig == SIGQUIT)) return;
  int saved = errno;
  idle.hangupFlag = 1;
  if (idle.wakePipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(idle.wakePipe[1], &b, 1);
    (void)ignored;
  }
  errno = saved;
}

// Installs handler for sig unless someone else (a sanitizer, a test
// framework) already handles it.
void InstallIfDefault(int sig, void (*handler)(int), int flags) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler != SIG_DFL) return;
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OpenWakePipe() {
  if (idle.wakePipe[0] >= 0) return;
  if (pipe2(idle.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) idle.wakePipe[0] = idle.wakePipe[1] = -1;
}

void DrainWakePipe() {
  char buf[64];
  while (read(idle.wakePipe[0], buf, sizeof buf) > 0) {
  }
}

// The earlier of two deadlines (negative meaning none).
double Earlier(double a, double b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// The fatal signals, SIGPIPE and SIGXFSZ, once per process: what they do
// stays as installed (no one puts them back to the default), so a second
// look would only ask the kernel again.
void InstallFatalOnce() {
  if (idle.fatalSignalsInstalled) return;
  idle.fatalSignalsInstalled = true;
  for (int sig : kFatalSignals) InstallIfDefault(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  // A peer that goes away must be carrier loss, never a killed process.
  InstallIfDefault(SIGPIPE, SIG_IGN, 0);
  // A write past the file-size limit fails with EFBIG instead, and is
  // handled as a full disk is.
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

void SetIdleLines(const IdleLines& lines) { idle.lines = lines; }

void InstallFatalSignalRestore() {
  InstallFatalOnce();
  // Until the door takes them as carrier loss, the ending signals too.
  if (idle.endingSignalsTaken) return;
  for (int sig : kEndingSignals) {
    if (sig != SIGHUP && sig != SIGTERM) InstallIfDefault(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  }
}

void InstallProcessSignals() {
  OpenWakePipe();
  InstallFatalOnce();
  idle.endingSignalsTaken = true;
  for (int sig : kEndingSignals) {
    struct sigaction sa = {};
    sa.sa_sigaction = OnHangupSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
  }
}

void LeaveTerminalKeysToShell(bool on) { idle.terminalKeysToShell = on ? 1 : 0; }

void IdleWakeable() { OpenWakePipe(); }

void IdleWake() {
  if (idle.wakePipe[1] < 0) return;
  char b = 1;
  ssize_t ignored = write(idle.wakePipe[1], &b, 1);
  (void)ignored;
}

KEY_PATH bool HangupSignalled() { return idle.hangupFlag != 0; }

void ClearHangupSignal() {
  idle.hangupFlag = 0;
  if (idle.wakePipe[0] >= 0) DrainWakePipe();
}

long IdleWakeCount() { return idle.wakeCount; }

namespace {

// One pass of the idle wait: pump, refresh, then poll until the deadline on
// the door's clock, or for at most napMs of real time when napMs >= 0.
KEY_PATH void IdlePass(double monotonicDeadline, int napMs) {
  const IdleLines& lines = idle.lines;
  long eventsBefore = lines.events();
  lines.pump();
  bool alreadyWoken = lines.events() != eventsBefore;
  ConsoleRefresh();

  constexpr int kMaxFds = 8;
  struct pollfd fds[kMaxFds];
  int lineFds = lines.pollSet(fds, kMaxFds - 2);
  int n = lineFds;
  int keyFd = ConsoleKeyFd();
  int keyIndex = -1, pipeIndex = -1;
  if (keyFd >= 0) {
    keyIndex = n;
    fds[n++] = {keyFd, POLLIN, 0};
  }
  if (idle.wakePipe[0] >= 0) {
    pipeIndex = n;
    fds[n++] = {idle.wakePipe[0], POLLIN, 0};
  }

  const bool nap = napMs >= 0;
  const int budget =
      nap ? napMs : TheClock().PollBudgetMs(Earlier(monotonicDeadline, lines.pumpDeadline()));
  ++idle.wakeCount;
  int ready = poll(fds, static_cast<nfds_t>(n), alreadyWoken ? 0 : budget);
  bool woke = alreadyWoken || ready > 0 || (ready < 0 && errno == EINTR);
  if (ready > 0) {
    lines.pollResult(fds, lineFds);
    if (pipeIndex >= 0 && (fds[pipeIndex].revents & POLLIN)) DrainWakePipe();
    // Typed keys are taken into the console's queue, so a waiter that is not
    // reading keys does not find the keyboard ready again at once.
    if (keyIndex >= 0 && fds[keyIndex].revents) ConsoleKeyWaiting();
  }
  if (!nap) TheClock().AfterPoll(woke);
  lines.pump();
}

}  // namespace

void SendWrittenNow() {
  const IdleLines& lines = idle.lines;
  const long before = lines.events();
  lines.pump();
  ConsoleRefresh();
  // The reader a send wakes is often put on this CPU, as if the sender would
  // now sleep; the door works on instead, and the reader would wait for it.
  // Giving up the CPU once lets the bytes reach it first.
  if (lines.events() != before) sched_yield();
}

KEY_PATH void IdleWait(double monotonicDeadline) { IdlePass(monotonicDeadline, -1); }

void IdleNap(int milliseconds) { IdlePass(kNoDeadline, milliseconds < 0 ? 0 : milliseconds); }
