#include "game/score_followers.h"

#include "game/league_setup.h"
#include "game/score_listener.h"

namespace {

// The web files of the [web] section, made from every change.
class WebFiles : public ScoreListener {
 public:
  std::vector<std::string> ShownFiles() const override { return WebFileNames(setup); }
  void ScoresChanged(const ScoreRecords& records, const LeagueStandings* standings, FileContents* files,
                     std::vector<std::string>* problems) override {
    AddWebFiles(setup, records, files, problems, standings);
  }
  WebSetup setup;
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

void FollowScoreChanges(const WebSetup& setup, const LeagueSettings* league) {
  static WebFiles web;
  static LeagueQueueFollower queue;
  web.setup = setup;
  if (!league) {
    SetScoreListeners({&web});
    return;
  }
  queue.league = *league;
  SetScoreListeners({&web, &queue});
}
