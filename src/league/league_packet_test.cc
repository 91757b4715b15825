#include "league/league_packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

FidoAddress Addr(const std::string& text) {
  FidoAddress a;
  std::string err;
  EXPECT_TRUE(ParseFidoAddress(text, &a, &err)) << err;
  return a;
}

// The file is not there yet, so loading with create set makes a new key.
LeagueKey MakeKey(const std::string& file) {
  LeagueKey key;
  std::string err;
  EXPECT_TRUE(LoadLeagueKey(file, true, &key, &err)) << err;
  return key;
}

// The receiver's clock: just after the games of the packets below.
constexpr int64_t kNow = 1'798'000'200;

// A league of a coordinator (1:1/1) and two members, seen from each board.
class Packets : public ::testing::Test {
 protected:
  Packets() {
    coordKey_ = MakeKey("C.KEY");
    aKey_ = MakeKey("A.KEY");
    bKey_ = MakeKey("B.KEY");
    for (LeagueSettings* s : {&coordinator_, &memberA_}) {
      s->name = "QZL";
      s->coordinator = Addr("1:1/1");
      // SetLeagueValue would set these flags; filled by hand, they must be set here, or
      // IsCoordinator is false and results are refused.
      s->haveCoordinator = s->haveAddress = true;
      // The order matters to the test that drops BOARD A by its place, index 1.
      s->members = {{Addr("1:1/1"), PublicKeyText(coordKey_), "COORD"},
                    {Addr("1:1/2"), PublicKeyText(aKey_), "BOARD A"},
                    {Addr("1:1/3"), PublicKeyText(bKey_), "BOARD B"}};
    }
    coordinator_.address = Addr("1:1/1");
    memberA_.address = Addr("1:1/2");
  }

