// The packets boards exchange, one file each: a member's new results for the
// coordinator, or the coordinator's standings for a member. A packet is a
// JSON envelope around the body's exact bytes and their Ed25519 signature:
//
//   {"format": "zedezu-league-packet", "version": 1,
//    "body": "<the body as JSON text>", "signature": "<base64>"}
//
// The body: {"league", "kind": "results" | "standings", "from", "to",
// "number", and "results": [result...] or "standings": {...}}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/league_data.h"
#include "league/league_keys.h"
#include "league/league_settings.h"

constexpr size_t kPacketBytesMax = 256 * 1024;
constexpr size_t kPacketResultsMax = 500;
// Packet files end in this; every other file of an inbound is the mailer's.
constexpr char kPacketSuffix[] = ".zlp";

struct LeaguePacket {
  enum class Kind { kResults, kStandings };
  Kind kind = Kind::kResults;
  std::string league;
  FidoAddress from, to;
  uint64_t number = 0;  // the sender's packet number (the version, for standings)
  std::vector<LeagueResult> results;
  LeagueStandings standings;
};

// The packet's file as the mailer carries it, signed with the key.
std::string SealPacket(const LeaguePacket& packet, const LeagueKey& key);

// Checks a received file for this board: size, format, league, a sender in
// the roster, the signature by that sender's key, the destination this board,
// standings only from the coordinator and results only to it, every field,
// every time within its window of `now` (the receiver's clock, UTC seconds):
// none more than a day ahead, none before 2020, a result's game at most a
// year old; a standings version no further ahead than a day of seconds. False with the reason when it fails; nothing of the
// packet that was read before its signature was checked is in the reason
// but a size and the sender's address as numbers.
bool OpenPacket(const std::string& file, const LeagueSettings& settings, int64_t now, LeaguePacket* packet,
                std::string* reason);

// The packet's file name, unique across boards: the league, the sender's and
// the destination's addresses and the number, e.g.
// "QZL_1-153-7-0_1-153-1-0_000000000042.zlp".
std::string PacketFileName(const LeaguePacket& packet);
