#include "game/game_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_shell.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

// ReadGameConfig does not bound the number, so 25, 2.5 and 0 are expected back as written;
// BoundGamesPerRun is applied later by its callers.
TEST(ReadGameConfig, ItemsOfLinesFiveToSeven) {
  struct Case {
    const char* text;
    double games;
    const char* plain;
    const char* colour;
    size_t problems;
  } cases[] = {
      {"3\r\nC:\\BBS\\ZANBULL.TXT\r\nC:\\BBS\\ZANBULLC.TXT\r\n", 3, "C:\\BBS\\ZANBULL.TXT",
       "C:\\BBS\\ZANBULLC.TXT", 0},
      {"  25\nPLAIN.TXT\nCOLOUR.TXT", 25, "PLAIN.TXT", "COLOUR.TXT", 0},
      {"2.5\r\nP.TXT\r\nC.TXT\r\n", 2.5, "P.TXT", "C.TXT", 0},
      {"0\r\nP.TXT\r\nC.TXT\r\n", 0, "P.TXT", "C.TXT", 0},
      {"4 games a call\r\nP.TXT\r\nC.TXT\r\n", 4, "P.TXT", "C.TXT", 0},
      // A comma ends a path; the rest of the line is the next item.
      {"3\r\nBULL,LETIN.TXT\r\nC.TXT\r\n", 3, "BULL", "LETIN.TXT", 0},
      {"3\r\n\"C:\\MY BULL,S.TXT\"\r\nC.TXT\r\n", 3, "C:\\MY BULL,S.TXT", "C.TXT", 0},
      {"three\r\nP.TXT\r\nC.TXT\r\n", kDefaultGamesPerRun, "P.TXT", "C.TXT", 1},
      {"5\r\nP.TXT\r\n", 5, "P.TXT", "", 1},
      {"", kDefaultGamesPerRun, "", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextReader file;
    file.OpenText(c.text);
    GameConfig config;
    // Needs to be new for each case: ReadGameConfig appends to the list without clearing it, so
    // the counts would add up.
    std::vector<std::string> problems;
    ReadGameConfig(file, config, &problems);
    EXPECT_EQ(config.gamesPerRun, c.games);
    EXPECT_EQ(config.plainBulletinPath, c.plain);
    EXPECT_EQ(config.colourBulletinPath, c.colour);
    // Each of the three items can add one problem, hence 3 for the empty text.
    EXPECT_EQ(problems.size(), c.problems);
  }
}

TEST(ReadGameConfig, ProblemsAreSpelledOutForTheSysop) {
  TextReader file;
  file.OpenText("lots\r\n");
  GameConfig config;
  std::vector<std::string> problems;
  ReadGameConfig(file, config, &problems);
  // Compares whole sentences in line order. The 3 comes from kDefaultGamesPerRun, so a new default
  // changes this text too.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "Configuration line 5 (games per run) is not a number: \"lots\"; "
                          "allowing 3 games.",
                          "Configuration line 6 (plain bulletin file) is missing; that bulletin "
                          "will not be written.",
                          "Configuration line 7 (colour bulletin file) is missing; that bulletin "
                          "will not be written."}));
}

class StartUpFilesTest : public ::testing::Test {
 protected:
  StartUpFilesTest() { GameShellResetForTests(); }
  ~StartUpFilesTest() override { GameShellResetForTests(); }
  TestSession session_;
  TempDirCwd dir_;
  const std::string header_ = BuildErrorLogHeader("12-22-2026", "09:05:07", "JOHN SMITH");
};

TEST_F(StartUpFilesTest, RequiredFilesAreAnyConfigurationAndTheInstructions) {
  std::string missing;
  EXPECT_FALSE(CheckRequiredFiles(&missing));
  // The configuration is named first whatever is missing. The string can be reused below because
  // each call clears it.
  EXPECT_EQ(missing, "ZEDEZU*.CFG and ZEDEZU.INS");
  TempDirCwd::Write("zedezu2.cfg", "x\r\n");  // any name matching the pattern
  EXPECT_FALSE(CheckRequiredFiles(&missing));
  EXPECT_EQ(missing, "ZEDEZU.INS");
  TempDirCwd::Write("ZEDEZU.INS", "How to play\r\n");
  EXPECT_TRUE(CheckRequiredFiles(&missing));
  EXPECT_EQ(missing, "");
}

TEST_F(StartUpFilesTest, ErrorRecordIsAppendedWithTheStartTime) {
  TempDirCwd::Write("ERROR.LOG", "earlier record\r\n");
  LogSetupError(header_);
  EXPECT_EQ(TempDirCwd::Read("ERROR.LOG"),
            "earlier record\r\n"
            "******* 12-22-2026 09:05:07 JOHN SMITH\r\n"
            "       ERROR-Missing File\r\n");
}

}  // namespace
