#include "league/league_data.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>

#include "devlib/clock.h"

using nlohmann::json;

namespace {

// Counted in bytes, so a name with letters outside ASCII holds fewer than 100 characters.
constexpr size_t kNameBytesMax = 100;
constexpr int kScoreMax = 5000;

std::string DateText(int year, int month, int day) {
  char buf[16];
  // The remainders keep the numbers to the widths of the format, so the text fits the buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year % 10000, month % 100, day % 100);
  return buf;
}

// A whole number of JSON into T when it is one and T holds it: a value
// beyond T's range is refused, never narrowed.
template <typename T>
bool WholeNumberInto(const json& v, T* out) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
    *out = static_cast<T>(u);
    return true;
  }
  if constexpr (std::is_signed_v<T>) {
    if (v.is_number_integer()) {
      const int64_t s = v.get<int64_t>();
      if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          s > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
      *out = static_cast<T>(s);
      return true;
    }
  }
  return false;
}

// Reads a field of a JSON object as the given type; a missing field, one of
// another type or a number its type cannot hold is the reason.
template <typename T>
bool Field(const json& j, const char* key, T* out, std::string* err) {
  auto it = j.find(key);
  bool ok = it != j.end();
  if (ok) {
    if constexpr (std::is_same_v<T, std::string>) {
      ok = it->is_string();
      if (ok) *out = it->get<std::string>();
    } else {
      ok = WholeNumberInto(*it, out);
    }
  }
  if (!ok) {
    *err = std::string("the field \"") + key + "\" is missing, of the wrong type or out of range";
    return false;
  }
  return true;
}

bool AddressField(const json& j, const char* key, FidoAddress* a, std::string* err) {
  std::string text;
  return Field(j, key, &text, err) && ParseFidoAddress(text, a, err);
}

bool TimeField(const json& j, const char* key, int64_t* t, std::string* err) {
  std::string text;
  if (!Field(j, key, &text, err)) return false;
  if (ParseUtcText(text, t)) return true;
  *err = std::string("the field \"") + key + "\" is no UTC time";
  return false;
}

// A missing member and null both mean that there is no entry. One that is present but wrong is an
// error, and *out is then empty.
bool OptionalEntry(const json& j, const char* key, std::optional<LeagueEntry>* out, std::string* err) {
  auto it = j.find(key);
  out->reset();
  if (it == j.end() || it->is_null()) return true;
  LeagueEntry e;
  if (!EntryFromJson(*it, &e, err)) return false;
  *out = e;
  return true;
}

// Writes null for no entry, so the member is there either way.
json OptionalEntryJson(const std::optional<LeagueEntry>& e) { return e ? EntryJson(*e) : json(nullptr); }

}  // namespace

bool RanksBefore(const LeagueEntry& a, const LeagueEntry& b) {
  const LeagueResult &x = a.result, &y = b.result;
  // The negated score sorts high to low while the other parts sort upwards: of two scores of 4200
  // the game with the smaller time comes first.
  return std::make_tuple(-x.score, x.time, x.board, x.seq) < std::make_tuple(-y.score, y.time, y.board, y.seq);
}

// Counts three parts to a month from year 0. 2026-12-24 has month index 11 and part 2, so (2026 *
// 12 + 11) * 3 + 2 = 72971. The UTC date is used so that boards in different time zones agree.
int PeriodOf(int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  int part = tm.tm_mday <= 10 ? 0 : tm.tm_mday <= 20 ? 1 : 2;
  return ((tm.tm_year + 1900) * 12 + tm.tm_mon) * 3 + part;
}

// Undoes PeriodOf: 72971 / 3 is month 24323 with part 2 left over, which is index 11 of 2026, and
// part 2 starts on day 21: "2026-12-21".
std::string PeriodStartText(int period) {
  int month = period / 3, part = period % 3;
  return DateText(month / 12, month % 12 + 1, part * 10 + 1);
}

std::string PeriodEndText(int period) {
  int month = period / 3, part = period % 3;
  int year = month / 12, m = month % 12 + 1;
  return DateText(year, m, part < 2 ? part * 10 + 10 : DaysInMonth(year, m));
}

std::string UtcText(int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool ParseUtcText(const std::string& text, int64_t* utcSeconds) {
  int y, mo, d, h, mi, s, n = 0;
  if (text.size() != 20 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 ||
      n != 20)
    return false;
  if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 60)
    return false;
  *utcSeconds = UtcSecondsOf(y, mo, d, h, mi, s);
  return true;
}

