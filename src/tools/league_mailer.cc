#include "tools/league_mailer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/text.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "league/league_bso.h"
#include "league/league_files.h"
#include "league/league_keys.h"
#include "league/league_packet.h"
#include "game/game_config.h"
#include "tools/league_refused.h"
#include "game/score_files.h"
#include "game/score_lock.h"
#include "tools/league_state.h"
#include "tools/tool_line.h"

namespace {

bool EndsWithPacketSuffix(const std::string& name) {
  const std::string suffix = kPacketSuffix;
  if (name.size() <= suffix.size()) return false;
  std::string tail = name.substr(name.size() - suffix.size());
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == suffix;
}

// The packet files of the inbound folders, in name order within each.
bool ListPackets(const std::vector<std::string>& inbound, std::vector<std::string>* paths, std::string* err) {
  for (const std::string& name : inbound) {
    const std::string dir = ResolveName(name);
    DIR* d = opendir(dir.c_str());
    if (!d) {
      *err = "the inbound folder " + name + " cannot be read: " + std::strerror(errno);
      return false;
    }
    std::vector<std::string> found;
    while (dirent* e = readdir(d)) {
      std::string entry = e->d_name;
      if (entry[0] != '.' && EndsWithPacketSuffix(entry)) found.push_back(dir + "/" + entry);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    paths->insert(paths->end(), found.begin(), found.end());
  }
  return true;
}

// The coordinator's own results go straight into its table; *withheld
// counts those under a name kept out.
int MergeOwnQueue(const LeagueSettings& settings, LeagueQueue* queue, LeagueTable* table, int* withheld) {
  int added = 0;
  for (const LeagueResult& r : queue->results) CountResult(r, settings, table, &added, withheld);
  queue->results.clear();
  return added;
}

// The board's standings are a copy of the coordinator's (on the coordinator,
// made from its table): a damaged one is kept as ZEDEZU.LGS.BAD and removed,
// so that the run goes on and the next standings are taken. One that cannot
// even be copied stays, for the load that follows to report.
void SetAsideDamagedStandings(const std::string& logHeader, std::FILE* errors) {
  LeagueStandings standings;
  std::string err;
  if (LoadLeagueStandings(&standings, &err)) return;
  const std::string copy = std::string(kLeagueStandingsFile) + ".BAD";
  std::string contents, why;
  if (!ReadWholeFile(kLeagueStandingsFile, &contents, &why, kPacketBytesMax * 64) ||
      !WriteFileAtomic(copy, contents, &why) || unlink(ResolveName(kLeagueStandingsFile).c_str()) != 0)
    return;
  const std::string text = ShownText(err) + "; it is kept as " + copy + " and the next standings are taken";
  LeagueLine(errors, "zedezu: " + text);
  LogGameError(logHeader, "League: " + text);
}

// What one accepted packet changes; the line that says so.
std::string Apply(const LeaguePacket& p, const LeagueSettings& settings, LeagueState* s, bool* changed) {
  const std::string name = AddressText(p.from);
  if (p.kind == LeaguePacket::Kind::kResults) {
    int added = 0, withheld = 0;
    for (const LeagueResult& r : p.results) CountResult(r, settings, &s->table, &added, &withheld);
    *changed = *changed || added > 0 || withheld > 0;
    std::string line = Counted(p.results.size(), "result") + " from " + name + ", " + std::to_string(added) + " new";
    if (withheld > 0) line += ", " + std::to_string(withheld) + " set aside under a name kept out of the league";
    return line;
  }
  if (p.standings.version <= s->standings.version)
    return "standings version " + std::to_string(p.standings.version) + " from " + name +
           " dropped: this board has version " + std::to_string(s->standings.version);
  s->standings = p.standings;
  *changed = true;
  return "standings version " + std::to_string(p.standings.version) + " from " + name;
}

// The ERROR.LOG header of a run of the command `what`.
std::string LogHeader(const char* what) { return "******* " + UtcText(TheClock().UnixSeconds()) + " " + what; }

// The end of a run that took packets: on the coordinator its own results
// merged and new standings made when anything changed; the files saved; the
// packets taken removed.
int SaveTaken(const LeagueSettings& settings, LeagueState* state, bool changed,
              const std::vector<std::string>& taken, int64_t now, std::FILE* out, std::FILE* errors) {
  if (settings.IsCoordinator()) {
    int withheld = 0;
    bool merged = MergeOwnQueue(settings, &state->queue, &state->table, &withheld) > 0 || withheld > 0;
    if (withheld > 0)
      LeagueLine(out, "set aside " + Counted(static_cast<size_t>(withheld), "result") +
                    " of this board under a name kept out of the league");
    if (RefreshStandings(&state->table, &state->standings, changed || merged, now)) {
      changed = true;
      LeagueLine(out, "made standings version " + std::to_string(state->standings.version));
    }
  }
  std::string err;
  if (changed && !SaveLeagueState(*state, settings, &err)) return ToolFail("the league's files: " + err, errors);
  // Only once what they hold is safely in the files: a run killed before
  // finds them again and counts nothing twice.
  for (const std::string& path : taken) unlink(path.c_str());
  return 0;
}

}  // namespace

int LeagueIn(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors) {
  const std::string logHeader = LogHeader("--league-in");
  // The inbound is listed only under the lock: a run that waited for another
  // finds what that one left, not the packets it has taken meanwhile.
  ScoreLockHold hold(kLeagueQueueFile);
  if (!TakeLeagueLock(hold, errors)) return 1;
  std::vector<std::string> packets;
  std::string err;
  if (!ListPackets(settings.inbound, &packets, &err)) return ToolFail(err, errors);
  LeagueState state;
  SetAsideDamagedStandings(logHeader, errors);
  if (!LoadLeagueState(&state, now, &err)) return ToolFail(err, errors);
  bool changed = false;
  RefusedPackets refused(logHeader);
  refused.Load();
  std::vector<std::string> taken;
  for (const std::string& path : packets) {
    if (refused.ToldBefore(path)) continue;
    std::string file;
    LeaguePacket packet;
    std::string reason;
    if (!ReadWholeFile(path, &file, &reason, kPacketBytesMax)) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) continue;  // gone since the listing
      refused.SetAside(path, reason, errors);
      continue;
    }
    if (!OpenPacket(file, settings, now, &packet, &reason)) {
      refused.SetAside(path, reason, errors);
      continue;
    }
    LeagueLine(out, "took " + ShownText(BaseNameOf(path)) + ": " + Apply(packet, settings, &state, &changed));
    taken.push_back(path);
  }
  if (packets.empty()) LeagueLine(out, "nothing to take: no league packets in the inbound folders");
  if (refused.toldBefore() > 0)
    LeagueLine(out, std::to_string(refused.toldBefore()) + " refused packets left in the inbound were passed over (" +
                  kLeftInPlaceFile + ")");
  if (!refused.Save(&err)) LeagueLine(errors, "zedezu: " + err);
  return SaveTaken(settings, &state, changed, taken, now, out, errors);
}

