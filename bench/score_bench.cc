// Many nodes recording results into one directory at once: whether the top
// ten and the all-time high come out right, and what one RecordGameResult
// costs while the other nodes compete for the score files.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/score_files.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Forks sixteen processes that each record fifty results in one temporary directory, then loads
// the score files in the parent and compares them with what was drawn. The scores are drawn before
// the first fork, so parent and children hold the same vector, and game g of node n is entry n *
// 50 + g. Each child times its own calls and sends the times back through a pipe, and the
// benchmark pools them over its runs for the percentiles.
constexpr int kNodes = 16;
constexpr int kGamesPerNode = 50;

GameResult MakeResult(int node, int game, double score) {
  GameResult r;
  // RunNodes parses node and game back out of this name to look up the score that belongs to it,
  // so both formats must change together.
  r.userName = "NODE" + std::to_string(node) + "-" + std::to_string(game);
  r.finalScore = score;
  r.scoreText = score == 0 ? "0" : std::to_string(static_cast<int>(score));
  r.solved = score > 0;
  return r;
}

// 0 (unsolved) or 500..5000 in steps of 25, as games score.
std::vector<double> DrawScores(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> step(-20, 180);
  std::vector<double> scores;
  for (int i = 0; i < kNodes * kGamesPerNode; ++i) {
    int s = step(gen);
    // Steps -20 to -1 all become 0, about one game in ten; step 0 gives 500 and step 180 gives
    // 5000.
    scores.push_back(s < 0 ? 0 : 500 + 25 * s);
  }
  return scores;
}

struct RunOutcome {
  bool topTenRight = false;
  bool allTimeRight = false;
  // Counts places whose score differs from the expected one, so one lost score can also shift the
  // places below it.
  int topTenMissing = 0;
  std::vector<double> callSeconds;
  double wallSeconds = 0;
};

RunOutcome RunNodes(unsigned seed) {
  RunOutcome out;
  const TempDirCwd dir;
  SetScoreStartDay(15);
  CreateScoreFiles();
  const std::vector<double> scores = DrawScores(seed);

  std::vector<pid_t> kids;
  std::vector<int> pipes;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < kNodes; ++n) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
      close(fds[0]);
      double times[kGamesPerNode];
      for (int g = 0; g < kGamesPerNode; ++g) {
        auto t0 = std::chrono::steady_clock::now();
        RecordGameResult(MakeResult(n, g, scores[static_cast<size_t>(n * kGamesPerNode + g)]));
        times[g] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      }
      ssize_t wrote = write(fds[1], times, sizeof times);
      _exit(wrote == static_cast<ssize_t>(sizeof times) ? 0 : 1);
    }
    close(fds[1]);
    kids.push_back(pid);
    pipes.push_back(fds[0]);
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    double times[kGamesPerNode];
    size_t got = 0;
    char* p = reinterpret_cast<char*>(times);
    while (got < sizeof times) {
      ssize_t n = read(pipes[i], p + got, sizeof times - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(pipes[i]);
    int status = 0;
    waitpid(kids[i], &status, 0);
    if (got == sizeof times) out.callSeconds.insert(out.callSeconds.end(), times, times + kGamesPerNode);
  }
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<double> sorted = scores;
  std::sort(sorted.rbegin(), sorted.rend());
  ScoreRecords records;
  LoadScoreFiles(&records);
  std::vector<double> top;
  bool namesRight = true;
  for (int i = 1; i <= 10; ++i) {
    const ScoreEntry& e = records.table[i];
    top.push_back(e.scoreValue);
    int node = -1, game = -1;
    if (std::sscanf(e.name.c_str(), "NODE%d-%d", &node, &game) == 2 && node >= 0 && node < kNodes && game >= 0 &&
        game < kGamesPerNode) {
      namesRight = namesRight && scores[static_cast<size_t>(node * kGamesPerNode + game)] == e.scoreValue;
    } else if (e.scoreValue != 0) {
      namesRight = false;
    }
  }
  std::vector<double> want(sorted.begin(), sorted.begin() + 10);
  out.topTenRight = namesRight && top == want;
  for (size_t i = 0; i < 10; ++i) out.topTenMissing += top[i] != want[i];
  out.allTimeRight = std::atof(records.allTimeHigh.scoreText.c_str()) == sorted[0];

  return out;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // The index is rounded down: for 4,000 samples, q = 0.99 gives 3959.01 and so element 3959, and
  // q = 1.0 gives the last, the maximum. v is a copy, so the caller's order is kept.
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_SixteenNodesRecordAtOnce(benchmark::State& state) {
  int runs = 0, right = 0;
  std::vector<double> calls;
  // Seeds count up from 1, so the drawn scores repeat from one launch to the next while the
  // interleaving of the nodes can vary.
  unsigned seed = 1;
  for (auto _ : state) {
    RunOutcome o = RunNodes(seed++);
    // Covers forking, recording and collecting the times; creating the files and checking the
    // tables stay outside.
    state.SetIterationTime(o.wallSeconds);
    ++runs;
    right += o.topTenRight && o.allTimeRight;
    if (!o.topTenRight || !o.allTimeRight)
      std::fprintf(stderr, "run %d: top ten %s (%d places wrong), all-time high %s\n", runs,
                   o.topTenRight ? "right" : "WRONG", o.topTenMissing, o.allTimeRight ? "right" : "WRONG");
    calls.insert(calls.end(), o.callSeconds.begin(), o.callSeconds.end());
  }
  double sum = 0;
  for (double c : calls) sum += c;
  state.counters["runs_right"] = right;
  state.counters["runs"] = runs;
  state.counters["record_mean_ms"] = calls.empty() ? 0 : 1000 * sum / static_cast<double>(calls.size());
  state.counters["record_p50_ms"] = 1000 * Percentile(calls, 0.5);
  state.counters["record_p99_ms"] = 1000 * Percentile(calls, 0.99);
  state.counters["record_max_ms"] = 1000 * Percentile(calls, 1.0);
  state.SetLabel(right == runs ? "top ten and all-time high right in every run" : "WRONG in some runs");
}
BENCHMARK(BM_SixteenNodesRecordAtOnce)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same call with no other node about: the cost of the files themselves.
void BM_RecordAlone(benchmark::State& state) {
  const TempDirCwd dir;
  SetScoreStartDay(15);
  CreateScoreFiles();
  int game = 0;
  for (auto _ : state) RecordGameResult(MakeResult(0, game, 500 + 25 * (game % 181))), ++game;
}
BENCHMARK(BM_RecordAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
