#include "game/scoreboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devlib/window.h"
#include "game/game_state.h"
#include "game/score_files.h"
#include "game/logo.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The frame characters are spelled out as bytes instead of being taken from devlib/cp437.h, so a
// changed constant there makes these tests fail.
constexpr char kBlock = '\xDB', kUpper = '\xDF', kLower = '\xDC';
constexpr char kDH = '\xCD', kDV = '\xBA', kSH = '\xC4';
constexpr char kTL = '\xC9', kTR = '\xBB', kBL = '\xC8', kBR = '\xBC';

// Accepts negative counts, which BoxRow and ScreenLine pass when a text is wider than its field.
std::string R(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string(); }
std::string B(int n) { return R(' ', n); }
const std::string V(1, kDV);
const std::string kTop = kBlock + R(kUpper, 77) + kBlock;
const std::string kBottom = kBlock + R(kLower, 77) + kBlock;
const std::string kRule = R(kDH, 33);
const std::string kBoxTop = kTL + R(kDH, 31) + kTR;
const std::string kBoxBottom = kBL + R(kDH, 31) + kBR;

std::string Slurp(const std::string& name) { return TempDirCwd::Read(name); }
void Put(const std::string& name, const std::string& contents) { TempDirCwd::Write(name, contents); }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0, end;
  // Cuts at CR LF pairs and drops them; a lone LF would stay inside its line and fail the
  // comparison. For "A\r\nB\r\n" the position goes 0, 3, 6, and 6 is the text's size, so nothing
  // is left over.
  while ((end = text.find("\r\n", at)) != std::string::npos) {
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(at, text.size()) << "text after the last line end";
  return out;
}

struct Row {
  std::string name, text;
};

// The score files for a given top ten (the rest placeholders) and highs.
void PutScores(const std::vector<Row>& rows, const std::vector<std::string>& allTime,
               const std::vector<std::string>& period) {
  // The two top-ten files have different shapes: .SCO holds one score per line with a blank on
  // both sides, .SCR has a name line followed by a score line. Both are built from the same rows
  // so that they agree.
  std::string sco, scr;
  for (size_t i = 0; i < 10; ++i) {
    Row r = i < rows.size() ? rows[i] : Row{"ZAN Challenger", "0"};
    sco += " " + r.text + " \r\n";
    scr += r.name + "\r\n" + r.text + "\r\n";
  }
  Put("ZEDEZU.SCO", sco);
  Put("ZEDEZU.SCR", scr);
  // Both vectors are indexed without a check, so a test has to pass three strings: name, score and
  // the third line of the file.
  Put("ZEDEZU.HSC", allTime[0] + "\r\n" + allTime[1] + "\r\n" + allTime[2] + "\r\n");
  Put("ZEDEZU.HSW", period[0] + "\r\n" + period[1] + "\r\n" + period[2] + "\r\n");
}

std::string Logo(int row) {
  std::string r = GameLogoRow(row);
  return r + B(43 - static_cast<int>(r.size()));
}

class ScoreboardTest : public testing::Test {
 protected:
  void SetUp() override { SetScoreStartDay(22); }
  // The bulletins the tests write.
  void WriteBulletins() { ::WriteBulletins(game_.plainBulletinPath, game_.colourBulletinPath); }
  TempDirCwd dir_;
  GameConfig game_;
};

// One screen row as the test expects it: the left part from column 1, the
// right part from column 43, blank up to column 80.
std::string ScreenLine(const std::string& left, const std::string& right = "") {
  // With a right part, the left part is cut or padded to 42 characters so that the right one
  // starts in column 43. A 33-wide box piece then ends in column 75, and five blanks fill the row
  // to 80.
  std::string s = left;
  if (!right.empty()) s = s.substr(0, 42) + B(42 - static_cast<int>(std::min<size_t>(s.size(), 42))) + right;
  return s + B(80 - static_cast<int>(s.size()));
}

