// The door as a board runs it, measured from outside: the built zedezu is
// started for a caller on a socketpair (ZEDEZU_COM1=fd:N, a DOOR.SYS for a
// remote caller) in a scratch copy of the example door directory, and this
// program plays the caller.
//
// Figures (medians of RUNS runs, DOOR_RUNS, default 7):
//   - start to the caller's first byte, and to the whole first menu, in a new
//     door directory (no score files) and in one whose score files are there;
//   - a key to the first byte of its answer (median and p99 over every key
//     of every run): a menu key (P, the board drawn), a peg, a try's last
//     peg (the try scored), the game's last key (the reveal, then the record
//     of the result); a peg to the last byte of its answer; the door's CPU
//     per peg key; and the system calls per key (strace -c over one game's
//     keys);
//   - the line closed at the menu to the exit, and SIGHUP to the exit;
//   - at the idle menu: CPU time and wake-ups over DOOR_IDLE_SECONDS
//     (default 10), private dirty memory and RSS;
//   - the instructions the door runs per peg key (callgrind over two
//     sessions, one with more keys than the other: the difference divided by
//     the keys between them), and the code lines and pages a key runs (a
//     callgrind dump after each key), when valgrind is there.
//
// Beside the figures stands their floor, measured in the same runs in the
// same way: door_floor, a program that sends one byte when it starts, sends
// back every byte it reads and ends when its line closes. Its start, its
// answer to a key after the same gap, its CPU per key, its memory and its
// exit are what this machine takes to create a process, to wake one that
// sleeps in poll() and to see one gone; the door's own share is what it takes
// beyond them.
//
// DOOR_BASELINE names a second build of the door: its runs are interleaved
// with the door's, one each in turn, so both see the same machine load, and
// both columns are printed. The machine may be shared: the times are medians,
// the counts (system calls, wake-ups, bytes) are exact.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Seconds of the wall clock (UTC), whose minutes are the door's.
double RealNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

int EnvInt(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && *v ? atoi(v) : fallback;
}

std::string EnvText(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return v && *v ? v : fallback;
}

const char* const kDoorSys[] = {
    "COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "N", "JOHN SMITH", "SPRINGFIELD, IL",
    "555-123-4567", "555-765-4321", "SECRET", "100", "17", "12-20-2026", "3600", "60", "GR",
    "23", "Y", "1,2,3", "2", "12-31-2027", "42", "Z", "5", "9", "120", "2048"};

// The score files and what a session leaves beside them.
const char* const kMadeByTheDoor[] = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSW", "ZEDEZU.HSC",
                                      "ZEDEZU.LCK", "ZEDEZU.LCQ", "ZANBULL.TXT", "ZANBULLC.TXT",
                                      "ERROR.LOG"};

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The drop file for the next caller, written afresh before every start as a
// board writes it, so the door's write-back at its exit replaces a file just
// written, as it does on a board.
void WriteDropFile(const fs::path& dir) {
  std::string drop;
  for (const char* line : kDoorSys) drop += std::string(line) + "\r\n";
  WriteFile(dir / "DOOR.SYS", drop);
}

fs::path MakeDoorDir(const fs::path& root, const std::string& name) {
  fs::path dir = root / name;
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(fs::path(ZEDEZU_SOURCE_DIR) / "examples" / "door"))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  WriteDropFile(dir);
  return dir;
}

void ForgetScores(const fs::path& dir) {
  for (const char* name : kMadeByTheDoor) fs::remove(dir / name);
}

// One door process and the caller's end of its line.
struct Door {
  pid_t pid = -1;
  int line = -1;
  double started = 0;
  std::string received;
  double firstByte = -1;  // seconds from the start
  double lastByte = -1;

