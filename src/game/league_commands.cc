#include "game/league_commands.h"

#include <cstdio>
#include <ctime>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/text.h"
#include "records/door_config.h"
#include "door/start_door.h"
#include "league/league_files.h"
#include "league/league_keys.h"
#include "game/league_mailer.h"
#include "game/league_moderation.h"
#include "game/league_setup.h"
#include "game/score_followers.h"
#include "game/settings_file.h"
#include "game/web_scores.h"

namespace {

struct LeagueCommand {
  std::string option;
  bool json = false;
  std::vector<std::string> args;  // a moderation command's own words
};

// What the tool could not do may quote a file, a setting or a name: its
// control bytes are shown.
int Fail(const std::string& text) {
  std::fprintf(stderr, "zedezu: %s\n", ShownText(text).c_str());
  return 1;
}

bool ParseCommand(const std::vector<std::string>& words, LeagueCommand* c, std::string* err) {
  c->option = words[0];
  if (words.size() < 2) {
    *err = c->option + " needs the configuration file: zedezu " + c->option + " CONFIG";
    return false;
  }
  // The board's name (for the web files) from the configuration, as the
  // door reads it.
  TextReader config;
  if (!ReadConfigHead(words[1], &config, err)) return false;
  config.Close();
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--json" && c->option == "--league") {
      c->json = true;
    } else if (UpperCase(w.substr(0, 4)) == "INI=" && w.size() > 4) {
      doorConfig.settingsPath = w.substr(4);
    } else if (IsModerationOption(c->option)) {
      c->args.push_back(w);
    } else {
      *err = "unknown word after the configuration file: " + w;
      return false;
    }
  }
  return true;
}

// The section read and, unless only the key is wanted, complete.
// The settings file's findings are told (the door would tell them too);
// only what the league lacks stops the run.
bool LoadLeague(bool keyOnly, LeagueSettings* s) {
  std::vector<std::string> findings, problems;
  LoadSettings(&settings, &findings);
  FollowScoreChanges();
  for (const std::string& f : findings) std::fprintf(stderr, "zedezu: %s\n", f.c_str());
  *s = LeagueOf(settings.league, SettingsFileName(), &problems);
  if (!s->present) {
    Fail(SettingsFileName() + " has no [league] section");
    return false;
  }
  if (keyOnly) {
    problems.clear();
    if (!s->haveAddress) problems.push_back("[league] has no address");
    if (s->board.empty()) problems.push_back("[league] has no board");
  }
  for (const std::string& p : problems) Fail(p);
  return problems.empty();
}

int MakeKey(const LeagueSettings& s) {
  LeagueKey key;
  std::string err;
  if (!LoadLeagueKey(s.keyPath, true, &key, &err)) return Fail(err);
  std::printf("member = %s %s %s\n", AddressText(s.address).c_str(), PublicKeyText(key).c_str(), s.board.c_str());
  return 0;
}

int ShowStandings(const LeagueSettings& s, bool json) {
  LeagueStandings standings;
  std::string err;
  if (!LoadLeagueStandings(&standings, &err)) return Fail(err);
  const std::string text = json ? LeagueStandingsJson(s.name, standings)
                                : StandingsText(standings, s.name, TheClock().UnixSeconds());
  std::fputs(text.c_str(), stdout);
  return 0;
}

// The name padded to 26 characters (counted as UTF-8 characters).
std::string PaddedName(const std::string& name) {
  size_t chars = 0;
  for (unsigned char c : name) chars += (c & 0xC0) != 0x80 ? 1 : 0;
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

std::optional<int> RunLeagueOption(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  const std::string& o = words[0];
  if (o != "--league-key" && o != "--league-in" && o != "--league-out" && o != "--league" &&
      o != "--league-retry" && !IsModerationOption(o))
    return std::nullopt;
  DefineDoorWindows();
  LeagueCommand c;
  LeagueModeration moderation;
  std::string err;
  if (!ParseCommand(words, &c, &err)) return Fail(err);
  if (IsModerationOption(o) && !ParseModeration(o, c.args, &moderation, &err)) return Fail(err);
  LeagueSettings s;
  if (!LoadLeague(o == "--league-key", &s)) return 1;
  const int64_t now = TheClock().UnixSeconds();
  if (o == "--league-key") return MakeKey(s);
  if (o == "--league") return ShowStandings(s, c.json);
  if (o == "--league-in") return LeagueIn(s, now, stdout, stderr);
  if (o == "--league-retry") return LeagueRetry(s, now, stdout, stderr);
  if (IsModerationOption(o)) return ModerateLeague(s, moderation, now, stdout, stderr);
  return LeagueOut(s, now, stdout, stderr);
}
