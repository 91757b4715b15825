#include "game/score_followers.h"

#include "game/league_setup.h"
#include "game/score_listener.h"

namespace {

// The web files of the [web] section, made from every change. Which keys
// may be written is judged once, when the run registers the listener (it
// looks at the files of every key and every guarded file); a key left out
// is told at the first change, not at every one.
class WebFiles : public ScoreListener {
 public:
  void Follow(const WebSetup& s) {
    setup = s;
    untold.clear();
    targets = WritableWebFiles(setup.web, setup.guarded, &untold);
    names.clear();
    for (const WebTarget& t : targets) names.push_back(t.name);
  }
  std::vector<std::string> ShownFiles() const override { return names; }
  void ScoresChanged(const ScoreRecords& records, const LeagueStandings* standings, FileContents* files,
                     std::vector<std::string>* problems) override {
    problems->insert(problems->end(), untold.begin(), untold.end());
    untold.clear();
    AddWebFiles(setup, targets, records, files, problems, standings);
  }

 private:
  WebSetup setup;
  std::vector<WebTarget> targets;
  std::vector<std::string> names, untold;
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
  web.Follow(setup);
  if (!league) {
    SetScoreListeners({&web});
    return;
  }
  queue.league = *league;
  SetScoreListeners({&web, &queue});
}
