// What one run of the door has set up for its game, made once at the start
// and handed to what needs it rather than kept in globals.
#pragma once

#include <optional>

#include "league/league_settings.h"

struct GameRun {
  // The league of this run: there when the settings file's [league] section
  // is complete.
  std::optional<LeagueSettings> league;

  const LeagueSettings* League() const { return league ? &*league : nullptr; }
};
