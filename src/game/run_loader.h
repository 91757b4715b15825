// The one loading of what a run's game works on, for the door session and
// the sysop's commands alike: each says what it needs, and gets a GameRun.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"
#include "game/game_run.h"
#include "game/web_scores.h"

// What a run needs loaded, loaded in this order.
struct RunNeeds {
  bool gameConfig = false;      // configuration lines 5 to 7, from the file open after line 4
  bool today = false;           // the day of the month (the score store is told it) and the ERROR.LOG header
  bool settings = false;        // the settings file, and the play options of its [play]
  bool league = false;          // the league of its [league]
  bool scoreListeners = false;  // the web files and the league's queue, registered with the score store
};

// What the loading found, for the sysop; each command tells them its way.
struct RunFindings {
  std::vector<std::string> config;    // lines 5 to 7
  std::vector<std::string> settings;  // the settings file's
  std::vector<std::string> league;    // what its [league] lacks
};

// Loads what `needs` names into *run. `config` is the configuration file
// open after its fourth line (read, not closed, when needs.gameConfig);
// `settingsPath` the settings file as INI= names it (empty: ZEDEZU.INI).
// Nothing stops a run: what is missing or unusable is a finding, and the
// run goes on without it.
void LoadGameRun(const RunNeeds& needs, TextReader* config, const std::string& settingsPath, GameRun* run,
                 RunFindings* findings);

// The web files as the run makes them: its [web], the files they must not
// replace, the league they show.
WebSetup WebSetupOf(const GameRun& run);
