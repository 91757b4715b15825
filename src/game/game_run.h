// What one run of the door (or of a sysop's command) has set up for its
// game, loaded once at the start (game/run_loader.h) and handed to what
// needs it rather than kept in globals.
#pragma once

#include <optional>
#include <string>

#include "league/league_settings.h"
#include "game/game_state.h"
#include "game/settings_file.h"

struct GameRun {
  // Configuration lines 5 to 7 and the settings file's [play].
  GameConfig game;
  // The games played so far, the day of the month at start-up, the
  // ERROR.LOG header.
  GameShellState shell;
  // The settings file's name (INI= as written, else ZEDEZU.INI) and what it
  // holds.
  std::string settingsFile;
  Settings settings;
  // The league of this run: there when the settings file's [league] section
  // is complete.
  std::optional<LeagueSettings> league;
  // The league the scoreboard is shown with (the web files, --scores): its
  // name when the section has no problem at all, else empty.
  std::string shownLeague;

  const LeagueSettings* League() const { return league ? &*league : nullptr; }
};
