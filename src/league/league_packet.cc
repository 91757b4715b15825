#include "league/league_packet.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr char kFormat[] = "zedezu-league-packet";

const char* KindName(LeaguePacket::Kind kind) {
  return kind == LeaguePacket::Kind::kResults ? "results" : "standings";
}

std::string BodyText(const LeaguePacket& p) {
  json body{{"league", p.league},
            {"kind", KindName(p.kind)},
            {"from", AddressText(p.from)},
            {"to", AddressText(p.to)},
            {"number", p.number}};
  if (p.kind == LeaguePacket::Kind::kResults) {
    json results = json::array();
    for (const LeagueResult& r : p.results) results.push_back(ResultJson(r));
    body["results"] = results;
  } else {
    body["standings"] = StandingsJson(p.standings);
  }
  // Bytes that are not UTF-8 are replaced rather than thrown on. This happens before signing, so
  // the signature covers the replaced text.
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// AddressText's ':' and '/' do not suit a file name, so dashes stand in, and the point is written
// even when 0: 1:153/7 becomes "1-153-7-0".
std::string FileAddress(const FidoAddress& a) {
  return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node) + "-" +
         std::to_string(a.point);
}

// Returns false so that a failed check can store its reason and leave in one statement.
bool Refuse(const std::string& why, std::string* reason) {
  *reason = why;
  return false;
}

// The times a packet may carry, by the receiver's clock: none after it by
// more than a day (a sender whose clock runs ahead, or a forged date, would
// otherwise hold the league's top for good) and none before 2020 (a clock
// that was never set); a game of a results packet no older than a year.
constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kEarliestTime = 1'577'836'800;  // 2020-01-01T00:00:00Z
constexpr int64_t kResultAgeMax = 366 * kDay;

bool TimeWithin(int64_t t, int64_t earliest, int64_t now, const std::string& what, std::string* reason) {
  if (t > now + kDay)
    return Refuse(what + " dated " + UtcText(t) + ", more than a day after this board's clock (" + UtcText(now) + ")",
                  reason);
  if (t < earliest) return Refuse(what + " dated " + UtcText(t) + ", before " + UtcText(earliest), reason);
  return true;
}

bool EntryTimeWithin(const std::optional<LeagueEntry>& e, int64_t now, const std::string& what,
                     std::string* reason) {
  return !e || TimeWithin(e->result.time, kEarliestTime, now, what, reason);
}

// Every time of an opened packet within its window; standings' version too,
// which follows the coordinator's clock and would stop every later version
// were it far ahead.
bool TimesWithin(const LeaguePacket& p, int64_t now, std::string* reason) {
  if (p.kind == LeaguePacket::Kind::kResults) {
    for (const LeagueResult& r : p.results) {
      if (!TimeWithin(r.time, std::max(kEarliestTime, now - kResultAgeMax), now, "a result", reason)) return false;
    }
    return true;
  }
  const LeagueStandings& s = p.standings;
  if (s.version > static_cast<uint64_t>(std::max<int64_t>(now + kDay, 0)))
    return Refuse("standings version " + std::to_string(s.version) + ", ahead of this board's clock (" +
                      std::to_string(now) + ") by more than a day",
                  reason);
  int64_t periodStart = 0;
  ParseUtcText(PeriodStartText(s.period) + "T00:00:00Z", &periodStart);
  if (!TimeWithin(s.made, kEarliestTime, now, "standings", reason) ||
      !TimeWithin(periodStart, kEarliestTime, now, "a league period", reason))
    return false;
  for (const LeagueEntry& e : s.top) {
    if (!TimeWithin(e.result.time, kEarliestTime, now, "a result of the standings", reason)) return false;
  }
  return EntryTimeWithin(s.previousBest, now, "the previous period's best", reason) &&
         EntryTimeWithin(s.allTime, now, "the all-time high", reason);
}

// The envelope's body bytes and signature.
bool OpenEnvelope(const std::string& file, std::string* body, std::string* signature, std::string* reason) {
  json env = json::parse(file, nullptr, false);
  if (env.is_discarded()) return Refuse("not JSON (cut short or damaged)", reason);
  if (!MemberIs(env, "format", kFormat)) return Refuse("not a league packet", reason);
  if (!MemberIs(env, "version", 1)) return Refuse("a league packet of another version", reason);
  auto b = env.find("body");
  auto s = env.find("signature");
  if (b == env.end() || !b->is_string() || s == env.end() || !s->is_string())
    return Refuse("a league packet without its body or signature", reason);
  *body = b->get<std::string>();
  if (!FromBase64(s->get<std::string>(), signature)) return Refuse("a signature that is no base64", reason);
  return true;
}

