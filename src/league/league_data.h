// What a league is made of: results, league periods and standings, and their
// JSON form (the same in the packets and in the board's own league files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "league/league_settings.h"

// One game a board recorded: numbered by its board, never reused.
struct LeagueResult {
  FidoAddress board;
  uint64_t seq = 0;
  int64_t time = 0;   // seconds since 1970, UTC
  std::string name;   // UTF-8
  int score = 0;      // 1..5000
};

// A result as the standings show it: with its board's name.
struct LeagueEntry {
  LeagueResult result;
  std::string boardName;
};

// The standings' order: the higher score first, then the earlier game, then
// the board and its number, so that any two entries have one order.
bool RanksBefore(const LeagueEntry& a, const LeagueEntry& b);

// League periods are spans of the UTC date: days 1-10, 11-20 and 21 to the
// month's end. A period as one number that grows by one per period.
int PeriodOf(int64_t utcSeconds);
// The period of 1970-01-01, where nothing has been played yet.
constexpr int kFirstPeriod = 1970 * 12 * 3;
std::string PeriodStartText(int period);  // "2026-12-21"
std::string PeriodEndText(int period);    // "2026-12-31"

// "2026-12-24T14:05:00Z" and back; false for any other text.
std::string UtcText(int64_t utcSeconds);
bool ParseUtcText(const std::string& text, int64_t* utcSeconds);

struct LeagueStandings {
  uint64_t version = 0;  // 0: none yet
  int64_t made = 0;
  int period = kFirstPeriod;
  std::vector<LeagueEntry> top;            // at most ten, in order
  std::optional<LeagueEntry> previousBest;  // of the period before
  std::optional<LeagueEntry> allTime;
};

constexpr size_t kLeagueTopSize = 10;

// JSON forms. The readers check every field (types, bounds, names) and
// answer false with the reason; they never throw.
nlohmann::json ResultJson(const LeagueResult& r);
bool ResultFromJson(const nlohmann::json& j, LeagueResult* r, std::string* err);
nlohmann::json EntryJson(const LeagueEntry& e);
bool EntryFromJson(const nlohmann::json& j, LeagueEntry* e, std::string* err);
nlohmann::json StandingsJson(const LeagueStandings& s);
bool StandingsFromJson(const nlohmann::json& j, LeagueStandings* s, std::string* err);
// A whole number of at least 0 from a JSON value; any other value (a
// fraction, a negative or a number too large for 64 bits, which would not
// convert) throws the library's type error, as a value of the wrong type does.
uint64_t UnsignedOf(const nlohmann::json& v);
// Whether an object's member `key` is there and holds `expected`: the marks
// a file or packet carries ("format", "version"). A member of another type
// is an answer of no, never the library's type error.
bool MemberIs(const nlohmann::json& object, const char* key, const nlohmann::json& expected);

// A caller's name as a league carries it: valid UTF-8 of at most 100 bytes,
// with no control character (C0, DEL or C1) in it.
bool ValidLeagueName(const std::string& utf8, std::string* err);
