#include "game/run_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "devlib/text.h"
#include "game/score_listener.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr char kLeague[] =
    "[league]\nname = QZL\naddress = 1:1/2\nboard = HERE\ncoordinator = 1:1/1\noutbound = .\ninbound = .\n"
    "member = 1:1/1 s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgvs9aE= COORD\n";

// A door directory whose configuration goes on after line 4 with 25 games
// (10 once bounded) and two bulletins, and whose settings allow plain play
// and set up a league.
class RunLoader : public ::testing::Test {
 protected:
  RunLoader() { TempDirCwd::Write("ZEDEZU.INI", std::string("[play]\nplain = allow\n") + kLeague); }

  // What a load of `needs` put into the run, as one line.
  std::string Loaded(const RunNeeds& needs, const std::string& settingsPath = "") {
    TextReader config;
    config.OpenText("25\r\nP.TXT\r\nC.TXT\r\n");
    GameRun run;
    findings_ = RunFindings{};
    LoadGameRun(needs, &config, settingsPath, &run, &findings_);
    return "games " + Trim(NumberText(run.game.gamesPerRun)) + " " + run.game.plainBulletinPath + " " +
           run.game.colourBulletinPath + "; day " + Trim(NumberText(run.shell.dayOfMonth)) + " [" +
           run.shell.errorLogHeader + "]; " + run.settingsFile + (run.game.play.allowPlain ? " plain" : "") +
           "; league " + (run.league ? run.league->name : "-") + " shown " + run.shownLeague + "; listeners " +
           std::to_string(ScoreListeners().size());
  }

  TestSession session_{/*remote=*/false};
  TempDirCwd dir_;
  RunFindings findings_;
};

TEST_F(RunLoader, EachNeedLoadsItsPieceAndNoOther) {
  struct Case {
    const char* what;
    RunNeeds needs;
    const char* loaded;
  } cases[] = {
      {"nothing", {}, "games 0  ; day 0 []; ZEDEZU.INI; league - shown ; listeners 1"},
      {"lines 5 to 7", {.gameConfig = true}, "games 10 P.TXT C.TXT; day 0 []; ZEDEZU.INI; league - shown ; listeners 1"},
      {"today", {.today = true},
       "games 0  ; day 22 [******* 12-22-2026 12:00:00 JOHN SMITH]; ZEDEZU.INI; league - shown ; listeners 1"},
      {"the settings", {.settings = true}, "games 0  ; day 0 []; ZEDEZU.INI plain; league - shown ; listeners 1"},
      {"the league", {.settings = true, .league = true},
       "games 0  ; day 0 []; ZEDEZU.INI plain; league QZL shown QZL; listeners 1"},
      {"the listeners with the league's queue", {.settings = true, .league = true, .scoreListeners = true},
       "games 0  ; day 0 []; ZEDEZU.INI plain; league QZL shown QZL; listeners 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Loaded(c.needs), c.loaded);
    EXPECT_TRUE(findings_.config.empty() && findings_.settings.empty() && findings_.league.empty());
  }
}

// Each kind of finding in its own list: the sysop's commands tell the
// settings file's and leave the league's to the league's commands.
TEST_F(RunLoader, FindingsOfTheConfigurationTheSettingsAndTheLeagueApart) {
  TempDirCwd::Write("OTHER.INI", "[play]\nplain = maybe\n[league]\nname = QZL\n");
  TextReader config;  // nothing after line 4
  GameRun run;
  LoadGameRun({.gameConfig = true, .settings = true, .league = true}, &config, "OTHER.INI", &run, &findings_);
  EXPECT_EQ(run.settingsFile, "OTHER.INI");
  EXPECT_EQ(findings_.config.size(), 3u);
  ASSERT_EQ(findings_.settings.size(), 1u);
  EXPECT_NE(findings_.settings[0].find("OTHER.INI line 2: [play] plain"), std::string::npos) << findings_.settings[0];
  ASSERT_FALSE(findings_.league.empty());
  EXPECT_EQ(findings_.league[0], "OTHER.INI: [league] has no address");
  EXPECT_FALSE(run.league);
  EXPECT_EQ(run.shownLeague, "");
}

// A roster naming a board twice is a problem the league runs with (it is
// complete), but the scoreboard is shown without it, as it always was.
TEST_F(RunLoader, ALeagueWithAProblemRunsButIsNotShown) {
  TempDirCwd::Write("ZEDEZU.INI", std::string(kLeague) + "member = 1:1/1 s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgvs9aE= TWICE\n");
  EXPECT_EQ(Loaded({.settings = true, .league = true}),
            "games 0  ; day 0 []; ZEDEZU.INI; league QZL shown ; listeners 1");
  ASSERT_EQ(findings_.league.size(), 1u);
  EXPECT_NE(findings_.league[0].find("in the roster twice"), std::string::npos) << findings_.league[0];
}

}  // namespace
