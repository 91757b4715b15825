#include "tools/score_tools.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "league/league_files.h"
#include "game/player_names.h"
#include "testsupport/run_program.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

// A table of "name score" words, the rest placeholders, and the two highs.
ScoreRecords Records(const std::vector<std::pair<std::string, double>>& top, const std::string& allTime,
                     const std::string& previous) {
  ScoreRecords r;
  for (int i = 1; i <= 11; ++i) r.table[i] = PlaceholderEntry();
  for (size_t i = 0; i < top.size(); ++i) {
    r.table[i + 1] = ScoreEntry{top[i].first, std::to_string(int(top[i].second)), top[i].second};
  }
  r.allTimeHigh = AllTimeHigh{allTime, "4000", "12-01-2026"};
  r.periodHigh = PeriodHigh{previous, "3000", 20};
  return r;
}

std::string Table(const ScoreRecords& r) {
  std::string out;
  for (int i = 1; i <= 10; ++i) out += r.table[i].name + "=" + r.table[i].scoreText + " ";
  return out + "| " + r.allTimeHigh.name + " " + r.allTimeHigh.scoreText + " " + r.allTimeHigh.date + " | " +
         r.periodHigh.name + " " + r.periodHigh.scoreText + " " + std::to_string(int(r.periodHigh.nextRollDay));
}

const std::string kPlace = "ZAN Challenger=0 ";
std::string Places(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kPlace;
  return out;
}

class ScoreEdits : public ::testing::Test {
 protected:
  TestSession session_{/*remote=*/false};  // the clock: 12-22-2026
  ScoreRecords r_ = Records({{"ANN", 900}, {"bob", 800}, {"Ann", 700}, {"CY", 600}}, "ann", "BOB");
};

TEST_F(ScoreEdits, RenameInEveryRecordIgnoringCase) {
  EXPECT_EQ(RenameInRecords(&r_, "aNn", "ANNE"), 3);
  EXPECT_EQ(Table(r_), "ANNE=900 bob=800 ANNE=700 CY=600 " + Places(6) + "| ANNE 4000 12-01-2026 | BOB 3000 20");
  // To a name already there: both entries stay.
  EXPECT_EQ(RenameInRecords(&r_, "CY", "bob"), 1);
  EXPECT_EQ(r_.table[2].name, "bob");
  EXPECT_EQ(r_.table[4].name, "bob");
  EXPECT_EQ(RenameInRecords(&r_, "NOBODY", "X"), 0);
  r_.table[5].name = "\x84\x94 j";  // CP437 small letters with a capital form
  EXPECT_EQ(RenameInRecords(&r_, "\x8E\x99 J", "AO"), 1);
}

TEST_F(ScoreEdits, RemoveMovesTheRestUpAndGivesTheHighsBack) {
  EXPECT_EQ(RemoveFromRecords(&r_, "ann"), 3);
  EXPECT_EQ(Table(r_), "bob=800 CY=600 " + Places(8) + "| NEW GAME 0 12-22-2026 | BOB 3000 20");
  EXPECT_EQ(RemoveFromRecords(&r_, "BOB"), 2);
  EXPECT_EQ(Table(r_), "CY=600 " + Places(9) + "| NEW GAME 0 12-22-2026 | NEW GAME 0 20");
  EXPECT_EQ(RemoveFromRecords(&r_, "nobody"), 0);
}

TEST_F(ScoreEdits, ResetKeepsThePeriodsEndAndTheHighsUnlessAll) {
  ResetRecords(&r_, false);
  EXPECT_EQ(Table(r_), Places(10) + "| ann 4000 12-01-2026 | BOB 3000 20");
  ResetRecords(&r_, true);
  EXPECT_EQ(Table(r_), Places(10) + "| NEW GAME 0 12-22-2026 | NEW GAME 0 20");
}