int LeagueRetry(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors) {
  ScoreLockHold hold(kLeagueQueueFile);
  if (!TakeLeagueLock(hold, errors)) return 1;
  std::vector<std::string> packets;
  if (DIR* d = opendir(kLeagueBadFolder)) {
    while (dirent* e = readdir(d)) {
      // Any regular file: a name taken twice there got a number after it.
      const std::string path = std::string(kLeagueBadFolder) + "/" + e->d_name;
      struct stat st;
      if (e->d_name[0] != '.' && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) packets.push_back(path);
    }
    closedir(d);
  }
  std::sort(packets.begin(), packets.end());
  if (packets.empty()) LeagueLine(out, std::string("nothing to take again: ") + kLeagueBadFolder + " holds no packets");
  LeagueState state;
  std::string err;
  if (!LoadLeagueState(&state, now, &err)) return ToolFail(err, errors);
  bool changed = false;
  std::vector<std::string> taken;
  for (const std::string& path : packets) {
    std::string file, reason;
    LeaguePacket packet;
    if (!ReadWholeFile(path, &file, &reason, kPacketBytesMax) || !OpenPacket(file, settings, now, &packet, &reason)) {
      // Refused again: it stays where it is.
      LeagueLine(out, "still refused " + ShownText(BaseNameOf(path)) + ": " + reason);
      continue;
    }
    LeagueLine(out, "took " + ShownText(BaseNameOf(path)) + " again: " + Apply(packet, settings, &state, &changed));
    taken.push_back(path);
  }
  return SaveTaken(settings, &state, changed, taken, now, out, errors);
}

