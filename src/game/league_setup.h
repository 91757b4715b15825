// The league as this door run knows it: the [league] section of the settings
// file, typed, and the recording of a result into the league's queue.
#pragma once

#include <string>
#include <vector>

#include "devlib/file_set.h"
#include "league/league_settings.h"
#include "game/game_result.h"

#include "game/settings_file.h"

// The [league] section as read from the settings file, typed. A section that
// is there but lacks what a league needs gets one problem per thing missing
// (named after `file`); `present` tells whether there was a section at all.
LeagueSettings LeagueOf(const LeagueSection& section, const std::string& file, std::vector<std::string>* problems);

// Adds the result to the queue of `league` as one more file of the change
// that records it (files), when the game scored. A queue
// that cannot be read is set aside and started afresh; *notice says so.
void AddLeagueResult(const LeagueSettings& league, const GameResult& result, FileContents* files,
                     std::string* notice);

// The results still in the league's queue under `name` (CP437, compared as
// the score tools compare names): renamed to *newName, or taken out when
// newName is null. The new queue is one more file of the change (files).
// Answers how many results it changed; a queue that is not there changes
// nothing, and one that cannot be read changes nothing and sets *err.
int ChangeQueuedName(const std::string& name, const std::string* newName, FileContents* files, std::string* err);
