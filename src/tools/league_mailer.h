// The mailer's side of the league, run by the board's events in the door
// directory: --league-in takes the packets the mailer received, --league-out
// hands the pending ones to it. One line per packet on standard output (a
// refusal on standard error and in ERROR.LOG); 0 when the run was done, 1
// when it could not be (settings, folders, the lock).
#pragma once

#include <cstdint>
#include <cstdio>

#include "league/league_settings.h"

// The folder a refused packet is moved to, in the door directory.
constexpr char kLeagueBadFolder[] = "league-bad";

int LeagueIn(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors);
// Reads the packets of league-bad again (after a roster change): each one
// taken now is counted and removed, each one refused again stays, one line
// each on standard output.
int LeagueRetry(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors);
int LeagueOut(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors);
