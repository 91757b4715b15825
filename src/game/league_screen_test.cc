#include "game/league_screen.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "door/start_door.h"
#include "league/league_files.h"
#include "game/game_shell.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr char kKey[] = "s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgvs9aE=";

TEST(LeagueNameForScreen, KeepsNothingATerminalWouldActOn) {
  // Escape, bell, CR and LF each become one blank, so the harmless "[2J" stays as text. The
  // literal is split after \x07 because the B of Bob is a hex digit and would be read into the
  // escape.
  EXPECT_EQ(LeagueNameForScreen("\x1b[2J\x07" "Bob\r\n", 30), " [2J Bob  ");
  EXPECT_EQ(LeagueNameForScreen("Åsa ☃", 30), "\x8f" "sa ");  // no CP437 snowman
  EXPECT_EQ(LeagueNameForScreen("ABCDEFG", 3), "ABC");
}

// A door run with a league in the settings file and standings on hand.
class LeagueScreen : public ::testing::Test {
 protected:
  explicit LeagueScreen(bool ansi = true) : session_(/*remote=*/true, ansi) {
    GameShellResetForTests();
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTEST BOARD\r\nSYS\r\nOP\r\n3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
    TempDirCwd::Write("ZEDEZU.INS", "How to play\r\n");
    config_.OpenText("3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
  }
  ~LeagueScreen() override { GameShellResetForTests(); }

  static void SetUpLeague(const std::string& more = "") {
    TempDirCwd::Write("ZEDEZU.INI", more + std::string("[League]\nname = QZL\naddress = 1:1/2\nboard = HERE\n"
                                                "coordinator = 1:1/1\noutbound = .\ninbound = .\n"
                                                "member = 1:1/1 ") +
                                        kKey + " COORD\n");
  }
  static void PutStandings(int64_t periodTime) {
    LeagueStandings s;
    s.version = 4;
    s.made = periodTime;
    s.period = PeriodOf(periodTime);
    // One entry at a time: GCC 12 at -O3 reads a list of them as used
    // uninitialised.
    for (const auto& [result, board] :
         {std::pair{LeagueResult{{1, 1, 3, 0}, 9, periodTime, "@X4F@CLS@Eve", 4750}, "FAR [2J BBS"},
          std::pair{LeagueResult{{1, 1, 2, 0}, 3, periodTime, "Ann", 2000}, "HERE"}}) {
      LeagueEntry e;
      e.result = result;
      e.boardName = board;
      s.top.push_back(e);
    }
    s.allTime = s.top[0];
    TempDirCwd::Write(kLeagueStandingsFile, LeagueStandingsText(s, "QZL"));
  }
  std::string Run(const std::string& keys) {
    session_.CallerSends(keys);
    EXPECT_TRUE(EndsSession([this] { GameShellAfterStartDoor(config_); }));
    return VisibleText(session_.CallerReceived());
  }
  static size_t Count(const std::string& got, const std::string& what) {
    size_t n = 0;
    for (size_t at = got.find(what); at != std::string::npos; at = got.find(what, at + 1)) ++n;
    return n;
  }

  TempDirCwd dir_;
  TestSession session_;
  TextReader config_;  // the configuration file as the start leaves it, after line 4
};

TEST_F(LeagueScreen, LAtTheMainMenuShowsTheStandingsAndComesBack) {
  SetUpLeague();
  PutStandings(TheClock().UnixSeconds());
  std::string got = Run("LQx");
  EXPECT_EQ(Count(got, "<S>coreboard, <L>eague, <Q>uit"), 2u) << got;
  EXPECT_NE(got.find("ZAN LEAGUE"), std::string::npos);
  // Another board's name is shown as it is: its codes never act.
  EXPECT_NE(got.find("@X4F@CLS@Eve"), std::string::npos);
  EXPECT_NE(got.find("FAR [2J BBS"), std::string::npos);
  EXPECT_NE(got.find("4750"), std::string::npos);
  EXPECT_EQ(got.find("has ended"), std::string::npos);
  EXPECT_NE(got.find("Standings made " + UtcText(TheClock().UnixSeconds()).substr(0, 10) + " "), std::string::npos);
}

TEST_F(LeagueScreen, LAtASelectPromptComesBackToThatPrompt) {
  SetUpLeague();
  PutStandings(TheClock().UnixSeconds() - 40 * 86'400);
  std::string got = Run("SLxy");
  EXPECT_EQ(Count(got, "SELECT: <S>coreboard..<P>lay..<L>eague..<Q>uit"), 2u) << got;
  EXPECT_NE(got.find("that period has ended"), std::string::npos);
  EXPECT_TRUE(TempDirCwd::Exists("BULL.TXT"));  // x under the scoreboard: quit with bulletins
}

class PlainLeagueScreen : public LeagueScreen {
 protected:
  PlainLeagueScreen() : LeagueScreen(/*ansi=*/false) {}
};

TEST_F(PlainLeagueScreen, APlainCallerGetsTheStandingsAsLinesOfPrintableText) {
  SetUpLeague("[play]\nplain = allow\n");
  PutStandings(TheClock().UnixSeconds());
  session_.CallerSends("LQx");
  EXPECT_TRUE(EndsSession([this] { GameShellAfterStartDoor(config_); }));
  const std::string got = session_.CallerReceived();
  EXPECT_NE(got.find(" 1. @X4F@CLS@Eve, 4750, FAR [2J BBS."), std::string::npos) << got;
  EXPECT_NE(got.find("All-time high: @X4F@CLS@Eve, 4750"), std::string::npos) << got;
  for (unsigned char c : got) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

TEST_F(LeagueScreen, WithoutALeagueTheMenusAreAsEver) {
  std::string got = Run("LzQx");  // L is any other key: the instructions
  EXPECT_EQ(got.find("<L>eague"), std::string::npos);
  EXPECT_EQ(got.find("ZAN LEAGUE"), std::string::npos);
  EXPECT_NE(got.find("How to play"), std::string::npos);
}

TEST_F(LeagueScreen, AnIncompleteSectionIsToldAndNoLeagueRuns) {
  // The bad address is on the third line, which the log must name. It is also dropped, so the
  // section counts as having none and a second message follows.
  TempDirCwd::Write("ZEDEZU.INI", "[league]\nname = QZL\naddress = nowhere\n");
  std::string got = Run("Qx");
  EXPECT_EQ(got.find("<L>eague"), std::string::npos);
  const std::string log = TempDirCwd::Read("ERROR.LOG");
  EXPECT_NE(log.find("ZEDEZU.INI line 3: [league] address: \"nowhere\" is no FidoNet address"), std::string::npos) << log;
  EXPECT_NE(log.find("[league] has no address"), std::string::npos) << log;
}

}  // namespace