  // Reads what is there, waiting up to `timeout` seconds for the first of it.
  // False at the end of the line.
  bool Pump(double timeout) {
    pollfd p = {line, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout * 1000)) <= 0) return true;
    char buf[65536];
    for (;;) {
      ssize_t n = recv(line, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        if (received.empty()) firstByte = Now() - started;
        received.append(buf, static_cast<size_t>(n));
        lastByte = Now() - started;
        continue;
      }
      return !(n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR));
    }
  }
  // Until `text` has arrived (false after `timeout` seconds).
  bool WaitFor(const std::string& text, double timeout) {
    double end = Now() + timeout;
    while (received.find(text) == std::string::npos) {
      if (Now() > end || !Pump(0.05)) return received.find(text) != std::string::npos;
    }
    return true;
  }
  // Until the door has sent nothing for `quiet` seconds.
  void Settle(double quiet) {
    for (;;) {
      size_t before = received.size();
      if (!Pump(quiet) || received.size() == before) return;
    }
  }
  void Send(const std::string& keys) { send(line, keys.data(), keys.size(), MSG_NOSIGNAL); }
  void CloseLine() {
    if (line >= 0) close(line);
    line = -1;
  }
  // Seconds from `since` until the process is seen gone (it is killed after
  // `limit`). `since` is read before the line is closed or the signal sent:
  // the door they wake may run to its end on this CPU before close() or
  // kill() returns here, and a clock read after them would miss that time.
  double WaitExit(double since, int limit = 10) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd p = {pidfd, POLLIN, 0};
    if (pidfd < 0 || poll(&p, 1, limit * 1000) <= 0) kill(pid, SIGKILL);
    double t1 = Now();
    waitpid(pid, nullptr, 0);
    if (pidfd >= 0) close(pidfd);
    pid = -1;
    return t1 - since;
  }
  ~Door() {
    CloseLine();
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The door, or the door under `wrapper` (strace, valgrind: a command and its
// options, the door's command line follows).
bool Start(Door& d, const std::string& binary, const fs::path& dir, const std::vector<std::string>& wrapper = {}) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  std::string com = "ZEDEZU_COM1=fd:" + std::to_string(sv[1]);
  WriteDropFile(dir);
  d.started = Now();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int flags = fcntl(sv[1], F_GETFD);
    fcntl(sv[1], F_SETFD, flags & ~FD_CLOEXEC);
    if (chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    putenv(com.data());
    std::vector<std::string> words = wrapper;
    words.push_back(binary);
    words.push_back("ZEDEZU.CFG");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(sv[1]);
  d.pid = pid;
  d.line = sv[0];
  return pid > 0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Private dirty kB and RSS kB of a process.
void Memory(pid_t pid, double* privateDirty, double* rss) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  double value;
  std::string unit;
  *privateDirty = *rss = 0;
  while (in >> key) {
    if (key == "Private_Dirty:" && in >> value >> unit) *privateDirty = value;
    else if (key == "Rss:" && in >> value >> unit) *rss = value;
    else in.ignore(1 << 20, '\n');
  }
}

// CPU seconds and context switches of a process so far.
void CpuAndWakeups(pid_t pid, double* cpu, double* wakeups) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  sched >> ns;
  *cpu = ns / 1e9;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  *wakeups = 0;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      *wakeups += atof(line.substr(line.find(':') + 1).c_str());
  }
}

// The calls of each kind in a strace -c summary.
std::map<std::string, double> TraceCounts(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::map<std::string, double> calls;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    // time seconds usecs/call calls [errors] syscall
    if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    calls[w.back()] += atof(w[3].c_str());
  }
  return calls;
}

// strace -c attached to a running process until Stop.
struct Tracer {
  pid_t pid = -1;
  std::string out;
  void Attach(pid_t door, const std::string& path) {
    out = path;
    pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::string target = std::to_string(door);
      execlp("strace", "strace", "-c", "-f", "-o", out.c_str(), "-p", target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  std::map<std::string, double> Stop() {
    kill(pid, SIGINT);
    waitpid(pid, nullptr, 0);
    return TraceCounts(out);
  }
};

const std::string kMenu = "Menu Options:";
const std::string kTryOne = "ZAN CHANCE  1";
// Four of one colour never match a code of four different colours, so every
// try of the game is played out.
const char kPeg = 'B';
constexpr int kTriesPlayed = 9;
const std::string kAfterGame = "SELECT:";
// The figures of a key's answer, by what the key is.
const std::string kMenuKey = "key to first answering byte, menu key (P)";
const std::string kPegKey = "key to first answering byte, peg";
const std::string kTryLastPeg = "key to first answering byte, try's last peg";
const std::string kGameLastKey = "key to first answering byte, game's last key";
const std::string kWholeAnswer = "key to whole answer, peg";
const std::string kFloorKey = "key to first answering byte";
const std::string kFloorWhole = "key to whole answer";
// The caller's pause between keys: the answer to one key has been quiet
// this long when the next is sent.
constexpr double kKeyGap = 0.01;
const std::string kFloorBin = EnvText("DOOR_FLOOR_BIN", ZEDEZU_FLOOR_BIN);

// The instructions counted in a callgrind output file.
double CallgrindTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  double total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) total = atof(line.c_str() + line.find(':') + 1);
  }
  return total;
}

