#include "game/score_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devlib/files.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "game/run_loader.h"
#include "game/score_followers.h"
#include "game/score_listener.h"
#include "game/settings_file.h"
#include "testsupport/file_faults.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name, text;
  double value;
};

std::string Slurp(const std::string& name) { return TempDirCwd::Read(name); }
void Put(const std::string& name, const std::string& contents) { TempDirCwd::Write(name, contents); }

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string Placeholders(int from) {
  std::string out;
  for (int i = from; i <= 10; ++i) out += "ZAN Challenger\r\n0\r\n";
  return out;
}

// Writes ZEDEZU.SCO and ZEDEZU.SCR for the given leading entries; the rest of
// the ten are placeholders, as the door writes them.
void PutTable(const std::vector<Entry>& entries) {
  std::string sco, scr;
  for (const auto& e : entries) {
    std::ostringstream v;
    v << ' ' << e.value << ' ';
    sco += v.str() + "\r\n";
    scr += e.name + "\r\n" + e.text + "\r\n";
  }
  for (size_t i = entries.size(); i < 10; ++i) sco += " 0 \r\n";
  Put("ZEDEZU.SCO", sco);
  Put("ZEDEZU.SCR", scr + Placeholders(static_cast<int>(entries.size()) + 1));
}

// An all-time high and a previous period's high, both well formed.
void PutHighs() {
  Put("ZEDEZU.HSC", Lines({"CAROL", "5000", "01-02-2025"}));
  Put("ZEDEZU.HSW", Lines({"OLD", "700", " 30 "}));
}

// Ten entries N1..N10 scoring 1000 down to 550.
std::vector<Entry> FullTable() {
  std::vector<Entry> t;
  for (int i = 0; i < 10; ++i) {
    int v = 1000 - 50 * i;
    t.push_back({"N" + std::to_string(i + 1), std::to_string(v), static_cast<double>(v)});
  }
  return t;
}

std::vector<std::string> LoadedNames() {
  ScoreRecords records;
  LoadScoreFiles(&records);
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back(records.table[i].name);
  return names;
}

GameResult Result(const std::string& name, double score, const std::string& text) {
  GameResult r;
  r.userName = name;
  r.finalScore = score;
  r.scoreText = text;
  r.solved = score > 0;
  return r;
}

// Runs fn and returns what it told the sysop (headless: on standard error).
std::string Notices(const std::function<void()>& fn) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

class ScoreFilesTest : public testing::Test {
 protected:
  void SetUp() override { SetScoreStartDay(22); }
  TestSession session_{/*remote=*/false};
  TempDirCwd dir_;
};

// A listener of the run: the file it adds for a result and the file it shows
// the top ten in are written with the score files; what it cannot make is
// told to the sysop.
class FollowingListener : public ScoreListener {
 public:
  std::vector<std::string> ShownFiles() const override { return {"TOP.TXT"}; }
  void ResultRecorded(const GameResult& result, FileContents* files, std::string* notice) override {
    files->push_back({"RESULTS.TXT", result.userName});
    *notice = "result seen";
  }
  void ScoresChanged(const ScoreRecords& records, const LeagueStandings*, FileContents* files,
                     std::vector<std::string>* problems) override {
    ++changes;
    files->push_back({"TOP.TXT", records.table[1].name});
    problems->push_back("shown once");
  }
  int changes = 0;
};

TEST_F(ScoreFilesTest, ListenersAddTheirFilesToEachChange) {
  FollowingListener listener;
  SetScoreListeners({&listener});
  CreateScoreFiles();
  const std::string told = Notices([] { RecordGameResult(Result("EVE", 900, " 900")); });
  SetScoreListeners({});
  EXPECT_EQ(Slurp("RESULTS.TXT"), "EVE");
  EXPECT_EQ(Slurp("TOP.TXT"), "EVE");
  EXPECT_EQ(Slurp("ZEDEZU.SCR").substr(0, 5), "EVE\r\n");
  EXPECT_NE(told.find("result seen"), std::string::npos) << told;
  EXPECT_NE(told.find("shown once"), std::string::npos) << told;
  // Creating the files is no change the listeners are told of: it shows
  // nothing anybody scored. The result is one.
  EXPECT_EQ(listener.changes, 1);
}

TEST_F(ScoreFilesTest, CreateWritesTheStartValuesAndTheRollDayOfToday) {
  struct Case {
    int day;
    const char* rollLine;
  } cases[] = {{1, " 10 "}, {10, " 10 "}, {11, " 20 "}, {20, " 20 "}, {21, " 30 "}, {31, " 30 "}};
  for (const auto& c : cases) {
    fs::remove("ZEDEZU.SCO");
    SetScoreStartDay(c.day);
    CreateScoreFiles();
    SCOPED_TRACE(c.day);
    EXPECT_EQ(Slurp("ZEDEZU.SCO"), Lines(std::vector<std::string>(10, " 0 ")));
    EXPECT_EQ(Slurp("ZEDEZU.SCR"), Placeholders(1));
    EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"NEW GAME", "0", "12-22-2026"}));
    EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"NEW GAME", "0", c.rollLine}));
  }
}

