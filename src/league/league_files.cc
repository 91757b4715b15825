/*
 * Loads the league's queue, standings and table from their JSON files and makes the text to be
 * saved, leaving the writing to the caller. A load goes through ReadJson, which tells a missing
 * file from a damaged one, and then through the type's own reader. A missing file is a fresh start
 * and not an error; a damaged one gives false with the file's name in the reason.
 */
#include "league/league_files.h"

#include <nlohmann/json.hpp>

#include "devlib/dos.h"
#include "devlib/files.h"

using nlohmann::json;

namespace {

constexpr size_t kLeagueFileMax = 64 * 1024 * 1024;

// The replace handler puts a substitute character for bytes that are not UTF-8, where the default
// would throw.
std::string Dump(const json& j) { return j.dump(1, ' ', false, json::error_handler_t::replace) + "\n"; }

// The file's JSON; *missing when there is no file.
bool ReadJson(const std::string& name, json* j, bool* missing, std::string* err) {
  *missing = !FileIsThere(name);
  // Success with *j left null, so callers must look at *missing before they use it.
  if (*missing) return true;
  std::string text;
  if (!ReadWholeFile(name, &text, err, kLeagueFileMax)) return false;
  *j = json::parse(text, nullptr, false);
  // The parser is told not to throw and marks bad input as discarded instead.
  if (j->is_discarded()) {
    *err = name + " is not JSON (damaged)";
    return false;
  }
  return true;
}

// Callers pass *err as both the reason and the output. That works because the joined text is
// complete before it is assigned.
bool Damaged(const std::string& name, const std::string& why, std::string* err) {
  *err = name + ": " + why;
  return false;
}

}  // namespace

LeagueQueue FreshLeagueQueue(int64_t utcSeconds) {
  LeagueQueue q;
  // Numbering starts at the clock times 1000: second 1700000000 gives 1700000000000. A queue begun
  // later thus starts above an earlier one's numbers as long as fewer than 1000 a second were
  // used. A time of 0 or less counts as 1.
  q.nextSeq = q.nextPacket = static_cast<uint64_t>(utcSeconds > 0 ? utcSeconds : 1) * 1000;
  return q;
}

bool LoadLeagueQueue(LeagueQueue* queue, bool* missing, std::string* err) {
  json j;
  if (!ReadJson(kLeagueQueueFile, &j, missing, err)) return false;
  *queue = LeagueQueue{};
  if (*missing) return true;
  // at() throws for a missing member and UnsignedOf for a wrong value; both end as a damaged file.
  // The queue may be partly filled by then.
  try {
    if (!MemberIs(j, "format", "zedezu-league-queue"))
      return Damaged(kLeagueQueueFile, "not a league queue", err);
    queue->nextSeq = UnsignedOf(j.at("next_seq"));
    queue->nextPacket = UnsignedOf(j.at("next_packet"));
    for (const json& r : j.at("results")) {
      LeagueResult result;
      if (!ResultFromJson(r, &result, err)) return Damaged(kLeagueQueueFile, *err, err);
      queue->results.push_back(result);
    }
  } catch (const json::exception& e) {
    return Damaged(kLeagueQueueFile, e.what(), err);
  }
  return true;
}

std::string LeagueQueueText(const LeagueQueue& queue) {
  json results = json::array();
  for (const LeagueResult& r : queue.results) results.push_back(ResultJson(r));
  return Dump({{"format", "zedezu-league-queue"},
               {"version", 1},
               {"next_seq", queue.nextSeq},
               {"next_packet", queue.nextPacket},
               {"results", results}});
}

// Has no flag for a missing file: the standings then keep version 0, which means none yet.
bool LoadLeagueStandings(LeagueStandings* standings, std::string* err) {
  json j;
  bool missing = false;
  *standings = LeagueStandings{};
  if (!ReadJson(kLeagueStandingsFile, &j, &missing, err)) return false;
  if (missing) return true;
  // MemberIs answers no for anything but an object, so the member access below cannot meet another
  // type.
  if (!MemberIs(j, "format", "zedezu-league-standings") || !j.contains("standings"))
    return Damaged(kLeagueStandingsFile, "not league standings", err);
  if (!StandingsFromJson(j["standings"], standings, err)) return Damaged(kLeagueStandingsFile, *err, err);
  return true;
}

// The league's name is written into the file, but LoadLeagueStandings does not read it back.
std::string LeagueStandingsText(const LeagueStandings& standings, const std::string& league) {
  return Dump({{"format", "zedezu-league-standings"},
               {"version", 1},
               {"league", league},
               {"standings", StandingsJson(standings)}});
}

bool LoadLeagueTable(LeagueTable* table, std::string* err) {
  json j;
  bool missing = false;
  *table = LeagueTable{};
  if (!ReadJson(kLeagueTableFile, &j, &missing, err)) return false;
  if (missing) return true;
  // The table judges its own document; only the file's name is added to its reason here.
  if (!table->FromJson(j, err)) return Damaged(kLeagueTableFile, *err, err);
  return true;
}

std::string LeagueTableText(const LeagueTable& table) { return Dump(table.ToJson()); }