// The distinct 64-byte lines and 4 kB pages of code that ran, from a
// callgrind dump with absolute instruction addresses (--dump-instr=yes
// --dump-line=no --compress-pos=no). The line after a calls= line is the
// call's inclusive cost, not code of this function.
bool CodeTouched(const std::string& path, size_t* lines, size_t* pages) {
  std::ifstream in(path);
  if (!in) return false;
  std::set<unsigned long long> lineSet, pageSet;
  std::string line;
  bool callCost = false;
  while (std::getline(in, line)) {
    if (line.rfind("calls=", 0) == 0) {
      callCost = true;
      continue;
    }
    if (callCost) {
      callCost = false;
      continue;
    }
    if (line.rfind("0x", 0) != 0) continue;
    char* end = nullptr;
    const unsigned long long address = strtoull(line.c_str(), &end, 16);
    if (strtoull(end, nullptr, 10) == 0) continue;
    lineSet.insert(address >> 6);
    pageSet.insert(address >> 12);
  }
  *lines = lineSet.size();
  *pages = pageSet.size();
  return true;
}

bool HaveValgrind() { return system("valgrind --version >/dev/null 2>&1") == 0; }

// What one binary measured, figure by figure.
using Figures = std::map<std::string, std::vector<double>>;

struct Bench {
  fs::path root;
  int idleSeconds;

  // Start to first byte and to the whole menu: the last byte before the
  // door falls quiet at the menu.
  void Start(const std::string& binary, const fs::path& dir, const std::string& kind, Figures& f) {
    Door d;
    if (!::Start(d, binary, dir) || !d.WaitFor(kMenu, 10)) return;
    d.Settle(0.3);
    f["start to first byte, " + kind].push_back(d.firstByte);
    f["start to whole menu, " + kind].push_back(d.lastByte);
    d.CloseLine();
    d.WaitExit(Now());
  }

  bool ToMenu(Door& d, const std::string& binary, const fs::path& dir) {
    if (!::Start(d, binary, dir) || !d.WaitFor(kMenu, 10)) return false;
    d.Settle(0.1);
    return true;
  }

  // One key, sent once the door has been quiet for the gap: the time to the
  // first byte of its answer (under `first`) and, with `whole`, to its last.
  // False when nothing came.
  static bool TimeKey(Door& d, char key, Figures& f, const std::string& first, const std::string& whole = "",
                      double timeout = 1, double gap = kKeyGap) {
    size_t before = d.received.size();
    double t0 = Now();
    d.Send(std::string(1, key));
    while (d.received.size() == before && d.Pump(timeout)) {
    }
    double t1 = Now();
    if (d.received.size() == before) return false;
    f[first].push_back(t1 - t0);
    d.Settle(gap);
    if (!whole.empty()) f[whole].push_back(d.started + d.lastByte - t0);
    return true;
  }

  // A whole game: the menu key that starts it, every peg of nine tries (the
  // door's CPU over them, per key), then the last try, whose last key ends
  // the game.
  void Keys(const std::string& binary, const fs::path& dir, Figures& f) {
    Door d;
    if (!ToMenu(d, binary, dir)) return;
    if (!TimeKey(d, 'P', f, kMenuKey) || !d.WaitFor(kTryOne, 10)) return;
    d.Settle(0.05);
    double cpu0, cpu1, ignored;
    CpuAndWakeups(d.pid, &cpu0, &ignored);
    if (!PlayKeys(d, 4 * kTriesPlayed, f)) return;
    CpuAndWakeups(d.pid, &cpu1, &ignored);
    f["CPU per key"].push_back((cpu1 - cpu0) / (4 * kTriesPlayed));
    for (int k = 0; k < 3; ++k)
      if (!TimeKey(d, kPeg, f, kPegKey, kWholeAnswer)) return;
    if (!TimeKey(d, kPeg, f, kGameLastKey, "", 10)) return;
    d.WaitFor(kAfterGame, 10);
    d.Settle(0.05);
  }