TEST_F(ScoreFilesTest, CreateLeavesFilesThatAnotherNodeMadeMeanwhile) {
  PutTable({{"ALICE", "975", 975}});
  CreateScoreFiles();
  EXPECT_EQ(LoadedNames()[0], "ALICE");
}

// ZEDEZU.HSW as last written on mm-dd-yyyy (at noon, local time), as a
// door whose clock showed that day would have left it.
void DateFile(const std::string& name, const char* mmddyyyy) {
  struct tm local {};
  ASSERT_EQ(std::sscanf(mmddyyyy, "%d-%d-%d", &local.tm_mon, &local.tm_mday, &local.tm_year), 3);
  local.tm_mon -= 1;
  local.tm_year -= 1900;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  ASSERT_TRUE(TempDirCwd::Date(name, static_cast<int64_t>(mktime(&local))));
}

// (the period's roll day, the day ZEDEZU.HSW was written, today, starts that
// day) -> ended by the first start or kept; a period ends once, whatever the
// number of starts or the length of the pause.
TEST_F(ScoreFilesTest, APeriodEndsOnceOnItsDayOrAfterAnyPause) {
  struct Case {
    int rollDay;
    const char* written;
    const char* today;
    int starts;
    bool ends;
    int nextAfter;
  } cases[] = {
      {10, "12-01-2026", "12-09-2026", 1, false, 10},
      {10, "12-01-2026", "12-10-2026", 3, true, 20},
      {20, "12-10-2026", "12-19-2026", 1, false, 20},
      {20, "12-10-2026", "12-20-2026", 2, true, 30},
      {30, "12-20-2026", "12-29-2026", 1, false, 30},
      {30, "12-20-2026", "12-30-2026", 3, true, 10},  // once, not at every start of the 30th
      {30, "12-20-2026", "12-31-2026", 3, true, 10},
      {10, "12-30-2026", "12-31-2026", 3, false, 10},  // the period of the 30th runs on
      {10, "12-30-2026", "01-09-2027", 2, false, 10},
      {10, "12-30-2026", "01-10-2027", 2, true, 20},
      {30, "12-25-2026", "01-03-2027", 2, true, 10},   // the 30th and 31st missed
      {30, "02-21-2027", "03-01-2027", 2, true, 10},   // a February ends on the 1st
      {30, "02-20-2028", "02-29-2028", 1, false, 30},  // a leap day is the period's last
      {30, "02-20-2028", "03-05-2028", 1, true, 10},
      {10, "03-01-2027", "03-09-2027", 1, false, 10},  // the period that began on the 1st
      {20, "11-12-2026", "12-05-2026", 2, true, 10},   // last month's period does not run on
      {20, "08-15-2026", "12-15-2026", 2, true, 20},   // months later, on the same days
      {10, "12-30-2025", "12-31-2026", 2, true, 10},   // a year later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("roll day ") + std::to_string(c.rollDay) + ", written " + c.written + ", today " +
                 c.today);
    PutTable({{"ALICE", "975", 975}, {"BOB", "500", 500}});
    Put("ZEDEZU.HSC", Lines({"CAROL", "5000", "01-02-2025"}));
    Put("ZEDEZU.HSW", Lines({"OLD", "700", " " + std::to_string(c.rollDay) + " "}));
    DateFile("ZEDEZU.HSW", c.written);
    int month = 0, day = 0, year = 0;
    ASSERT_EQ(std::sscanf(c.today, "%d-%d-%d", &month, &day, &year), 3);
    session_.clock().SetDate(year, month, day);
    const std::string table = Slurp("ZEDEZU.SCR");
    for (int start = 0; start < c.starts; ++start) {
      CheckScorePeriod();
      // The door that rolled wrote ZEDEZU.HSW today, by its clock.
      if (c.ends) DateFile("ZEDEZU.HSW", c.today);
    }
    const std::string next = " " + std::to_string(c.nextAfter) + " ";
    if (c.ends) {
      EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"ALICE", "975", next}));
      EXPECT_EQ(Slurp("ZEDEZU.SCO"), Lines(std::vector<std::string>(10, " 0 ")));
      EXPECT_EQ(Slurp("ZEDEZU.SCR"), Placeholders(1));
    } else {
      EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"OLD", "700", next}));
      EXPECT_EQ(Slurp("ZEDEZU.SCR"), table);
    }
    EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"CAROL", "5000", "01-02-2025"}));
  }
}

