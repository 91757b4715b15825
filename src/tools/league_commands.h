// The league's command lines, each run in the door directory with the
// configuration file: --league-key, --league-in, --league-out and --league
// (with --json). The league's settings are the [league] section of the
// settings file (INI=path after CONFIG names another than ZEDEZU.INI).
#pragma once

#include <cstdint>
#include <string>

#include "league/league_data.h"
#include "game/game_run.h"
#include "tools/tool_line.h"

// The commands, each on its line with the run loaded (the configuration's
// head, the settings file, the score listeners), each answering its exit
// status: --league-key, --league, --league-in,
// --league-out, --league-retry, and the coordinator's moderation (the
// command's word and its own words in the line).
int LeagueKeyCommand(const ToolLine& line, GameRun& run);
int LeagueStandingsCommand(const ToolLine& line, GameRun& run);
int LeagueInCommand(const ToolLine& line, GameRun& run);
int LeagueOutCommand(const ToolLine& line, GameRun& run);
int LeagueRetryCommand(const ToolLine& line, GameRun& run);
int LeagueModerationCommand(const ToolLine& line, GameRun& run);

// The standings as --league prints them (UTF-8).
std::string StandingsText(const LeagueStandings& standings, const std::string& league, int64_t now);