  // `keys` peg keys from a try's first, each sent once the answer to the one
  // before has been quiet for the gap; the time to the first and to the last
  // byte of each answer, a try's last peg apart from the others.
  static bool PlayKeys(Door& d, int keys, Figures& f, double timeout = 1, double gap = kKeyGap) {
    for (int k = 0; k < keys; ++k) {
      if (!TimeKey(d, kPeg, f, k % 4 == 3 ? kTryLastPeg : kPegKey, kWholeAnswer, timeout, gap)) return false;
    }
    return true;
  }

  // door_floor's answers to as many keys, under the floor's names.
  static bool EchoKeys(Door& d, int keys, Figures& f) {
    for (int k = 0; k < keys; ++k) {
      if (!TimeKey(d, kPeg, f, kFloorKey, kFloorWhole)) return false;
    }
    return true;
  }

  // The floors, door_floor measured as the door is: its start to its byte,
  // its answer to the same keys after the same gap, and its exit when the line
  // closes and on SIGHUP.
  void Floors(Figures& f) {
    {
      Door d;
      if (!::Start(d, kFloorBin, root) || !d.WaitFor("*", 10)) return;
      f["start"].push_back(d.firstByte);
      d.Settle(0.1);
      double cpu0, cpu1, ignored, dirty, rss;
      CpuAndWakeups(d.pid, &cpu0, &ignored);
      EchoKeys(d, 4 * kTriesPlayed, f);
      CpuAndWakeups(d.pid, &cpu1, &ignored);
      f["CPU per key"].push_back((cpu1 - cpu0) / (4 * kTriesPlayed));
      Memory(d.pid, &dirty, &rss);
      f["private dirty memory idle"].push_back(dirty);
      f["RSS idle"].push_back(rss);
      d.Settle(0.1);
      const double closed = Now();
      d.CloseLine();
      f["line closed to exit"].push_back(d.WaitExit(closed));
    }
    Door d;
    if (!::Start(d, kFloorBin, root) || !d.WaitFor("*", 10)) return;
    d.Settle(0.1);
    const double signalled = Now();
    kill(d.pid, SIGHUP);
    f["SIGHUP to exit"].push_back(d.WaitExit(signalled));
  }

  // The door under a slow wrapper (valgrind), at the first try's prompt.
  static bool AtFirstTryUnder(Door& d, const std::string& binary, const fs::path& dir,
                              const std::vector<std::string>& wrapper) {
    if (!::Start(d, binary, dir, wrapper) || !d.WaitFor(kMenu, 60)) return false;
    d.Settle(0.5);
    d.Send("P");
    if (!d.WaitFor(kTryOne, 30)) return false;
    d.Settle(0.3);
    return true;
  }

  // The instructions the door runs per peg key: two sessions under callgrind,
  // one playing more keys than the other, the difference in instructions
  // divided by the keys between them. Whole tries in both, so the scoring of
  // a try is counted in its share.
  bool Instructions(const std::string& binary, const fs::path& dir, Figures& f) {
    const int fewer = 4, more = 4 * kTriesPlayed;
    double counted[2];
    for (int i = 0; i < 2; ++i) {
      const std::string out = (root / ("callgrind." + std::to_string(i))).string();
      Door d;
      if (!AtFirstTryUnder(d, binary, dir, {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out}))
        return false;
      Figures ignored;
      if (!PlayKeys(d, i == 0 ? fewer : more, ignored, 10, 0.1)) return false;
      d.CloseLine();
      d.WaitExit(Now(), 60);
      counted[i] = CallgrindTotal(out);
      if (counted[i] <= 0) return false;
    }
    f["instructions per key (callgrind)"].push_back((counted[1] - counted[0]) / (more - fewer));
    return true;
  }

  // The code each peg key runs, as distinct 64-byte lines and 4 kB pages: a
  // session under callgrind writes its counts after every key
  // (callgrind_control --dump). After the caller's pause between keys the
  // caches and the TLB hold little of the door, so these are what a key has
  // to fetch again. The first key's dump is left out (it holds what ran since
  // counting began).
  bool Footprint(const std::string& binary, const fs::path& dir, Figures& f) {
    const int keys = 13;
    const std::string out = (root / "footprint").string();
    Door d;
    if (!AtFirstTryUnder(d, binary, dir,
                         {"valgrind", "--tool=callgrind", "--instr-atstart=no", "--dump-instr=yes", "--dump-line=no",
                          "--compress-pos=no", "--compress-strings=no", "--callgrind-out-file=" + out}))
      return false;
    const std::string control = "callgrind_control >/dev/null 2>&1 " + std::to_string(d.pid);
    if (system((control + " --instr=on").c_str()) != 0) return false;
    Figures ignored;
    for (int k = 0; k < keys; ++k) {
      if (!PlayKeys(d, 1, ignored, 10, 0.1) || system((control + " --dump").c_str()) != 0) return false;
    }
    d.CloseLine();
    d.WaitExit(Now(), 60);
    for (int k = 2; k <= keys; ++k) {
      size_t lines = 0, pages = 0;
      if (!CodeTouched(out + "." + std::to_string(k), &lines, &pages)) return false;
      f["code lines per key (callgrind)"].push_back(static_cast<double>(lines));
      f["code pages per key (callgrind)"].push_back(static_cast<double>(pages));
    }
    return true;
  }

