// Key latency on the caller's line: from the caller's write to the key that
// WaitKey hands the game, in real time. /0 a CP437 caller typing "A", /1 a
// UTF-8 caller typing "A", /2 a UTF-8 caller typing a three-byte block
// character (one key, CP437 219).
#include <benchmark/benchmark.h>

#include <string>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "termio/charset.h"
#include "termio/key_wait.h"
#include "testsupport/session.h"

namespace {

void BM_KeyLatency(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TestSession s(/*remote=*/true);
  SetClock(nullptr);  // real time: the wait really sleeps
  SetCallerCharset(mode == 0 ? CallerCharset::kCp437 : CallerCharset::kUtf8);
  const std::string typed = mode == 2 ? "\xE2\x96\x88" : "A";
  const std::string key = mode == 2 ? "\xDB" : "A";
  for (auto _ : state) {
    s.CallerSends(typed);
    const std::string got = WaitKey(kNoDeadline);
    if (got != key) state.SkipWithError("wrong key");
  }
}
BENCHMARK(BM_KeyLatency)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
