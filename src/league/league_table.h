// The coordinator's record of a league: which results of each board it has
// counted, the best of each league period and the all-time high. Results are
// merged by (board, seq): one that arrives again counts once, and the
// standings are the same whatever order the results came in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "league/league_data.h"

class LeagueTable {
 public:
  // Counts a result unless its (board, seq) was counted before; true when it
  // was new.
  bool Add(const LeagueEntry& entry);
  bool Seen(const FidoAddress& board, uint64_t seq) const;
  // Counts a result as seen without ranking it (a name kept out of the
  // league); true when it was new.
  bool Withhold(const LeagueResult& result);

  // The sysop's moderation, each answering how many entries it changed:
  // takes out every entry `matches` picks (an all-time high among them goes
  // to the best entry left), or gives each of them the name `name` (UTF-8).
  int RemoveIf(const std::function<bool(const LeagueEntry&)>& matches);
  int RenameIf(const std::function<bool(const LeagueEntry&)>& matches, const std::string& name);

  // The standings of the period `period` (the current one): its top ten, the
  // best of the period before, the all-time high. Version and time are the
  // caller's.
  LeagueStandings Standings(int period) const;
  // Forgets the tables of periods before `period` - 1 (the all-time high
  // keeps what they held).
  void ForgetBefore(int period);

  nlohmann::json ToJson() const;
  bool FromJson(const nlohmann::json& j, std::string* err);

  // What the coordinator sends: the standings' version and, per member, the
  // version last handed to the mailer for it.
  uint64_t version = 0;
  int period = kFirstPeriod;
  std::map<FidoAddress, uint64_t> sent;
  // The names the sysop keeps out of the league (each as the game's layer
  // keys a name, in capitals): results under them are withheld.
  std::set<std::string> barred;

 private:
  // Per board, the counted numbers as ranges first -> last.
  std::map<FidoAddress, std::map<uint64_t, uint64_t>> seen_;
  std::map<int, std::vector<LeagueEntry>> periods_;  // each at most ten, in order
  std::optional<LeagueEntry> allTime_;
};
