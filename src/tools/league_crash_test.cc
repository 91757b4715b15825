// SIGKILL at random moments of recording a result and of --league-in: the
// score files and the league's files are the old ones or the new ones, never
// torn, and nothing is counted twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devlib/dos.h"
#include "league/league_files.h"
#include "league/league_keys.h"
#include "league/league_packet.h"
#include "game/game_state.h"
#include "tools/league_mailer.h"
#include "game/league_setup.h"
#include "game/score_files.h"
#include "game/score_followers.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

constexpr int kKills = 150;
// 2026-12-24 12:00 UTC.
constexpr int64_t kNow = 1'798'113'600;

// Runs fn in a child process, killed after `delay` unless it is negative;
// answers how long it ran.
microseconds RunInChild(const std::function<void()>& fn, microseconds delay) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    testing::internal::CaptureStderr();
    fn();
    _exit(0);
  }
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
}

// Kills `run` at random moments up to a little past its longest run; after
// each, `check` sees what was left (after `restore` put the old state back
// before it).
void KillAtRandom(const std::function<void()>& restore, const std::function<void()>& run,
                  const std::function<void(int)>& check) {
  microseconds longest{0};
  for (int i = 0; i < 3; ++i) {
    restore();
    longest = std::max(longest, RunInChild(run, microseconds(-1)));
  }
  std::mt19937 random(2112);
  std::uniform_int_distribution<long> moment(0, longest.count() + longest.count() / 5);
  for (int i = 0; i < kKills; ++i) {
    restore();
    RunInChild(run, microseconds(moment(random)));
    check(i);
    if (testing::Test::HasFatalFailure()) return;
  }
}

LeagueSettings Settings(int node, const std::vector<LeagueMember>& roster) {
  LeagueSettings s;
  s.present = s.haveAddress = s.haveCoordinator = true;
  s.name = "QZL";
  s.address = FidoAddress{1, 1, node, 0};
  s.coordinator = FidoAddress{1, 1, 1, 0};
  s.board = "BOARD " + std::to_string(node);
  s.outbound = "out";
  s.inbound = {"in"};
  s.members = roster;
  return s;
}

class LeagueCrash : public ::testing::Test {
 protected:
  LeagueCrash() {
    SetScoreStartDay(24);
    fs::create_directory("out");
    fs::create_directory("in");
  }
  ~LeagueCrash() override { FollowScoreChanges(); }
  static std::string Files(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += n + ":" + TempDirCwd::Read(n) + "\n";
    return all;
  }
  TestSession session_{/*remote=*/false};
  TempDirCwd dir_;
};

GameResult Result(const std::string& name, double score) {
  GameResult r;
  r.userName = name;
  r.finalScore = score;
  r.scoreText = std::to_string(static_cast<int>(score));
  r.solved = true;
  return r;
}

// The queue as what it holds, without the times its results were played at.
std::string QueueHolds() {
  LeagueQueue q;
  bool missing = false;
  std::string err;
  if (!LoadLeagueQueue(&q, &missing, &err)) return "torn: " + err;
  std::string out = "next " + std::to_string(q.nextSeq) + ";";
  for (const LeagueResult& r : q.results) out += std::to_string(r.seq) + " " + r.name + " " + std::to_string(r.score) + ";";
  return out;
}