namespace {

std::string HandOverLine(HandOverStatus status, const std::string& what, const std::string& err) {
  if (status == HandOverStatus::kDone) return "handed over " + what;
  if (status == HandOverStatus::kBusy) return "busy: " + what + " waits for the next run";
  return "not handed over: " + what + ": " + err;
}

LeaguePacket PacketFrom(const LeagueSettings& settings, LeaguePacket::Kind kind, const FidoAddress& to,
                        uint64_t number) {
  LeaguePacket p;
  p.kind = kind;
  p.league = settings.name;
  p.from = settings.address;
  p.to = to;
  p.number = number;
  return p;
}

// The member's results, in packets for the coordinator, normal flavour.
bool SendResults(const LeagueSettings& settings, const LeagueKey& key, LeagueState* state, std::FILE* out,
                 std::string* err) {
  if (state->queue.results.empty()) LeagueLine(out, "nothing to hand over: no new results");
  while (!state->queue.results.empty()) {
    LeaguePacket p =
        PacketFrom(settings, LeaguePacket::Kind::kResults, settings.coordinator, state->queue.nextPacket);
    size_t n = std::min(state->queue.results.size(), kPacketResultsMax);
    p.results.assign(state->queue.results.begin(), state->queue.results.begin() + static_cast<long>(n));
    const std::string name = PacketFileName(p);
    HandOverStatus status = HandOverFile(settings.outbound, settings.address.zone, p.to, Flavour::kNormal, name,
                                         SealPacket(p, key), err);
    LeagueLine(out, HandOverLine(status, name + " (" + Counted(n, "result") + ")", *err));
    if (status != HandOverStatus::kDone) return status == HandOverStatus::kBusy;
    state->queue.results.erase(state->queue.results.begin(), state->queue.results.begin() + static_cast<long>(n));
    ++state->queue.nextPacket;
    // Written after each packet: a run killed between the two writes the
    // same packet again under the same name.
    if (!SaveLeagueState(*state, settings, err)) return false;
  }
  return true;
}

// The coordinator's standings, one packet per member that lacks them, hold
// flavour (each goes when its member polls).
bool SendStandings(const LeagueSettings& settings, const LeagueKey& key, LeagueState* state, std::FILE* out,
                   std::string* err) {
  bool ok = true;
  int due = 0;
  for (const LeagueMember& m : settings.members) {
    if (m.address == settings.address || state->standings.version == 0) continue;
    if (state->table.sent[m.address] >= state->standings.version) continue;
    ++due;
    LeaguePacket p = PacketFrom(settings, LeaguePacket::Kind::kStandings, m.address, state->standings.version);
    p.standings = state->standings;
    const std::string name = PacketFileName(p);
    std::string why;
    HandOverStatus status =
        HandOverFile(settings.outbound, settings.address.zone, m.address, Flavour::kHold, name, SealPacket(p, key), &why);
    LeagueLine(out, HandOverLine(status, name + " (standings version " + std::to_string(p.number) + ")", why));
    if (status == HandOverStatus::kDone) state->table.sent[m.address] = p.number;
    if (status == HandOverStatus::kFailed) {
      ok = false;
      *err = why;
    }
  }
  if (due == 0)
    LeagueLine(out, state->standings.version == 0
                  ? std::string("nothing to hand over: no standings yet")
                  : "nothing to hand over: every member has standings version " +
                        std::to_string(state->standings.version));
  return SaveLeagueState(*state, settings, err) && ok;
}

}  // namespace

int LeagueOut(const LeagueSettings& settings, int64_t now, std::FILE* out, std::FILE* errors) {
  const std::string logHeader = LogHeader("--league-out");
  LeagueKey key;
  std::string err;
  if (!LoadLeagueKey(settings.keyPath, false, &key, &err))
    return ToolFail(err, errors);
  struct stat st;
  const std::string outbound = ResolveName(settings.outbound);
  if (stat(outbound.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ToolFail("the outbound folder " + settings.outbound + " does not exist", errors);
  ScoreLockHold hold(kLeagueQueueFile);
  if (!TakeLeagueLock(hold, errors)) return 1;
  LeagueState state;
  SetAsideDamagedStandings(logHeader, errors);
  if (!LoadLeagueState(&state, now, &err)) return ToolFail(err, errors);
  bool ok;
  if (settings.IsCoordinator()) {
    int withheld = 0;
    bool merged = MergeOwnQueue(settings, &state.queue, &state.table, &withheld) > 0 || withheld > 0;
    if (RefreshStandings(&state.table, &state.standings, merged, now))
      LeagueLine(out, "made standings version " + std::to_string(state.standings.version));
    ok = SendStandings(settings, key, &state, out, &err);
  } else {
    ok = SendResults(settings, key, &state, out, &err);
  }
  return ok ? 0 : ToolFail(err, errors);
}
