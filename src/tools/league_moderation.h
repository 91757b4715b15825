// The coordinator's moderation of the league, run in its door directory
// with the configuration file:
//   zedezu --league-remove CONFIG NAME            a name's entries out, and
//                                                 the name kept out
//   zedezu --league-remove CONFIG --board ADDRESS one board's entries out
//   zedezu --league-rename CONFIG OLD NEW         a name changed in every entry
//   zedezu --league-allow CONFIG NAME             a name kept out let in again
// Each makes new standings at once (they go to the members at the next
// --league-out). Names are taken as the score tools take them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "league/league_settings.h"

struct LeagueModeration {
  enum class Kind { kRemove, kRemoveBoard, kRename, kAllow };
  Kind kind = Kind::kRemove;
  std::string option;         // the command's word, for messages
  std::string name, newName;  // CP437, as the door keeps a name
  std::string typed;          // the name as the sysop typed it
  FidoAddress board;
};

// Whether the word is one of the moderation commands.
bool IsModerationOption(const std::string& option);
// The command's own words (those after CONFIG that are no INI=); false with
// err when they do not fit it.
bool ParseModeration(const std::string& option, const std::vector<std::string>& args, LeagueModeration* m,
                     std::string* err);
// 0 when done, 1 with a message on `errors` otherwise (on a member board, a
// name or board that is in no entry, the lock).
int ModerateLeague(const LeagueSettings& settings, const LeagueModeration& m, int64_t now, std::FILE* out,
                   std::FILE* errors);
