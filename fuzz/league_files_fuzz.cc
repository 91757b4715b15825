// What reaches the league from outside: a received packet, and the league's
// own files in the door directory (which a crash, a full disk or a hand may
// have damaged). Input: "packet\x1Equeue\x1Estandings\x1Etable": a packet
// file as the coordinator receives it, then ZEDEZU.LGQ, ZEDEZU.LGS and
// ZEDEZU.LGT. Whatever they hold: nothing is taken without the roster's
// signature, a packet taken holds only its sender's results, and a file that
// loads writes back to a file that loads to the same.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "league/league_files.h"
#include "league/league_keys.h"
#include "league/league_packet.h"
#include "testsupport/temp_dir.h"
#include "fuzz_support.h"

namespace {

// A coordinator whose roster holds one member with a key no input can sign
// for (it is made here at random), and itself.
const LeagueSettings& Coordinator() {
  static LeagueSettings s = [] {
    EnterScratchDirectory();
    LeagueKey key;
    std::string err;
    LoadLeagueKey("MEMBER.KEY", true, &key, &err);
    LeagueSettings c;
    c.present = c.haveAddress = c.haveCoordinator = true;
    c.name = "QZL";
    c.address = c.coordinator = FidoAddress{1, 1, 1, 0};
    c.board = "COORD";
    c.members = {{FidoAddress{1, 1, 1, 0}, PublicKeyText(key), "COORD"},
                 {FidoAddress{1, 1, 2, 0}, PublicKeyText(key), "MEMBER"}};
    return c;
  }();
  return s;
}

// A refusal tells nothing of an unsigned packet's own text: no input here is
// signed, so no byte of a reason may be one a terminal acts on or one
// beyond ASCII (a text of the packet's).
bool PlainAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

void CheckPacket(const std::string& file) {
  LeaguePacket p;
  std::string reason;
  if (!OpenPacket(file, Coordinator(), 1'798'000'000, &p, &reason)) {
    Require(!reason.empty(), "packet: refused without a reason");
    Require(PlainAscii(reason), "packet: a refusal shows the packet's bytes: " + reason);
    return;
  }
  for (const LeagueResult& r : p.results) Require(r.board == p.from, "packet: a result of another board taken");
}

void CheckQueue(const std::string& text) {
  TempDirCwd::Write(kLeagueQueueFile, text);
  LeagueQueue q, again;
  bool missing = false;
  std::string err;
  if (!LoadLeagueQueue(&q, &missing, &err)) return;
  const std::string written = LeagueQueueText(q);
  TempDirCwd::Write(kLeagueQueueFile, written);
  Require(LoadLeagueQueue(&again, &missing, &err), "queue: a written queue does not load: " + err);
  Require(LeagueQueueText(again) == written, "queue: does not read back as written");
}

void CheckStandings(const std::string& text) {
  TempDirCwd::Write(kLeagueStandingsFile, text);
  LeagueStandings s, again;
  std::string err;
  if (!LoadLeagueStandings(&s, &err)) return;
  const std::string written = LeagueStandingsText(s, "QZL");
  TempDirCwd::Write(kLeagueStandingsFile, written);
  Require(LoadLeagueStandings(&again, &err), "standings: written standings do not load: " + err);
  Require(LeagueStandingsText(again, "QZL") == written, "standings: do not read back as written");
}

void CheckTable(const std::string& text) {
  TempDirCwd::Write(kLeagueTableFile, text);
  LeagueTable t, again;
  std::string err;
  if (!LoadLeagueTable(&t, &err)) return;
  const std::string written = LeagueTableText(t);
  TempDirCwd::Write(kLeagueTableFile, written);
  Require(LoadLeagueTable(&again, &err), "table: a written table does not load: " + err);
  Require(LeagueTableText(again) == written, "table: does not read back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Coordinator();
  std::vector<std::string> parts = SplitInput(data, size, 4);
  CheckPacket(parts[0]);
  CheckQueue(parts[1]);
  CheckStandings(parts[2]);
  CheckTable(parts[3]);
  return 0;
}
