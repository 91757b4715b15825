#include "game/web_scores.h"

#include <ctime>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "devlib/clock.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/door_config.h"
#include "termio/utf8.h"
#include "league/league_files.h"
#include "game/score_period.h"
#include "game/web_targets.h"

namespace {

// Controls are blanked while the text is still CP437, one byte to a character, and only then is it
// converted.
std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(BlankControls(cp437), false); }

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// mm-dd-yyyy and hh:mm:ss; false when they do not read so.
bool ReadLocalTime(const std::string& date, const std::string& time, LocalTime* t) {
  CalendarDay day;
  if (!CalendarDayOfDateText(date.c_str(), &day)) return false;
  t->year = day.year;
  t->month = day.month;
  t->day = day.day;
  return time.empty() || std::sscanf(time.c_str(), "%2d:%2d:%2d", &t->hour, &t->minute, &t->second) == 3;
}

std::string IsoDate(int year, int month, int day) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return out;
}

// The local time as RFC 3339 in UTC.
std::string UtcText(const LocalTime& t) {
  // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // Lets mktime find out whether daylight saving time holds on that date; a fixed 0 would put
  // summer times off where the zone has it.
  local.tm_isdst = -1;
  std::time_t when = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return out;
}

// The period ends on its day (10, 20 or 30) of this month, or of the next
// when that day has passed; day 30 of a shorter month is its last day.
std::string PeriodEndDate(const LocalTime& today, double rollDay) {
  int year = today.year, month = today.month;
  int day = static_cast<int>(rollDay);
  // On the day itself the period still ends this month. With day 10, December 10 gives that same
  // day, and December 11 gives January 10 of the next year.
  if (day < today.day) {
    if (++month == 13) month = 1, ++year;
  }
  // Must come after the month is chosen, since the limit is that month's: with day 30, January 31
  // moves on to February and ends on the 28th or 29th.
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  return IsoDate(year, month, day);
}

// Makes a high score for the view from the raw fields of a record. The placeholder test looks at
// the name and score as stored, before any conversion.
ScoresView::High HighOf(const std::string& name, const std::string& scoreText, const std::string& date) {
  ScoresView::High high;
  high.set = !IsPlaceholderHigh(name, scoreText);
  high.name = Utf8(name);
  high.scoreText = Utf8(Trim(scoreText));
  high.score = TextValue(scoreText);
  LocalTime t;
  // A date that does not read as mm-dd-yyyy is kept as text rather than lost; an empty one stays
  // empty.
  high.date = ReadLocalTime(date, "", &t) ? IsoDate(t.year, t.month, t.day) : Utf8(date);
  return high;
}

// Whole numbers go out as JSON integers, 1250 and not 1250.0. The limit keeps the cast within the
// range of long long and within what a double holds exactly.
nlohmann::json Number(double value) {
  if (std::floor(value) == value && std::fabs(value) < 1e15) return static_cast<long long>(value);
  return value;
}

// A high that is not set becomes null, so a reader of the JSON need not know the placeholder's
// name.
nlohmann::ordered_json HighJson(const ScoresView::High& high, bool withDate) {
  if (!high.set) return nullptr;
  nlohmann::ordered_json out;
  out["name"] = high.name;
  out["score"] = Number(high.score);
  out["score_text"] = high.scoreText;
  if (withDate) out["date"] = high.date;
  return out;
}

// Works through the text once, so the & of an entity just written is not escaped again. Both
// quotes are covered, which makes the result fit for attribute values too.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escaped HTML with every YYYY-MM-DD in it kept on one line: a narrow
// screen would break it after a hyphen. Inline, so that the fragment keeps
// it on a page of the sysop's own.
std::string WholeDates(const std::string& html) {
  std::string out;
  const auto digits = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i)
      if (i >= html.size() || html[i] < '0' || html[i] > '9') return false;
    return true;
  };
  for (size_t i = 0; i < html.size();) {
    if (digits(i, 4) && html.compare(i + 4, 1, "-") == 0 && digits(i + 5, 2) && html.compare(i + 7, 1, "-") == 0 &&
        digits(i + 8, 2) && !digits(i + 10, 1) && (i == 0 || !digits(i - 1, 1))) {
      out += "<span style=\"white-space:nowrap\">" + html.substr(i, 10) + "</span>";
      i += 10;
    } else {
      out += html[i++];
    }
  }
  return out;
}

std::string PreviousBestText(const ScoresView& view) {
  if (!view.previous.set) return "nobody yet";
  return view.previous.name + " (" + view.previous.scoreText + ")";
}

std::string AllTimeText(const ScoresView& view) {
  if (!view.allTime.set) return "nobody yet";
  return view.allTime.name + " (" + view.allTime.scoreText + ", " + view.allTime.date + ")";
}

