#include "league/league_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

FidoAddress Board(int node) { return FidoAddress{1, 1, node, 0}; }

// 2026-12-21 00:00 UTC: the start of the third period of December.
constexpr int64_t kDec21 = 1'797'811'200;
constexpr int64_t kDay = 86'400;

// The name is built from node and seq, so Entry(3, 7, ...) is P3-7 and an expected list of names
// shows exactly which results were ranked.
LeagueEntry Entry(int node, uint64_t seq, int score, int64_t time) {
  return LeagueEntry{{Board(node), seq, time, "P" + std::to_string(node) + "-" + std::to_string(seq), score},
                     "BOARD " + std::to_string(node)};
}

std::string StandingsOf(const std::vector<std::vector<LeagueEntry>>& packets, const std::vector<size_t>& order) {
  LeagueTable t;
  for (size_t i : order)
    for (const LeagueEntry& e : packets[i]) t.Add(e);
  // Comparing the dumped text covers every field StandingsJson writes, not just the order of the
  // entries.
  return StandingsJson(t.Standings(PeriodOf(kDec21))).dump();
}

TEST(LeagueTable, TheStandingsAreTheSameForEveryArrivalOrderWithDuplicatesAndLatePackets) {
  // Three boards; packet 3 repeats packet 0 (a packet that came twice),
  // packet 4 is a late one from the period before, packet 5 repeats one
  // result of packet 1 inside a newer packet, and equal scores need the
  // tie-break.
  const std::vector<std::vector<LeagueEntry>> packets = {
      {Entry(2, 1, 3000, kDec21 + 10), Entry(2, 2, 4500, kDec21 + 20)},
      {Entry(3, 7, 3000, kDec21 + 10), Entry(3, 8, 1000, kDec21 + 30)},
      {Entry(1, 1, 4500, kDec21 + 20), Entry(1, 2, 500, kDec21 + 40), Entry(1, 3, 2000, kDec21 + 50)},
      {Entry(2, 1, 3000, kDec21 + 10), Entry(2, 2, 4500, kDec21 + 20)},
      {Entry(3, 5, 5000, kDec21 - 2 * kDay), Entry(2, 9, 2500, kDec21 - kDay)},
      {Entry(3, 8, 1000, kDec21 + 30), Entry(3, 9, 3500, kDec21 + 60)},
  };
  // next_permutation walks all 720 orders only from a sorted start; this one gives the reference,
  // and the loop compares the other 719 with it.
  std::vector<size_t> order = {0, 1, 2, 3, 4, 5};
  const std::string first = StandingsOf(packets, order);
  int orders = 0;
  while (std::next_permutation(order.begin(), order.end())) {
    ASSERT_EQ(StandingsOf(packets, order), first) << "order " << ++orders;
  }

  LeagueTable t;
  for (const auto& p : packets)
    for (const LeagueEntry& e : p) t.Add(e);
  // Eight distinct results fall in this period. The two from packet 4 lie one and two days before
  // it, so they appear only through previousBest and the all-time high, where 5000 beats 4500.
  LeagueStandings s = t.Standings(PeriodOf(kDec21));
  std::vector<std::string> names;
  for (const LeagueEntry& e : s.top) names.push_back(e.result.name);
  // 4500 twice at the same second: the lower board first.
  EXPECT_EQ(names, (std::vector<std::string>{"P1-1", "P2-2", "P3-9", "P2-1", "P3-7", "P1-3", "P3-8", "P1-2"}));
  ASSERT_TRUE(s.previousBest);
  EXPECT_EQ(s.previousBest->result.name, "P3-5");
  ASSERT_TRUE(s.allTime);
  EXPECT_EQ(s.allTime->result.score, 5000);
}

TEST(LeagueTable, KeepsTheTopTenAndEachResultOnce) {
  LeagueTable t;
  // Scores rise with seq from 100 to 3000, so each new result takes first place and from the
  // eleventh on pushes the lowest out; 2100 to 3000 remain.
  for (uint64_t seq = 1; seq <= 30; ++seq) EXPECT_TRUE(t.Add(Entry(2, seq, static_cast<int>(seq) * 100, kDec21)));
  // Number 17 scored 1700 and is no longer in the top ten, yet it remains counted, so even a
  // higher score under that number is refused.
  EXPECT_FALSE(t.Add(Entry(2, 17, 9999, kDec21)));
  LeagueStandings s = t.Standings(PeriodOf(kDec21));
  ASSERT_EQ(s.top.size(), kLeagueTopSize);
  EXPECT_EQ(s.top.front().result.score, 3000);
  EXPECT_EQ(s.top.back().result.score, 2100);
  EXPECT_TRUE(t.Seen(Board(2), 30));
  EXPECT_FALSE(t.Seen(Board(2), 31));
  EXPECT_FALSE(t.Seen(Board(3), 1));
}