// A name is taken as the door would keep it for a caller, or refused with
// what is wrong named.
TEST(NameFromArgument, TakesANameAsTheDoorKeepsIt) {
  struct Case {
    std::string word;
    const char* name;  // null: refused
    const char* err;
  } cases[] = {
      {"Robert Baker", "ROBERT BAKER", ""},
      {"  ann  ", "ANN", ""},
      {"J\xC3\x84GER", "J\x8EGER", ""},  // UTF-8 for a letter CP437 has
      {"J\x8EGER", "J\x8EGER", ""},       // not UTF-8: CP437 as it is
      {"\xC5\x81UKASZ", "LUKASZ", ""},   // a letter CP437 lacks, folded as for callers
      {"a" + std::string(38, ' ') + "a", "A                                      A", ""},
      {std::string(41, 'a'), nullptr, "is 41 characters long; the door keeps at most 40"},
      {"\xE2\x82\xAC", nullptr, "holds \"\xE2\x82\xAC\" (U+20AC), which a caller's name cannot hold"},
      {"A\x1B[2JB", nullptr, "holds (U+001B), which"},
      {"   ", nullptr, "a name must not be empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string name = "unchanged", err;
    EXPECT_EQ(NameFromArgument(c.word, &name, &err), c.name != nullptr);
    EXPECT_EQ(name, c.name ? c.name : "unchanged");
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
  }
}

TEST_F(ScoreEdits, APlaceholderIsNobodysName) {
  r_.allTimeHigh = FreshAllTimeHigh();
  EXPECT_EQ(RemoveFromRecords(&r_, "zan challenger"), 0);
  EXPECT_EQ(RenameInRecords(&r_, "ZAN CHALLENGER", "X"), 0);
  EXPECT_EQ(RenameInRecords(&r_, "new game", "CHEATER"), 0);
  EXPECT_EQ(r_.allTimeHigh.name, "NEW GAME");
  EXPECT_EQ(Table(r_), "ANN=900 bob=800 Ann=700 CY=600 " + Places(6) + "| NEW GAME 0 12-22-2026 | BOB 3000 20");
}

// The tools as a sysop runs them: in a door directory with a configuration.
class ScoreToolRun : public ::testing::Test {
 protected:
  ScoreToolRun() {
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTHE BOARD\r\nS\r\nO\r\n3\r\nB.TXT\r\nC.TXT\r\n");
    std::string sco = " 900 \r\n 800 \r\n", scr = "OLD NAME\r\n 900\r\nCY\r\n 800\r\n";
    for (int i = 3; i <= 10; ++i) sco += " 0 \r\n", scr += "ZAN Challenger\r\n0\r\n";
    TempDirCwd::Write("ZEDEZU.SCO", sco);
    TempDirCwd::Write("ZEDEZU.SCR", scr);
    TempDirCwd::Write("ZEDEZU.HSC", "OLD NAME\r\n 900\r\n12-01-2026\r\n");
    TempDirCwd::Write("ZEDEZU.HSW", "CY\r\n 100\r\n 30 \r\n");
    TempDirCwd::Date("ZEDEZU.HSW", session_.clock().UnixSeconds());
  }
  int Run(const std::vector<std::string>& words) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = RunProgram(words);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  TestSession session_{/*remote=*/false};
  TempDirCwd dir_;
  std::string out_, err_;
};

TEST_F(ScoreToolRun, ANameNotFoundChangesNothingAndFails) {
  const std::string before = TempDirCwd::Read("ZEDEZU.SCR");
  EXPECT_EQ(Run({"--remove-player", "ZEDEZU.CFG", "NOBODY"}), 1);
  EXPECT_EQ(err_, "zedezu: Nothing was removed: no record holds the name \"NOBODY\"\n");
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCR"), before);
  EXPECT_FALSE(TempDirCwd::Exists("B.TXT"));
}

// The settings file's findings are told by every command; what [league]
// lacks only by the league's, once.
TEST_F(ScoreToolRun, TheSettingsFindingsAreToldAndTheLeaguesOnlyByTheLeague) {
  TempDirCwd::Write("ZEDEZU.INI", "[play]\nplain = maybe\n[league]\nname = QZL\n");
  const std::string finding = "ZEDEZU.INI line 2: [play] plain", lacks = "[league] has no address";
  EXPECT_EQ(Run({"--scores", "ZEDEZU.CFG"}), 0) << err_;
  EXPECT_NE(err_.find(finding), std::string::npos) << err_;
  EXPECT_EQ(err_.find(lacks), std::string::npos) << err_;
  EXPECT_EQ(Run({"--league", "ZEDEZU.CFG"}), 1);
  EXPECT_NE(err_.find(finding), std::string::npos) << err_;
  EXPECT_EQ(err_.find(lacks), err_.rfind(lacks)) << err_;
  EXPECT_NE(err_.find(lacks), std::string::npos) << err_;
}

TEST_F(ScoreToolRun, WordsTheToolsDoNotTake) {
  struct Case {
    std::vector<std::string> words;
    const char* err;
  } cases[] = {
      {{"--scores"}, "zedezu: --scores needs the configuration file\n"},
      {{"--rename-player", "ZEDEZU.CFG", "A"}, "zedezu: --rename-player needs CONFIG OLD NEW\n"},
      {{"--scores", "ZEDEZU.CFG", "--all"}, "zedezu: --scores does not take \"--all\"\n"},
      {{"--scores", "NONE.CFG"},
       "zedezu: Configuration file ( NONE.CFG ) could not be read (cannot open NONE.CFG: No such file or directory)!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    EXPECT_EQ(Run(c.words), 1);
    EXPECT_EQ(err_, c.err);
  }
}

// A member's results not yet handed to the mailer follow a rename or a
// removal, in the same change as the score files.
TEST_F(ScoreToolRun, TheLeaguesQueueFollowsTheName) {
  LeagueQueue queue;
  for (const char* name : {"OLD NAME", "CY", "Old Name"}) queue.results.push_back({{1, 1, 2, 0}, 7, 0, name, 100});
  TempDirCwd::Write("ZEDEZU.LGQ", LeagueQueueText(queue));
  const auto queued = [] {
    LeagueQueue q;
    bool missing = false;
    std::string err, names;
    EXPECT_TRUE(LoadLeagueQueue(&q, &missing, &err)) << err;
    for (const LeagueResult& r : q.results) names += r.name + ";";
    return names;
  };
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "cy", "Cyril"}), 0) << err_;
  EXPECT_EQ(out_, "\"cy\" is now \"CYRIL\" in 2 records and 1 queued league result.\n");
  EXPECT_EQ(queued(), "OLD NAME;CYRIL;Old Name;");
  EXPECT_EQ(Run({"--remove-player", "ZEDEZU.CFG", "old name"}), 0) << err_;
  EXPECT_EQ(out_, "\"old name\" was taken out of 2 records and 2 queued league results.\n");
  EXPECT_EQ(queued(), "CYRIL;");
  // The new name is told and queued in UTF-8, kept in CP437 in the records.
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "cyril", "J\xC3\xA4ger"}), 0) << err_;
  EXPECT_NE(out_.find("is now \"J\xC3\xA4GER\" in"), std::string::npos) << out_;
  EXPECT_EQ(queued(), "J\xC3\xA4GER;");
  EXPECT_NE(TempDirCwd::Read("ZEDEZU.SCR").find("J\x84GER\r\n"), std::string::npos);
  // A name only the queue holds is found there.
  queue.results = {{{1, 1, 2, 0}, 9, 0, "ZED", 100}};
  TempDirCwd::Write("ZEDEZU.LGQ", LeagueQueueText(queue));
  EXPECT_EQ(Run({"--remove-player", "ZEDEZU.CFG", "zed"}), 0) << err_;
  EXPECT_EQ(out_, "\"zed\" was taken out of 0 records and 1 queued league result.\n");
  EXPECT_EQ(queued(), "");
}