const char* const kPage =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>QOR*ZAN DOOR scores: {{board}}</title>\n"
    "<style>\n"
    "body{margin:0;padding:1em;font-family:system-ui,sans-serif;background:#fff;color:#111}\n"
    "main{max-width:32em;margin:0 auto}\n"
    "h1{font-size:1.4em;margin:0 0 .2em}\n"
    "table{width:100%;border-collapse:collapse;margin:1em 0}\n"
    "caption{text-align:left;font-weight:bold;padding-bottom:.4em}\n"
    "th,td{padding:.35em .5em;border-bottom:1px solid #ccc;text-align:left}\n"
    "td.rank,th.rank,td.score,th.score{text-align:right}\n"
    "td.name{overflow-wrap:anywhere}\n"
    ".updated{color:#555;font-size:.85em}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<main>\n"
    "<h1>QOR*ZAN DOOR scores</h1>\n"
    "<p>{{board}}</p>\n"
    "{{scores}}"
    "<p class=\"updated\">Updated {{updated}}</p>\n"
    "</main>\n"
    "</body>\n"
    "</html>\n";

// {{name}} by its text; anything else, an unknown {{name}} included, stays.
// False, with *out cut short, once the page grows past `limit` bytes.
bool FillTemplate(const std::string& page, const ScoresView& view, size_t limit, std::string* result) {
  const std::pair<const char*, std::string> fields[] = {
      {"{{scores}}", ScoresFragment(view)},
      {"{{period_end}}", Escaped(view.periodEnd)},
      {"{{previous_best}}", Escaped(PreviousBestText(view))},
      {"{{all_time}}", Escaped(AllTimeText(view))},
      {"{{board}}", Escaped(view.board)},
      {"{{updated}}", Escaped(view.updated)},
  };
  std::string& out = *result;
  out.clear();
  size_t at = 0;
  while (at < page.size()) {
    if (out.size() > limit) return false;
    size_t open = page.find("{{", at);
    if (open == std::string::npos) break;
    out.append(page, at, open - at);
    bool replaced = false;
    for (const auto& [name, value] : fields) {
      if (page.compare(open, std::char_traits<char>::length(name), name) == 0) {
        out += value;
        at = open + std::char_traits<char>::length(name);
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += "{{";
      at = open + 2;
    }
  }
  out.append(page, at, std::string::npos);
  return out.size() <= limit;
}

// The blanks that take UTF-8 text to `width` characters (one at least).
size_t Gap(const std::string& text, size_t width) {
  const size_t characters = Utf8Characters(text);
  return characters < width ? width - characters : 1;
}

// The league's standings for the view, when the scoreboard is shown with a
// league (`leagueName`).
void AttachLeague(ScoresView* view, const std::string& leagueName, const LeagueStandings* league) {
  if (leagueName.empty()) return;
  view->leagueName = leagueName;
  LeagueStandings standings;
  std::string err;
  if (league) {
    view->league = *league;
  } else if (LoadLeagueStandings(&standings, &err)) {
    view->league = standings;
  }
  if (view->league && view->league->version == 0) view->league.reset();
}

nlohmann::ordered_json LeagueEntryJson(const LeagueEntry& e, bool withDate) {
  nlohmann::ordered_json j;
  j["name"] = e.result.name;
  j["score"] = e.result.score;
  j["board"] = e.boardName;
  j["address"] = AddressText(e.result.board);
  // The leading :: is needed: inside this namespace the bare name finds the UtcText for LocalTime
  // above, which hides the one for league times. Ten characters are the length of yyyy-mm-dd.
  if (withDate) j["date"] = ::UtcText(e.result.time).substr(0, 10);
  return j;
}

nlohmann::ordered_json OptionalLeagueEntry(const std::optional<LeagueEntry>& e, bool withDate) {
  // Both branches must have one type, hence the null wrapped as ordered_json.
  return e ? LeagueEntryJson(*e, withDate) : nlohmann::ordered_json(nullptr);
}

// The league's member of the JSON; its standings null before the first.
nlohmann::ordered_json LeagueJson(const ScoresView& view) {
  nlohmann::ordered_json j;
  j["name"] = view.leagueName;
  if (!view.league) {
    j["standings"] = nullptr;
    return j;
  }
  const LeagueStandings& s = *view.league;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (size_t i = 0; i < s.top.size(); ++i) {
    nlohmann::ordered_json e = LeagueEntryJson(s.top[i], false);
    e["rank"] = i + 1;
    entries.push_back(e);
  }
  nlohmann::ordered_json st;
  st["version"] = s.version;
  st["made"] = ::UtcText(s.made);
  st["period_start"] = PeriodStartText(s.period);
  st["period_end"] = PeriodEndText(s.period);
  st["entries"] = entries;
  st["previous_best"] = OptionalLeagueEntry(s.previousBest, false);
  st["all_time"] = OptionalLeagueEntry(s.allTime, true);
  j["standings"] = st;
  return j;
}

// Plain text like PreviousBestText, for the caller to escape; with a date it reads "Ann, 1200,
// Some Board, on 2024-03-01".
std::string LeagueEntryText(const std::optional<LeagueEntry>& e, bool withDate) {
  if (!e) return "nobody yet";
  std::string text = e->result.name + ", " + std::to_string(e->result.score) + ", " + e->boardName;
  return withDate ? text + ", on " + ::UtcText(e->result.time).substr(0, 10) : text;
}

// The league's table under the board's own, as HTML.
std::string LeagueFragment(const ScoresView& view) {
  if (view.leagueName.empty()) return "";
  std::string out = "<table class=\"league\">\n<caption>League " + Escaped(view.leagueName);
  if (!view.league) return out + "</caption>\n<tbody><tr><td>No league standings yet.</td></tr></tbody>\n</table>\n";
  const LeagueStandings& s = *view.league;
  out += ": top ten of " + WholeDates(PeriodStartText(s.period) + " to " + PeriodEndText(s.period)) + "</caption>\n" +
         "<thead><tr><th scope=\"col\" class=\"rank\">Rank</th><th scope=\"col\">Name</th><th scope=\"col\">Board</th>"
         "<th scope=\"col\" class=\"score\">Score</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < s.top.size(); ++i) {
    const LeagueEntry& e = s.top[i];
    out += "<tr><td class=\"rank\">" + std::to_string(i + 1) + "</td><td class=\"name\">" + Escaped(e.result.name) +
           "</td><td class=\"name\">" + Escaped(e.boardName) + "</td><td class=\"score\">" +
           std::to_string(e.result.score) + "</td></tr>\n";
  }
  if (s.top.empty()) out += "<tr><td colspan=\"4\">No league results yet in this period.</td></tr>\n";
  out += "</tbody>\n</table>\n";
  const std::string made = ::UtcText(s.made);
  out += "<p>Standings made <time datetime=\"" + made + "\">" + made.substr(0, 10) + "&nbsp;" + made.substr(11, 5) +
         "&nbsp;UTC</time></p>\n";
  out += "<p>League's best of the previous period: " + WholeDates(Escaped(LeagueEntryText(s.previousBest, false))) +
         "</p>\n";
  out += "<p>League's all-time high: " + WholeDates(Escaped(LeagueEntryText(s.allTime, true))) + "</p>\n";
  return out;
}

}  // namespace

