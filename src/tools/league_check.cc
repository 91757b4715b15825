#include "tools/league_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devlib/dos.h"
#include "league/league_keys.h"
#include "game/league_setup.h"

namespace {

void CheckFolder(const std::string& what, const std::string& folder, SetupReport* report) {
  const std::string path = ResolveName(folder);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    report->Warning("[league] " + what + " " + folder + " does not exist");
  } else if (access(path.c_str(), W_OK | X_OK) != 0) {
    report->Warning("[league] " + what + " " + folder + " takes no writes");
  } else {
    report->Ok("[league] " + what + " " + folder + " exists and takes writes");
  }
}

void CheckKey(const LeagueSettings& league, SetupReport* report) {
  if (FileExists(league.keyPath) == 0) {
    report->Warning("[league] key " + league.keyPath +
                    " is not there yet: zedezu --league-key CONFIG makes it and prints this board's member line");
    return;
  }
  LeagueKey key;
  std::string err;
  if (!LoadLeagueKey(league.keyPath, false, &key, &err)) {
    report->Warning("[league] " + err);
    return;
  }
  report->Ok("[league] key " + league.keyPath + " is private (only its owner may read it)");
  const LeagueMember* self = league.FindMember(league.address);
  if (self && self->publicKey != PublicKeyText(key))
    report->Warning("[league] the roster's key for this board (" + AddressText(league.address) + ") is not the key in " +
                    league.keyPath + "; the other boards refuse its packets");
}

void CheckRoster(const LeagueSettings& league, SetupReport* report) {
  const std::string count = std::to_string(league.members.size()) + " member line" +
                            (league.members.size() == 1 ? "" : "s");
  if (league.IsCoordinator()) {
    report->Ok("[league] this board is the league's coordinator; the roster has " + count);
    if (league.members.size() < 2) report->Warning("[league] the coordinator's roster lists no other board");
  } else {
    report->Ok("[league] this board is a member; the roster has " + count + ", the coordinator " +
               AddressText(league.coordinator) + " among them");
  }
}

}  // namespace

void CheckLeagueSetup(const Settings& read, const std::string& settingsFile, SetupReport* report) {
  std::vector<std::string> problems;
  const LeagueSettings league = LeagueOf(read.league, settingsFile, &problems);
  if (!league.present) return;
  for (const std::string& p : problems) report->Warning(p + "; the league is off");
  if (!problems.empty()) return;
  report->Ok("[league] " + league.name + ": this board is " + AddressText(league.address) + ", " + league.board);
  CheckFolder("outbound", league.outbound, report);
  for (const std::string& in : league.inbound) CheckFolder("inbound", in, report);
  CheckKey(league, report);
  CheckRoster(league, report);
}