// A top-ten row on the screen: the score text ends in column 73 unless the
// name runs past it, and then follows the name directly.
std::string BoxRow(const std::string& name, const std::string& text) {
  std::string s = V + " " + name;
  // 42 plus the length of s is the column where the name ends. For "ALICE" that is 49, so the pad
  // before "5000" is 73 - 4 - 49 = 20. The 30-character name ends in column 74, which makes the
  // pad -5, and the score follows at once.
  int pad = 73 - static_cast<int>(text.size()) - (42 + static_cast<int>(s.size()));
  return s + B(pad) + text + " " + V;
}

TEST_F(ScoreboardTest, ScreenPlacesEveryCellAndShowsStoredNamesLiterally) {
  TestSession s(/*remote=*/true);
  const std::string longName = "BARTHOLOMEW QUINCY WORTHINGTON";  // 30: runs past column 73 - 4
  // The third name mixes a colour code, a macro and an escape sequence, none of which may take
  // effect. The score " 975" has a leading blank that must not show up as an extra one after the
  // label.
  PutScores({{"ALICE", "5000"}, {longName, "4000"}, {"EVE@X0C@CLS@\x1B[2J", " 975"}},
            {"CAROL", "5000", "01-02-2025"}, {"DAVE", " 975", " 20 "});
  ShowScoreboard();
  std::string received = s.CallerReceived();
  // Looks at what was sent to the caller, not at the local screen: the codes arrive as typed and
  // the escape character has become a blank.
  EXPECT_NE(received.find("EVE@X0C@CLS@ [2J"), std::string::npos);

  const std::string P = BoxRow("ZAN Challenger", "0");
  // Entry 0 is screen row 1. In row 13 the long name pushes its box edge out to column 80, which
  // just fills the row, so no other row may move.
  const std::vector<std::string> want = {
      ScreenLine(kTop),
      ScreenLine(kBlock + B(31) + "ZAN SCOREBOARD" + B(32) + kBlock),
      ScreenLine(kBottom),
      ScreenLine(""),
      ScreenLine(GameLogoRow(1), kRule),
      ScreenLine(GameLogoRow(2), "MAXIMUM POSSIBLE ZAN SCORE = 5000"),
      ScreenLine(GameLogoRow(3), kRule),
      ScreenLine(GameLogoRow(4), kBoxTop),
      ScreenLine(GameLogoRow(5), V + " CURRENT TOP 10 SCORES:" + B(8) + V),
      ScreenLine(GameLogoRow(6), V + " CHALLENGER" + B(14) + "SCORE " + V),
      ScreenLine(GameLogoRow(7), V + " " + R(kSH, 10) + B(14) + R(kSH, 5) + " " + V),
      ScreenLine("", BoxRow("ALICE", "5000")),
      ScreenLine("   " + kRule, V + " " + longName + "4000 " + V),
      ScreenLine("    ZAN DOOR - ALL-TIME HIGH SCORE:", BoxRow("EVE@X0C@CLS@ [2J", "975")),
      ScreenLine("      CHALLENGER: CAROL", P),
      ScreenLine("           SCORE: 5000", P),
      ScreenLine("            DATE: 01-02-2025", P),
      ScreenLine("   " + kRule, P),
      ScreenLine("    HIGHEST SCORE-PREVIOUS 10 DAYS:", P),
      ScreenLine("      CHALLENGER: DAVE", P),
      ScreenLine("           SCORE: 975", P),
      ScreenLine("   " + kRule, kBoxBottom),
  };
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(s.ScreenRow(r), want[static_cast<size_t>(r - 1)]) << "row " << r;

  // Sample points on both sides of colour changes. Row 12, for example, has the box edge at 43,
  // the name at 45, the last score digit at 73 and the closing edge at 75. Row 22 at 43 covers the
  // bottom edge, which has no code of its own and depends on the colour left before it.
  struct Cell {
    int row, col, attr;
  } cells[] = {
      {1, 1, 0x07},  {2, 33, 0x09},  {2, 79, 0x07},  {5, 6, 0x0B},   {5, 43, 0x0D},  {6, 43, 0x0C},
      {8, 43, 0x0B}, {9, 45, 0x0F},  {9, 75, 0x0B},  {10, 45, 0x0A}, {10, 69, 0x0A}, {10, 75, 0x0B},
      {12, 43, 0x0B}, {12, 45, 0x0E}, {12, 73, 0x0E}, {12, 75, 0x0B}, {13, 4, 0x0D},  {14, 2, 0x0F},
      {15, 7, 0x0C}, {15, 19, 0x0E}, {19, 5, 0x0F},  {20, 7, 0x09},  {20, 19, 0x0E}, {22, 4, 0x0D},
      {22, 43, 0x0B}, {22, 75, 0x0B},
  };
  for (const auto& c : cells)
    EXPECT_EQ(s.Attribute(c.row, c.col), c.attr) << "row " << c.row << " column " << c.col;

  int row = 0, col = 0, result = 0;
  WinGetCursor(1, row, col, result);
  // The last text drawn is the box bottom on the right, so this position depends on the final
  // cursor move.
  EXPECT_EQ(row, 22);
  EXPECT_EQ(col, 4);
}