// A result of the new period, after the period ended on the 30th, is still
// the top ten's at the next caller's start that day.
TEST_F(ScoreFilesTest, AResultAfterTheRollOnTheThirtiethOutlivesTheNextStart) {
  session_.clock().SetDate(2026, 12, 30);
  Put("ZEDEZU.HSW", Lines({"OLD", "700", " 30 "}));
  DateFile("ZEDEZU.HSW", "12-20-2026");
  PutTable({{"ALICE", "975", 975}});
  CheckScorePeriod();
  DateFile("ZEDEZU.HSW", "12-30-2026");
  GameResult r;
  r.userName = "DAVE";
  r.finalScore = 2000;
  r.scoreText = "2000";
  r.solved = true;
  RecordGameResult(r);
  CheckScorePeriod();
  EXPECT_EQ(LoadedNames()[0], "DAVE");
  EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"ALICE", "975", " 10 "}));
}

TEST_F(ScoreFilesTest, FirstStartOnTheTenthEndsTheEmptyPeriod) {
  session_.clock().SetDate(2026, 12, 10);
  SetScoreStartDay(10);
  CreateScoreFiles();
  CheckScorePeriod();
  EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"ZAN Challenger", "0", " 20 "}));
}

TEST_F(ScoreFilesTest, ResultsEnterOnlyAboveTheTenthAndBelowEqualScores) {
  struct Case {
    const char* what;
    double score;
    int place;  // 0: not entered
  } cases[] = {
      {"equal to the tenth", 550, 0},  {"the next possible score", 575, 10},
      {"equal to the first", 1000, 2}, {"above all", 5000, 1},
      {"unsolved", 0, 0},              {"between", 825, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutTable(FullTable());
    PutHighs();
    RecordGameResult(Result("NEW", c.score, c.score ? std::to_string(static_cast<int>(c.score)) : "0"));
    std::vector<std::string> names = LoadedNames();
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("N" + std::to_string(i));
    if (c.place) {
      expected.insert(expected.begin() + (c.place - 1), "NEW");
      expected.pop_back();
    }
    EXPECT_EQ(names, expected);
  }
}

TEST_F(ScoreFilesTest, RecordWritesTheFormatsByteForByte) {
  PutTable({{"ALICE", "1000", 1000}});
  PutHighs();
  RecordGameResult(Result("SMITH, \"JR\"", 975, " 975"));
  EXPECT_EQ(Slurp("ZEDEZU.SCO"), Lines({" 1000 ", " 975 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 "}));
  // Score texts are stored as given; commas and quotes in a name are kept.
  EXPECT_EQ(Slurp("ZEDEZU.SCR"), Lines({"ALICE", "1000", "SMITH, \"JR\"", " 975"}) + Placeholders(3));
  EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"CAROL", "5000", "01-02-2025"}));
  ScoreRecords records;
  LoadScoreFiles(&records);
  EXPECT_EQ(records.table[2].name, "SMITH, \"JR\"");
  EXPECT_EQ(records.table[2].scoreText, "975");  // leading blank skipped on reading
}

TEST_F(ScoreFilesTest, AllTimeHighTakesOnlyAStrictlyHigherScoreDatedToday) {
  CreateScoreFiles();
  Put("ZEDEZU.HSC", Lines({"CAROL", "2000", "01-02-2025"}));
  session_.clock().SetDate(2027, 3, 4);
  RecordGameResult(Result("EVE", 2000, "2000"));
  EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"CAROL", "2000", "01-02-2025"}));
  RecordGameResult(Result("DAN", 2025, "2025"));
  EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"DAN", "2025", "03-04-2027"}));
}

