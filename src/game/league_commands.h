// The league's command lines, each run in the door directory with the
// configuration file: --league-key, --league-in, --league-out and --league
// (with --json). The league's settings are the [league] section of the
// settings file (INI=path after CONFIG names another than ZEDEZU.INI).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "league/league_data.h"

// Runs one of them when the words ask for it and answers its exit status.
std::optional<int> RunLeagueOption(const std::vector<std::string>& words);

// The standings as --league prints them (UTF-8).
std::string StandingsText(const LeagueStandings& standings, const std::string& league, int64_t now);