ScoresView ViewOfScores(const ScoreRecords& records, const std::string& board, const std::string& date,
                        const std::string& time) {
  ScoresView view;
  view.board = Utf8(Trim(board));
  LocalTime now;
  // When the clock's texts do not read as a date and time, neither the update time nor the
  // period's end is set, and the scores are still shown.
  if (ReadLocalTime(date, time, &now)) {
    view.updated = UtcText(now);
    view.periodEnd = PeriodEndDate(now, records.periodHigh.nextRollDay);
  }
  for (int rank = 1; rank <= 10; ++rank) {
    const ScoreEntry& e = records.table[rank];
    // A skipped placeholder does not move the others up: with rank 2 empty, the entries keep ranks
    // 1 and 3.
    if (IsPlaceholderEntry(e)) continue;
    view.entries.push_back({rank, Utf8(e.name), e.scoreValue, Utf8(Trim(e.scoreText))});
  }
  // No date is passed for the previous period's best, and none of the writers shows one.
  view.previous = HighOf(records.periodHigh.name, records.periodHigh.scoreText, "");
  view.allTime = HighOf(records.allTimeHigh.name, records.allTimeHigh.scoreText, records.allTimeHigh.date);
  return view;
}

ScoresView CurrentScoresView(const ScoreRecords& records, const std::string& leagueName,
                             const LeagueStandings* league) {
  ScoresView view = ViewOfScores(records, doorConfig.boardName, TheClock().DateText(), TheClock().TimeText());
  AttachLeague(&view, leagueName, league);
  return view;
}

