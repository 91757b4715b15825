#include "league/league_table.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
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

// Each period keeps more than its top ten, so that an entry the sysop takes
// out leaves its place to the next best rather than to nobody.
constexpr size_t kPeriodKept = 3 * kLeagueTopSize;

void InsertRanked(std::vector<LeagueEntry>* table, const LeagueEntry& e) {
  auto at = std::upper_bound(table->begin(), table->end(), e, RanksBefore);
  if (at - table->begin() >= static_cast<long>(kPeriodKept)) return;
  table->insert(at, e);
  if (table->size() > kPeriodKept) table->pop_back();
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
  if (now != periods_.end())
    s.top.assign(now->second.begin(), now->second.begin() + static_cast<long>(std::min(now->second.size(), kLeagueTopSize)));
  auto before = periods_.find(current - 1);
  if (before != periods_.end() && !before->second.empty()) s.previousBest = before->second.front();
  s.allTime = allTime_;
  return s;
}

bool LeagueTable::Withhold(const LeagueResult& r) {
  if (Seen(r.board, r.seq)) return false;
  MarkSeen(&seen_[r.board], r.seq);
  return true;
}

int LeagueTable::RemoveIf(const std::function<bool(const LeagueEntry&)>& matches) {
  // Counted as results: the all-time high is most often an entry of a
  // period too.
  std::set<std::pair<FidoAddress, uint64_t>> removed;
  for (auto& [p, entries] : periods_) {
    const auto kept =
        std::stable_partition(entries.begin(), entries.end(), [&](const LeagueEntry& e) { return !matches(e); });
    for (auto e = kept; e != entries.end(); ++e) removed.insert({e->result.board, e->result.seq});
    entries.erase(kept, entries.end());
  }
  if (allTime_ && matches(*allTime_)) {
    removed.insert({allTime_->result.board, allTime_->result.seq});
    // The best of what is left stands in; a high of a period already
    // forgotten cannot.
    allTime_.reset();
    for (const auto& [p, entries] : periods_) {
      if (!entries.empty() && (!allTime_ || RanksBefore(entries.front(), *allTime_))) allTime_ = entries.front();
    }
  }
  return static_cast<int>(removed.size());
}

int LeagueTable::RenameIf(const std::function<bool(const LeagueEntry&)>& matches, const std::string& name) {
  std::set<std::pair<FidoAddress, uint64_t>> renamed;
  auto rename = [&](LeagueEntry& e) {
    if (!matches(e)) return;
    e.result.name = name;
    renamed.insert({e.result.board, e.result.seq});
  };
  for (auto& [p, entries] : periods_) std::for_each(entries.begin(), entries.end(), rename);
  if (allTime_) rename(*allTime_);
  return static_cast<int>(renamed.size());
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
  return json{{"format", "zedezu-league-table"}, {"version", 1}, {"barred", barred},
              {"standings_version", version},  {"period_start", PeriodStartText(period)},
              {"seen", seen},                  {"periods", periods},
              {"all_time", allTime_ ? EntryJson(*allTime_) : json(nullptr)},
              {"sent", sentJson}};
}

bool LeagueTable::FromJson(const json& j, std::string* err) {
  try {
    if (!MemberIs(j, "format", "zedezu-league-table") || !MemberIs(j, "version", 1))
      return BadState("not a league table of this version", err);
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
    // A table written before names could be kept out has no list.
    if (j.contains("barred")) {
      for (const json& name : j.at("barred")) t.barred.insert(name.get<std::string>());
    }
    *this = std::move(t);
    return true;
  } catch (const json::exception& e) {
    return BadState(e.what(), err);
  }
}