// The worst the bounds allow: every entry and both highs held by names far
// longer than the bound (a board may pass 40,000 characters). What is written
// reads back whole, with no complaint, and each name is cut to the bound.
TEST_F(ScoreFilesTest, TheLongestNamesReadBackWithinTheFilesLimits) {
  CreateScoreFiles();
  for (int i = 0; i < 11; ++i) {
    const std::string name = std::to_string(i) + std::string(40000, 'x');
    RecordGameResult(Result(name, 99999999.0 - i, "99999999"));
  }
  RollScorePeriod();  // the period's best becomes ZEDEZU.HSW's name
  for (int i = 0; i < 11; ++i) RecordGameResult(Result(std::string(40000, 'y'), 99999999.0 - i, "99999999"));
  ScoreRecords records;
  EXPECT_EQ(Notices([&] { LoadScoreFiles(&records); }), "");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(records.table[i].name, std::string(kNameMostChars, 'y'));
  EXPECT_EQ(records.allTimeHigh.name, "0" + std::string(kNameMostChars - 1, 'x'));
  EXPECT_EQ(records.periodHigh.name, "0" + std::string(kNameMostChars - 1, 'x'));
  for (const char* name : {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"})
    EXPECT_LT(fs::file_size(name), 2048u) << name;
}

TEST_F(ScoreFilesTest, ControlCharactersInANameAreStoredAsBlanks) {
  CreateScoreFiles();
  RecordGameResult(Result("EVE\r\nMALLORY\x1B[2J", 900, " 900"));
  EXPECT_EQ(Slurp("ZEDEZU.SCR"), Lines({"EVE  MALLORY [2J", " 900"}) + Placeholders(2));
}

TEST_F(ScoreFilesTest, DamagedFilesAreRepairedFromTheirPartnerAndKept) {
  // Line 3 of the scores is not a number, and the names file lost its last
  // line: both are mended from the other file, and copies of both are kept.
  PutTable(FullTable());
  std::string sco = Slurp("ZEDEZU.SCO");
  sco.replace(sco.find(" 900 "), 5, "x900");
  Put("ZEDEZU.SCO", sco);
  std::string scr = Slurp("ZEDEZU.SCR");
  scr.erase(scr.size() - std::string("550\r\n").size());
  Put("ZEDEZU.SCR", scr);
  PutHighs();

  std::string told = Notices([] { RecordGameResult(Result("NEW", 600, " 600")); });
  EXPECT_EQ(told,
            "zedezu: ZEDEZU.SCO: line 3 is not a number; such scores are taken from ZEDEZU.SCR; the file as "
            "found is kept as ZEDEZU.SCO.BAD\n"
            "zedezu: ZEDEZU.SCR: an odd number of lines (19); the last name has no score; the file as found is "
            "kept as ZEDEZU.SCR.BAD\n");
  EXPECT_EQ(Slurp("ZEDEZU.SCO.BAD"), sco);
  EXPECT_EQ(Slurp("ZEDEZU.SCR.BAD"), scr);
  ScoreRecords records;
  LoadScoreFiles(&records);
  EXPECT_EQ(records.table[3].scoreValue, 900);
  EXPECT_EQ(records.table[9].name, "N9");
  EXPECT_EQ(records.table[10].name, "NEW");
  EXPECT_EQ(Slurp("ZEDEZU.SCO"), Lines({" 1000 ", " 950 ", " 900 ", " 850 ", " 800 ", " 750 ", " 700 ", " 650 ",
                                        " 600 ", " 600 "}));
}

TEST_F(ScoreFilesTest, MissingOrTextualFilesOtherThanTheScoresStartAfresh) {
  PutTable({{"ALICE", "975", 975}});
  session_.clock().SetDate(2026, 12, 15);
  SetScoreStartDay(15);
  // No ZEDEZU.HSW: the period check rebuilds it from today and ends nothing.
  std::string told = Notices(CheckScorePeriod);
  EXPECT_EQ(told, "zedezu: ZEDEZU.HSW is missing or unreadable; the previous period's high starts afresh\n");
  EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"NEW GAME", "0", " 20 "}));
  EXPECT_EQ(LoadedNames()[0], "ALICE");

  // A roll day that is not a period's end would never roll again.
  Put("ZEDEZU.HSW", Lines({"OLD", "700", "fifteen"}));
  told = Notices(CheckScorePeriod);
  EXPECT_EQ(told,
            "zedezu: ZEDEZU.HSW: the period's last day is not 10, 20 or 30; repaired; the file as found is kept as "
            "ZEDEZU.HSW.BAD\n");
  EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"OLD", "700", " 20 "}));

  // No ZEDEZU.HSC: the next result makes it.
  told = Notices([] { RecordGameResult(Result("BOB", 500, " 500")); });
  EXPECT_EQ(told, "zedezu: ZEDEZU.HSC is missing or unreadable; the all-time high starts afresh\n");
  EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"ALICE", "975", "12-15-2026"}));

  // A short record keeps no score that is not a number.
  Put("ZEDEZU.HSW", Lines({"OLD", ":"}));
  Notices(CheckScorePeriod);
  EXPECT_EQ(Slurp("ZEDEZU.HSW"), Lines({"OLD", "0", " 20 "}));
  Put("ZEDEZU.HSC", Lines({"CAROL", "x"}));
  PutTable({});
  Notices([] { RecordGameResult(Result("BOB", 0, "0")); });
  EXPECT_EQ(Slurp("ZEDEZU.HSC"), Lines({"CAROL", "0", "12-15-2026"}));
}

TEST_F(ScoreFilesTest, AResultThatCannotBeWrittenLeavesTheFilesAsTheyWere) {
  PutTable(FullTable());
  PutHighs();
  const std::string sco = Slurp("ZEDEZU.SCO");
  fs::remove("ZEDEZU.HSC");
  // The last of the three cannot be replaced: it leads into a folder that is gone.
  fs::create_symlink("gone/ZEDEZU.HSC", "ZEDEZU.HSC");
  std::string told = Notices([] { RecordGameResult(Result("NEW", 5000, "5000")); });
  EXPECT_NE(told.find("The score files could not be written (cannot write ZEDEZU.HSC: No such file or "
                      "directory); NEW's score of 5000 was not recorded"),
            std::string::npos)
      << told;
  EXPECT_EQ(Slurp("ZEDEZU.SCO"), sco);
  EXPECT_EQ(LoadedNames()[0], "N1");
}

