// The scoreboard for the world outside the door: the current period's top
// ten, the day the period ends, the previous period's best and the all-time
// high, as an HTML page, an HTML fragment for embedding and JSON ([web] in
// the settings file), and as text for the sysop's tools. Names and the
// board's name are CP437 in the score files and UTF-8 here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devlib/file_set.h"
#include "league/league_data.h"
#include "game/score_records.h"
#include "game/web_targets.h"

struct ScoresView {
  struct Entry {
    int rank = 0;
    std::string name;
    double score = 0;
    std::string scoreText;
  };
  struct High {
    bool set = false;  // false while it is the placeholder
    std::string name;
    double score = 0;
    std::string scoreText;
    std::string date;  // the all-time high's: YYYY-MM-DD when it reads as a date
  };
  std::string board;
  std::string updated;    // RFC 3339, UTC
  std::string periodEnd;  // YYYY-MM-DD
  std::vector<Entry> entries;  // the placeholders left out
  High previous, allTime;
  // With a league set up ([league]): its name and the standings this board
  // has (none before the first arrive).
  std::string leagueName;
  std::optional<LeagueStandings> league;
};

// What the web files are made with: the [web] section, the files they must
// never replace (game/web_targets.h) and the league the scoreboard is shown
// with (its name; empty: none).
struct WebSetup {
  WebSettings web;
  std::vector<GuardedFile> guarded;
  std::string league;
};

// The view of the records at the local date (mm-dd-yyyy) and time
// (hh:mm:ss) given; the board's name as CP437.
ScoresView ViewOfScores(const ScoreRecords& records, const std::string& board, const std::string& date,
                        const std::string& time);
// The same at the door's clock, with the board's name of the configuration
// and, with a league shown (`leagueName` not empty), the league's standings:
// `league` when given (standings being written), else those in the league's
// file.
ScoresView CurrentScoresView(const ScoreRecords& records, const std::string& leagueName,
                             const LeagueStandings* league = nullptr);

// The league's standings as --league --json prints them: the web JSON's
// `league` member with the marks "format": "zedezu-league" and "version": 1.
std::string LeagueStandingsJson(const std::string& leagueName, const LeagueStandings& standings);
// The JSON document, format "zedezu-scores", version 1 (README).
std::string ScoresJson(const ScoresView& view);
// The table and the two highs as an HTML fragment (no html, head or body).
std::string ScoresFragment(const ScoresView& view);
// The whole page: the door's own, or made from a template in which
// {{scores}}, {{period_end}}, {{previous_best}}, {{all_time}}, {{board}} and
// {{updated}} are replaced and every other byte is kept.
std::string ScoresPage(const ScoresView& view, const std::string* pageTemplate = nullptr);
// The largest page written: a template that repeats its placeholders (each
// {{scores}} is the whole table) makes no page larger than this.
constexpr size_t kWebPageLimit = 2 * 1024 * 1024;
// The same page, false when it would be larger than kWebPageLimit: the
// making stops at the first field past it, so no more than the bound, the
// template and one field is ever held.
bool BoundedScoresPage(const ScoresView& view, const std::string* pageTemplate, std::string* page);
// The scoreboard as text lines (UTF-8) for a terminal.
std::string ScoresText(const ScoresView& view);

// The web files `targets` (the keys of [web] of `setup` that may be written,
// WritableWebFiles), made from `records`, added to *files; a problem that
// leaves one out (an unreadable template, a page too large) is added to
// *problems, and the others are still added.
void AddWebFiles(const WebSetup& setup, const std::vector<WebTarget>& targets, const ScoreRecords& records,
                 FileContents* files, std::vector<std::string>* problems, const LeagueStandings* league = nullptr);
// The names of the web files [web] names that may be written (for a redo
// record's replay).
std::vector<std::string> WebFileNames(const WebSetup& setup);
