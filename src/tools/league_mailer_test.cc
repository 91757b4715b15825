#include "tools/league_mailer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "league/league_files.h"
#include "league/league_keys.h"
#include "league/league_packet.h"
#include "game/game_state.h"
#include "tools/league_moderation.h"
#include "game/league_setup.h"
#include "game/score_files.h"
#include "game/score_followers.h"
#include "tools/score_tools.h"
#include "testsupport/other_file_system.h"
#include "testsupport/run_program.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// How often a text is in a file.
int CountIn(const std::string& file, const std::string& text) {
  const std::string all = TempDirCwd::Read(file);
  int n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

// 2026-12-24 12:00 UTC.
constexpr int64_t kNow = 1'798'113'600;

// What a run printed, standard output and standard error apart.
struct Ran {
  int status = -1;
  std::string out, err;
};

template <typename F>
Ran Capture(F fn) {
  Ran r;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  testing::internal::CaptureStderr();
  r.status = fn(out, err);
  testing::internal::GetCapturedStderr();
  for (auto [f, s] : {std::pair{out, &r.out}, {err, &r.err}}) {
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s->append(buf, n);
    std::fclose(f);
  }
  return r;
}

// Three door directories side by side: a coordinator (1:1/1) and two members
// (1:1/2, 1:1/3), each with its outbound and inbound; the test is the mailer
// that carries files between them.
class LeagueBoards {
 public:
  LeagueBoards() {
    SetClock(&clock_);
    const char* names[] = {"coord", "a", "b"};
    for (int i = 0; i < 3; ++i) {
      boards_[i].dir = root_.path() + "/" + names[i];
      fs::create_directories(boards_[i].dir + "/out");
      fs::create_directories(boards_[i].dir + "/in");
      LeagueSettings& s = boards_[i].settings;
      s.present = s.haveAddress = s.haveCoordinator = true;
      s.name = "QZL";
      s.address = FidoAddress{1, 1, i + 1, 0};
      s.coordinator = FidoAddress{1, 1, 1, 0};
      s.board = std::string("BOARD ") + names[i];
      s.outbound = "out";
      s.inbound = {"in"};
      s.keyPath = boards_[i].dir + "/ZEDEZU.KEY";
      LeagueKey key;
      std::string err;
      EXPECT_TRUE(LoadLeagueKey(s.keyPath, true, &key, &err)) << err;
      roster_.push_back({s.address, PublicKeyText(key), s.board});
    }
    for (Board& b : boards_) b.settings.members = roster_;
  }
  ~LeagueBoards() {
    FollowScoreChanges();
    SetClock(nullptr);
  }

  struct Board {
    std::string dir;
    LeagueSettings settings;
  };
  // The door's clock stands at the league's time: a game played is stamped
  // with it and counted in its period, whatever the machine's date.
  FakeClock clock_ = FakeClock::AtUnixSeconds(kNow);

  void At(int board) {
    fs::current_path(boards_[board].dir);
    FollowScoreChanges({}, &boards_[board].settings);
  }
  Ran In(int board, int64_t now = kNow) {
    At(board);
    return Capture([&](std::FILE* o, std::FILE* e) { return LeagueIn(boards_[board].settings, now, o, e); });
  }
  Ran Out(int board, int64_t now = kNow) {
    At(board);
    return Capture([&](std::FILE* o, std::FILE* e) { return LeagueOut(boards_[board].settings, now, o, e); });
  }
  // A game recorded on a board, as the door records it.
  void Play(int board, const std::string& name, double score) {
    At(board);
    GameResult r;
    r.userName = name;
    r.finalScore = score;
    r.scoreText = std::to_string(static_cast<int>(score));
    r.solved = score > 0;
    testing::internal::CaptureStderr();
    if (FileExists("ZEDEZU.SCO") == 0) CreateScoreFiles();
    RecordGameResult(r);
    testing::internal::GetCapturedStderr();
  }
  // The mailer: every file the flow files of `from` name for `to` lands in
  // the inbound of `to` (kept in the outbound too when `keep`).
  std::vector<std::string> Carry(int from, int to, bool keep = false) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(boards_[from].dir + "/out")) {
      const std::string n = e.path().filename();
      if (n.size() < 4 || n.substr(n.size() - 4) != ".zlp") continue;
      if (n.find("_1-1-" + std::to_string(to + 1) + "-0_") == std::string::npos) continue;
      fs::copy_file(e.path(), boards_[to].dir + "/in/" + n, fs::copy_options::overwrite_existing);
      if (!keep) fs::remove(e.path());
      names.push_back(n);
    }
    return names;
  }
  // A game on a member board, its result carried to the coordinator and the
  // standings back.
  void RoundTrip(int board, const std::string& name, double score) {
    Play(board, name, score);
    Out(board);
    Carry(board, 0);
    In(0);
    Out(0);
    Carry(0, board);
    In(board);
  }
  std::string StandingsAt(int board) {
    At(board);
    LeagueStandings s;
    std::string err;
    EXPECT_TRUE(LoadLeagueStandings(&s, &err)) << err;
    return StandingsJson(s).dump();
  }
  std::vector<std::string> TopNames(int board) {
    At(board);
    LeagueStandings s;
    std::string err;
    LoadLeagueStandings(&s, &err);
    std::vector<std::string> names;
    for (const LeagueEntry& e : s.top) names.push_back(e.result.name);
    return names;
  }
  // The coordinator's moderation, as --league-remove, --league-rename and
  // --league-allow run it on `board`.
  Ran Moderate(int board, const std::vector<std::string>& words, int64_t now = kNow) {
    At(board);
    return Capture([&](std::FILE* o, std::FILE* e) {
      LeagueModeration m;
      std::string err;
      if (!ParseModeration(words[0], {words.begin() + 1, words.end()}, &m, &err)) {
        std::fprintf(e, "%s\n", err.c_str());
        return 1;
      }
      return ModerateLeague(boards_[board].settings, m, now, o, e);
    });
  }
  // A member's sysop runs a score tool (--remove-player, --rename-player).
  int ScoreTool(int board, std::vector<std::string> words) {
    At(board);
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTHE BOARD\r\nS\r\nO\r\n3\r\nB.TXT\r\nC.TXT\r\n");
    words.insert(words.begin() + 1, "ZEDEZU.CFG");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = RunProgram(words);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return status;
  }
  // Every league file and packet of a board, for "nothing changed".
  std::string LeagueFilesOf(int board) {
    std::string all;
    for (const char* f : {kLeagueQueueFile, kLeagueStandingsFile, kLeagueTableFile, "ZEDEZU.SCO", "ZEDEZU.SCR"})
      all += std::string(f) + ":" + TempDirCwd::Read(boards_[board].dir + "/" + f) + "\n";
    return all;
  }

  TestSession session_{/*remote=*/false};
  TempDirCwd root_;
  Board boards_[3];
  std::vector<LeagueMember> roster_;
};