// After the period's end and before any start, the tools show and change
// the scores as the next start will have them: the period ended once.
TEST_F(ScoreToolRun, APeriodThatHasEndedIsEndedByTheTools) {
  session_.clock().SetDate(2027, 1, 3);
  const std::string hsw = TempDirCwd::Read("ZEDEZU.HSW");
  EXPECT_EQ(Run({"--scores", "ZEDEZU.CFG"}), 0) << err_;
  EXPECT_NE(out_.find("period ending 2027-01-10"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("CY"), std::string::npos) << out_;
  EXPECT_NE(err_.find("its best, OLD NAME 900, is the previous period's best"), std::string::npos) << err_;
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.HSW"), hsw);  // --scores changes nothing
  EXPECT_EQ(Run({"--scores", "ZEDEZU.CFG", "--json"}), 0) << err_;
  EXPECT_NE(out_.find("\"period_end\": \"2027-01-10\""), std::string::npos) << out_;
  EXPECT_NE(out_.find("\"entries\": []"), std::string::npos) << out_;
  // The web files a tool writes show it ended too, and the score files stay.
  TempDirCwd::Write("ZEDEZU.INI", "[web]\njson = scores.json\n");
  EXPECT_EQ(Run({"--write-web", "ZEDEZU.CFG"}), 0) << err_;
  EXPECT_NE(TempDirCwd::Read("scores.json").find("\"period_end\": \"2027-01-10\""), std::string::npos);
  EXPECT_NE(TempDirCwd::Read("scores.json").find("\"entries\": []"), std::string::npos);
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.HSW"), hsw);
  // A change ends the period with it; the table it changes is the new one.
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "CY", "CYRIL"}), 1);
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.HSW"), hsw);
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "OLD NAME", "NEW NAME"}), 0) << err_;
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.HSW"), "NEW NAME\r\n900\r\n 10 \r\n");
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCR").find("CY"), std::string::npos);
}