  static LeaguePacket Results(const std::string& from) {
    LeaguePacket p;
    p.league = "QZL";
    p.from = Addr(from);
    p.to = Addr("1:1/1");
    p.number = 7;
    p.results = {{p.from, 100, 1'798'000'000, "Ann", 2500}, {p.from, 101, 1'798'000'100, "Åsa", 4000}};
    return p;
  }
  static LeaguePacket Standings(const std::string& from, const std::string& to) {
    LeaguePacket p;
    p.kind = LeaguePacket::Kind::kStandings;
    p.league = "QZL";
    p.from = Addr(from);
    p.to = Addr(to);
    p.number = p.standings.version = 3;
    p.standings.made = 1'798'000'000;
    p.standings.period = PeriodOf(p.standings.made);
    LeagueEntry bo;
    bo.result = LeagueResult{Addr("1:1/3"), 5, 1'798'000'000, "Bo", 3000};
    bo.boardName = "BOARD B";
    p.standings.top.push_back(bo);
    return p;
  }
  // The sealed file with its body's JSON changed by `edit`, signed by `key`.
  static std::string Resigned(const std::string& sealed, const LeagueKey& key,
                              const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json env = nlohmann::json::parse(sealed);
    nlohmann::json body = nlohmann::json::parse(env["body"].get<std::string>());
    edit(body);
    env["body"] = body.dump();
    env["signature"] = Base64(SignBytes(key, env["body"].get<std::string>()));
    return env.dump();
  }

  // A member, so it is set up before the constructor's body makes key files under plain names.
  TempDirCwd dir_;
  LeagueKey coordKey_, aKey_, bKey_;
  LeagueSettings coordinator_, memberA_;
};

TEST_F(Packets, GoodPacketsOpenAsTheyWereSealed) {
  LeaguePacket got;
  std::string reason;
  ASSERT_TRUE(OpenPacket(SealPacket(Results("1:1/2"), aKey_), coordinator_, kNow, &got, &reason)) << reason;
  ASSERT_EQ(got.results.size(), 2u);
  EXPECT_EQ(got.results[1].name, "Åsa");
  EXPECT_EQ(got.results[1].seq, 101u);
  EXPECT_EQ(got.number, 7u);
  ASSERT_TRUE(OpenPacket(SealPacket(Standings("1:1/1", "1:1/2"), coordKey_), memberA_, kNow, &got, &reason)) << reason;
  EXPECT_EQ(got.standings.version, 3u);
  ASSERT_EQ(got.standings.top.size(), 1u);
  EXPECT_EQ(got.standings.top[0].boardName, "BOARD B");
}

TEST_F(Packets, EveryKindOfBadPacketIsRefusedWithItsReason) {
  const std::string good = SealPacket(Results("1:1/2"), aKey_);
  const std::string standings = SealPacket(Standings("1:1/1", "1:1/2"), coordKey_);
  const std::string hostileLeague = Resigned(good, bKey_, [](nlohmann::json& b) {
    b["league"] = "\x1b[2J\x1b]0;t\x07\r\nforged";
  });
  LeagueSettings otherLeague = coordinator_;
  otherLeague.name = "OTHER";
  LeagueSettings rosterWithoutA = coordinator_;
  rosterWithoutA.members.erase(rosterWithoutA.members.begin() + 1);
  std::string changed = good;
  changed.replace(changed.find("Ann"), 3, "Bob");
  struct Case {
    const char* what;
    std::string file;
    const LeagueSettings* at;
    const char* reason;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), &coordinator_, "not JSON"},
      {"too large", std::string(kPacketBytesMax + 1, ' '), &coordinator_, "too large"},
      {"not a packet", "{\"format\": \"something\"}", &coordinator_, "not a league packet"},
      {"marks of the wrong type", "{\"format\": 1, \"version\": \"1\"}", &coordinator_, "not a league packet"},
      {"a version of the wrong type", "{\"format\": \"zedezu-league-packet\", \"version\": \"1\"}", &coordinator_,
       "another version"},
      {"another league", good, &otherLeague, "another league (a name of 3 bytes)"},
      {"an unsigned league name that would drive a terminal", hostileLeague, &coordinator_,
       "another league (a name of 18 bytes)"},
      {"unknown sender", good, &rosterWithoutA, "not in the roster"},
      {"forged: signed by another key", SealPacket(Results("1:1/2"), bKey_), &coordinator_, "signature"},
      {"good signature over changed bytes", changed, &coordinator_, "signature"},
      {"standings from a member", SealPacket(Standings("1:1/3", "1:1/2"), bKey_), &memberA_, "not the coordinator"},
      {"results sent to a member", SealPacket(Results("1:1/3"), bKey_), &memberA_, "not this board"},
      {"a result of another board",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["board"] = "1:1/3"; }), &coordinator_,
       "another board"},
      {"a name with control bytes and @X codes",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["name"] = "@X4F\x1b[2J\x07"; }),
       &coordinator_, "control characters"},
      {"a C1 control in a name",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["name"] = "A\xc2\x9b" "2J"; }),
       &coordinator_, "control characters"},
      {"a score of nothing", Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["score"] = 0; }),
       &coordinator_, "a score of 0"},
      {"a time that is no time",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["time"] = "yesterday"; }), &coordinator_,
       "no UTC time"},
      {"a number of the wrong type",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["seq"] = "1"; }), &coordinator_,
       "\"seq\""},
      {"a score beyond 32 bits, which would wrap to 100",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["score"] = 4294967396ULL; }), &coordinator_,
       "\"score\" is missing, of the wrong type or out of range"},
      {"a game dated ahead of the clock",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][1]["time"] = "2099-12-31T00:00:00Z"; }),
       &coordinator_, "a result dated 2099-12-31T00:00:00Z, more than a day after"},
      {"a game more than a year old",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["results"][0]["time"] = "2025-11-01T00:00:00Z"; }),
       &coordinator_, "a result dated 2025-11-01T00:00:00Z, before"},
      {"standings with an all-time high from the future",
       Resigned(standings, coordKey_,
                [](nlohmann::json& b) {
                  b["standings"]["all_time"] = b["standings"]["top"][0];
                  b["standings"]["all_time"]["time"] = "2099-12-31T00:00:00Z";
                }),
       &memberA_, "the all-time high dated 2099"},
      {"standings made before any league",
       Resigned(standings, coordKey_, [](nlohmann::json& b) { b["standings"]["made"] = "1980-01-01T00:00:00Z"; }),
       &memberA_, "standings dated 1980-01-01T00:00:00Z, before 2020"},
      {"a standings version far ahead of the clock",
       Resigned(standings, coordKey_,
                [](nlohmann::json& b) { b["number"] = b["standings"]["version"] = 4'100'000'000ULL; }),
       &memberA_, "ahead of this board's clock"},
      {"a packet number too large for any counter",
       Resigned(good, aKey_, [](nlohmann::json& b) { b["number"] = 1.8e140; }), &coordinator_,
       "number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeaguePacket got;
    std::string reason;
    EXPECT_FALSE(OpenPacket(c.file, *c.at, kNow, &got, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// Changes one part at a time: toA and toB differ in the destination, toB and the last name in the
// number alone.
TEST_F(Packets, FileNamesAreUniquePerSenderDestinationAndNumber) {
  LeaguePacket p = Standings("1:1/1", "1:1/2");
  const std::string toA = PacketFileName(p);
  p.to = Addr("1:1/3");
  const std::string toB = PacketFileName(p);
  p.number = 4;
  // The points are 0 yet written out, and the number 3 is padded to twelve digits.
  EXPECT_EQ(toA, "QZL_1-1-1-0_1-1-2-0_000000000003.zlp");
  EXPECT_NE(toA, toB);
  EXPECT_NE(toB, PacketFileName(p));
}

}  // namespace