bool ValidLeagueName(const std::string& s, std::string* err) {
  if (s.empty() || s.size() > kNameBytesMax) {
    *err = "a name of " + std::to_string(s.size()) + " bytes (1 to 100 are allowed)";
    return false;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, a byte of a letter such as C3 84 would be negative and pass for a
    // control character without this cast.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // C1 controls are U+0080 to U+009F, in UTF-8 the byte C2 followed by 80 to 9F. C2 A0 and above
    // are printable characters and stay allowed.
    bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0;
    if (c < 0x20 || c == 0x7F || c1) {
      *err = "a name with control characters in it";
      return false;
    }
  }
  return true;
}

json ResultJson(const LeagueResult& r) {
  return json{{"board", AddressText(r.board)}, {"seq", r.seq}, {"time", UtcText(r.time)}, {"name", r.name},
              {"score", r.score}};
}

bool ResultFromJson(const json& j, LeagueResult* r, std::string* err) {
  if (!j.is_object()) {
    *err = "a result that is no object";
    return false;
  }
  if (!AddressField(j, "board", &r->board, err) || !Field(j, "seq", &r->seq, err) ||
      !TimeField(j, "time", &r->time, err) || !Field(j, "name", &r->name, err) || !Field(j, "score", &r->score, err))
    return false;
  // A game without points is no league result, so 0 is refused.
  if (r->score <= 0 || r->score > kScoreMax) {
    *err = "a score of " + std::to_string(r->score) + " (1 to 5000 are allowed)";
    return false;
  }
  return ValidLeagueName(r->name, err);
}

// The board's name joins the result's own members in one flat object, which is why EntryFromJson
// can give the same object to ResultFromJson.
json EntryJson(const LeagueEntry& e) {
  json j = ResultJson(e.result);
  j["board_name"] = e.boardName;
  return j;
}

bool EntryFromJson(const json& j, LeagueEntry* e, std::string* err) {
  return ResultFromJson(j, &e->result, err) && Field(j, "board_name", &e->boardName, err) &&
         ValidLeagueName(e->boardName, err);
}

json StandingsJson(const LeagueStandings& s) {
  json top = json::array();
  for (const LeagueEntry& e : s.top) top.push_back(EntryJson(e));
  return json{{"version", s.version},
              {"made", UtcText(s.made)},
              {"period_start", PeriodStartText(s.period)},
              {"period_end", PeriodEndText(s.period)},
              {"top", top},
              {"previous_best", OptionalEntryJson(s.previousBest)},
              {"all_time", OptionalEntryJson(s.allTime)}};
}

bool StandingsFromJson(const json& j, LeagueStandings* s, std::string* err) {
  if (!j.is_object()) {
    *err = "standings that are no object";
    return false;
  }
  int64_t start = 0;
  if (!Field(j, "version", &s->version, err) || !TimeField(j, "made", &s->made, err)) return false;
  std::string startText;
  if (!Field(j, "period_start", &startText, err)) return false;
  // Adding midnight lets the strict time parser check the date as well.
  if (!ParseUtcText(startText + "T00:00:00Z", &start)) {
    *err = "the period's start is no date";
    return false;
  }
  // Only the start is read; period_end is written for readers and not checked. A date inside a
  // period gives that period, so 2026-12-24 reads like 2026-12-21.
  s->period = PeriodOf(start);
  auto top = j.find("top");
  if (top == j.end() || !top->is_array() || top->size() > kLeagueTopSize) {
    *err = "the top ten is missing or holds more than ten";
    return false;
  }
  // The caller's object may hold older standings, and the loop only appends.
  s->top.clear();
  for (const json& e : *top) {
    LeagueEntry entry;
    if (!EntryFromJson(e, &entry, err)) return false;
    s->top.push_back(entry);
  }
  return OptionalEntry(j, "previous_best", &s->previousBest, err) && OptionalEntry(j, "all_time", &s->allTime, err);
}

bool MemberIs(const json& object, const char* key, const json& expected) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && *it == expected;
}

uint64_t UnsignedOf(const json& v) {
  // Throws the library's own exception type, so the catch in LoadLeagueQueue handles it together
  // with a missing member.
  if (!v.is_number_unsigned()) throw json::type_error::create(302, "not a whole number of at least 0", &v);
  return v.get<uint64_t>();
}