  // Line closed and SIGHUP at the menu, then the idle figures.
  void Endings(const std::string& binary, const fs::path& dir, Figures& f) {
    {
      Door d;
      if (!ToMenu(d, binary, dir)) return;
      const double closed = Now();
      d.CloseLine();
      f["line closed to exit"].push_back(d.WaitExit(closed));
    }
    {
      Door d;
      if (!ToMenu(d, binary, dir)) return;
      const double signalled = Now();
      kill(d.pid, SIGHUP);
      f["SIGHUP to exit"].push_back(d.WaitExit(signalled));
    }
  }

  void Idle(const std::string& binary, const fs::path& dir, Figures& f) {
    Door d;
    if (!ToMenu(d, binary, dir)) return;
    d.Settle(0.5);
    // The door wakes at each minute of the clock (its status line's clock,
    // the caller's minutes): a window of under a minute is laid between two
    // of them, so what it counts is the idle door, not that tick.
    const double intoMinute = std::fmod(RealNow(), 60);
    if (idleSeconds < 59 && 60 - intoMinute < idleSeconds + 0.5) d.Settle(60 - intoMinute + 0.2);
    double cpu0, w0, cpu1, w1, dirty, rss;
    CpuAndWakeups(d.pid, &cpu0, &w0);
    d.Settle(idleSeconds);
    CpuAndWakeups(d.pid, &cpu1, &w1);
    Memory(d.pid, &dirty, &rss);
    f["idle CPU"].push_back(cpu1 - cpu0);
    f["idle wake-ups"].push_back(w1 - w0);
    f["private dirty memory idle"].push_back(dirty);
    f["RSS idle"].push_back(rss);
  }

  // System calls of one game's keys under strace -c, per key.
  void Syscalls(const std::string& binary, const fs::path& dir, Figures& f) {
    Door d;
    if (!ToMenu(d, binary, dir)) return;
    d.Send("P");
    if (!d.WaitFor(kTryOne, 10)) return;
    d.Settle(0.1);
    Tracer tracer;
    tracer.Attach(d.pid, (root / "keys.strace").string());
    // strace has attached once the door is stopped and let go again.
    d.Settle(0.5);
    const int keys = 4 * kTriesPlayed;
    for (int k = 0; k < keys; ++k) {
      size_t before = d.received.size();
      d.Send(std::string(1, kPeg));
      while (d.received.size() == before && d.Pump(1)) {
      }
      d.Settle(0.01);
    }
    d.Settle(0.2);
    std::map<std::string, double> calls = tracer.Stop();
    if (calls["total"] == 0) return;
    f["system calls per key"].push_back(calls["total"] / keys);
    for (const auto& [name, n] : calls)
      if (name != "total") f["  " + name + " per key"].push_back(n / keys);
  }

  // The flushes (fsync) before the whole first menu has reached the caller,
  // new and kept directory, after it (the score files made, the period
  // checked) and from the line closed at the menu to the exit: the door runs
  // under strace, and each flush's wall-clock time tells where it fell.
  void Flushing(const std::string& binary, const fs::path& fresh, const fs::path& kept, Figures& f) {
    ForgetScores(fresh);
    for (const auto& [dir, kind] : {std::pair{fresh, "new directory"}, std::pair{kept, "kept directory"}}) {
      Door d;
      const std::string out = (root / "flushes.strace").string();
      if (!::Start(d, binary, dir, {"strace", "-f", "-ttt", "-e", "trace=fsync,fdatasync", "-o", out}) ||
          !d.WaitFor(kMenu, 10))
        return;
      d.Settle(0.3);
      const double menuDone = RealNow() - (Now() - (d.started + d.lastByte));
      const double closed = RealNow();
      d.CloseLine();
      d.WaitExit(Now());
      double before = 0, after = 0, exit = 0;
      std::ifstream in(out);
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string pid, when, call;
        if (!(words >> pid >> when >> call) || (call.rfind("fsync(", 0) != 0 && call.rfind("fdatasync(", 0) != 0))
          continue;
        const double at = atof(when.c_str());
        (at < menuDone ? before : at < closed ? after : exit) += 1;
      }
      f[std::string("flushes before the whole menu, ") + kind].push_back(before);
      f[std::string("flushes after the menu, ") + kind].push_back(after);
      f["flushes at the exit"].push_back(exit);
    }
  }
};