class League : public ::testing::Test, public LeagueBoards {};

TEST_F(League, AGameOnOneMemberReachesTheOther) {
  Play(1, "Ann", 3500);
  Play(1, "Nobody", 0);  // scored nothing: no league result
  Play(2, "Bob", 2000);
  Ran r = Out(1);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("(1 result)"), std::string::npos) << r.out;
  EXPECT_EQ(Carry(1, 0).size(), 1u);
  EXPECT_EQ(Out(2).status, 0);
  EXPECT_EQ(Carry(2, 0).size(), 1u);

  r = In(0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 result from 1:1/2, 1 new\ntook "), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(TopNames(0), (std::vector<std::string>{"Ann", "Bob"}));
  r = Out(0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Carry(0, 1).size(), 1u);
  EXPECT_EQ(Carry(0, 2).size(), 1u);
  EXPECT_EQ(In(2).status, 0);
  EXPECT_EQ(TopNames(2), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(StandingsAt(2), StandingsAt(0));
  // Packets once taken are gone from the inbound; the queue is empty.
  EXPECT_TRUE(fs::is_empty(boards_[2].dir + "/in"));
  At(1);
  LeagueQueue q;
  bool missing = false;
  std::string err;
  ASSERT_TRUE(LoadLeagueQueue(&q, &missing, &err));
  EXPECT_TRUE(q.results.empty());
}

TEST_F(League, APacketThatArrivesTwiceCountsOnceAndOldStandingsAreDroppedQuietly) {
  Play(1, "Ann", 3500);
  Out(1);
  Carry(1, 0, /*keep=*/true);
  In(0);
  Carry(1, 0);
  Ran again = In(0);
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("1 result from 1:1/2, 0 new"), std::string::npos) << again.out;
  Out(0);
  Carry(0, 1, /*keep=*/true);
  In(1);
  const std::string before = LeagueFilesOf(1);
  Carry(0, 1);
  Ran old = In(1);
  EXPECT_EQ(old.status, 0);
  EXPECT_NE(old.out.find("dropped: this board has version " + std::to_string(kNow)), std::string::npos) << old.out;
  EXPECT_EQ(old.err, "");
  EXPECT_FALSE(fs::exists(boards_[1].dir + "/" + kLeagueBadFolder));
  EXPECT_EQ(LeagueFilesOf(1), before);
  EXPECT_EQ(TopNames(0), std::vector<std::string>{"Ann"});
}