std::string ScoreSet();

// An unfinished change that cannot be completed stops every change: its
// record stays until a later hold of the lock can finish it.
TEST_F(ScoreFilesTest, AnUnfinishedChangeThatCannotBeCompletedIsKeptAndTriedAgain) {
  PutTable(FullTable());
  PutHighs();
  CheckScorePeriod();  // makes the lock files
  Put(".ZEDEZU.SCR.zedezu-Ab12cd", Placeholders(1));
  Put("ZEDEZU.RDO", "ZEDEZU REDO 1\r\nZEDEZU.SCR\t.ZEDEZU.SCR.zedezu-Ab12cd\r\n");
  const std::string before = ScoreSet();
  chmod(".", 0555);  // the rename is refused
  std::string told;
  {
    Unprivileged nobody;
    told = Notices([] { RecordGameResult(Result("NEW", 900, " 900")); });
  }
  chmod(".", 0755);
  EXPECT_EQ(told,
            "zedezu: The score files were not changed: an unfinished change of the score files could not be "
            "completed (cannot finish the change of ZEDEZU.SCR: Permission denied); NEW's score of 900 was not "
            "recorded\n");
  EXPECT_TRUE(TempDirCwd::Exists("ZEDEZU.RDO"));
  EXPECT_EQ(ScoreSet(), before);

  RecordGameResult(Result("NEW", 5000, "5000"));
  EXPECT_FALSE(TempDirCwd::Exists("ZEDEZU.RDO"));
  EXPECT_EQ(LoadedNames()[0], "NEW");
}

// A file of the set that is no regular file stops every change, and is told
// once in a run however many games try.
TEST_F(ScoreFilesTest, AnIrregularFileOfTheSetIsToldOnceAndStopsEveryChange) {
  struct Case {
    const char* name;
    void (*spoil)();
    const char* told;
  };
  const Case cases[] = {
      {"ZEDEZU.RDO a directory", [] { fs::create_directory("ZEDEZU.RDO"); },
       "zedezu: ZEDEZU.RDO is a directory, not a regular file: no score can be recorded until it is removed "
       "(the door makes the file afresh)\n"},
      {"ZEDEZU.SCO a directory",
       [] {
         fs::remove("ZEDEZU.SCO");
         fs::create_directory("ZEDEZU.SCO");
       },
       "zedezu: ZEDEZU.SCO is a directory, not a regular file: no score can be recorded until it is removed "
       "(the door makes the file afresh)\n"},
      {"ZEDEZU.LCK a FIFO", [] { mkfifo("ZEDEZU.LCK", 0666); },
       "zedezu: ZEDEZU.LCK is a FIFO, not a regular file: no score can be recorded until it is removed "
       "(the door makes the file afresh)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirCwd dir;
    TestSession session(/*remote=*/false);
    PutTable(FullTable());
    PutHighs();
    c.spoil();
    const std::string scr = Slurp("ZEDEZU.SCR");
    std::string told = Notices([] {
      CheckScorePeriod();
      RecordGameResult(Result("NEW", 5000, "5000"));
      RecordGameResult(Result("NEW", 5000, "5000"));
    });
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(Slurp("ZEDEZU.SCR"), scr);
  }
}

TEST_F(ScoreFilesTest, AHeldLockIsWaitedForThenTheResultIsDroppedWithANotice) {
  CreateScoreFiles();
  const std::string before = Slurp("ZEDEZU.SCR");
  int fd = open("ZEDEZU.LCK", O_RDWR | O_CREAT, 0666);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::string told = Notices([] { RecordGameResult(Result("NEW", 900, " 900")); });
  EXPECT_EQ(told,
            "zedezu: The score files are locked by another node (ZEDEZU.LCK is held by another node); NEW's score "
            "of 900 was not recorded\n");
  EXPECT_EQ(Slurp("ZEDEZU.SCR"), before);
  close(fd);
  RecordGameResult(Result("NEW", 900, " 900"));
  EXPECT_EQ(LoadedNames()[0], "NEW");
}

// Many nodes record at once into one directory: no result may be lost to a
// race, so the top ten ends as exactly the ten best of everything recorded.
TEST_F(ScoreFilesTest, ConcurrentNodesLoseNoResult) {
  constexpr int kNodes = 8, kGames = 25;
  CreateScoreFiles();
  std::vector<double> all;
  auto score = [](int node, int game) { return 500.0 + 25 * ((node * 131 + game * 17) % 181); };
  for (int n = 0; n < kNodes; ++n)
    for (int g = 0; g < kGames; ++g) all.push_back(score(n, g));
  std::vector<pid_t> kids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int g = 0; g < kGames; ++g) {
        double s = score(n, g);
        RecordGameResult(Result("NODE" + std::to_string(n) + "-" + std::to_string(g), s, std::to_string(int(s))));
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::sort(all.rbegin(), all.rend());
  ScoreRecords records;
  LoadScoreFiles(&records);
  std::vector<double> top;
  for (int i = 1; i <= 10; ++i) {
    const ScoreEntry& e = records.table[i];
    top.push_back(e.scoreValue);
    int node = 0, game = 0;
    ASSERT_EQ(std::sscanf(e.name.c_str(), "NODE%d-%d", &node, &game), 2) << e.name;
    EXPECT_EQ(score(node, game), e.scoreValue) << e.name;
  }
  EXPECT_EQ(top, std::vector<double>(all.begin(), all.begin() + 10));
  EXPECT_EQ(std::stod(records.allTimeHigh.scoreText), all[0]);
}

// Every file of the set, for comparing whole sets.
std::string ScoreSet() {
  return Slurp("ZEDEZU.SCO") + "|" + Slurp("ZEDEZU.SCR") + "|" + Slurp("ZEDEZU.HSC") + "|" + Slurp("ZEDEZU.HSW");
}

// The names left in the door directory that are no part of the score files.
std::vector<std::string> Strays() {
  static const std::set<std::string> kOurs = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC",
                                              "ZEDEZU.HSW", "ZEDEZU.LCK", "ZEDEZU.LCQ"};
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (!kOurs.count(e.path().filename().string())) out.push_back(e.path().filename().string());
  return out;
}

