#include "game/league_screen.h"

#include <cstdio>

#include "devlib/cp437.h"
#include "devlib/text.h"
#include "league/league_files.h"
#include "termio/display.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "termio/utf8.h"
#include "game/logo.h"
#include "game/scoreboard.h"

namespace {

// A table row takes 6 columns for the rank, 27 for the name with its gap, 7 for the score and up
// to 30 for the board: 70 in all.
constexpr size_t kNameWidth = 26;
constexpr size_t kBoardWidth = 30;
// The fields of the two lines under the table.
constexpr size_t kShortWidth = 20;

std::string Rule() { return std::string(74, cp437::kDoubleHorizontal); }

std::string ScoreField(int score) {
  char buf[16];
  // Right-aligned in five places with two spaces after: 3500 gives " 3500  ". Even the longest int
  // fits the buffer, with 11 characters, two spaces and the end mark.
  std::snprintf(buf, sizeof buf, "%5d  ", score);
  return buf;
}

// An entry's name, score and board, each field padded to its width.
void PrintEntry(const LeagueEntry& e, size_t nameWidth = kNameWidth, size_t boardWidth = kBoardWidth) {
  PrintText("@X0E", 0);
  PrintLiteral(FixedField(LeagueNameForScreen(e.result.name, nameWidth), nameWidth + 1));
  PrintText("@X0F" + ScoreField(e.result.score) + "@X0B", 0);
  PrintLiteral(LeagueNameForScreen(e.boardName, boardWidth));
}

void PrintOptional(const std::string& caption, const std::optional<LeagueEntry>& e, bool withDate) {
  PrintText(caption, 0);
  if (!e) {
    PrintText("@X07none yet", 1);
    return;
  }
  // The shorter fields leave room for the caption: 27 columns for the previous best plus 21, 7 and
  // 18 make 73. The all-time line has a caption of 18 and a date of 11, which makes 75.
  PrintEntry(*e, kShortWidth, kShortWidth - 2);
  // The first ten characters are the date; the time of day is cut off.
  if (withDate) PrintText("@X07 " + UtcText(e->result.time).substr(0, 10), 0);
  NewLines(1);
}

// "2026-12-24 12:00 UTC".
std::string MadeText(int64_t made) {
  const std::string t = UtcText(made);
  return t.substr(0, 10) + " " + t.substr(11, 5) + " UTC";
}

std::string EntryText(const LeagueEntry& e) {
  return LeagueNameForScreen(e.result.name, kNameWidth) + ", " + std::to_string(e.result.score) + ", " +
         LeagueNameForScreen(e.boardName, kBoardWidth);
}

// The same as lines for a caller in plain text.
void ShowPlainLeague(const std::string& league, const LeagueStandings& s, bool readable, int64_t now) {
  ClearScreen();
  PrintText("ZAN LEAGUE ", 0);
  PrintLiteral(league);
  if (!readable || s.version == 0) {
    PrintText(": no league standings have arrived yet.", 1);
    return;
  }
  PrintText(", period " + PeriodStartText(s.period) + " to " + PeriodEndText(s.period) + ".", 1);
  PrintText("Standings made " + MadeText(s.made) + ".", 1);
  if (PeriodOf(now) != s.period) PrintText("That period has ended; these are its standings until the new ones arrive.", 1);
  for (size_t i = 0; i < s.top.size(); ++i) {
    PrintText((i < 9 ? " " : "") + std::to_string(i + 1) + ". ", 0);
    PrintLiteral(EntryText(s.top[i]));
    PrintText(".", 1);
  }
  PrintText("Previous period's best: ", 0);
  PrintLiteral(s.previousBest ? EntryText(*s.previousBest) : "none yet");
  PrintText(".", 1);
  PrintText("All-time high: ", 0);
  PrintLiteral(s.allTime ? EntryText(*s.allTime) + ", on " + UtcText(s.allTime->result.time).substr(0, 10)
                         : "none yet");
  PrintText(".", 1);
}

}  // namespace

std::string LeagueNameForScreen(const std::string& utf8, size_t width) {
  Utf8Decoder decoder;
  // Converted before the cut, so the width counts screen columns: an accented letter of two bytes
  // in UTF-8 becomes one in CP437, and the cut cannot split it. Control characters are blanked so
  // that a name cannot disturb the screen.
  std::string cp437 = BlankControls(Utf8ToCp437(decoder, utf8));
  return cp437.substr(0, width);
}

void ShowLeagueScreen(const std::string& league, int64_t now) {
  LeagueStandings s;
  std::string err;
  const bool readable = LoadLeagueStandings(&s, &err);
  if (PlainText()) return ShowPlainLeague(league, s, readable, now);
  ClearScreen();
  PrintText("@X07" + FrameTopRow(), 1);
  PrintText(cp437::kFullBlock + std::string(32, ' ') + "@X09 ZAN LEAGUE @X07" + std::string(32, ' ') +
                cp437::kFullBlock,
            1);
  PrintText(FrameBottomRow(), 1);
  NewLines(1);
  PrintText("@X0F   LEAGUE: @X0E", 0);
  PrintLiteral(league);
  if (!readable || s.version == 0) {
    NewLines(2);
    PrintText("@X0C   No league standings have arrived yet.", 1);
    MoveCursor(22, 4);
    return;
  }
  PrintText("@X0F   PERIOD: @X0E" + PeriodStartText(s.period) + " TO " + PeriodEndText(s.period), 0);
  NewLines(1);
  PrintText("@X07   Standings made " + MadeText(s.made), 0);
  // At most 78 columns with the time: "; that period has ended" fits.
  if (PeriodOf(now) != s.period) PrintText("@X0C; that period has ended", 0);
  NewLines(1);
  PrintText("@X0A     CHALLENGER" + std::string(kNameWidth + 1 - 10, ' ') + "SCORE  BOARD", 1);
  PrintText("@X0D   " + Rule(), 1);
  for (size_t i = 0; i < kLeagueTopSize; ++i) {
    char rank[16];
    std::snprintf(rank, sizeof rank, "@X0B  %2zu. ", i + 1);
    PrintText(rank, 0);
    if (i < s.top.size()) PrintEntry(s.top[i]);
    NewLines(1);
  }
  PrintText("@X0D   " + Rule(), 1);
  PrintOptional("@X09   PREVIOUS PERIOD'S BEST: ", s.previousBest, false);
  PrintOptional("@X09   ALL-TIME HIGH: ", s.allTime, true);
  MoveCursor(22, 4);
}