TEST_F(League, ARefusedPacketIsSetAsideWithItsReasonAndChangesNothing) {
  Play(1, "Ann", 3500);
  Out(1);
  const std::string name = Carry(1, 0).at(0);
  const std::string path = boards_[0].dir + "/in/" + name;
  std::string bytes = TempDirCwd::Read(path);
  bytes.replace(bytes.find("3500"), 4, "5000");
  TempDirCwd::Write(path, bytes);
  TempDirCwd::Write(boards_[0].dir + "/in/other.zlp", "{}");
  TempDirCwd::Write(boards_[0].dir + "/in/0000abcd.pkt", "the mailer's own");
  In(0);  // the first run makes the standings
  const std::string before = LeagueFilesOf(0);
  TempDirCwd::Write(path, bytes);
  Ran r = In(0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("refused " + name + ": the signature is not 1:1/2's"), std::string::npos) << r.err;
  EXPECT_EQ(LeagueFilesOf(0), before);
  EXPECT_TRUE(fs::exists(boards_[0].dir + "/league-bad/" + name));
  EXPECT_TRUE(fs::exists(boards_[0].dir + "/league-bad/other.zlp"));
  EXPECT_TRUE(fs::exists(boards_[0].dir + "/in/0000abcd.pkt"));
  EXPECT_NE(TempDirCwd::Read(boards_[0].dir + "/ERROR.LOG").find("the signature is not"), std::string::npos);
  EXPECT_TRUE(TopNames(0).empty());
}

TEST_F(League, NothingOfAStrangersPacketReachesATerminalOrTheLogRaw) {
  // Unsigned, from anyone the mailer takes files from: a name and a league
  // that would clear the sysop's screen, retitle it, ring and forge a line.
  const std::string forged = "\x1b[2J\x1b]0;owned\x07\r\n******* 2026-12-24 League: took";
  const std::string name = "QZL_\x1b[2J\x9b" "1m.zlp";
  nlohmann::json body = {{"league", forged}, {"kind", "results"}, {"from", "1:1/2"}};
  nlohmann::json packet = {{"format", "zedezu-league-packet"}, {"version", 1}, {"body", body.dump()},
                           {"signature", "AAAA"}};
  TempDirCwd::Write(boards_[0].dir + "/in/" + name, packet.dump());
  Ran r = In(0);
  EXPECT_EQ(r.status, 0);
  const std::string log = TempDirCwd::Read(boards_[0].dir + "/ERROR.LOG");
  for (const std::string& told : {r.err, log}) {
    EXPECT_EQ(told.find_first_of("\x1b\x07\x9b"), std::string::npos) << told;
    EXPECT_EQ(told.find("owned"), std::string::npos) << told;
    EXPECT_NE(told.find("refused QZL_^[[2J"), std::string::npos) << told;
    EXPECT_NE(told.find("another league (a name of 47 bytes)"), std::string::npos) << told;
  }
}