// Records a result in a child process, killed after `delay` (none: let it
// finish); answers how long it ran.
std::chrono::microseconds RecordInChild(std::chrono::microseconds delay, bool kill) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    RecordGameResult(Result("NEW", 6000, "6000"));
    _exit(0);
  }
  if (kill) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A node killed at any moment of recording a result: once the next node has
// taken the score lock (here, the period check of a start), the files hold
// the old set or the new set, never a mix, and nothing else is left.
TEST_F(ScoreFilesTest, AKillAtAnyMomentOfRecordingLeavesTheOldSetOrTheNew) {
  constexpr int kKills = 300;
  PutTable(FullTable());
  PutHighs();
  const std::string oldSet = ScoreSet();
  auto restoreOld = [] {
    PutTable(FullTable());
    PutHighs();
  };
  std::chrono::microseconds longest{0};
  for (int i = 0; i < 5; ++i) {
    restoreOld();
    longest = std::max(longest, RecordInChild({}, false));
  }
  const std::string newSet = ScoreSet();
  ASSERT_NE(newSet, oldSet);

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> moment(0, longest.count() + longest.count() / 5);
  int olds = 0, news = 0, replays = 0;
  for (int i = 0; i < kKills; ++i) {
    restoreOld();
    RecordInChild(std::chrono::microseconds(moment(random)), true);
    testing::internal::CaptureStderr();
    CheckScorePeriod();
    if (testing::internal::GetCapturedStderr().find("was completed") != std::string::npos) ++replays;
    const std::string now = ScoreSet();
    ASSERT_TRUE(now == oldSet || now == newSet) << "kill " << i << " left a mixed set:\n" << now;
    (now == oldSet ? olds : news) += 1;
    ASSERT_EQ(Strays(), std::vector<std::string>()) << "kill " << i;
  }
  RecordProperty("old_sets", olds);
  RecordProperty("new_sets", news);
  RecordProperty("replayed_changes", replays);
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

// With [web] set: the web files are part of the same change. A kill at any
// moment leaves, once the next node has taken the lock, the old score files
// with the old web files or the new with the new, never a torn web file.
// The run the web files are made for, followed by the store (Follow).
GameRun webRun;

void Follow() { FollowScoreChanges(WebSetupOf(webRun)); }

class WebScoreFilesTest : public ScoreFilesTest {
 protected:
  void SetUp() override {
    ScoreFilesTest::SetUp();
    fs::create_directory("site");
    webRun.settingsFile = SettingsFileName("");
    webRun.settings.web.html = "site/index.html";
    webRun.settings.web.fragment = "site/top.inc.html";
    webRun.settings.web.json = "scores.json";
    Follow();
  }
  void TearDown() override { webRun = GameRun{}; }
  static std::string WholeSet() {
    return ScoreSet() + "|" + Slurp("site/index.html") + "|" + Slurp("site/top.inc.html") + "|" + Slurp("scores.json");
  }
};

TEST_F(WebScoreFilesTest, AKillAtAnyMomentLeavesTheOldWebFilesOrTheNew) {
  constexpr int kKills = 200;
  auto restoreOld = [] {
    PutTable(FullTable());
    PutHighs();
    for (const char* f : {"site/index.html", "site/top.inc.html", "scores.json"}) fs::remove(f);
    CheckScorePeriod();  // writes the missing web files from the old set
  };
  restoreOld();
  const std::string oldSet = WholeSet();
  ASSERT_NE(Slurp("scores.json").find("\"N1\""), std::string::npos);
  std::chrono::microseconds longest{0};
  for (int i = 0; i < 5; ++i) {
    restoreOld();
    longest = std::max(longest, RecordInChild({}, false));
  }
  const std::string newSet = WholeSet();
  ASSERT_NE(newSet, oldSet);
  ASSERT_NE(Slurp("scores.json").find("\"NEW\""), std::string::npos);

  std::mt19937 random(54321);
  std::uniform_int_distribution<long> moment(0, longest.count() + longest.count() / 5);
  int olds = 0, news = 0;
  for (int i = 0; i < kKills; ++i) {
    restoreOld();
    RecordInChild(std::chrono::microseconds(moment(random)), true);
    testing::internal::CaptureStderr();
    CheckScorePeriod();
    testing::internal::GetCapturedStderr();
    const std::string now = WholeSet();
    ASSERT_TRUE(now == oldSet || now == newSet) << "kill " << i << " left a mixed set:\n" << now;
    (now == oldSet ? olds : news) += 1;
    ASSERT_EQ(Strays(), (std::vector<std::string>{"scores.json", "site"})) << "kill " << i;
    ASSERT_EQ(std::distance(fs::directory_iterator("site"), fs::directory_iterator()), 2) << "kill " << i;
  }
  RecordProperty("old_sets", olds);
  RecordProperty("new_sets", news);
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

TEST_F(WebScoreFilesTest, AWebFileThatCannotBeWrittenIsANoticeAndTheOthersAndTheResultAreKept) {
  PutTable(FullTable());
  PutHighs();
  fs::remove_all("site");
  std::string told = Notices([] { RecordGameResult(Result("NEW", 6000, "6000")); });
  EXPECT_EQ(told,
            "zedezu: The web file site/index.html was not written (cannot write site/index.html: No such file or "
            "directory)\n"
            "zedezu: The web file site/top.inc.html was not written (cannot write site/top.inc.html: No such file "
            "or directory)\n");
  EXPECT_EQ(LoadedNames()[0], "NEW");
  // Each web file on its own: the one whose folder is there is written.
  EXPECT_NE(Slurp("scores.json").find("\"NEW\""), std::string::npos);
}

// A web key is judged by the file a write would replace: one that is a
// file the door must keep (through a link, or named as it is) is left out
// with a notice, that file stays as it was, and the other web files are
// written.
TEST_F(WebScoreFilesTest, AWebKeyThatWouldReplaceAFileTheDoorKeepsIsLeftOutAlone) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* kept;  // the file that must get no web file's text
    const char* told;
    const char* written;  // a web file still written
  } cases[] = {
      {"a link to a score file", [] { fs::create_symlink("../ZEDEZU.SCR", "site/top.inc.html"); }, "ZEDEZU.SCR",
       "[web] fragment = site/top.inc.html is left out: it is one of the door's own files (ZEDEZU.SCR)",
       "scores.json"},
      {"the drop file by its name",
       [] {
         TempDirCwd::Write("DOOR.SYS", "COM1:\r\n");
         doorConfig.dropFilePath = "DOOR.SYS";
         webRun.settings.web.fragment = "door.sys";
       },
       "DOOR.SYS", "[web] fragment = door.sys is left out: it is the drop file", "site/index.html"},
      {"the bulletin through a link to its folder",
       [] {
         fs::create_directory("bulletins");
         TempDirCwd::Write("bulletins/SCORES.TXT", "@CLS@");
         webRun.game.plainBulletinPath = "bulletins/SCORES.TXT";
         fs::create_directory_symlink("../bulletins", "site/b");
         webRun.settings.web.json = "site/b/SCORES.TXT";
       },
       "bulletins/SCORES.TXT", "[web] json = site/b/SCORES.TXT is left out: it is the plain bulletin",
       "site/top.inc.html"},
      {"the template as the page",
       [] {
         TempDirCwd::Write("site/page.tpl", "<p>{{board}}</p>");
         webRun.settings.web.templatePath = "site/page.tpl";
         webRun.settings.web.html = "site/page.tpl";
       },
       "site/page.tpl", "[web] html = site/page.tpl is left out: it is the template", "scores.json"},
      {"two keys on one file",
       [] {
         TempDirCwd::Write("site/index.html", "the page");
         fs::create_symlink("index.html", "site/same.html");
         webRun.settings.web.json = "site/same.html";
       },
       nullptr, "[web] json = site/same.html is left out: it is the file of [web] html", "site/index.html"},
      {"a NUL in a name",
       [] { webRun.settings.web.json = std::string("scores\0.json", 12); }, nullptr,
       "[web] json = scores^@.json is left out: its name holds a control character", "site/top.inc.html"},
      {"a template that repeats the table",
       [] {
         std::string tpl;
         while (tpl.size() < kDisplayFileLimit - 16) tpl += "{{scores}}";
         TempDirCwd::Write("site/page.tpl", tpl);
         webRun.settings.web.templatePath = "site/page.tpl";
       },
       nullptr, "The web page site/index.html was not written: made from its template it would be larger than 2 MB",
       "scores.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutTable(FullTable());
    PutHighs();
    c.setUp();
    Follow();
    std::string told = Notices([] { RecordGameResult(Result("NEW", 6000, "6000")); });
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    if (c.kept) {
      EXPECT_EQ(Slurp(c.kept).find("zedezu-scores"), std::string::npos);
    }
    EXPECT_NE(Slurp(c.written).find("NEW"), std::string::npos);
    EXPECT_EQ(LoadedNames()[0], "NEW");
    // Afresh for the next case.
    webRun.settings.web = WebSettings{};
    webRun.settings.web.html = "site/index.html";
    webRun.settings.web.fragment = "site/top.inc.html";
    webRun.settings.web.json = "scores.json";
    doorConfig.dropFilePath.clear();
    webRun.game.plainBulletinPath.clear();
    fs::remove_all("site");
    fs::remove("scores.json");
    fs::create_directory("site");
  }
}

// Anything but a regular file of its size in place of a score file is
// reported and left as it is; nothing waits on a FIFO.
TEST_F(ScoreFilesTest, OutsideFilesInPlaceOfScoreFilesAreReportedAndLeftAlone) {
  alarm(10);  // waiting on a FIFO fails the test instead of hanging it
  PutTable(FullTable());
  PutHighs();
  fs::remove("ZEDEZU.HSW");
  ASSERT_EQ(mkfifo("ZEDEZU.HSW", 0666), 0);
  EXPECT_EQ(Notices(CheckScorePeriod),
            "zedezu: ZEDEZU.HSW is a FIFO, not a regular file: no score can be recorded until it is removed (the "
            "door makes the file afresh)\n");
  EXPECT_TRUE(fs::is_fifo("ZEDEZU.HSW"));

  fs::remove("ZEDEZU.HSW");
  PutHighs();
  const std::string scr = Slurp("ZEDEZU.SCR");
  fs::remove("ZEDEZU.SCO");
  ASSERT_EQ(mkfifo("ZEDEZU.SCO", 0666), 0);
  std::string told = Notices([] { RecordGameResult(Result("NEW", 900, " 900")); });
  EXPECT_EQ(told,
            "zedezu: ZEDEZU.SCO is a FIFO, not a regular file: no score can be recorded until it is removed (the "
            "door makes the file afresh)\n");
  // Loading still reads around it.
  ScoreRecords records;
  EXPECT_EQ(Notices([&] { LoadScoreFiles(&records); }),
            "zedezu: ZEDEZU.SCO cannot be used (cannot read ZEDEZU.SCO: not a regular file); the scores are taken "
            "from ZEDEZU.SCR\n");
  EXPECT_EQ(Slurp("ZEDEZU.SCR"), scr);
  EXPECT_TRUE(fs::is_fifo("ZEDEZU.SCO"));
  alarm(0);

  fs::remove("ZEDEZU.SCO");
  PutTable(FullTable());
  Put("ZEDEZU.SCR", std::string(100000, 'x'));
  EXPECT_EQ(Notices([&] { LoadScoreFiles(&records); }),
            "zedezu: ZEDEZU.SCR cannot be used (cannot read ZEDEZU.SCR: larger than 65536 bytes); the top ten's "
            "names start as placeholders\n");
  EXPECT_EQ(records.table[1].scoreValue, 1000);
}

// A door directory that takes no new file: the notice says so, never that
// another node holds the lock, and the files stay as they were.
TEST_F(ScoreFilesTest, AReadOnlyDirectoryIsReportedAsSuch) {
  PutTable(FullTable());
  PutHighs();
  const std::string before = ScoreSet();
  for (const char* name : {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"}) chmod(name, 0666);
  chmod(".", 0555);
  std::string noLock, noWrite;
  {
    Unprivileged nobody;
    noLock = Notices([] { RecordGameResult(Result("NEW", 900, " 900")); });
  }
  chmod(".", 0755);
  CheckScorePeriod();  // makes the lock files
  chmod(".", 0555);
  {
    Unprivileged nobody;
    noWrite = Notices([] { RecordGameResult(Result("NEW", 900, " 900")); });
  }
  chmod(".", 0755);
  EXPECT_EQ(noLock,
            "zedezu: The score files could not be locked (cannot open lock file ZEDEZU.LCQ: Permission denied); "
            "NEW's score of 900 was not recorded\n");
  EXPECT_EQ(noWrite,
            "zedezu: The score files could not be written (cannot write ZEDEZU.SCO: no new file can be made in the "
            "working directory (Permission denied)); NEW's score of 900 was not recorded\n");
  EXPECT_EQ(ScoreSet(), before);
}

}  // namespace
