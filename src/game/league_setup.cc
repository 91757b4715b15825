#include "game/league_setup.h"

#include <ctime>

#include "devlib/clock.h"
#include "devlib/cp437.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "league/league_files.h"
#include "league/league_packet.h"
#include "termio/utf8.h"
#include "game/player_names.h"

LeagueSettings LeagueOf(const LeagueSection& section, const std::string& file, std::vector<std::string>* problems) {
  LeagueSettings s;
  std::vector<std::pair<const char*, std::string>> values = {
      {"name", section.name},         {"address", section.address},   {"board", section.board},
      {"coordinator", section.coordinator}, {"outbound", section.outbound}};
  for (const std::string& v : section.inbound) values.push_back({"inbound", v});
  for (const std::string& v : section.member) values.push_back({"member", v});
  std::string err;
  for (const auto& [key, value] : values) {
    if (value.empty()) continue;
    // Each value passed its own check as the file was read; only what
    // several lines make together (a member twice) can fail here.
    if (!SetLeagueValue(&s, key, value, &err)) problems->push_back(file + ": [league] " + key + ": " + err);
  }
  if (!s.present) return s;
  s.keyPath = section.key;
  for (const std::string& p : LeagueSettingsProblems(s)) problems->push_back(file + ": " + p);
  return s;
}

void AddLeagueResult(const LeagueSettings& league, const GameResult& result, FileContents* files,
                     std::string* notice) {
  if (result.finalScore <= 0) return;
  LeagueQueue queue;
  bool missing = false;
  const int64_t now = TheClock().UnixSeconds();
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
  r.board = league.address;
  r.seq = queue.nextSeq++;
  r.time = now;
  r.name = LeagueName(result.userName);
  r.score = static_cast<int>(result.finalScore);
  std::string why;
  if (!ValidLeagueName(r.name, &why)) r.name = "?";
  queue.results.push_back(r);
  files->push_back({kLeagueQueueFile, LeagueQueueText(queue)});
}

int ChangeQueuedName(const std::string& name, const std::string* newName, FileContents* files, std::string* err) {
  LeagueQueue queue;
  bool missing = false;
  if (!LoadLeagueQueue(&queue, &missing, err)) return 0;
  if (missing) return 0;
  int count = 0;
  std::vector<LeagueResult> kept;
  for (LeagueResult& r : queue.results) {
    if (!IsLeagueName(r.name, name)) {
      kept.push_back(r);
      continue;
    }
    ++count;
    if (newName) {
      r.name = LeagueName(*newName);
      kept.push_back(r);
    }
  }
  if (count == 0) return 0;
  queue.results = kept;
  files->push_back({kLeagueQueueFile, LeagueQueueText(queue)});
  return count;
}