TEST_F(League, ARefusedPacketIsMovedAsideFromAnInboundOnAnotherFileSystem) {
  OtherFileSystemDir inbound(boards_[0].dir);
  if (inbound.path().empty()) GTEST_SKIP() << "no second file system here";
  boards_[0].settings.inbound = {inbound.path()};
  Play(1, "Ann", 3500);
  Out(1);
  const std::string good = Carry(1, 0).at(0);
  fs::copy_file(boards_[0].dir + "/in/" + good, inbound.path() + "/" + good);
  fs::remove(boards_[0].dir + "/in/" + good);
  TempDirCwd::Write(inbound.path() + "/damaged.zlp", "{\"cut");
  Ran r = In(0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("refused damaged.zlp: not JSON (cut short or damaged) (moved to league-bad/damaged.zlp)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(TempDirCwd::Read(boards_[0].dir + "/league-bad/damaged.zlp"), "{\"cut");
  EXPECT_TRUE(fs::is_empty(inbound.path()));
  EXPECT_EQ(TopNames(0), std::vector<std::string>{"Ann"});
  EXPECT_EQ(In(0).err, "");
}

TEST_F(League, ARefusedPacketThatCannotBeMovedIsToldOnce) {
  TempDirCwd::Write(boards_[0].dir + "/league-bad", "a file where the folder should be");
  const std::string packet = boards_[0].dir + "/in/damaged.zlp";
  TempDirCwd::Write(packet, "{\"cut");
  struct Step {
    const char* what;
    std::function<void()> before;
    bool told;
  } steps[] = {
      {"first seen", [] {}, true},
      {"seen again", [] {}, false},
      {"and again", [] {}, false},
      {"replaced by another file of that name", [&] {
         fs::remove(packet);
         TempDirCwd::Write(packet, "{\"cut again");
       }, true},
      {"the new one seen again", [] {}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    Ran r = In(0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("refused damaged.zlp") != std::string::npos, step.told) << r.err;
    EXPECT_EQ(r.out.find("1 refused packets left in the inbound were passed over") != std::string::npos, !step.told)
        << r.out;
  }
  EXPECT_EQ(CountIn(boards_[0].dir + "/ERROR.LOG", "refused damaged.zlp"), 2);
  fs::remove(packet);
  In(0);
  EXPECT_FALSE(fs::exists(boards_[0].dir + "/ZEDEZU.LGR"));
}

TEST_F(League, TwoRunsAtOnceTakeEveryPacketOnceAndRefuseNone) {
  At(1);
  LeagueKey key;
  std::string err;
  ASSERT_TRUE(LoadLeagueKey(boards_[1].settings.keyPath, false, &key, &err)) << err;
  constexpr int kPackets = 300;
  for (int i = 0; i < kPackets; ++i) {
    LeaguePacket p;
    p.league = "QZL";
    p.from = boards_[1].settings.address;
    p.to = boards_[0].settings.address;
    p.number = static_cast<uint64_t>(i + 1);
    p.results = {{p.from, static_cast<uint64_t>(i + 1), kNow - 60, "Ann", 100 + i}};
    TempDirCwd::Write(boards_[0].dir + "/in/" + PacketFileName(p), SealPacket(p, key));
  }
  At(0);
  pid_t runs[2];
  for (int i = 0; i < 2; ++i) {
    runs[i] = fork();
    ASSERT_GE(runs[i], 0);
    if (runs[i] == 0) {
      std::FILE* out = std::fopen(("run" + std::to_string(i) + ".out").c_str(), "w");
      std::FILE* errors = std::fopen(("run" + std::to_string(i) + ".err").c_str(), "w");
      const int status = LeagueIn(boards_[0].settings, kNow, out, errors);
      std::fclose(out);
      std::fclose(errors);
      _exit(status);
    }
  }
  int took = 0;
  for (int i = 0; i < 2; ++i) {
    int status = -1;
    ASSERT_EQ(waitpid(runs[i], &status, 0), runs[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string name = boards_[0].dir + "/run" + std::to_string(i);
    EXPECT_EQ(TempDirCwd::Read(name + ".err"), "");
    took += CountIn(name + ".out", "took ");
  }
  EXPECT_EQ(took, kPackets);
  EXPECT_FALSE(fs::exists(boards_[0].dir + "/" + kLeagueBadFolder));
  EXPECT_TRUE(fs::is_empty(boards_[0].dir + "/in"));
}

TEST_F(League, ADamagedCopyOfTheStandingsIsSetAsideAndTheNextAreTaken) {
  RoundTrip(1, "Ann", 3500);
  Play(2, "Bob", 4000);
  Out(2);
  Carry(2, 0);
  In(0, kNow + 60);
  Out(0, kNow + 60);
  Carry(0, 1);
  const std::string lgs = boards_[1].dir + "/" + kLeagueStandingsFile;
  TempDirCwd::Write(lgs, "{\"format\": \"zedezu-league-standings\", \"standings\": 7}");
  Ran r = In(1, kNow + 60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("it is kept as ZEDEZU.LGS.BAD and the next standings are taken"), std::string::npos) << r.err;
  EXPECT_EQ(TempDirCwd::Read(lgs + ".BAD"), "{\"format\": \"zedezu-league-standings\", \"standings\": 7}");
  EXPECT_EQ(TopNames(1), (std::vector<std::string>{"Bob", "Ann"}));
  EXPECT_EQ(In(1, kNow + 60).err, "");
}

// After a roster change the refused packets are read again: what passes now
// is counted and removed, what does not stays, one line each.
TEST_F(League, RefusedPacketsAreReadAgainAfterARosterChange) {
  boards_[0].settings.members.pop_back();  // 1:1/3 not yet in the coordinator's roster
  Play(2, "Bob", 2000);
  Out(2);
  const std::string name = Carry(2, 0).at(0);
  TempDirCwd::Write(boards_[0].dir + "/in/junk.zlp", "{}");
  Ran r = In(0);
  ASSERT_TRUE(fs::exists(boards_[0].dir + "/league-bad/" + name)) << r.err;
  boards_[0].settings.members = roster_;
  r = Capture([&](std::FILE* o, std::FILE* e) { return LeagueRetry(boards_[0].settings, kNow, o, e); });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("still refused junk.zlp: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("took " + name + " again: 1 result from 1:1/3, 1 new\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(boards_[0].dir + "/league-bad/" + name));
  EXPECT_TRUE(fs::exists(boards_[0].dir + "/league-bad/junk.zlp"));
  EXPECT_EQ(TopNames(0), std::vector<std::string>{"Bob"});
  fs::remove(boards_[0].dir + "/league-bad/junk.zlp");
  r = Capture([&](std::FILE* o, std::FILE* e) { return LeagueRetry(boards_[0].settings, kNow, o, e); });
  EXPECT_EQ(r.out, "nothing to take again: league-bad holds no packets\n");
}

TEST_F(League, WhatCannotBeHandedOverNowStaysForTheNextRun) {
  Play(1, "Ann", 3500);
  TempDirCwd::Write(boards_[1].dir + "/out/00010001.bsy", "");
  Ran r = Out(1);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("busy"), std::string::npos) << r.out;
  EXPECT_TRUE(Carry(1, 0).empty());
  fs::remove(boards_[1].dir + "/out/00010001.bsy");
  Out(1);
  EXPECT_EQ(Carry(1, 0).size(), 1u);
  EXPECT_TRUE(Carry(1, 0).empty());
}

TEST_F(League, ACoordinatorStartedAfreshStillSendsNewerStandings) {
  RoundTrip(1, "Ann", 3500);
  fs::remove(boards_[0].dir + "/" + kLeagueTableFile);
  Play(2, "Bob", 2000);
  Out(2);
  Carry(2, 0);
  In(0, kNow + 60);
  Out(0, kNow + 60);
  Carry(0, 1);
  Ran r = In(1, kNow + 60);
  EXPECT_EQ(r.out.find("dropped"), std::string::npos) << r.out;
  EXPECT_EQ(TopNames(1), std::vector<std::string>{"Bob"});
}

TEST_F(League, TheRunCannotBeDoneWithoutItsFoldersOrKey) {
  fs::remove(boards_[1].dir + "/in");
  Ran r = In(1);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("inbound folder in"), std::string::npos) << r.err;
  fs::remove(boards_[1].dir + "/ZEDEZU.KEY");
  r = Out(1);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--league-key"), std::string::npos) << r.err;
}

TEST_F(League, AfterThePeriodsEndTheStandingsTurnWithoutNewResults) {
  RoundTrip(1, "Ann", 3500);
  // 2027-01-02: the coordinator's next run starts the new period.
  Ran r = Out(0, kNow + 9 * 86'400);
  EXPECT_EQ(r.status, 0) << r.err;
  Carry(0, 1);
  In(1, kNow + 9 * 86'400);
  At(1);
  LeagueStandings s;
  std::string err;
  ASSERT_TRUE(LoadLeagueStandings(&s, &err));
  EXPECT_EQ(s.version, static_cast<uint64_t>(kNow + 9 * 86'400));
  EXPECT_EQ(PeriodStartText(s.period), "2027-01-01");
  EXPECT_TRUE(s.top.empty());
  ASSERT_TRUE(s.previousBest);
  EXPECT_EQ(s.previousBest->result.name, "Ann");
}

// Moderation on three boards, the fixture's mailer carrying every packet:
// what each case leaves in the standings the members end up with.
TEST(LeagueModeration, ReachesEveryBoard) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(LeagueBoards&)> steps;
    Names top;  // the standings both members end with
  } cases[] = {
      {"removed on the member before the result left",
       [](LeagueBoards& t) {
         t.Play(1, "CHEAT", 4000);
         t.Play(1, "Ann", 3000);
         EXPECT_EQ(t.ScoreTool(1, {"--remove-player", "cheat"}), 0);
       },
       {"Ann"}},
      {"removed on the member after the result left: the coordinator takes it out",
       [](LeagueBoards& t) {
         t.Play(1, "CHEAT", 4000);
         t.Play(1, "Ann", 3000);
         t.Out(1);
         EXPECT_EQ(t.ScoreTool(1, {"--remove-player", "CHEAT"}), 0);
         t.Carry(1, 0);
         t.In(0);
         Ran r = t.Moderate(0, {"--league-remove", "Cheat"});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_NE(r.out.find("\"Cheat\" is out of the league: 1 entry taken out"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("made standings version"), std::string::npos) << r.out;
       },
       {"Ann"}},
      {"removed on the coordinator after the standings went out",
       [](LeagueBoards& t) {
         t.RoundTrip(1, "CHEAT", 4000);
         t.RoundTrip(2, "Bob", 2000);
         EXPECT_EQ(t.Moderate(0, {"--league-remove", "cheat"}).status, 0);
       },
       {"Bob"}},
      {"one board's entries taken out",
       [](LeagueBoards& t) {
         t.RoundTrip(1, "Ann", 3000);
         t.RoundTrip(2, "Bob", 2000);
         Ran r = t.Moderate(0, {"--league-remove", "--board", "1:1/3"});
         EXPECT_NE(r.out.find("1:1/3's 1 entry taken out of the league."), std::string::npos) << r.out;
       },
       {"Ann"}},
      {"renamed on the coordinator",
       [](LeagueBoards& t) {
         t.RoundTrip(1, "Bob", 2000);
         Ran r = t.Moderate(0, {"--league-rename", "bob", "Robert"});
         EXPECT_NE(r.out.find("\"bob\" is now \"ROBERT\" in 1 league entry."), std::string::npos) << r.out;
       },
       {"ROBERT"}},
      {"a late packet under a removed name is set aside until the name is let in again",
       [](LeagueBoards& t) {
         EXPECT_EQ(t.Moderate(0, {"--league-remove", "CHEAT"}).status, 0);
         t.Play(2, "Cheat", 4000);
         t.Out(2);
         t.Carry(2, 0);
         Ran r = t.In(0);
         EXPECT_NE(r.out.find("1 result from 1:1/3, 0 new, 1 set aside under a name kept out of the league"),
                   std::string::npos)
             << r.out;
         EXPECT_EQ(t.Moderate(0, {"--league-allow", "cheat"}).status, 0);
         t.RoundTrip(1, "CHEAT", 1000);
       },
       {"CHEAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueBoards t;
    c.steps(t);
    for (int member : {1, 2}) {
      t.Out(member);
      t.Carry(member, 0);
    }
    t.In(0);
    t.Out(0);
    for (int member : {1, 2}) {
      t.Carry(0, member);
      t.In(member);
      EXPECT_EQ(t.TopNames(member), c.top) << "at member " << member;
    }
    EXPECT_EQ(t.TopNames(0), c.top);
  }
}

TEST_F(League, ModerationIsTheCoordinatorsAndNeedsAnEntry) {
  RoundTrip(1, "Ann", 3000);
  struct Case {
    int board;
    std::vector<std::string> words;
    const char* err;
  } cases[] = {
      {1, {"--league-remove", "Ann"}, "only the coordinator (1:1/1) keeps the league's table: ask its sysop"},
      {0, {"--league-rename", "nobody", "X"}, "no league entry holds the name \"nobody\"; nothing changed"},
      {0, {"--league-remove", "--board", "1:1/3"}, "no league entry is 1:1/3's; nothing changed"},
      {0, {"--league-allow", "Ann"}, "\"Ann\" is not kept out of the league; nothing changed"},
      {0, {"--league-rename", "Ann"}, "--league-rename takes CONFIG OLD NEW"},
  };
  const std::string before = LeagueFilesOf(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    Ran r = Moderate(c.board, c.words);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(LeagueFilesOf(0), before);
}

}  // namespace
