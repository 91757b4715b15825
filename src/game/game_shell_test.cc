#include "game/game_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/console.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "door/start_door.h"
#include "game/game_state.h"
#include "game/hidden_code.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

using P = ShellPoint;

TEST(DispatchKey, WhereEachKeyLeadsFromEachPrompt) {
  struct Row {
    ShellPrompt prompt;
    P play, quit, scoreboard, other;
  } rows[] = {
      {ShellPrompt::kMainMenu, P::kStartGame, P::kClosing, P::kScoreboard, P::kInstructions},
      {ShellPrompt::kAfterInstructions, P::kStartGame, P::kQuitWithBulletins, P::kScoreboard,
       P::kStartGame},
      {ShellPrompt::kAfterGame, P::kStartGame, P::kQuitWithBulletins, P::kScoreboard,
       P::kScoreboard},
      {ShellPrompt::kUnderScoreboard, P::kStartGame, P::kQuitWithBulletins, P::kScoreboard,
       P::kQuitWithBulletins},
  };
  const std::vector<std::string> others = {"I", "i", "x", " ", "\n", "!", std::string("\0;", 2)};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.prompt));
    for (const char* k : {"\r", "P", "p"}) EXPECT_EQ(DispatchKey(r.prompt, k), r.play);
    for (const char* k : {"Q", "q"}) EXPECT_EQ(DispatchKey(r.prompt, k), r.quit);
    for (const char* k : {"S", "s"}) EXPECT_EQ(DispatchKey(r.prompt, k), r.scoreboard);
    for (const std::string& k : others) EXPECT_EQ(DispatchKey(r.prompt, k), r.other);
  }
}

// A whole door run after StartDoor, with a remote caller in a scratch door
// directory; the caller's keys are sent ahead.
class ShellRun : public ::testing::Test {
 protected:
  explicit ShellRun(bool ansi = true) : session_(/*remote=*/true, ansi) {
    GameShellResetForTests();
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTEST BOARD\r\nSYS\r\nOP\r\n3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
    TempDirCwd::Write("ZEDEZU.INS", "@X0EHow to play the game of codes\r\n");
    config_.OpenText("3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
    std::vector<int> code = {1, 3, 2, 6};  // Blue, Cyan, Green, Orange
    SetColourSourceForTests([code, n = size_t{0}]() mutable { return code[n++ % 4]; });
  }
  ~ShellRun() override { GameShellResetForTests(); }

  // Runs the door to its end; what the caller saw.
  std::string Run(const std::string& keys) {
    session_.CallerSends(keys);
    int code = -1;
    EXPECT_TRUE(EndsSession([this] { GameShellAfterStartDoor(config_); }, &code));
    EXPECT_EQ(code, 0);
    return session_.CallerReceived();
  }
  // True when the texts appear in this order.
  static bool InOrder(const std::string& got, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
      at = got.find(t, at);
      if (at == std::string::npos) return false;
    }
    return true;
  }

  TempDirCwd dir_;
  TestSession session_;
  TextReader config_;  // the configuration file as the start leaves it, after line 4
};

TEST_F(ShellRun, QuitAtTheMainMenuClosesWithoutBulletins) {
  std::string got = Run("Qx");
  EXPECT_TRUE(InOrder(got, {"WELCOME JOHN SMITH to...", "Version 1.04", "Menu Options:",
                            "THANK YOU FOR PLAYING...", "Thank you for using QOR Software...",
                            "Returning JOHN SMITH to the TEST BOARD..."}));
  EXPECT_FALSE(TempDirCwd::Exists("BULL.TXT"));
  EXPECT_FALSE(TempDirCwd::Exists("BULLC.TXT"));
  EXPECT_TRUE(TempDirCwd::Exists("ZEDEZU.SCO"));
  EXPECT_EQ(kitTexts.missingFileText, "File Not Found...");
  EXPECT_EQ(inputState.upperCaseInput, 1);
  EXPECT_EQ(doorConfig.networkMode, 0);
}

TEST_F(ShellRun, AGameThenQuitAtTheSelectPromptWritesTheBulletins) {
  std::string got = Run("\rBCGOqx");  // Enter plays
  EXPECT_TRUE(InOrder(got, {"Menu Options:", "ZAN GAME BOARD", "Score:  5000", "SELECT:",
                            "THANK YOU FOR PLAYING..."}));
  EXPECT_NE(TempDirCwd::Read("BULL.TXT").find("JOHN SMITH"), std::string::npos);
  EXPECT_NE(TempDirCwd::Read("BULLC.TXT").find("5000"), std::string::npos);
}

TEST_F(ShellRun, AnUnlistedKeyUnderTheScoreboardQuitsWithBulletins) {
  std::string got = Run("Sxy");
  EXPECT_TRUE(InOrder(got, {"ZAN SCOREBOARD", "SELECT:"}));
  EXPECT_TRUE(TempDirCwd::Exists("BULL.TXT"));
  EXPECT_TRUE(TempDirCwd::Exists("BULLC.TXT"));
}

TEST_F(ShellRun, InstructionsThenAnyKeyPlaysAndTheQuitKeyCloses) {
  std::string got = Run("izB!x");
  EXPECT_TRUE(InOrder(got, {"Menu Options:", "How to play the game of codes", "SELECT:",
                            "ZAN GAME BOARD", "THANK YOU FOR PLAYING..."}));
  EXPECT_EQ(got.find("SysOp's Choice"), std::string::npos);
  EXPECT_FALSE(TempDirCwd::Exists("BULL.TXT"));
}

