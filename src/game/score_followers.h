// The listeners a run of the door registers with the score store: the web
// files (and the league's standings on them), and, when the run has a league
// set up, the league's queue, which takes each scored game.
#pragma once

#include "league/league_settings.h"
#include "game/web_scores.h"

// Registers them, in place of any registered before: the web files made
// with `web` (copied; the default writes none), and the queue of `league`
// (copied), none when null.
void FollowScoreChanges(const WebSetup& web = {}, const LeagueSettings* league = nullptr);
