#include "tools/league_commands.h"

#include <cstdio>
#include <ctime>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/text.h"
#include "termio/utf8.h"
#include "league/league_files.h"
#include "league/league_keys.h"
#include "tools/league_mailer.h"
#include "tools/league_moderation.h"
#include "game/league_setup.h"
#include "game/web_scores.h"

namespace {

// The section of the run's settings file and, unless only the key is
// wanted, complete; what the league lacks stops the run.
bool LoadLeague(const GameRun& run, bool keyOnly, LeagueSettings* s) {
  std::vector<std::string> problems;
  *s = LeagueOf(run.settings.league, run.settingsFile, &problems);
  if (!s->present) {
    ToolFail(run.settingsFile + " has no [league] section");
    return false;
  }
  if (keyOnly) {
    problems.clear();
    if (!s->haveAddress) problems.push_back("[league] has no address");
    if (s->board.empty()) problems.push_back("[league] has no board");
  }
  for (const std::string& p : problems) ToolFail(p);
  return problems.empty();
}

int MakeKey(const LeagueSettings& s) {
  LeagueKey key;
  std::string err;
  if (!LoadLeagueKey(s.keyPath, true, &key, &err)) return ToolFail(err);
  std::printf("member = %s %s %s\n", AddressText(s.address).c_str(), PublicKeyText(key).c_str(), s.board.c_str());
  return 0;
}

int ShowStandings(const LeagueSettings& s, bool json) {
  LeagueStandings standings;
  std::string err;
  if (!LoadLeagueStandings(&standings, &err)) return ToolFail(err);
  const std::string text = json ? LeagueStandingsJson(s.name, standings)
                                : StandingsText(standings, s.name, TheClock().UnixSeconds());
  std::fputs(text.c_str(), stdout);
  return 0;
}

// The name padded to 26 characters (counted as UTF-8 characters).
std::string PaddedName(const std::string& name) {
  const size_t chars = Utf8Characters(name);
  return chars < 26 ? name + std::string(26 - chars, ' ') : name;
}

std::string EntryLine(const LeagueEntry& e) {
  char score[16];
  std::snprintf(score, sizeof score, "%5d", e.result.score);
  return PaddedName(e.result.name) + " " + score + "  " + e.boardName + " (" + AddressText(e.result.board) + ")";
}

}  // namespace

std::string StandingsText(const LeagueStandings& s, const std::string& league, int64_t now) {
  std::string out = "League " + league;
  if (s.version == 0) return out + ": no standings yet\n";
  out += ", standings version " + std::to_string(s.version) + " of " + UtcText(s.made) + "\n";
  out += "Period " + PeriodStartText(s.period) + " to " + PeriodEndText(s.period);
  if (PeriodOf(now) != s.period) out += " (ended; newer standings have not arrived yet)";
  out += "\n";
  for (size_t i = 0; i < s.top.size(); ++i) {
    char rank[24];
    std::snprintf(rank, sizeof rank, "%2zu. ", i + 1);
    out += rank + EntryLine(s.top[i]) + "\n";
  }
  if (s.top.empty()) out += "No results in this period yet\n";
  out += "Previous period's best: " + (s.previousBest ? EntryLine(*s.previousBest) : std::string("none")) + "\n";
  out += "All-time high: " +
         (s.allTime ? EntryLine(*s.allTime) + " on " + UtcText(s.allTime->result.time).substr(0, 10)
                    : std::string("none")) +
         "\n";
  return out;
}

// Each command: its league settings loaded (the key alone needs less),
// then its run.
int LeagueKeyCommand(const ToolLine&, GameRun& run) {
  LeagueSettings s;
  return LoadLeague(run, true, &s) ? MakeKey(s) : 1;
}

int LeagueStandingsCommand(const ToolLine& line, GameRun& run) {
  LeagueSettings s;
  return LoadLeague(run, false, &s) ? ShowStandings(s, line.json) : 1;
}

int LeagueInCommand(const ToolLine&, GameRun& run) {
  LeagueSettings s;
  return LoadLeague(run, false, &s) ? LeagueIn(s, TheClock().UnixSeconds(), stdout, stderr) : 1;
}

int LeagueOutCommand(const ToolLine&, GameRun& run) {
  LeagueSettings s;
  return LoadLeague(run, false, &s) ? LeagueOut(s, TheClock().UnixSeconds(), stdout, stderr) : 1;
}

int LeagueRetryCommand(const ToolLine&, GameRun& run) {
  LeagueSettings s;
  return LoadLeague(run, false, &s) ? LeagueRetry(s, TheClock().UnixSeconds(), stdout, stderr) : 1;
}

int LeagueModerationCommand(const ToolLine& line, GameRun& run) {
  LeagueModeration moderation;
  std::string err;
  if (!ParseModeration(line.tool, line.args, &moderation, &err)) return ToolFail(err);
  LeagueSettings s;
  return LoadLeague(run, false, &s) ? ModerateLeague(s, moderation, TheClock().UnixSeconds(), stdout, stderr) : 1;
}