std::string LeagueStandingsJson(const std::string& leagueName, const LeagueStandings& standings) {
  ScoresView view;
  view.leagueName = leagueName;
  if (standings.version != 0) view.league = standings;
  nlohmann::ordered_json out;
  out["format"] = "zedezu-league";
  out["version"] = 1;
  const nlohmann::ordered_json league = LeagueJson(view);
  out["name"] = league["name"];
  out["standings"] = league["standings"];
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string ScoresJson(const ScoresView& view) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const ScoresView::Entry& e : view.entries) {
    nlohmann::ordered_json entry;
    entry["rank"] = e.rank;
    entry["name"] = e.name;
    entry["score"] = Number(e.score);
    entry["score_text"] = e.scoreText;
    entries.push_back(entry);
  }
  nlohmann::ordered_json out;
  out["format"] = "zedezu-scores";
  out["version"] = 1;
  out["board"] = view.board;
  out["updated"] = view.updated;
  out["period_end"] = view.periodEnd;
  out["entries"] = entries;
  out["previous_best"] = HighJson(view.previous, false);
  out["all_time"] = HighJson(view.allTime, true);
  // Only with a league: without one the document is as it always was.
  if (!view.leagueName.empty()) out["league"] = LeagueJson(view);
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string ScoresFragment(const ScoresView& view) {
  std::string out = "<section class=\"zedezu-scores\">\n<table>\n<caption>Top ten of the period ending " +
                    WholeDates(Escaped(view.periodEnd)) + "</caption>\n" +
                    "<thead><tr><th scope=\"col\" class=\"rank\">Rank</th><th scope=\"col\">Name</th>"
                    "<th scope=\"col\" class=\"score\">Score</th></tr></thead>\n<tbody>\n";
  for (const ScoresView::Entry& e : view.entries) {
    out += "<tr><td class=\"rank\">" + std::to_string(e.rank) + "</td><td class=\"name\">" + Escaped(e.name) +
           "</td><td class=\"score\">" + Escaped(e.scoreText) + "</td></tr>\n";
  }
  if (view.entries.empty()) out += "<tr><td colspan=\"3\">No scores yet in this period.</td></tr>\n";
  out += "</tbody>\n</table>\n";
  out += "<p>Best of the previous period: " + WholeDates(Escaped(PreviousBestText(view))) + "</p>\n";
  out += "<p>All-time high: " + WholeDates(Escaped(AllTimeText(view))) + "</p>\n";
  out += LeagueFragment(view);
  out += "</section>\n";
  return out;
}

std::string ScoresPage(const ScoresView& view, const std::string* pageTemplate) {
  std::string page;
  FillTemplate(pageTemplate ? *pageTemplate : kPage, view, std::string::npos, &page);
  return page;
}

bool BoundedScoresPage(const ScoresView& view, const std::string* pageTemplate, std::string* page) {
  return FillTemplate(pageTemplate ? *pageTemplate : kPage, view, kWebPageLimit, page);
}

std::string ScoresText(const ScoresView& view) {
  std::string out = "QOR*ZAN DOOR scores" + (view.board.empty() ? "" : ": " + view.board) + "\n\n";
  out += "Top ten of the period ending " + view.periodEnd + ":\n";
  for (const ScoresView::Entry& e : view.entries) {
    char rank[8];
    std::snprintf(rank, sizeof rank, "%2d. ", e.rank);
    // The score column begins 26 characters after the start of the name; a name that fills the
    // column still gets one blank before its score.
    out += rank + e.name + std::string(Gap(e.name, 26), ' ') + e.scoreText + "\n";
  }
  if (view.entries.empty()) out += "    no scores yet\n";
  out += "\nBest of the previous period: " + PreviousBestText(view) + "\n";
  out += "All-time high: " + AllTimeText(view) + "\n";
  return out;
}

void AddWebFiles(const WebSetup& setup, const std::vector<WebTarget>& targets, const ScoreRecords& records,
                 FileContents* files, std::vector<std::string>* problems, const LeagueStandings* league) {
  const WebSettings& web = setup.web;
  if (targets.empty()) return;
  unsigned mode = 0644;
  WebFileMode(web.mode, &mode);
  for (const WebTarget& t : targets) SetWrittenMode(t.name, mode);
  const ScoresView view = CurrentScoresView(records, setup.league, league);
  for (const WebTarget& t : targets) {
    const std::string key = t.key;
    if (key == "fragment") {
      files->emplace_back(t.name, ScoresFragment(view));
    } else if (key == "json") {
      files->emplace_back(t.name, ScoresJson(view));
    } else {
      std::string tpl, page, err;
      const bool own = web.templatePath.empty();
      if (!own && !ReadWholeFile(web.templatePath, &tpl, &err, kDisplayFileLimit)) {
        problems->push_back("The web page " + ShownText(t.name) + " was not written (its template: " + err + ")");
      } else if (!BoundedScoresPage(view, own ? nullptr : &tpl, &page)) {
        problems->push_back("The web page " + ShownText(t.name) + " was not written: made from its template it " +
                            "would be larger than " + std::to_string(kWebPageLimit / (1024 * 1024)) + " MB");
      } else {
        files->emplace_back(t.name, page);
      }
    }
  }
}

std::vector<std::string> WebFileNames(const WebSetup& setup) {
  std::vector<std::string> names, ignored;
  for (const WebTarget& t : WritableWebFiles(setup.web, setup.guarded, &ignored)) names.push_back(t.name);
  return names;
}