TEST(LeagueTable, ReadsBackWhatItWrote) {
  LeagueTable t;
  t.Add(Entry(2, 4, 3000, kDec21 - kDay));
  // Skipping 5 leaves two separate ranges for the board, so the round trip must preserve the gap
  // as well as the numbers.
  t.Add(Entry(2, 6, 2000, kDec21));
  t.Add(Entry(3, 1, 1000, kDec21));
  t.version = 9;
  t.period = PeriodOf(kDec21);
  t.sent[Board(2)] = 8;
  LeagueTable back;
  std::string err;
  ASSERT_TRUE(back.FromJson(t.ToJson(), &err)) << err;
  EXPECT_EQ(back.ToJson(), t.ToJson());
  EXPECT_TRUE(back.Seen(Board(2), 4));
  EXPECT_FALSE(back.Seen(Board(2), 5));
  EXPECT_FALSE(back.Add(Entry(2, 6, 2000, kDec21)));

  nlohmann::json damaged = t.ToJson();
  // Iterating over a JSON string yields the string itself once, and at(0) on it throws. The load
  // fails halfway, and back must still hold what it read before.
  damaged["seen"][0]["ranges"] = "x";
  EXPECT_FALSE(back.FromJson(damaged, &err));
  EXPECT_EQ(back.ToJson(), t.ToJson());
}

TEST(LeaguePeriods, FollowTheUtcDate) {
  struct Case {
    const char* time;
    const char* start;
    const char* end;
  } cases[] = {
      {"2026-12-01T00:00:00Z", "2026-12-01", "2026-12-10"}, {"2026-12-10T23:59:59Z", "2026-12-01", "2026-12-10"},
      {"2026-12-11T00:00:00Z", "2026-12-11", "2026-12-20"}, {"2026-12-31T23:59:59Z", "2026-12-21", "2026-12-31"},
      {"2028-02-29T12:00:00Z", "2028-02-21", "2028-02-29"}, {"2027-02-21T00:00:00Z", "2027-02-21", "2027-02-28"},
  };
  // The cases sit on the edges of the three periods of a month, the last running from the 21st to
  // the month's end, with February in a leap year and a common one.
  for (const Case& c : cases) {
    int64_t t = 0;
    ASSERT_TRUE(ParseUtcText(c.time, &t)) << c.time;
    EXPECT_EQ(UtcText(t), c.time);
    EXPECT_EQ(PeriodStartText(PeriodOf(t)), c.start) << c.time;
    EXPECT_EQ(PeriodEndText(PeriodOf(t)), c.end) << c.time;
  }
  int64_t jan1 = 0, dec21 = 0;
  ParseUtcText("2027-01-01T00:00:00Z", &jan1);
  ParseUtcText("2026-12-21T00:00:00Z", &dec21);
  EXPECT_EQ(dec21, kDec21);
  // Period numbers run on across the year's end, which lets Standings find the period before by
  // subtracting 1.
  EXPECT_EQ(PeriodOf(jan1), PeriodOf(dec21) + 1);
  // In turn: a day the month lacks, a space for the T, no closing Z, and no date at all.
  for (const char* bad : {"2026-02-30T00:00:00Z", "2026-12-24 10:00:00Z", "2026-12-24T10:00:00", "x"}) {
    int64_t t = 0;
    EXPECT_FALSE(ParseUtcText(bad, &t)) << bad;
  }
}

// An entry taken out leaves its place to the next best, the all-time high
// goes to the best left, and what the sysop keeps out survives the file.
TEST(LeagueTable, ARemovedEntryLeavesItsPlaceToTheNextBest) {
  LeagueTable t;
  for (uint64_t seq = 1; seq <= 12; ++seq) t.Add(Entry(2, seq, static_cast<int>(100 * seq), kDec21 + 10));
  t.Add(Entry(3, 1, 5000, kDec21 - kDay));  // the period before
  const auto isTop = [](const LeagueEntry& e) { return e.result.score >= 1200 || e.result.score == 5000; };
  EXPECT_EQ(t.RemoveIf(isTop), 2);  // 1200 and 5000, the all-time high counted once
  t.barred.insert("CHEAT");
  LeagueTable back;
  std::string err;
  ASSERT_TRUE(back.FromJson(t.ToJson(), &err)) << err;
  const LeagueStandings s = back.Standings(PeriodOf(kDec21));
  ASSERT_EQ(s.top.size(), 10u);
  EXPECT_EQ(s.top.front().result.score, 1100);
  EXPECT_EQ(s.top.back().result.score, 200);
  EXPECT_FALSE(s.previousBest);
  ASSERT_TRUE(s.allTime);
  EXPECT_EQ(s.allTime->result.score, 1100);
  EXPECT_EQ(back.barred, std::set<std::string>{"CHEAT"});
  EXPECT_EQ(back.RenameIf([](const LeagueEntry& e) { return e.result.score == 1100; }, "ROBERT"), 1);
  EXPECT_EQ(back.Standings(PeriodOf(kDec21)).allTime->result.name, "ROBERT");
  // A table written before names could be kept out reads as one that keeps
  // none out.
  nlohmann::json old = t.ToJson();
  old.erase("barred");
  ASSERT_TRUE(back.FromJson(old, &err)) << err;
  EXPECT_TRUE(back.barred.empty());
}

}  // namespace