TEST_F(ScoreboardTest, BulletinsAreWrittenByteForByte) {
  TestSession s(/*remote=*/false);
  PutScores({{"ALICE", "5000"}, {"A NAME OF TWENTY-FIVE CHARS", "4000"}, {"BOB", " 975"}},
            {"CAROL", "5000", "01-02-2025"}, {"DAVE", " 975", " 20 "});
  game_.colourBulletinPath = "BLTC.TXT";
  game_.plainBulletinPath = "BLTP.TXT";
  WriteBulletins();

  const std::string P = V + " ZAN Challenger" + B(14) + "0 " + V;
  const std::vector<std::string> plain = {
      "@CLS@" + kTop,
      kBlock + B(31) + "ZAN SCOREBOARD" + B(32) + kBlock,
      kBottom,
      " ",
      Logo(1) + kRule,
      Logo(2) + "MAXIMUM POSSIBLE ZAN SCORE = 5000",
      Logo(3) + kRule,
      Logo(4) + kBoxTop,
      Logo(5) + V + " CURRENT TOP 10 SCORES:" + B(8) + V,
      Logo(6) + V + " CHALLENGER              SCORE " + V,
      Logo(7) + V + " " + R(kSH, 10) + B(14) + R(kSH, 5) + " " + V,
      B(43) + V + " ALICE" + B(20) + "5000 " + V,
      "   " + kRule + B(7) + V + " A NAME OF TWENTY-FIV" + B(5) + "4000 " + V,
      "    ZAN DOOR - ALL-TIME HIGH SCORE:" + B(8) + V + " BOB" + B(23) + "975 " + V,
      "      CHALLENGER: CAROL" + B(20) + P,
      "           SCORE: 5000" + B(21) + P,
      "            DATE: 01-02-2025" + B(15) + P,
      "   " + kRule + B(7) + P,
      "    HIGHEST SCORE-PREVIOUS 10 DAYS:" + B(8) + P,
      "      CHALLENGER: DAVE" + B(21) + P,
      "           SCORE: 975" + B(22) + P,
      "   " + kRule + B(7) + kBoxBottom,
  };
  std::vector<std::string> got = SplitLines(Slurp("BLTP.TXT"));
  ASSERT_EQ(got.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(got[i], plain[i]) << "plain line " << i + 1;
    if (i >= 7) {
      EXPECT_TRUE(got[i][43] == kDV || got[i][43] == kTL || got[i][43] == kBL) << "line " << i + 1;
      EXPECT_TRUE(got[i][75] == kDV || got[i][75] == kTR || got[i][75] == kBR) << "line " << i + 1;
    }
  }

  // The colour file is the plain one with its colour codes in place.
  const std::string colour = Slurp("BLTC.TXT");
  EXPECT_EQ(std::regex_replace(colour, std::regex("@X[0-9A-F]{2}"), ""), Slurp("BLTP.TXT"));
  std::vector<std::string> c = SplitLines(colour);
  ASSERT_EQ(c.size(), 22u);
  EXPECT_EQ(c[0], "@CLS@@X07" + kTop);
  EXPECT_EQ(c[1], kBlock + B(30) + "@X09 ZAN SCOREBOARD @X07" + B(31) + kBlock);
  EXPECT_EQ(c[8], "@X0B" + Logo(5) + V + " @X0FCURRENT TOP 10 SCORES:" + B(8) + "@X0B" + V);
  EXPECT_EQ(c[11], B(43) + V + " @X0EALICE" + B(20) + "5000 @X0B" + V);
  EXPECT_EQ(c[12], "   @X0D" + kRule + "@X0B" + B(7) + V + " @X0EA NAME OF TWENTY-FIV" + B(5) + "4000 @X0B" + V);
  EXPECT_EQ(c[13], "@X0F    ZAN DOOR - ALL-TIME HIGH SCORE:@X0B" + B(8) + V + " @X0EBOB" + B(23) + "975 @X0B" + V);
  EXPECT_EQ(c[14], "@X0C      CHALLENGER: @X0ECAROL" + B(20) + "@X0B" + V + " @X0EZAN Challenger" + B(14) +
                       "0 @X0B" + V);
  EXPECT_EQ(c[18], "@X0F    HIGHEST SCORE-PREVIOUS 10 DAYS:" + B(8) + "@X0B" + V + " @X0EZAN Challenger" +
                       B(14) + "0 @X0B" + V);
  EXPECT_EQ(c[21], "   @X0D" + kRule + B(7) + "@X0B" + kBoxBottom);

  // The score files keep the full name.
  EXPECT_NE(Slurp("ZEDEZU.SCR").find("A NAME OF TWENTY-FIVE CHARS\r\n"), std::string::npos);
}

