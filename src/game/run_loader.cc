#include "game/run_loader.h"

#include "devlib/clock.h"
#include "records/caller_info.h"
#include "termio/error_log.h"
#include "game/game_config.h"
#include "game/games_limit.h"
#include "game/league_setup.h"
#include "game/play_mode.h"
#include "game/score_files.h"
#include "game/score_followers.h"
#include "game/web_targets.h"

namespace {

void LoadToday(GameShellState* shell) {
  const std::string date = TheClock().DateText();
  shell->dayOfMonth = TextValue(date.substr(3, 2));
  shell->errorLogHeader = BuildErrorLogHeader(date, TheClock().TimeText(), callerInfo.userName);
  SetScoreStartDay(shell->dayOfMonth);
}

// A league runs when its section is complete; the scoreboard shows it only
// when nothing at all is amiss in the section.
void LoadLeague(GameRun* run, std::vector<std::string>* problems) {
  const LeagueSettings league = LeagueOf(run->settings.league, run->settingsFile, problems);
  if (league.present && LeagueSettingsProblems(league).empty()) run->league = league;
  if (league.present && problems->empty()) run->shownLeague = league.name;
}

}  // namespace

void LoadGameRun(const RunNeeds& needs, TextReader* config, const std::string& settingsPath, GameRun* run,
                 RunFindings* findings) {
  if (needs.gameConfig) {
    ReadGameConfig(*config, run->game, &findings->config);
    run->game.gamesPerRun = BoundGamesPerRun(run->game.gamesPerRun);
  }
  if (needs.today) LoadToday(&run->shell);
  run->settingsFile = SettingsFileName(settingsPath);
  if (needs.settings) {
    LoadSettings(settingsPath, &run->settings, &findings->settings);
    run->game.play = PlayOptionsOf(run->settings.play);
  }
  if (needs.league) LoadLeague(run, &findings->league);
  if (needs.scoreListeners) FollowScoreChanges(WebSetupOf(*run), run->League());
}

WebSetup WebSetupOf(const GameRun& run) {
  return WebSetup{run.settings.web, GuardedFiles(run.game, run.settingsFile), run.shownLeague};
}