TEST_F(ShellRun, TheGameBeyondTheLimitShowsTheNoticeAndCloses) {
  config_.OpenText("1\r\nBULL.TXT\r\nBULLC.TXT\r\n");
  std::string got = Run("PBCGOPxy");
  EXPECT_TRUE(InOrder(got, {"Game  1 of 1", "SELECT:", "You have played the maximum number",
                            "THANK YOU FOR PLAYING..."}));
  EXPECT_FALSE(TempDirCwd::Exists("BULL.TXT"));
}

TEST_F(ShellRun, AMissingInstructionsFileIsLoggedAndNothingIsShown) {
  std::remove("ZEDEZU.INS");
  TempDirCwd::Write("ERROR.LOG", "old\r\n");
  std::string got = Run("");
  EXPECT_EQ(TempDirCwd::Read("ERROR.LOG"),
            "old\r\n******* 12-22-2026 12:00:00 JOHN SMITH\r\n       ERROR-Missing File\r\n");
  EXPECT_EQ(got.find("WELCOME"), std::string::npos);
  EXPECT_FALSE(TempDirCwd::Exists("ZEDEZU.SCO"));
}

TEST_F(ShellRun, AShortConfigurationIsLoggedAndTheDoorGoesOn) {
  config_.OpenText("");
  std::string got = Run("PBCGOPBCGOPBCGOPxy");
  EXPECT_TRUE(InOrder(got, {"Game  3 of 3", "You have played the maximum number"}));
  std::string log = TempDirCwd::Read("ERROR.LOG");
  EXPECT_NE(log.find("       ERROR-Configuration line 5 (games per run) is missing"),
            std::string::npos);
  EXPECT_NE(log.find("       ERROR-Configuration line 7 (colour bulletin file) is missing"),
            std::string::npos);
}

TEST_F(ShellRun, ASettingsFileFindingIsLoggedAndTheDoorPlaysOn) {
  TempDirCwd::Write("ZEDEZU.INI", "[web]\r\nhtml = nowhere/s.html\r\n");
  std::string got = Run("PBCGOxy");
  EXPECT_TRUE(InOrder(got, {"ZAN GAME BOARD", "SELECT:"}));
  EXPECT_NE(TempDirCwd::Read("ERROR.LOG")
                .find("       ERROR-ZEDEZU.INI line 2: [web] html: the folder \"nowhere\" does not exist; "
                      "the setting is left out.\r\n"),
            std::string::npos);
}

TEST_F(ShellRun, ACallerIdleAtAMenuIsSentBack) {
  std::string got = Run("");
  EXPECT_TRUE(InOrder(got, {"Menu Options:", "Sorry, but your keyboard time has expired!"}));
}

TEST_F(ShellRun, ACallerWhoseTimeRunsOutAtAMenuIsSentBack) {
  inputState.keyboardTimeout = 100000;
  callerInfo.endMinute = session_.clock().SecondsSinceMidnight() / 60 + 4;
  double start = session_.clock().MonotonicSeconds();
  std::string got = Run("S");
  EXPECT_TRUE(InOrder(got, {"SELECT:", "You have 3 minutes remaining.",
                            "You have 1 minute remaining.", "Sorry, but your time is up!"}));
  EXPECT_LT(session_.clock().MonotonicSeconds() - start, 5 * 60);
}

TEST_F(ShellRun, ACallerWhoseTimeRunsOutInTheMiddleOfAGameIsSentBack) {
  inputState.keyboardTimeout = 100000;
  callerInfo.endMinute = session_.clock().SecondsSinceMidnight() / 60 + 4;
  double start = session_.clock().MonotonicSeconds();
  std::string got = Run("P");  // then no peg at all: each try runs out after a minute
  EXPECT_TRUE(InOrder(got, {"ZAN CHANCE  1", "You have 3 minutes remaining.",
                            "You have 1 minute remaining.", "Sorry, but your time is up!"}));
  EXPECT_EQ(got.find("SYSOP WINS"), std::string::npos);
  EXPECT_LT(session_.clock().MonotonicSeconds() - start, 5 * 60);
}

TEST_F(ShellRun, TheSysopsKeysWorkAtTheMenus) {
  session_.SysopTypes(ExtendedKey(kScanF8));
  std::string got = Run("");
  EXPECT_TRUE(InOrder(got, {"Menu Options:", "Sysop requested you return to TEST BOARD..."}));
  EXPECT_EQ(got.find("How to play"), std::string::npos);  // not taken as a menu key
}

class NoAnsiShellRun : public ShellRun {
 protected:
  NoAnsiShellRun() : ShellRun(/*ansi=*/false) {}
};

TEST_F(NoAnsiShellRun, TheCallerIsTurnedAwayWithTheKitsOwnGoodbye) {
  std::string got = Run("xy");
  EXPECT_TRUE(InOrder(got, {"ERROR:  ANSI Color is required for this door...",
                            "THANK YOU FOR PLAYING..."}));
  EXPECT_EQ(got.find("Thank you for using QOR Software..."), std::string::npos);
  EXPECT_EQ(got.find("\x1b["), std::string::npos);
  EXPECT_FALSE(TempDirCwd::Exists("ZEDEZU.SCO"));
}

}  // namespace