TEST_F(ScoreboardTest, ALongAllTimeNamePushesOnlyItsOwnLine) {
  TestSession s(/*remote=*/false);
  const std::string name = "AN ALL-TIME NAME OF 27 CHRS";
  PutScores({}, {name, "5000", "01-02-2025"}, {"DAVE", " 975", " 20 "});
  game_.colourBulletinPath = "BLTC.TXT";
  game_.plainBulletinPath = "BLTP.TXT";
  WriteBulletins();
  std::vector<std::string> got = SplitLines(Slurp("BLTP.TXT"));
  ASSERT_EQ(got.size(), 22u);
  EXPECT_EQ(got[14], "      CHALLENGER: " + name + V + " ZAN Challenger" + B(14) + "0 " + V);
  EXPECT_EQ(got[15].find(V), 43u);
}

TEST_F(ScoreboardTest, ABulletinThatCannotBeWrittenIsReportedAndTheOtherStillWritten) {
  TestSession s(/*remote=*/false);
  PutScores({}, {"CAROL", "5000", "01-02-2025"}, {"DAVE", " 975", " 20 "});
  game_.colourBulletinPath = "NO/SUCH/DIR/BLTC.TXT";
  game_.plainBulletinPath = "BLTP.TXT";
  testing::internal::CaptureStderr();
  WriteBulletins();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zedezu: The colour bulletin could not be written to NO/SUCH/DIR/BLTC.TXT (cannot write "
            "NO/SUCH/DIR/BLTC.TXT: No such file or directory)\n");
  EXPECT_EQ(SplitLines(Slurp("BLTP.TXT")).size(), 22u);

  game_.colourBulletinPath = "";
  testing::internal::CaptureStderr();
  WriteBulletins();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zedezu: The colour bulletin was not written: line 7 of the configuration names no file\n");
}

}  // namespace