TEST_F(ScoreToolRun, APlaceholderOrAnOverlongNameChangesNothing) {
  TempDirCwd::Write("ZEDEZU.HSW", "NEW GAME\r\n0\r\n 30 \r\n");
  const std::string scr = TempDirCwd::Read("ZEDEZU.SCR"), hsw = TempDirCwd::Read("ZEDEZU.HSW");
  EXPECT_EQ(Run({"--remove-player", "ZEDEZU.CFG", "zan challenger"}), 1);
  EXPECT_EQ(err_, "zedezu: Nothing was removed: no record holds the name \"zan challenger\"\n");
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "new game", "CHEATER"}), 1);
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "cy", std::string(300, 'x')}), 1);
  EXPECT_NE(err_.find("is 300 characters long; the door keeps at most 40"), std::string::npos) << err_;
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCR"), scr);
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.HSW"), hsw);
}

// A reset put back by --restore-scores, with a backup of what it replaces,
// the web files following; a dry run and a folder that is no whole backup
// change nothing.
TEST_F(ScoreToolRun, AResetIsPutBackAsOneChange) {
  TempDirCwd::Write("ZEDEZU.INI", "[web]\njson = scores.json\n");
  const auto files = [] {
    std::string all;
    for (const char* f : {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"}) all += TempDirCwd::Read(f);
    return all;
  };
  const auto shown = [&] {
    EXPECT_EQ(Run({"--scores", "ZEDEZU.CFG"}), 0) << err_;
    return out_;
  };
  const std::string before = files(), scores = shown();
  EXPECT_EQ(Run({"--reset-scores", "ZEDEZU.CFG", "--dry-run"}), 0) << err_;
  EXPECT_EQ(out_,
            "--reset-scores would empty the top ten (2 entries); the all-time high and the previous period's best "
            "stay:\n  1. OLD NAME 900\n  2. CY 800\nNothing was changed (--dry-run).\n");
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(TempDirCwd::Exists("scores.json"));

  ASSERT_EQ(Run({"--reset-scores", "ZEDEZU.CFG"}), 0) << err_;
  const std::string backup = out_.substr(out_.find("backup-"), std::string("backup-20261222-000000").size());
  ASSERT_TRUE(std::filesystem::is_directory(backup)) << out_;
  EXPECT_NE(TempDirCwd::Read("scores.json").find("\"entries\": []"), std::string::npos);
  const std::string reset = files(), resetScr = TempDirCwd::Read("ZEDEZU.SCR");

  std::filesystem::create_directory("half");
  std::filesystem::copy_file(backup + "/ZEDEZU.SCO", "half/ZEDEZU.SCO");
  EXPECT_EQ(Run({"--restore-scores", "ZEDEZU.CFG", "half"}), 1);
  EXPECT_EQ(err_, "zedezu: Nothing was restored: half is no whole backup: ZEDEZU.SCR is not there\n");
  EXPECT_EQ(Run({"--restore-scores", "ZEDEZU.CFG", "nowhere"}), 1);
  EXPECT_EQ(files(), reset);

  // The clock has not moved: the backup of the restore gets a number.
  ASSERT_EQ(Run({"--restore-scores", "ZEDEZU.CFG", backup}), 0) << err_;
  EXPECT_EQ(out_, "The score files of " + backup + " are back; the ones they replaced are in " + backup + "-2.\n");
  EXPECT_EQ(shown(), scores);
  EXPECT_NE(TempDirCwd::Read("scores.json").find("\"rank\": 1"), std::string::npos);
  EXPECT_EQ(TempDirCwd::Read(backup + "-2/ZEDEZU.SCR"), resetScr);
}

TEST_F(ScoreToolRun, TheWebFilesAndBulletinsAreWrittenOnRequest) {
  EXPECT_EQ(Run({"--write-web", "ZEDEZU.CFG"}), 0) << err_;
  EXPECT_EQ(out_, "No web files are set ([web] in ZEDEZU.INI); the bulletins were written.\n");
  EXPECT_TRUE(TempDirCwd::Exists("B.TXT"));
  TempDirCwd::Write("ZEDEZU.INI", "[web]\njson = scores.json\nhtml = index.html\n");
  EXPECT_EQ(Run({"--write-web", "ZEDEZU.CFG"}), 0) << err_;
  EXPECT_EQ(out_, "Written: index.html scores.json and the bulletins.\n");
  EXPECT_NE(TempDirCwd::Read("scores.json").find("\"name\": \"OLD NAME\""), std::string::npos);
  EXPECT_NE(TempDirCwd::Read("index.html").find("OLD NAME"), std::string::npos);
}

// A backup that cannot be made changes nothing and leaves no half a backup
// folder behind.
TEST_F(ScoreToolRun, AResetWhoseBackupFailsLeavesNoFolder) {
  const std::string sco = TempDirCwd::Read("ZEDEZU.SCO");
  std::remove("ZEDEZU.SCR");
  ASSERT_EQ(mkfifo("ZEDEZU.SCR", 0644), 0);
  EXPECT_EQ(Run({"--reset-scores", "ZEDEZU.CFG"}), 1);
  EXPECT_NE(err_.find("zedezu: The scores were not reset: the backup failed (cannot read ZEDEZU.SCR: "),
            std::string::npos)
      << err_;
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCO"), sco);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_FALSE(entry.path().filename().string().starts_with("backup-")) << entry.path();
}

// A caller's node records results while the sysop renames: every result and
// the rename are kept.
TEST_F(ScoreToolRun, ResultsRecordedMeanwhileAreKeptWithTheRename) {
  constexpr int kNodes = 3, kGames = 15;
  SetScoreStartDay(22);
  std::vector<pid_t> kids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int g = 0; g < kGames; ++g) {
        GameResult result;
        result.userName = "NODE" + std::to_string(n);
        result.finalScore = 1000 + 10 * (n * kGames + g);
        result.scoreText = std::to_string(int(result.finalScore));
        RecordGameResult(result);
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Run({"--rename-player", "ZEDEZU.CFG", "cy", "CYRIL"}), 0) << err_;
  for (pid_t pid : kids) waitpid(pid, nullptr, 0);
  ScoreRecords records;
  LoadScoreFiles(&records);
  std::vector<double> top;
  for (int i = 1; i <= 10; ++i) top.push_back(records.table[i].scoreValue);
  std::vector<double> expected;
  for (int k = kNodes * kGames - 1; k >= kNodes * kGames - 10; --k) expected.push_back(1000 + 10 * k);
  EXPECT_EQ(top, expected);
  EXPECT_EQ(records.periodHigh.name, "CYRIL");
}

}  // namespace