// The floor row a figure is read against, or "" for none.
std::string FloorOf(const std::string& name) {
  if (name.rfind("start to ", 0) == 0) return "start";
  if (name.rfind(kFloorKey, 0) == 0) return kFloorKey;
  if (name.rfind(kFloorWhole, 0) == 0) return kFloorWhole;
  if (name == "line closed to exit" || name == "SIGHUP to exit" || name == "CPU per key" ||
      name == "private dirty memory idle" || name == "RSS idle")
    return name;
  return "";
}

std::string Cell(const std::string& name, const Figures& f, const std::string& row) {
  auto it = f.find(row);
  if (it == f.end() || it->second.empty()) return "-";
  const std::vector<double>& v = it->second;
  char buf[64];
  if (name.rfind("key to ", 0) == 0)
    snprintf(buf, sizeof buf, "%.0f us, p99 %.0f us", Median(v) * 1e6, Percentile(v, 0.99) * 1e6);
  else if (name == "CPU per key")
    snprintf(buf, sizeof buf, "%.1f us", Median(v) * 1e6);
  else if (name.find("memory") != std::string::npos || name.find("RSS") != std::string::npos)
    snprintf(buf, sizeof buf, "%.0f kB", Median(v));
  else if (name.find("instructions") != std::string::npos || name.find("code ") == 0)
    snprintf(buf, sizeof buf, "%.0f", Median(v));
  else if (name.find("per key") != std::string::npos || name.find("wake-ups") != std::string::npos ||
           name.find("flushes") != std::string::npos)
    snprintf(buf, sizeof buf, "%.1f", Median(v));
  else
    snprintf(buf, sizeof buf, "%.2f ms", Median(v) * 1e3);
  return buf;
}

// The median of a figure less the median of its floor, in the figure's unit.
std::string OverFloor(const std::string& name, const Figures& f, const Figures& floor) {
  auto it = f.find(name);
  auto fl = floor.find(FloorOf(name));
  if (it == f.end() || it->second.empty() || fl == floor.end() || fl->second.empty()) return "";
  const double over = Median(it->second) - Median(fl->second);
  char buf[32];
  if (name.rfind("key to ", 0) == 0) snprintf(buf, sizeof buf, "%+.0f us", over * 1e6);
  else if (name == "CPU per key") snprintf(buf, sizeof buf, "%+.1f us", over * 1e6);
  else if (name.find("memory") != std::string::npos || name.find("RSS") != std::string::npos)
    snprintf(buf, sizeof buf, "%+.0f kB", over);
  else snprintf(buf, sizeof buf, "%+.2f ms", over * 1e3);
  return buf;
}

