// The listeners a run of the door registers with the score store: the web
// files (and the league's standings on them), and, when the run has a league
// set up, the league's queue, which takes each scored game.
#pragma once

#include "league/league_settings.h"

// Registers them, in place of any registered before; `league` (copied) is
// the run's league, none when null.
void FollowScoreChanges(const LeagueSettings* league = nullptr);
