// The telnet line against the plain one, in one run (Arg 0 plain, 1 telnet):
// a caller's key to the first echoed byte it reads back (the door wakes in
// the idle wait, reads the key and sends it back), and what a door waiting
// for a key costs while nothing comes: wake-ups and CPU time per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/serial.h"

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Port 1 on a socketpair, telnet on it or not; returns the caller's end with
// the greeting read.
int OpenLine(bool telnet) {
  ComResetForTests();
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  std::string setting = "fd:" + std::to_string(sv[1]) + (telnet ? "+telnet" : "");
  setenv("ZEDEZU_COM1", setting.c_str(), 1);
  int result = 0;
  ComOpen(1, -1152, 0, 1, 8, result);
  if (result != 0) std::abort();
  if (telnet) {
    char greeting[15];
    if (read(sv[0], greeting, sizeof greeting) != sizeof greeting) std::abort();
  }
  return sv[0];
}

void BM_KeyToEcho(benchmark::State& state) {
  bool telnet = state.range(0) != 0;
  int peer = OpenLine(telnet);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> roundTrip{0};
  int go[2];
  if (pipe(go) != 0) std::abort();
  std::thread caller([&] {
    char c;
    while (read(go[0], &c, 1) == 1 && c == 'g') {
      // Long enough for the door to be asleep in poll().
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      int64_t at = NowNs();
      // A key as a telnet client sends it, CR NUL after it.
      const char* key = telnet ? "k\r\0" : "k\r";
      if (write(peer, key, telnet ? 3 : 2) < 0) break;
      char echo[8];
      if (read(peer, echo, sizeof echo) <= 0) break;
      roundTrip = NowNs() - at;
    }
  });
  std::vector<double> samples;
  int result = 0;
  for (auto _ : state) {
    roundTrip = 0;
    if (write(go[1], "g", 1) != 1) std::abort();
    std::string keys;
    while (keys.size() < 2) {
      IdleWait(kNoDeadline);
      keys += ComReadString(1, 8, result);
    }
    ComSend(1, keys, result);
    while (roundTrip.load() == 0) std::this_thread::yield();
    double seconds = roundTrip.load() / 1e9;
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e6);
  }
  stop = true;
  if (write(go[1], "q", 1) != 1) std::abort();
  caller.join();
  close(go[0]);
  close(go[1]);
  ComResetForTests();
  close(peer);
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
  }
}
BENCHMARK(BM_KeyToEcho)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2000);

double CpuSeconds() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A second of waiting for a key that does not come.
void BM_IdleSecond(benchmark::State& state) {
  int peer = OpenLine(state.range(0) != 0);
  long wakes = 0;
  double cpu = 0;
  for (auto _ : state) {
    long wakesBefore = IdleWakeCount();
    double cpuBefore = CpuSeconds();
    double until = TheClock().MonotonicSeconds() + 1.0;
    while (TheClock().MonotonicSeconds() < until) IdleWait(until);
    wakes += IdleWakeCount() - wakesBefore;
    cpu += CpuSeconds() - cpuBefore;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["wakes_per_s"] = static_cast<double>(wakes) / n;
  state.counters["cpu_us_per_s"] = cpu * 1e6 / n;
  ComResetForTests();
  close(peer);
}
BENCHMARK(BM_IdleSecond)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
