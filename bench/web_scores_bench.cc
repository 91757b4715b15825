// What [web] adds to each recorded result: the time of RecordGameResult and
// the bytes it writes, without web files and with the page, the fragment and
// the JSON (the same table, ten real entries).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game/score_files.h"
#include "game/score_followers.h"
#include "game/settings_file.h"
#include "game/web_targets.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

GameResult MakeResult(int game) {
  GameResult r;
  r.userName = "CALLER NUMBER " + std::to_string(game);
  r.finalScore = 500 + 25 * (game % 181);
  r.scoreText = std::to_string(static_cast<int>(r.finalScore));
  r.solved = true;
  return r;
}

// The bytes one result writes: the files it replaces and its redo record.
double BytesPerResult(bool web) {
  double bytes = 0;
  for (const char* name : {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC"}) bytes += static_cast<double>(fs::file_size(name));
  bytes += 16 + 3 * 36;  // the redo record: a header and one line per file
  if (web) {
    for (const char* name : {"site/index.html", "site/top.inc.html", "scores.json"})
      bytes += static_cast<double>(fs::file_size(name)) + 36;
  }
  return bytes;
}

void BM_RecordResult(benchmark::State& state) {
  const bool web = state.range(0) != 0;
  const TempDirCwd dir;
  SetScoreStartDay(15);
  // The web files as a run of the door makes them.
  WebSetup setup{{}, GuardedFiles(GameConfig{}, SettingsFileName("")), ""};
  if (web) {
    fs::create_directory("site");
    setup.web = WebSettings{"site/index.html", "site/top.inc.html", "scores.json", ""};
  }
  FollowScoreChanges(setup);
  CreateScoreFiles();
  int game = 0;
  for (int i = 0; i < 10; ++i) RecordGameResult(MakeResult(game++));
  for (auto _ : state) RecordGameResult(MakeResult(game++));
  state.counters["bytes_per_result"] = BytesPerResult(web);
  state.SetLabel(web ? "with [web]: page, fragment, JSON" : "score files only");
  FollowScoreChanges();
}
BENCHMARK(BM_RecordResult)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
