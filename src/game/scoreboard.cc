#include "game/scoreboard.h"

#include <string>

#include "devlib/cp437.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "termio/status_line.h"
#include "game/game_state.h"
#include "game/logo.h"
#include "game/score_files.h"

namespace {

constexpr char kMaximumLine[] = "MAXIMUM POSSIBLE ZAN SCORE = 5000";
constexpr char kBoxCaption[] = "CURRENT TOP 10 SCORES:       ";
constexpr char kAllTimeCaption[] = "   ZAN DOOR - ALL-TIME HIGH SCORE:";
constexpr char kPeriodCaption[] = "    HIGHEST SCORE-PREVIOUS 10 DAYS:";

constexpr int kRightColumn = 43;   // where the right-hand pieces start on the screen
constexpr int kLogoWidth = 43;     // bulletin logo rows are padded to this width
constexpr int kBulletinNameMax = 20;

// A count of zero or less gives an empty string. The padding sums rely on this: a 27-character
// name in a 25-column field asks for -2 blanks and gets none, where a cast to size_t would ask for
// a huge string.
std::string Run(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string(); }
std::string Blanks(int n) { return Run(' ', n); }
int Length(const std::string& s) { return static_cast<int>(s.size()); }

// Kept as a string, not a char, so that it can start a chain such as kV + " "; a char plus a
// literal would be pointer arithmetic.
const std::string kV(1, cp437::kDoubleVertical);

// Colour codes take no room on the screen: 1 + 30 + 16 + 31 + 1 gives 79 columns, the same as the
// plain row's 1 + 31 + 14 + 32 + 1.
std::string ColourTitleRow() {
  return cp437::kFullBlock + Blanks(30) + "@X09 ZAN SCOREBOARD @X07" + Blanks(31) + cp437::kFullBlock;
}
std::string PlainTitleRow() { return cp437::kFullBlock + Blanks(31) + "ZAN SCOREBOARD" + Blanks(32) + cp437::kFullBlock; }
std::string Rule() { return Run(cp437::kDoubleHorizontal, 33); }
std::string ColourRule() { return "@X0D" + Rule(); }
std::string BoxTop() { return cp437::kDoubleTopLeft + Run(cp437::kDoubleHorizontal, 31) + cp437::kDoubleTopRight; }
std::string BoxBottom() { return cp437::kDoubleBottomLeft + Run(cp437::kDoubleHorizontal, 31) + cp437::kDoubleBottomRight; }

// The label goes through PrintText so that its colour codes work, and the value then appears in
// the colour the label ends with.
void PrintLabelled(const std::string& label, const std::string& value) {
  PrintText(label, 0);
  PrintLiteral(value);
  NewLines(1);
}

void PrintAt(int row, const std::string& text, int lineEnds) {
  MoveCursor(row, kRightColumn);
  PrintText(text, lineEnds);
}

// One top-ten row of a bulletin: the box edges, the name cut to 20
// characters, and the score text ending four columns after the name field.
std::string BulletinEntry(const ScoreEntry& e, bool colour) {
  // The cut is made on a copy for the bulletin; the stored entry and the boxed screen keep the
  // full name.
  std::string name = e.name.substr(0, kBulletinNameMax);
  // Name, gap and score together fill 29 columns. "ALICE" with "5000" gets 20 + 0 = 20 blanks, and
  // "ZAN Challenger" with "0" gets 11 + 3 = 14. With a blank and an edge on both sides the row is
  // 33 wide, like BoxTop.
  int gap = (25 - Length(name)) + (4 - Length(e.scoreText));
  if (colour) return kV + " @X0E" + name + Blanks(gap) + e.scoreText + " @X0B" + kV;
  return kV + " " + name + Blanks(gap) + e.scoreText + " " + kV;
}

// Pads by the row's plain length, so callers put the colour code in front of the result, where it
// does not count towards the 43.
std::string LogoCell(int row) {
  const std::string& r = GameLogoRow(row);
  return r + Blanks(kLogoWidth - Length(r));
}

// The bulletin file as a whole: 22 lines, each ending in CR LF.
std::string BulletinText(const ScoreRecords& records, bool colour) {
  const ScoreEntry* t = records.table;
  const AllTimeHigh& a = records.allTimeHigh;
  const PeriodHigh& p = records.periodHigh;
  auto entry = [&](int k) { return BulletinEntry(t[k], colour); };
  const std::string c0B = colour ? "@X0B" : "";
  const std::string rule = colour ? ColourRule() : Rule();
  std::string lines[23];
  if (colour) {
    lines[1] = "@CLS@@X07" + FrameTopRow();
    lines[2] = ColourTitleRow();
    lines[5] = "@X0B" + LogoCell(1) + ColourRule();
    lines[6] = "@X0B" + LogoCell(2) + "@X0C" + kMaximumLine;
    lines[7] = "@X0B" + LogoCell(3) + ColourRule();
    lines[8] = "@X0B" + LogoCell(4) + BoxTop();
    lines[9] = "@X0B" + LogoCell(5) + kV + " @X0F" + kBoxCaption + " @X0B" + kV;
    lines[10] = "@X0B" + LogoCell(6) + kV + " @X0ACHALLENGER" + Blanks(14) + "SCORE @X0B" + kV;
    lines[11] = "@X0B" + LogoCell(7) + kV + " @X0A" + Run(cp437::kSingleHorizontal, 10) + Blanks(14) +
                Run(cp437::kSingleHorizontal, 5) + " @X0B" + kV;
    lines[13] = "   " + rule + "@X0B" + Blanks(7) + entry(2);
    lines[14] = std::string("@X0F ") + kAllTimeCaption + "@X0B" + Blanks(8) + entry(3);
    lines[15] = "@X0C      CHALLENGER: @X0E" + a.name + Blanks(25 - Length(a.name)) + c0B + entry(4);
    lines[16] = "@X0C           SCORE: @X0E" + a.scoreText + Blanks(25 - Length(a.scoreText)) + c0B + entry(5);
    lines[17] = "@X0C            DATE: @X0E" + a.date + Blanks(15) + c0B + entry(6);
    lines[18] = "   " + rule + "@X0B" + Blanks(7) + entry(7);
    lines[19] = std::string("@X0F") + kPeriodCaption + Blanks(8) + c0B + entry(8);
    lines[20] = "@X09      CHALLENGER: @X0E" + p.name + Blanks(25 - Length(p.name)) + c0B + entry(9);
    lines[21] = "@X09           SCORE: @X0E" + p.scoreText + Blanks(25 - Length(p.scoreText)) + c0B + entry(10);
    lines[22] = "   " + rule + Blanks(7) + "@X0B" + BoxBottom();
  } else {
    lines[1] = "@CLS@" + FrameTopRow();
    lines[2] = PlainTitleRow();
    lines[5] = LogoCell(1) + Rule();
    lines[6] = LogoCell(2) + kMaximumLine;
    lines[7] = LogoCell(3) + Rule();
    lines[8] = LogoCell(4) + BoxTop();
    lines[9] = LogoCell(5) + kV + " " + kBoxCaption + " " + kV;
    lines[10] = LogoCell(6) + kV + " CHALLENGER" + Blanks(14) + "SCORE " + kV;
    lines[11] = LogoCell(7) + kV + " " + Run(cp437::kSingleHorizontal, 10) + Blanks(14) + Run(cp437::kSingleHorizontal, 5) + " " + kV;
    lines[13] = "   " + rule + Blanks(7) + entry(2);
    lines[14] = std::string(" ") + kAllTimeCaption + Blanks(8) + entry(3);
    lines[15] = "      CHALLENGER: " + a.name + Blanks(25 - Length(a.name)) + entry(4);
    lines[16] = "           SCORE: " + a.scoreText + Blanks(25 - Length(a.scoreText)) + entry(5);
    lines[17] = "            DATE: " + a.date + Blanks(15) + entry(6);
    lines[18] = "   " + rule + Blanks(7) + entry(7);
    lines[19] = kPeriodCaption + Blanks(8) + entry(8);
    lines[20] = "      CHALLENGER: " + p.name + Blanks(25 - Length(p.name)) + entry(9);
    lines[21] = "           SCORE: " + p.scoreText + Blanks(25 - Length(p.scoreText)) + entry(10);
    lines[22] = "   " + rule + Blanks(7) + BoxBottom();
  }
  lines[3] = FrameBottomRow();
  lines[4] = " ";
  lines[12] = Blanks(43) + entry(1);
  std::string out;
  for (int i = 1; i <= 22; ++i) out += lines[i] + kCrLf;
  return out;
}

void WriteBulletin(const ScoreRecords& records, const std::string& path, bool colour, const char* which,
                   int configLine) {
  if (path.empty()) {
    ShowSysopNotice(std::string("The ") + which + " bulletin was not written: line " + std::to_string(configLine) +
                    " of the configuration names no file");
    return;
  }
  std::string err;
  if (!WriteFileAtomic(path, BulletinText(records, colour), &err))
    ShowSysopNotice(std::string("The ") + which + " bulletin could not be written to " + path + " (" + err + ")");
}

// The same scores as lines of text, for a plain caller.
void ShowPlainScoreboard(const ScoreRecords& records) {
  const AllTimeHigh& a = records.allTimeHigh;
  const PeriodHigh& p = records.periodHigh;
  ClearScreen();
  PrintText("ZAN SCOREBOARD", 1);
  PrintText(std::string(kMaximumLine) + ".", 1);
  PrintText(TrimRight(kBoxCaption), 1);
  for (int k = 1; k <= 10; ++k) {
    PrintText((k < 10 ? " " : "") + std::to_string(k) + ". ", 0);
    PrintLiteral(records.table[k].name);
    PrintText(", ", 0);
    PrintLiteral(records.table[k].scoreText);
    NewLines(1);
  }
  PrintText(Trim(kAllTimeCaption) + " ", 0);
  PrintLiteral(a.name);
  PrintText(", ", 0);
  PrintLiteral(a.scoreText);
  PrintText(", on ", 0);
  PrintLiteral(a.date);
  PrintText(".", 1);
  PrintText(Trim(kPeriodCaption) + " ", 0);
  PrintLiteral(p.name);
  PrintText(", ", 0);
  PrintLiteral(p.scoreText);
  PrintText(".", 1);
}

}  // namespace

