#include "game/score_followers.h"

#include "game/league_setup.h"
#include "game/score_listener.h"
#include "game/web_scores.h"

namespace {

// The web files of the [web] section, made from every change.
class WebFiles : public ScoreListener {
 public:
  std::vector<std::string> ShownFiles() const override { return WebFileNames(); }
  void ScoresChanged(const ScoreRecords& records, const LeagueStandings* standings, FileContents* files,
                     std::vector<std::string>* problems) override {
    AddWebFiles(records, files, problems, standings);
  }
};

// The league's queue: a scored game is one more result of it, in the same
// change as the score files.
class LeagueQueueFollower : public ScoreListener {
 public:
  void ResultRecorded(const GameResult& result, FileContents* files, std::string* notice) override {
    AddLeagueResult(league, result, files, notice);
  }
  LeagueSettings league;
};

}  // namespace

void FollowScoreChanges(const LeagueSettings* league) {
  static WebFiles web;
  static LeagueQueueFollower queue;
  if (!league) {
    SetScoreListeners({&web});
    return;
  }
  queue.league = *league;
  SetScoreListeners({&web, &queue});
}
