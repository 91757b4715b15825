// Score records and the four score files: the ten-day top ten (ZEDEZU.SCO and
// ZEDEZU.SCR), the previous period's best (ZEDEZU.HSW) and the all-time high
// (ZEDEZU.HSC). Changes are serialised between nodes by a lock and every file
// is replaced atomically.
#pragma once

#include <string>
#include <vector>

#include "devlib/file_set.h"
#include "game/game_result.h"
#include "game/score_lock.h"

struct ScoreEntry {
  std::string name;
  std::string scoreText;
  double scoreValue = 0;
};

struct AllTimeHigh {
  std::string name, scoreText, date;
};

struct PeriodHigh {
  std::string name, scoreText;
  double nextRollDay = 0;
};

struct ScoreRecords {
  ScoreEntry table[12];  // entries 1..11 (index 0 unused)
  AllTimeHigh allTimeHigh;
  PeriodHigh periodHigh;
};

extern ScoreRecords scoreRecords;

void LoadScoreFiles();
// The set-up check: what loading the score files would tell the sysop, one
// finding each (none when all four are sound), without telling it and
// without keeping copies of damaged files.
std::vector<std::string> ScoreFileFindings();
void CreateScoreFiles();
void CheckScorePeriod();
void RollScorePeriod();
void RecordGameResult(const GameResult& result);
// For other files changed with the score files (the league's): under a
// held score lock, completes what a killed node left unfinished (false with
// why when the lock is not held or that cannot be done), and replaces files
// as one change of the set.
bool BeginScoreFilesChange(const ScoreLockHold& hold, std::string* why);
bool ReplaceScoreFileSet(const FileContents& files, std::string* err);
