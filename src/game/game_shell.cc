#include "game/game_shell.h"

#include <algorithm>
#include <ctime>
#include <array>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/directory_glance.h"
#include "devlib/dos.h"
#include "devlib/idle.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/key_wait.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "termio/status_line.h"
#include "door/close_door.h"
#include "door/start_door.h"
#include "game/door_version.h"
#include "game/game_config.h"
#include "game/game_run.h"
#include "game/hidden_code.h"
#include "game/league_screen.h"
#include "game/play_game.h"
#include "game/play_mode.h"
#include "game/run_loader.h"
#include "game/score_files.h"
#include "game/scoreboard.h"
#include "game/screens.h"

namespace {


// Where each key leads from each prompt: Enter/P, Q, S, any other key.
struct DispatchRow {
  ShellPoint play, quit, scoreboard, other;
};

constexpr std::array<DispatchRow, 4> kDispatch = {{
    // main menu
    {ShellPoint::kStartGame, ShellPoint::kClosing, ShellPoint::kScoreboard,
     ShellPoint::kInstructions},
    // after the instructions
    {ShellPoint::kStartGame, ShellPoint::kQuitWithBulletins, ShellPoint::kScoreboard,
     ShellPoint::kStartGame},
    // after a game
    {ShellPoint::kStartGame, ShellPoint::kQuitWithBulletins, ShellPoint::kScoreboard,
     ShellPoint::kScoreboard},
    // under the scoreboard
    {ShellPoint::kStartGame, ShellPoint::kQuitWithBulletins, ShellPoint::kScoreboard,
     ShellPoint::kQuitWithBulletins},
}};

// With a league set up, "L" shows its standings and the caller is back at
// the prompt, drawn again; the prompts name the key only then.
std::string LeagueChoice(const GameRun& run, const char* separator) {
  return run.league ? std::string("<L>eague") + separator : "";
}

bool ShowLeagueFor(const GameRun& run, const std::string& key) {
  if (!run.league || (key != "L" && key != "l")) return false;
  ShowLeagueScreen(run.league->name, TheClock().UnixSeconds());
  return true;
}

// The switch between the board and plain text answers at every prompt; the
// prompt is shown again after it.
ShellPoint SelectPrompt(const GameRun& run, ShellPrompt prompt) {
  for (;;) {
    NewLines(1);
    const std::string choices = LeagueChoice(run, "..") + SwitchKeyChoice(run.game.play, "..");
    PrintText("@X6F SELECT: <S>coreboard..<P>lay.." + choices + "<Q>uit @X07", 0);
    const std::string key = WaitMenuKey();
    if (ShowLeagueFor(run, key)) continue;
    if (!SwitchPlayMode(run.game.play, key)) return DispatchKey(prompt, key);
  }
}

// The menu line, the choices of the settings file's sections among its own;
// with them all it keeps to one line of 79 by a shorter caption.
std::string MainMenuText(const std::string& extraChoices) {
  if (extraChoices.empty())
    return "@X0E Menu Options: <I>nstructions or <P>lay or <S>coreboard or <Q>uit... @X0B";
  const std::string choices = "<I>nstructions, <P>lay, <S>coreboard, " + extraChoices + "<Q>uit... ";
  const std::string caption = choices.size() + 15 <= 79 ? " Menu Options: " : " Menu: ";
  return "@X0E" + caption + choices + "@X0B";
}

// `whileTheCallerReads`, when given, runs once the first menu has gone out
// and before its key is waited for.
ShellPoint MainMenu(const GameRun& run, void (*whileTheCallerReads)() = nullptr) {
  for (;;) {
    PrintText(MainMenuText(LeagueChoice(run, ", ") + SwitchKeyChoice(run.game.play, ", ")), 0);
    if (whileTheCallerReads) {
      SendWrittenNow();
      whileTheCallerReads();
      whileTheCallerReads = nullptr;
    }
    const std::string key = WaitMenuKey();
    if (ShowLeagueFor(run, key)) continue;
    if (!SwitchPlayMode(run.game.play, key)) return DispatchKey(ShellPrompt::kMainMenu, key);
  }
}

[[noreturn]] void Closing() {
  ShowClosingScreen();
  CloseDoor();
}

void SetKitVariables() {
  // A caller who plays in plain text keeps the board's no-ANSI flag.
  if (!PlainText()) callerInfo.ansi = 1;
  inputState.upperCaseInput = 1;
  doorConfig.networkMode = 0;
  callerInfo.pageBell = 0;
  kitTexts.missingFileText = "File Not Found...";
  kitTexts.closingLine1 = "Thank you for using QOR Software...";
  kitTexts.closingLine2 =
      "Returning " + callerInfo.userName + " to the " + doorConfig.boardName + "...";
}

void ReportConfigProblems(const std::vector<std::string>& problems, const std::string& logHeader) {
  for (const std::string& p : problems) {
    ShowLoggedNotice(p, logHeader);
  }
}

// What the session loads, once the start has read the configuration's
// first four lines; a problem in the [league] section is told as a
// configuration problem is.
constexpr RunNeeds kSessionNeeds = {
    .gameConfig = true, .today = true, .settings = true, .league = true, .scoreListeners = true};

}  // namespace

