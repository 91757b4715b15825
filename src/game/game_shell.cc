#include "game/game_shell.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/input.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/status_line.h"
#include "termio/sysop_keys.h"
#include "door/close_door.h"
#include "door/start_door.h"
#include "game/game_config.h"
#include "game/game_state.h"
#include "game/games_limit.h"
#include "game/hidden_code.h"
#include "game/play_game.h"
#include "game/program_options.h"
#include "game/score_files.h"
#include "game/settings_file.h"
#include "game/scoreboard.h"
#include "game/screens.h"

namespace {

constexpr char kEnter = '\r';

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

ShellPoint SelectPrompt(ShellPrompt prompt) {
  NewLines(1);
  PrintText("@X6F SELECT: <S>coreboard..<P>lay..<Q>uit @X07", 0);
  return DispatchKey(prompt, WaitMenuKey());
}

ShellPoint MainMenu() {
  PrintText("@X0E Menu Options: <I>nstructions or <P>lay or <S>coreboard or <Q>uit... @X0B", 0);
  return DispatchKey(ShellPrompt::kMainMenu, WaitMenuKey());
}

[[noreturn]] void Closing() {
  ShowClosingScreen();
  CloseDoor();
}

void SetKitVariables() {
  callerInfo.ansi = 1;
  inputState.upperCaseInput = 1;
  doorConfig.networkMode = 0;
  callerInfo.pageBell = 0;
  kitTexts.missingFileText = "File Not Found...";
  kitTexts.closingLine1 = "Thank you for using QOR Software...";
  kitTexts.closingLine2 =
      "Returning " + callerInfo.userName + " to the " + doorConfig.boardName + "...";
}

void ReportConfigProblems(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) {
    ShowSysopNotice(p);
    LogGameError(p);
  }
}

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
  double idleDeadline = TheClock().MonotonicSeconds() + inputState.keyboardTimeout;
  for (;;) {
    std::string key = WaitKey(std::min(idleDeadline, NextMinuteBoundary()));
    // The sysop's function keys work at the menus as they do at the kit's
    // prompts; they are not menu choices.
    if (key.size() == 2 && key[0] == '\0') {
      SysopKey(key, idleDeadline);
      continue;
    }
    if (!key.empty()) return key;
    CheckCallerTime(idleDeadline);
    DrawStatusLine();
  }
}

void RunShellFrom(ShellPoint point) {
  for (;;) {
    switch (point) {
      case ShellPoint::kInstructions:
        ShowInstructions();
        point = SelectPrompt(ShellPrompt::kAfterInstructions);
        break;
      case ShellPoint::kStartGame:
        switch (PlayGame()) {
          case GameEnd::kRecorded:
            point = SelectPrompt(ShellPrompt::kAfterGame);
            break;
          case GameEnd::kQuit:
          case GameEnd::kLimitReached:
            point = ShellPoint::kClosing;
            break;
        }
        break;
      case ShellPoint::kScoreboard:
        ShowScoreboard();
        point = SelectPrompt(ShellPrompt::kUnderScoreboard);
        break;
      case ShellPoint::kQuitWithBulletins:
        WriteBulletins();
        Closing();
      case ShellPoint::kClosing:
        Closing();
    }
  }
}

void GameShellAfterStartDoor() {
  kitTexts.doorName = kDoorName;
  kitTexts.doorVersion = kDoorVersion;
  std::vector<std::string> configProblems;
  ReadGameConfig(ConfigFile(), gameConfig, &configProblems);
  ClearScreen();
  ConfigFile().Close();
  if (callerInfo.ansi == 0) {
    ShowAnsiRequired();
    Closing();
  }
  SetKitVariables();
  const std::string date = TheClock().DateText();
  gameShellState.dayOfMonth = TextValue(date.substr(3, 2));
  gameShellState.errorLogHeader = BuildErrorLogHeader(date, TheClock().TimeText(), callerInfo.userName);
  ReportConfigProblems(configProblems);
  std::vector<std::string> settingsFindings;
  LoadSettings(&settings, &settingsFindings);
  ReportConfigProblems(settingsFindings);
  gameConfig.gamesPerRun = BoundGamesPerRun(gameConfig.gamesPerRun);
  std::string missing;
  if (!CheckRequiredFiles(&missing)) {
    ShowFinalNotice("Missing " + missing + " in the door directory; see ERROR.LOG.");
    LogSetupError();
    CloseDoor();
  }
  if (FileExists("ZEDEZU.SCO") == 0) CreateScoreFiles();
  CheckScorePeriod();
  ShowTitleScreen();
  gameShellState.gamesThisRun = 0;
  RunShellFrom(MainMenu());
}

void GameShell() {
  StartDoor();
  GameShellAfterStartDoor();
}

void GameShellResetForTests() {
  gameConfig = GameConfig{};
  gameShellState = GameShellState{};
  HiddenCodeResetForTests();
}