void PrintLiteral(const std::string& stored) {
  // Blanking comes before both outputs, so the caller and the local screen get the same text.
  // Going around PrintText is what keeps "@CLS@" in a name from being acted on.
  const std::string text = BlankControls(stored);
  SendRemote(text);
  LocalPrint(text, 0);
}

void ShowScoreboard() {
  ScoreRecords records;
  LoadScoreFiles(&records);
  if (PlainText()) {
    ShowPlainScoreboard(records);
    return;
  }
  const ScoreEntry* t = records.table;
  const AllTimeHigh& a = records.allTimeHigh;
  const PeriodHigh& p = records.periodHigh;
  ClearScreen();

  PrintText("@X07" + FrameTopRow(), 1);
  PrintText(ColourTitleRow(), 1);
  PrintText(FrameBottomRow(), 1);
  NewLines(1);
  for (int r = 1; r <= kGameLogoRows; ++r) PrintText("@X0B" + GameLogoRow(r), 1);
  NewLines(1);

  PrintText("   " + ColourRule(), 1);
  PrintText(std::string("@X0F ") + kAllTimeCaption, 1);
  PrintLabelled("@X0C      CHALLENGER: @X0E", a.name);
  PrintLabelled("@X0C           SCORE: @X0E", a.scoreText);
  PrintLabelled("@X0C            DATE: @X0E", a.date);
  PrintText("   " + ColourRule(), 1);
  PrintText(std::string("@X0F") + kPeriodCaption, 1);
  PrintLabelled("@X09      CHALLENGER: @X0E", p.name);
  PrintLabelled("@X09           SCORE: @X0E", p.scoreText);
  PrintText("   " + ColourRule(), 0);

  PrintAt(5, ColourRule(), 1);
  PrintAt(6, std::string("@X0C") + kMaximumLine, 1);
  PrintAt(7, ColourRule(), 1);
  PrintAt(8, "@X0B" + BoxTop(), 1);
  PrintAt(9, "@X0B" + kV + " @X0F" + kBoxCaption + "@X0B " + kV, 1);
  PrintAt(10, "@X0B" + kV + "@X0A CHALLENGER", 0);
  outputState.indentColumn = 69;
  PrintText("SCORE @X0B" + kV, 1);
  PrintAt(11, "@X0B" + kV + " @X0A" + Run(cp437::kSingleHorizontal, 10), 0);
  outputState.indentColumn = 69;
  PrintText(Run(cp437::kSingleHorizontal, 5) + " @X0B" + kV, 1);
  for (int k = 1; k <= 10; ++k) {
    PrintAt(11 + k, "@X0B" + kV + " @X0E", 0);
    PrintLiteral(t[k].name);
    outputState.indentColumn = 74 - Length(t[k].scoreText);
    PrintText(t[k].scoreText + " @X0B" + kV, 1);
  }
  PrintAt(22, BoxBottom(), 0);
  MoveCursor(22, 4);
}

void WriteBulletins(const std::string& plainPath, const std::string& colourPath) {
  ScoreRecords records;
  LoadScoreFiles(&records);
  WriteBulletin(records, colourPath, true, "colour", 7);
  WriteBulletin(records, plainPath, false, "plain", 6);
}
