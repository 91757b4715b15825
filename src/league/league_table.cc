/*
 * Counts each result once and ranks the counted ones. Add asks Seen first, then records the number
 * in seen_, files the entry in its period's table and may raise the all-time high; Standings reads
 * these back. The counted numbers are kept apart from the tables, so a result stays counted after
 * it drops out of the top ten or ForgetBefore erases its period.
 */
#include "league/league_table.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Needs a seq that no range holds yet, which Add ensures through Seen. A number that closes a gap
// joins both sides: with 1-3 and 5-5, 4 first stretches the left range to 1-4, then takes over the
// right one's end, leaving 1-5.
void MarkSeen(std::map<uint64_t, uint64_t>* ranges, uint64_t seq) {
  auto next = ranges->upper_bound(seq);
  if (next != ranges->begin()) {
    auto prev = std::prev(next);
    if (prev->second + 1 == seq) {
      prev->second = seq;
      if (next != ranges->end() && next->first == seq + 1) {
        prev->second = next->second;
        ranges->erase(next);
      }
      return;
    }
  }
  if (next != ranges->end() && next->first == seq + 1) {
    uint64_t last = next->second;
    ranges->erase(next);
    (*ranges)[seq] = last;
    return;
  }
  (*ranges)[seq] = seq;
}

void InsertRanked(std::vector<LeagueEntry>* table, const LeagueEntry& e) {
  auto at = std::upper_bound(table->begin(), table->end(), e, RanksBefore);
  // An entry goes behind those it ties with. In a full table, position 10 means it ranks behind
  // all ten and is dropped; an earlier position pushes the tenth out below.
  if (at - table->begin() >= static_cast<long>(kLeagueTopSize)) return;
  table->insert(at, e);
  if (table->size() > kLeagueTopSize) table->pop_back();
}

bool BadState(const char* what, std::string* err) {
  *err = std::string("the league table: ") + what;
  return false;
}

}  // namespace

bool LeagueTable::Seen(const FidoAddress& board, uint64_t seq) const {
  auto b = seen_.find(board);
  if (b == seen_.end()) return false;
  auto next = b->second.upper_bound(seq);
  // Only the last range starting at or below seq can hold it: with 1-3 and 7-9, 5 finds 1-3, whose
  // end is too low.
  return next != b->second.begin() && std::prev(next)->second >= seq;
}

bool LeagueTable::Add(const LeagueEntry& entry) {
  const LeagueResult& r = entry.result;
  if (Seen(r.board, r.seq)) return false;
  MarkSeen(&seen_[r.board], r.seq);
  InsertRanked(&periods_[PeriodOf(r.time)], entry);
  if (!allTime_ || RanksBefore(entry, *allTime_)) allTime_ = entry;
  return true;
}

LeagueStandings LeagueTable::Standings(int current) const {
  LeagueStandings s;
  s.period = current;
  auto now = periods_.find(current);
  if (now != periods_.end()) s.top = now->second;
  auto before = periods_.find(current - 1);
  if (before != periods_.end() && !before->second.empty()) s.previousBest = before->second.front();
  s.allTime = allTime_;
  return s;
}

// Period current - 1 stays because Standings takes previousBest from it: with current 8, 6 and
// below go.
void LeagueTable::ForgetBefore(int current) { periods_.erase(periods_.begin(), periods_.lower_bound(current - 1)); }

json LeagueTable::ToJson() const {
  json seen = json::array();
  for (const auto& [board, ranges] : seen_) {
    json r = json::array();
    for (const auto& [first, last] : ranges) r.push_back({first, last});
    seen.push_back({{"board", AddressText(board)}, {"ranges", r}});
  }
  json periods = json::array();
  for (const auto& [p, entries] : periods_) {
    json e = json::array();
    for (const LeagueEntry& entry : entries) e.push_back(EntryJson(entry));
    periods.push_back({{"period_start", PeriodStartText(p)}, {"entries", e}});
  }
  json sentJson = json::array();
  for (const auto& [board, v] : sent) sentJson.push_back({{"board", AddressText(board)}, {"version", v}});
  return json{{"format", "zedezu-league-table"}, {"version", 1},
              {"standings_version", version},  {"period_start", PeriodStartText(period)},
              {"seen", seen},                  {"periods", periods},
              {"all_time", allTime_ ? EntryJson(*allTime_) : json(nullptr)},
              {"sent", sentJson}};
}

bool LeagueTable::FromJson(const json& j, std::string* err) {
  try {
    if (!MemberIs(j, "format", "zedezu-league-table") || !MemberIs(j, "version", 1))
      return BadState("not a league table of this version", err);
    // Everything is read into t and moved over only at the end, so a failure at any point leaves
    // this table unchanged.
    LeagueTable t;
    t.version = UnsignedOf(j.at("standings_version"));
    int64_t start = 0;
    if (!ParseUtcText(j.at("period_start").get<std::string>() + "T00:00:00Z", &start))
      return BadState("the period is no date", err);
    t.period = PeriodOf(start);
    for (const json& b : j.at("seen")) {
      FidoAddress a;
      if (!ParseFidoAddress(b.at("board").get<std::string>(), &a, err)) return false;
      for (const json& r : b.at("ranges")) t.seen_[a][UnsignedOf(r.at(0))] = UnsignedOf(r.at(1));
    }
    for (const json& p : j.at("periods")) {
      if (!ParseUtcText(p.at("period_start").get<std::string>() + "T00:00:00Z", &start))
        return BadState("a period is no date", err);
      std::vector<LeagueEntry>& entries = t.periods_[PeriodOf(start)];
      for (const json& e : p.at("entries")) {
        LeagueEntry entry;
        if (!EntryFromJson(e, &entry, err)) return false;
        // Ranking each entry again keeps the order and the limit of ten, whatever order the JSON
        // lists them in.
        InsertRanked(&entries, entry);
      }
    }
    if (!j.at("all_time").is_null()) {
      LeagueEntry entry;
      if (!EntryFromJson(j.at("all_time"), &entry, err)) return false;
      t.allTime_ = entry;
    }
    for (const json& s : j.at("sent")) {
      FidoAddress a;
      if (!ParseFidoAddress(s.at("board").get<std::string>(), &a, err)) return false;
      t.sent[a] = UnsignedOf(s.at("version"));
    }
    *this = std::move(t);
    return true;
  } catch (const json::exception& e) {
    // A missing member or a wrong type makes at() or get() throw, which becomes an ordinary false
    // here.
    return BadState(e.what(), err);
  }
}
