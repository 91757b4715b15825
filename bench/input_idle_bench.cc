// The door idle at a prompt: a remote caller on a socketpair who types
// nothing for a few seconds, then Enter. Reports the CPU the door used as a
// share of one core (target: under 0.1 %) and how often the idle wait woke.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/input.h"
#include "termio/key_wait.h"
#include "testsupport/session.h"

namespace {

constexpr double kIdleSeconds = 3.0;

double CpuSeconds() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec / 1e6;
}

// mode 0: GetInput's wait loop; mode 1: a game menu sleeping in WaitKey.
void BM_IdleAtPrompt(benchmark::State& state) {
  const bool menu = state.range(0) == 1;
  TestSession s(/*remote=*/true);
  SetClock(nullptr);  // real time: the point is to sleep for real
  callerInfo.endMinute = std::floor(TheClock().SecondsSinceMidnight() / 60) + 60;
  inputState.keyboardTimeout = 3600;
  double cpu = 0, wall = 0;
  long wakes = 0;
  for (auto _ : state) {
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
      s.CallerSends("\r");
    });
    long wakesBefore = IdleWakeCount();
    double cpuBefore = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    if (menu) {
      benchmark::DoNotOptimize(WaitKey(kNoDeadline));
    } else {
      GetInput("Press Enter: ", 0, 0, 14);
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += CpuSeconds() - cpuBefore;
    wakes += IdleWakeCount() - wakesBefore;
    caller.join();
    s.CallerReceived();
  }
  state.counters["cpu_pct_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["idle_wakes"] = static_cast<double>(wakes);
}

}  // namespace

BENCHMARK(BM_IdleAtPrompt)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