TEST_F(LeagueCrash, ARecordedResultIsInTheScoreFilesAndTheQueueOrInNeither) {
  LeagueSettings member = Settings(2, {});
  FollowScoreChanges({}, &member);
  testing::internal::CaptureStderr();
  CreateScoreFiles();
  RecordGameResult(Result("OLD", 2000));
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> scoreFiles = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC"};
  const std::string oldScores = Files(scoreFiles), oldQueue = TempDirCwd::Read(kLeagueQueueFile);
  const std::string oldHolds = QueueHolds();
  std::vector<std::string> oldBytes;
  for (const std::string& n : scoreFiles) oldBytes.push_back(TempDirCwd::Read(n));
  auto restoreAll = [&] {
    for (size_t i = 0; i < scoreFiles.size(); ++i) TempDirCwd::Write(scoreFiles[i], oldBytes[i]);
    TempDirCwd::Write(kLeagueQueueFile, oldQueue);
    std::remove("ZEDEZU.RDO");
  };
  auto record = [] { RecordGameResult(Result("NEW", 4000)); };
  restoreAll();
  RunInChild(record, microseconds(-1));
  const std::string newScores = Files(scoreFiles), newHolds = QueueHolds();
  ASSERT_NE(newScores, oldScores);
  ASSERT_NE(newHolds, oldHolds);
  int olds = 0, news = 0;
  KillAtRandom(restoreAll, record, [&](int i) {
    testing::internal::CaptureStderr();
    CheckScorePeriod();  // the next node's start: it completes what was left
    testing::internal::GetCapturedStderr();
    const std::string scores = Files(scoreFiles), holds = QueueHolds();
    const bool old = scores == oldScores && holds == oldHolds, fresh = scores == newScores && holds == newHolds;
    ASSERT_TRUE(old || fresh) << "kill " << i << ":\n" << scores << holds;
    (old ? olds : news) += 1;
  });
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

TEST_F(LeagueCrash, AKilledLeagueInLeavesTheOldStandingsOrTheNewAndTheNextRunCountsEachResultOnce) {
  // Thirty packets of ten results from two members, in the coordinator's inbound.
  std::vector<LeagueKey> keys(3);
  std::vector<LeagueMember> roster;
  for (int i = 0; i < 3; ++i) {
    std::string err;
    ASSERT_TRUE(LoadLeagueKey("K" + std::to_string(i), true, &keys[i], &err)) << err;
    roster.push_back({FidoAddress{1, 1, i + 1, 0}, PublicKeyText(keys[i]), "BOARD " + std::to_string(i + 1)});
  }
  const LeagueSettings coordinator = Settings(1, roster);
  std::vector<std::pair<std::string, std::string>> packets;
  for (int n = 0; n < 30; ++n) {
    const int member = 2 + n % 2;
    LeaguePacket p;
    p.league = "QZL";
    p.from = FidoAddress{1, 1, member, 0};
    p.to = coordinator.address;
    p.number = static_cast<uint64_t>(n);
    for (int k = 0; k < 10; ++k)
      p.results.push_back({p.from, static_cast<uint64_t>(n * 10 + k), kNow - 3600 + n * 10 + k,
                           "P" + std::to_string(n) + "-" + std::to_string(k), 500 + 25 * ((n * 7 + k * 13) % 180)});
    packets.push_back({"in/" + PacketFileName(p), SealPacket(p, keys[member - 1])});
  }
  const std::vector<std::string> state = {kLeagueTableFile, kLeagueStandingsFile, kLeagueQueueFile};
  auto restore = [&] {
    for (const std::string& n : state) std::remove(n.c_str());
    std::remove("ZEDEZU.RDO");
    for (const auto& [name, bytes] : packets) TempDirCwd::Write(name, bytes);
  };
  auto run = [&] {
    std::FILE* null = std::fopen("/dev/null", "w");
    LeagueIn(coordinator, kNow, null, null);
  };
  auto runToEnd = [&] {
    std::FILE* null = std::fopen("/dev/null", "w");
    EXPECT_EQ(LeagueIn(coordinator, kNow, null, null), 0);
    std::fclose(null);
  };
  const std::string oldState = Files(state);
  restore();
  runToEnd();
  const std::string newState = Files(state);
  ASSERT_NE(newState, oldState);
  int olds = 0, news = 0;
  KillAtRandom(restore, run, [&](int i) {
    ScoreLockHold hold(kLeagueQueueFile);
    std::string why;
    testing::internal::CaptureStderr();
    const bool began = BeginScoreFilesChange(hold, &why);  // the next run's start
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(began) << why;
    const std::string left = Files(state);
    ASSERT_TRUE(left == oldState || left == newState) << "kill " << i << " left:\n" << left;
    (left == oldState ? olds : news) += 1;
  });
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
  // And then the next run: the packets still there count nothing twice.
  restore();
  RunInChild(run, microseconds(2000));
  runToEnd();
  EXPECT_EQ(Files(state), newState);
  EXPECT_TRUE(fs::is_empty("in"));
}

}  // namespace
