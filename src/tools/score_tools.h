// The sysop's score tools, run from the door directory with the
// configuration file as the door takes it:
//   zedezu --scores CONFIG [--json]        the scoreboard as text or JSON
//   zedezu --reset-scores CONFIG [--all] [--dry-run]
//                                          the top ten afresh, after a backup
//   zedezu --restore-scores CONFIG BACKUP  a backup put back, after a backup
//   zedezu --write-web CONFIG              the web files and bulletins now
//   zedezu --rename-player CONFIG OLD NEW  a name changed in every record
//   zedezu --remove-player CONFIG NAME     a name taken out of every record
// INI=path may follow CONFIG as for the door. Each works under the score
// lock and replaces the files as one change; the web files and the
// bulletins are rewritten after a change. Exit status 0, or 1 with a
// message on standard error.
#pragma once

#include <string>

#include "game/game_run.h"
#include "game/score_files.h"
#include "tools/tool_line.h"

// The tools, each on its line with the run loaded as the door loads it (the
// configuration: the board's name, the bulletins; today's day; the settings
// file; the league the scores are shown with; the score listeners); each
// answers its exit status. ChangeName is --rename-player and
// --remove-player.
int ShowScores(const ToolLine& line, GameRun& run);
int ResetScores(const ToolLine& line, GameRun& run);
int RestoreScores(const ToolLine& line, GameRun& run);
int WriteWeb(const ToolLine& line, GameRun& run);
int ChangeName(const ToolLine& line, GameRun& run);

// The edits themselves. Names are compared without regard to case; each
// answers how many records it changed.
int RenameInRecords(ScoreRecords* records, const std::string& oldName, const std::string& newName);
// The entries of the name leave the top ten and the rest move up; a high the
// name holds goes back to nobody's.
int RemoveFromRecords(ScoreRecords* records, const std::string& name);
// The top ten as placeholders (the period's end stays); with `all` the two
// highs too, dated today.
void ResetRecords(ScoreRecords* records, bool all);
