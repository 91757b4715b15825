// --league-in on the coordinator: 1,000 packets holding 10,000 results (ten
// each, from ten members), and how the time grows with the number of results
// (ten per packet throughout). Each run is a child process, so that its peak
// memory (max_rss_kb) is its own; the time is the child's, wall clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "league/league_keys.h"
#include "league/league_packet.h"
#include "tools/league_mailer.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Times LeagueIn on a coordinator whose inbound directory is refilled before each run. The
// settings and sealed packets are built once per size in the parent and inherited by the forked
// child, so neither key handling nor sealing enters the time. Restore has to come before each
// fork, or a run would start from what the last one left behind. The child's exit status carries
// LeagueIn's result back, and anything but zero marks the benchmark as failed.
constexpr int kMembers = 10;
constexpr int kResultsPerPacket = 10;
constexpr int64_t kNow = 1'798'113'600;  // 2026-12-24 12:00 UTC

struct Fixture {
  LeagueSettings coordinator;
  std::vector<std::pair<std::string, std::string>> packets;
};

Fixture MakeFixture(int results) {
  Fixture f;
  // Index 0 is the coordinator itself and 1 to 10 are the senders. keys[i] goes with the address
  // whose third number is i + 1, so a packet has to be sealed with the key of its sender's index.
  std::vector<LeagueKey> keys(kMembers + 1);
  for (int i = 0; i <= kMembers; ++i) {
    std::string err;
    LoadLeagueKey("K" + std::to_string(i), true, &keys[i], &err);
    f.coordinator.members.push_back({FidoAddress{1, 1, i + 1, 0}, PublicKeyText(keys[i]), "BOARD " + std::to_string(i)});
  }
  LeagueSettings& c = f.coordinator;
  c.present = c.haveAddress = c.haveCoordinator = true;
  c.name = "QZL";
  c.address = c.coordinator = FidoAddress{1, 1, 1, 0};
  c.board = "COORD";
  c.outbound = "out";
  c.inbound = {"in"};
  for (int n = 0; n < results / kResultsPerPacket; ++n) {
    // The senders take turns: packets 0 and 10 both come from member 1, and the number n tells
    // them apart.
    const int member = 1 + n % kMembers;
    LeaguePacket p;
    p.league = "QZL";
    p.from = FidoAddress{1, 1, member + 1, 0};
    p.to = c.address;
    p.number = static_cast<uint64_t>(n);
    for (int k = 0; k < kResultsPerPacket; ++k) {
      const int i = n * kResultsPerPacket + k;
      // i counts on across packets, so ids and names do not repeat. For i = 34 the score is 500 +
      // 25 * (1258 % 181) = 500 + 25 * 172 = 4800.
      p.results.push_back({p.from, static_cast<uint64_t>(i), kNow - 86'400 + i, "CALLER " + std::to_string(i),
                           500 + 25 * ((i * 37) % 181)});
    }
    f.packets.push_back({"in/" + PacketFileName(p), SealPacket(p, keys[member])});
  }
  return f;
}

void Restore(const Fixture& f) {
  for (const char* name : {"ZEDEZU.LGT", "ZEDEZU.LGS", "ZEDEZU.LGQ"}) std::remove(name);
  for (const auto& [name, bytes] : f.packets) TempDirCwd::Write(name, bytes);
}

void BM_LeagueIn(benchmark::State& state) {
  TempDirCwd dir;
  fs::create_directory("in");
  fs::create_directory("out");
  const int results = static_cast<int>(state.range(0));
  const Fixture f = MakeFixture(results);
  long maxRss = 0;
  for (auto _ : state) {
    Restore(f);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      std::FILE* null = std::fopen("/dev/null", "w");
      // _exit runs no destructors, so the child's copy of dir is not destroyed while the parent
      // still uses it.
      _exit(LeagueIn(f.coordinator, kNow, null, null));
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("--league-in failed");
    maxRss = std::max(maxRss, usage.ru_maxrss);
  }
  state.counters["packets"] = static_cast<double>(f.packets.size());
  state.counters["max_rss_kb"] = static_cast<double>(maxRss);
  // The inverted rate is seconds per result: 10,000 results in 0.2 s give 0.00002, or 20
  // microseconds.
  state.counters["us_per_result"] =
      benchmark::Counter(static_cast<double>(results), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  state.SetComplexityN(results);
}

BENCHMARK(BM_LeagueIn)
    ->Arg(1'000)
    ->Arg(2'500)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
