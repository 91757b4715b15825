// The league's files as one state, loaded and saved under the score lock by
// every command that changes them (the mailer runs, the coordinator's
// moderation), and what the coordinator makes of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "league/league_files.h"
#include "league/league_settings.h"
#include "league/league_table.h"
#include "game/score_files.h"

// A line of a league command's report, flushed at once (a failure is
// ToolFail's, on the command's `errors`).
void LeagueLine(std::FILE* f, const std::string& text);

struct LeagueState {
  LeagueQueue queue;
  bool queueMissing = false;
  LeagueStandings standings;
  LeagueTable table;
};

// Begins a change under a hold of the score lock (an unfinished change is
// completed first); false, told on `errors`, when it cannot be.
bool TakeLeagueLock(const ScoreLockHold& hold, std::FILE* errors);
bool LoadLeagueState(LeagueState* state, int64_t now, std::string* err);
// The queue and the standings (and on the coordinator its table) replaced
// as one change, with the web files.
bool SaveLeagueState(const LeagueState& state, const LeagueSettings& settings, std::string* err);

// The coordinator counts a result: ranked, or withheld when its name is one
// the sysop keeps out. Adds to *added or *withheld when it was new.
void CountResult(const LeagueResult& result, const LeagueSettings& settings, LeagueTable* table, int* added,
                 int* withheld);

// New standings when the table changed or the period has turned: true when
// *standings was made afresh (with a new version).
bool RefreshStandings(LeagueTable* table, LeagueStandings* standings, bool changed, int64_t now);
