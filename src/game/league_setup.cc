#include "game/league_setup.h"

#include <ctime>

#include "devlib/cp437.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "league/league_files.h"
#include "league/league_packet.h"
#include "termio/utf8.h"

namespace {

LeagueSettings activeLeague;
bool haveLeague = false;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

LeagueSettings ReadLeagueSettings(const std::string& path, std::vector<std::string>* problems) {
  LeagueSettings settings;
  if (FileExists(path) == 0) return settings;
  TextReader reader;
  std::string err;
  if (!reader.Open(path, &err)) {
    problems->push_back(path + " cannot be read: " + err);
    return settings;
  }
  std::string line, section;
  for (int number = 1; reader.ReadLine(&line); ++number) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      section = Lower(Trim(t.substr(1, t.find(']') - 1)));
      continue;
    }
    if (section != "league") continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos || !SetLeagueValue(&settings, t.substr(0, eq), t.substr(eq + 1), &err))
      problems->push_back(path + " line " + std::to_string(number) + ": " +
                          (eq == std::string::npos ? "not a key = value line" : err));
  }
  if (settings.present)
    for (const std::string& p : LeagueSettingsProblems(settings)) problems->push_back(path + ": " + p);
  return settings;
}

const LeagueSettings* ActiveLeague() { return haveLeague ? &activeLeague : nullptr; }

void SetLeague(const LeagueSettings* settings) {
  haveLeague = settings != nullptr;
  activeLeague = settings ? *settings : LeagueSettings{};
}

void AddLeagueResult(const GameResult& result, FileContents* files, std::string* notice) {
  const LeagueSettings* league = ActiveLeague();
  if (!league || result.finalScore <= 0) return;
  LeagueQueue queue;
  bool missing = false;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::string err;
  if (!LoadLeagueQueue(&queue, &missing, &err)) {
    // A damaged queue is kept aside for the sysop; the new one numbers its
    // results from the time, past any the old one handed out.
    std::string contents, ignored;
    const std::string copy = std::string(kLeagueQueueFile) + ".BAD";
    bool kept = ReadWholeFile(kLeagueQueueFile, &contents, &ignored, kPacketBytesMax * 64) &&
                WriteFileAtomic(copy, contents, &ignored);
    *notice = err + "; the league's queue starts afresh" + (kept ? " (the old one is kept as " + copy + ")" : "");
    missing = true;
  }
  if (missing) queue = FreshLeagueQueue(now);
  LeagueResult r;
  r.board = league->address;
  r.seq = queue.nextSeq++;
  r.time = now;
  // At most 3 bytes of UTF-8 per CP437 character: 33 fit a league name.
  r.name = Cp437ToUtf8(BlankControls(Trim(result.userName)).substr(0, 33), false);
  r.score = static_cast<int>(result.finalScore);
  std::string why;
  if (!ValidLeagueName(r.name, &why)) r.name = "?";
  queue.results.push_back(r);
  files->push_back({kLeagueQueueFile, LeagueQueueText(queue)});
}