bool ReadResults(const json& body, LeaguePacket* p, std::string* reason) {
  auto it = body.find("results");
  // An empty array passes; 501 results do not.
  if (it == body.end() || !it->is_array() || it->size() > kPacketResultsMax)
    return Refuse("the results are missing or more than " + std::to_string(kPacketResultsMax), reason);
  for (const json& j : *it) {
    LeagueResult r;
    std::string err;
    if (!ResultFromJson(j, &r, &err)) return Refuse("a bad result: " + err, reason);
    // A board may report just its own results, though its signature would be good over others too.
    if (r.board != p->from) return Refuse("a result of another board (" + AddressText(r.board) + ")", reason);
    p->results.push_back(r);
  }
  return true;
}

bool ReadBody(const json& body, const LeagueSettings& settings, LeaguePacket* p, std::string* reason) {
  std::string err, kind;
  // body is const, and operator[] on a const object must not meet a missing key, so each contains
  // comes first. A negative or fractional number is refused here as well.
  if (!body.contains("kind") || !body["kind"].is_string() || !body.contains("number") ||
      !body["number"].is_number_unsigned() || !body.contains("to") || !body["to"].is_string())
    return Refuse("the body lacks its kind, number or destination", reason);
  kind = body["kind"].get<std::string>();
  p->number = UnsignedOf(body["number"]);
  if (!ParseFidoAddress(body["to"].get<std::string>(), &p->to, &err)) return Refuse("the destination: " + err, reason);
  // Checked before the kind, so a packet that went astray is refused for its destination whatever
  // it holds.
  if (p->to != settings.address) return Refuse("addressed to " + AddressText(p->to) + ", not this board", reason);
  if (kind == "results") {
    p->kind = LeaguePacket::Kind::kResults;
    if (!settings.IsCoordinator()) return Refuse("results sent to a board that is not the coordinator", reason);
    return ReadResults(body, p, reason);
  }
  if (kind != "standings") return Refuse("a packet of an unknown kind", reason);
  p->kind = LeaguePacket::Kind::kStandings;
  if (p->from != settings.coordinator)
    return Refuse("standings from " + AddressText(p->from) + ", which is not the coordinator", reason);
  if (!body.contains("standings") || !StandingsFromJson(body["standings"], &p->standings, &err))
    return Refuse("bad standings: " + err, reason);
  // Standings carry their version twice, and the packet number must agree with it.
  if (p->standings.version != p->number) return Refuse("standings whose version is not the packet's", reason);
  return true;
}

}  // namespace

std::string SealPacket(const LeaguePacket& packet, const LeagueKey& key) {
  const std::string body = BodyText(packet);
  // The body is valid UTF-8 by now, so this second dump changes none of the signed bytes.
  json env{{"format", kFormat}, {"version", 1}, {"body", body}, {"signature", Base64(SignBytes(key, body))}};
  return env.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool OpenPacket(const std::string& file, const LeagueSettings& settings, int64_t now, LeaguePacket* p,
                std::string* reason) {
  *p = LeaguePacket{};
  if (file.size() > kPacketBytesMax)
    return Refuse("too large (" + std::to_string(file.size()) + " bytes; at most " +
                      std::to_string(kPacketBytesMax) + ")",
                  reason);
  std::string bodyText, signature, err;
  if (!OpenEnvelope(file, &bodyText, &signature, reason)) return false;
  json body = json::parse(bodyText, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Refuse("a body that is no JSON object", reason);
  if (!body.contains("league") || !body["league"].is_string()) return Refuse("a body without its league", reason);
  p->league = body["league"].get<std::string>();
  // Nothing read before the signature is checked is shown but its size: it
  // is anyone's.
  if (p->league != settings.name)
    return Refuse("a packet of another league (a name of " + std::to_string(p->league.size()) + " bytes)", reason);
  if (!body.contains("from") || !body["from"].is_string() ||
      !ParseFidoAddress(body["from"].get<std::string>(), &p->from, &err))
    return Refuse("a body without a sender's address", reason);
  const LeagueMember* sender = settings.FindMember(p->from);
  if (!sender) return Refuse("from " + AddressText(p->from) + ", which is not in the roster", reason);
  std::string publicKey;
  if (!PublicKeyFromText(sender->publicKey, &publicKey) || !SignatureMatches(publicKey, bodyText, signature))
    return Refuse("the signature is not " + AddressText(p->from) + "'s", reason);
  try {
    return ReadBody(body, settings, p, reason) && TimesWithin(*p, now, reason);
  } catch (const json::exception& e) {
    return Refuse(std::string("a malformed body: ") + e.what(), reason);
  }
}

std::string PacketFileName(const LeaguePacket& p) {
  char number[24];
  // Twelve digits are the least width, not a limit. The buffer holds the 20 digits of the largest
  // 64-bit number and the NUL.
  std::snprintf(number, sizeof number, "%012llu", static_cast<unsigned long long>(p.number));
  return p.league + "_" + FileAddress(p.from) + "_" + FileAddress(p.to) + "_" + number + kPacketSuffix;
}