void PrintRow(const std::string& name, const Figures& a, const Figures* b, const Figures& floor) {
  printf("%-46s %22s", name.c_str(), Cell(name, a, name).c_str());
  if (b) printf(" %22s", Cell(name, *b, name).c_str());
  const std::string row = FloorOf(name);
  printf(" %22s", row.empty() ? "" : Cell(name, floor, row).c_str());
  printf(" %10s", OverFloor(name, a, floor).c_str());
  if (b) printf(" %10s", OverFloor(name, *b, floor).c_str());
  printf("\n");
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::string door = EnvText("ZEDEZU_BIN", ZEDEZU_DOOR_BIN);
  const std::string baseline = EnvText("DOOR_BASELINE", "");
  const int runs = EnvInt("DOOR_RUNS", 7);
  // The door directories go under $TMPDIR (else /tmp): the exit's figures
  // depend on the file system the drop file is on.
  std::string tmpl = EnvText("TMPDIR", "/tmp") + "/zedezu-door-bench-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  Bench bench{tmpl.c_str(), EnvInt("DOOR_IDLE_SECONDS", 10)};
  std::vector<std::string> binaries = {door};
  if (!baseline.empty()) binaries.push_back(baseline);
  // A freshly built program's pages that are not yet written back count as
  // private dirty memory of every process that maps them.
  for (const std::string& b : binaries) {
    int fd = open(b.c_str(), O_RDONLY);
    if (fd >= 0) fsync(fd);
    if (fd >= 0) close(fd);
  }
  std::vector<Figures> figures(binaries.size());
  std::vector<fs::path> kept, fresh;
  for (size_t b = 0; b < binaries.size(); ++b) {
    kept.push_back(MakeDoorDir(bench.root, "kept" + std::to_string(b)));
    fresh.push_back(MakeDoorDir(bench.root, "new" + std::to_string(b)));
    Figures warm;
    bench.Start(binaries[b], kept[b], "kept directory", warm);  // makes the score files
  }
  Figures floor;
  for (int r = 0; r < runs; ++r) {
    bench.Floors(floor);
    for (size_t b = 0; b < binaries.size(); ++b) {
      ForgetScores(fresh[b]);
      bench.Start(binaries[b], fresh[b], "new directory", figures[b]);
      bench.Start(binaries[b], kept[b], "kept directory", figures[b]);
      bench.Keys(binaries[b], kept[b], figures[b]);
      bench.Endings(binaries[b], kept[b], figures[b]);
    }
  }
  for (size_t b = 0; b < binaries.size(); ++b) {
    bench.Idle(binaries[b], kept[b], figures[b]);
    bench.Syscalls(binaries[b], kept[b], figures[b]);
    bench.Flushing(binaries[b], fresh[b], kept[b], figures[b]);
  }
  const bool valgrind = HaveValgrind();
  for (size_t b = 0; valgrind && b < binaries.size(); ++b)
    if (!bench.Instructions(binaries[b], kept[b], figures[b]) || !bench.Footprint(binaries[b], kept[b], figures[b]))
      fprintf(stderr, "instructions per key: the session under callgrind did not play through (%s)\n",
              binaries[b].c_str());
  printf("the door on a socketpair line, medians of %d interleaved runs (idle over %d s)\n", runs,
         bench.idleSeconds);
  printf("%-46s %22s", "", "door");
  if (binaries.size() > 1) printf(" %22s", "baseline");
  printf(" %22s %10s", "floor (door_floor)", "door over");
  if (binaries.size() > 1) printf(" %10s", "base over");
  printf("\n");
  std::vector<std::string> order = {"start to first byte, new directory", "start to whole menu, new directory",
                                    "start to first byte, kept directory", "start to whole menu, kept directory",
                                    kMenuKey, kPegKey, kTryLastPeg, kGameLastKey, kWholeAnswer, "CPU per key",
                                    "line closed to exit", "SIGHUP to exit",
                                    "idle CPU", "idle wake-ups", "private dirty memory idle", "RSS idle",
                                    "flushes before the whole menu, new directory",
                                    "flushes after the menu, new directory",
                                    "flushes before the whole menu, kept directory",
                                    "flushes after the menu, kept directory",
                                    "flushes at the exit", "instructions per key (callgrind)",
                                    "code lines per key (callgrind)", "code pages per key (callgrind)",
                                    "system calls per key"};
  for (const auto& [name, v] : figures[0])
    if (name.rfind("  ", 0) == 0) order.push_back(name);
  if (binaries.size() > 1)
    for (const auto& [name, v] : figures[1])
      if (name.rfind("  ", 0) == 0 && !figures[0].count(name)) order.push_back(name);
  for (const std::string& name : order)
    PrintRow(name, figures[0], binaries.size() > 1 ? &figures[1] : nullptr, floor);
  // The game's last key against a try's last peg, the key before the
  // bookkeeping of a result against the one before the scoring of a try.
  for (size_t b = 0; b < binaries.size(); ++b) {
    const auto last = figures[b].find(kGameLastKey), peg = figures[b].find(kTryLastPeg);
    if (last == figures[b].end() || peg == figures[b].end() || Median(peg->second) <= 0) continue;
    printf("%s: the game's last key answered in %.2f times a try's last peg (median)\n",
           b == 0 ? "door" : "baseline", Median(last->second) / Median(peg->second));
  }
  if (!valgrind) printf("instructions and code per key: skipped, valgrind is not installed\n");
  fs::remove_all(bench.root);
  return 0;
}
