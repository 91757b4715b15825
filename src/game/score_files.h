// Score records and the four score files: the ten-day top ten (ZEDEZU.SCO and
// ZEDEZU.SCR), the previous period's best (ZEDEZU.HSW) and the all-time high
// (ZEDEZU.HSC). Changes are serialised between nodes by a lock and every file
// is replaced atomically.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "devlib/file_set.h"
#include "league/league_data.h"
#include "game/game_result.h"
#include "game/score_lock.h"
#include "game/score_records.h"

// Loads the four files into *records, the damage told to the sysop (each
// damaged file kept aside as found).
void LoadScoreFiles(ScoreRecords* records);
// The set-up check: what loading the score files would tell the sysop, one
// finding each (none when all four are sound), without telling it and
// without keeping copies of damaged files.
std::vector<std::string> ScoreFileFindings();
// The files of the score set (the four score files, the lock and its queue,
// the redo record) that are there but are no regular file: each a sentence
// naming it and what to do. While any is, no change of the scores can be
// made.
std::vector<std::string> UnusableScoreFiles();
// The changes below do nothing while UnusableScoreFiles finds a file; each
// such file is told to the sysop once per run of the door, not at each try.
void CreateScoreFiles();
void CheckScorePeriod();
// Whether the period of `high` (as read from ZEDEZU.HSW) has ended by the
// door's date, and the roll day of today's period: what CheckScorePeriod
// ends, told to the tools too.
bool PeriodHighEnded(const PeriodHigh& high, int* rollDay);
// The day of the month the run started on, given once by the run: a period
// the store starts afresh (the files created, a ZEDEZU.HSW rebuilt) ends on
// the roll day after it. Until it is given, the day counts as 0.
void SetScoreStartDay(double dayOfMonth);
// Tests: forget what has been told of unusable files, and the start day.
void ScoreFilesResetForTests();
void RollScorePeriod();
void RecordGameResult(const GameResult& result);
// For the league's files, changed with the score files: under a held score
// lock, completes what a killed node left unfinished (false with why when the
// lock is not held or that cannot be done), and replaces the league's files
// as one change of the set, with the files the listeners (score_listener.h)
// show from `standings`.
bool BeginScoreFilesChange(const ScoreLockHold& hold, std::string* why);
bool ReplaceLeagueFileSet(const FileContents& files, const LeagueStandings& standings, std::string* err);

// The sysop's tools. Each runs under the score lock, after an unfinished
// change has been completed.
// Loads the four files into *records without writing anything (the damage
// found goes to *findings); false with err when the lock is not had. A
// period that has ended (PeriodHighEnded) is ended in *records, as the next
// start would end it: the tools show and change what a caller will see.
bool ReadScoreFilesLocked(ScoreRecords* records, std::vector<std::string>* findings, std::string* err);
// Ends in *records a period that has ended (its best becomes the previous
// period's, the top ten placeholders), with a sentence for the sysop in
// *told when not null; false when the period goes on.
bool EndPeriodAsAStartWould(ScoreRecords* records, std::vector<std::string>* told);
// Loads the files as the door does (damage told to the sysop, the damaged
// file kept aside), lets `change` edit the records (and add files of its
// own to *more, such as the league's queue), and replaces the four files,
// those and the files the listeners add as one change. When `change`
// answers false (with err) nothing is written.
using ScoreChange = std::function<bool(ScoreRecords* records, FileContents* more, std::string* err)>;
bool ChangeScoreFiles(const ScoreChange& change, std::string* err);
// Loads the four score files of another folder (a backup) into *records
// without writing or telling anything: each file missing or damaged is one
// line of *findings. False (with err) when the folder cannot be entered, or
// the door directory not entered again.
bool LoadScoreFilesFrom(const std::string& folder, ScoreRecords* records, std::vector<std::string>* findings,
                        std::string* err);
// The files the listeners show the scores in (the web files), written now
// from the score files (and the league's standings) under the score lock.
bool WriteWebFilesNow(std::string* err);
