// The caller's line over a socketpair: sustained ComSend throughput with 4 KB
// texts (the caller reads as fast as it can), and the time from a byte
// written by the caller to ComRxCount seeing it after one idle-wait wake-up.
// Then the telnet line against the plain one, in one run (Arg 0 plain, 1
// telnet): a caller's key to the first echoed byte it reads back (the door
// wakes in the idle wait, reads the key and sends it back), and what a door
// waiting for a key costs while nothing comes: wake-ups and CPU time per
// second.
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
// the telnet greeting read.
int OpenLine(bool telnet = false) {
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

// Tells the caller's thread to stop, waits for it, and closes the line.
void EndCaller(std::thread& caller, int go[2], int peer) {
  if (write(go[1], "q", 1) != 1) std::abort();
  caller.join();
  close(go[0]);
  close(go[1]);
  ComResetForTests();
  close(peer);
}

// The median and 99th percentile of samples in microseconds.
void Percentiles(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return;
  state.counters["median_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[samples.size() * 99 / 100];
}

void BM_ComSendThroughput(benchmark::State& state) {
  int peer = OpenLine();
  std::atomic<long> received{0};
  std::thread caller([&] {
    std::vector<char> buf(1 << 16);
    for (;;) {
      ssize_t n = read(peer, buf.data(), buf.size());
      if (n <= 0) break;
      received += n;
    }
  });
  const std::string text(4096, 'Q');
  int result = 0;
  for (auto _ : state) {
    ComSend(1, text, result);
    while (result == kComTxFull) {
      IdleWait(kNoDeadline);
      ComSend(1, text, result);
    }
  }
  // Everything handed over reaches the caller before the figure counts.
  int sent = 0, pending = 1;
  while (pending > 0) {
    ComTxStatus(1, sent, pending, result);
    if (pending > 0) IdleWait(kNoDeadline);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
  ComResetForTests();  // closes the driver's end: the caller sees EOF
  caller.join();
  close(peer);
  if (received != static_cast<long>(state.iterations()) * 4096) state.SkipWithError("bytes lost");
}
BENCHMARK(BM_ComSendThroughput)->MinTime(1.0);

void BM_ByteSeenAfterOneWake(benchmark::State& state) {
  int peer = OpenLine();
  int go[2];
  if (pipe(go) != 0) std::abort();
  std::atomic<int64_t> writtenAt{0};
  std::thread caller([&] {
    char c;
    while (read(go[0], &c, 1) == 1 && c == 'g') {
      // Long enough for the door to be asleep in poll().
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      writtenAt = NowNs();
      if (write(peer, "k", 1) != 1) break;
    }
  });
  std::vector<double> samples;
  long wakesBefore = IdleWakeCount();
  int count = 0, result = 0;
  for (auto _ : state) {
    if (write(go[1], "g", 1) != 1) std::abort();
    do {
      IdleWait(kNoDeadline);
      ComRxCount(1, count, result);
    } while (count == 0);
    int64_t seen = NowNs();
    double seconds = (seen - writtenAt.load()) / 1e9;
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e6);
    ComReadString(1, 1, result);
  }
  long wakes = IdleWakeCount() - wakesBefore;
  EndCaller(caller, go, peer);
  Percentiles(state, samples);
  if (!samples.empty())
    state.counters["wakes_per_byte"] = static_cast<double>(wakes) / static_cast<double>(samples.size());
}
BENCHMARK(BM_ByteSeenAfterOneWake)->UseManualTime()->Iterations(2000);

void BM_KeyToEcho(benchmark::State& state) {
  bool telnet = state.range(0) != 0;
  int peer = OpenLine(telnet);
  std::atomic<int64_t> roundTrip{0};
  int go[2], done[2];
  if (pipe(go) != 0 || pipe(done) != 0) std::abort();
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
      if (write(done[1], "d", 1) != 1) break;
    }
  });
  std::vector<double> samples;
  int result = 0;
  for (auto _ : state) {
    if (write(go[1], "g", 1) != 1) std::abort();
    std::string keys;
    while (keys.size() < 2) {
      IdleWait(kNoDeadline);
      keys += ComReadString(1, 8, result);
    }
    // ComSend only queues: the bytes go out when the door next waits, whose
    // first step is this pump.
    ComSend(1, keys, result);
    ComPumpForWait();
    char echoed;
    if (read(done[0], &echoed, 1) != 1) std::abort();
    double seconds = roundTrip.load() / 1e9;
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1e6);
  }
  EndCaller(caller, go, peer);
  close(done[0]);
  close(done[1]);
  Percentiles(state, samples);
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
