// Those who follow the changes of the score set: the score store hands each
// change to the listeners the run has registered, and writes what they add
// with the score files as one change. The store knows none of them.
#pragma once

#include <string>
#include <vector>

#include "devlib/file_set.h"
#include "league/league_data.h"
#include "game/game_result.h"
#include "game/score_records.h"

class ScoreListener {
 public:
  virtual ~ScoreListener() = default;

  // The files it shows the scores in (none when it shows them nowhere): a
  // change a killed node left unfinished is completed with them, and the
  // temporary files of their folders are removed.
  virtual std::vector<std::string> ShownFiles() const { return {}; }

  // A game's result is about to be recorded: files that belong to the same
  // change (written with the score files or not at all). *notice, when set,
  // goes to the sysop.
  virtual void ResultRecorded(const GameResult& /*result*/, FileContents* /*files*/, std::string* /*notice*/) {}

  // Any change, with the records as the change leaves them (and the league's
  // standings when those change too): the files shown from them, added to
  // *files; what keeps one from being made goes to *problems, for the sysop.
  // They are written with the change; when that cannot be, the score files
  // are written alone and each shown file on its own.
  virtual void ScoresChanged(const ScoreRecords& /*records*/, const LeagueStandings* /*standings*/,
                             FileContents* /*files*/, std::vector<std::string>* /*problems*/) {}
};

// The listeners of this run, in the order they are told. The store keeps
// the pointers; the run keeps the listeners alive while it changes scores.
void SetScoreListeners(const std::vector<ScoreListener*>& listeners);
const std::vector<ScoreListener*>& ScoreListeners();