ShellPoint DispatchKey(ShellPrompt prompt, const std::string& key) {
  const DispatchRow& row = kDispatch[static_cast<size_t>(prompt)];
  if (key.size() != 1) return row.other;
  switch (key[0]) {
    case kEnter:
    case 'P':
    case 'p':
      return row.play;
    case 'Q':
    case 'q':
      return row.quit;
    case 'S':
    case 's':
      return row.scoreboard;
    default:
      return row.other;
  }
}

std::string WaitMenuKey() {
  double idleDeadline = FullAllowance();
  // The sysop's function keys work at the menus as they do at the kit's
  // prompts (they are no menu choices), and the keyboard limit holds; no chat.
  KeyWaitLive live;
  live.sysopKeys = true;
  live.inactivity = &idleDeadline;
  return WaitForKey(kNoDeadline, live).key;
}

void RunShellFrom(GameRun& run, ShellPoint point) {
  for (;;) {
    switch (point) {
      case ShellPoint::kInstructions:
        ShowInstructions();
        point = SelectPrompt(run, ShellPrompt::kAfterInstructions);
        break;
      case ShellPoint::kStartGame:
        switch (PlayGame(run.game, &run.shell.gamesThisRun)) {
          case GameEnd::kRecorded:
            point = SelectPrompt(run, ShellPrompt::kAfterGame);
            break;
          case GameEnd::kQuit:
          case GameEnd::kLimitReached:
            point = ShellPoint::kClosing;
            break;
        }
        break;
      case ShellPoint::kScoreboard:
        ShowScoreboard();
        point = SelectPrompt(run, ShellPrompt::kUnderScoreboard);
        break;
      case ShellPoint::kQuitWithBulletins:
        WriteBulletins(run.game.plainBulletinPath, run.game.colourBulletinPath);
        Closing();
      case ShellPoint::kClosing:
        Closing();
    }
  }
}

void GameShellAfterStartDoor(TextReader& config) {
  kitTexts.doorName = kDoorName;
  kitTexts.doorVersion = kDoorVersion;
  // The settings come before the ANSI test: they say whether a caller
  // without ANSI may play in plain text.
  GameRun run;
  RunFindings findings;
  LoadGameRun(kSessionNeeds, &config, doorConfig.settingsPath, &run, &findings);
  // A caller without ANSI who may play in plain text gets plain text from
  // the first clear on.
  const bool turnedAway = callerInfo.ansi == 0 && !StartPlainPlay(run.game.play);
  // A screen too small for the board: plain text where it is allowed.
  if (callerInfo.ansi != 0 && callerInfo.smallScreen) StartPlainPlay(run.game.play);
  ClearScreen();
  config.Close();
  if (turnedAway) {
    ShowAnsiRequired();
    Closing();
  }
  SetKitVariables();
  ReportConfigProblems(findings.config, run.shell.errorLogHeader);
  ReportConfigProblems(findings.settings, run.shell.errorLogHeader);
  ReportConfigProblems(findings.league, run.shell.errorLogHeader);
  std::string missing;
  if (!CheckRequiredFiles(&missing)) {
    ShowFinalNotice("Missing " + missing + " in the door directory; see ERROR.LOG.");
    LogSetupError(run.shell.errorLogHeader);
    CloseDoor();
  }
  ShowTitleScreen();
  // The score files are made (in a new door directory) and the period is
  // checked once the caller has the title and the menu: nothing before them
  // waits on the disk. Nothing on either screen comes from the score files.
  RunShellFrom(run, MainMenu(run, [] {
    if (!FileIsThere("ZEDEZU.SCO")) CreateScoreFiles();
    CheckScorePeriod();
    // The start's one look at the door directory ends here.
    EndDirectoryGlance();
  }));
}

void GameShell(const std::vector<std::string>& words) {
  // The start looks for many names in the door directory, most of them not
  // there: one listing answers for all of them (see directory_glance.h),
  // until the first menu waits for its key.
  BeginDirectoryGlance();
  TextReader config;
  StartDoor(words, &config);
  GameShellAfterStartDoor(config);
}

void GameShellResetForTests() {
  EndDirectoryGlance();  // a session that ended before its first menu
  HiddenCodeResetForTests();
  ScoreFilesResetForTests();
}
