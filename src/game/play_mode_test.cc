#include "game/play_mode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "records/caller_info.h"
#include "records/kit_state.h"
#include "door/start_door.h"
#include "termio/plain_text.h"
#include "game/game_shell.h"
#include "game/game_state.h"
#include "game/hidden_code.h"
#include "game/play_game.h"
#include "game/score_files.h"
#include "game/logo.h"
#include "game/settings_file.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

// PlayOptionsOf compares with exact lower-case words, so the Plain = Allow case passes only if
// ParseSettings folds case first. A word that is not known leaves its option off and gives one
// finding: plain = yes with letters = 1 makes two.
TEST(PlayOptionsOf, TheSettingsFilesWords) {
  struct Case {
    const char* text;
    bool allowPlain, letters;
    size_t findings;
  } cases[] = {
      {"", false, false, 0},
      {"[play]\n", false, false, 0},
      {"[play]\nletters = on\n", false, true, 0},
      {"[PLAY]\nPlain = Allow\nletters = off\n", true, false, 0},
      {"[play]\nplain = yes\nletters = 1\n", false, false, 2},
  };
  for (const Case& c : cases) {
    Settings read;
    std::vector<std::string> findings;
    ParseSettings(c.text, "ZEDEZU.INI", &read, &findings);
    const PlayOptions options = PlayOptionsOf(read.play);
    EXPECT_EQ(options.allowPlain, c.allowPlain) << c.text;
    EXPECT_EQ(options.letters, c.letters) << c.text;
    EXPECT_EQ(findings.size(), c.findings) << c.text;
  }
}

// A whole door run after StartDoor for a remote caller, with plain play as
// the test sets it; the hidden code is Blue, Cyan, Green, Orange.
class PlainRun : public ::testing::Test {
 protected:
  explicit PlainRun(bool ansi = false) : session_(/*remote=*/true, ansi) {
    GameShellResetForTests();
    TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTEST BOARD\r\nSYS\r\nOP\r\n3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
    TempDirCwd::Write("ZEDEZU.INS", "@X0EHow to play the game of codes\r\n");
    Games("3");
    std::vector<int> code = {1, 3, 2, 6};
    // The counter wraps: the fifth colour drawn is code[4 % 4], Blue again, so the sequence starts
    // over for a further game of the same run.
    SetColourSourceForTests([code, n = size_t{0}]() mutable { return code[n++ % 4]; });
  }
  ~PlainRun() override { GameShellResetForTests(); }

  void Games(const std::string& games) { config_.OpenText(games + "\r\nBULL.TXT\r\nBULLC.TXT\r\n"); }

  std::string Run(const std::string& keys, bool allow = true) {
    if (allow && !TempDirCwd::Exists("ZEDEZU.INI")) TempDirCwd::Write("ZEDEZU.INI", "[Play]\r\nplain = allow\r\n");
    session_.CallerSends(keys);
    int code = -1;
    EXPECT_TRUE(EndsSession([this] { GameShellAfterStartDoor(config_); }, &code));
    EXPECT_EQ(code, 0);
    return session_.CallerReceived();
  }

  // The lines the caller received, split at CR LF.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    // Only the pair CR LF splits. A lone CR or LF stays inside its line, where EveryPlainScreen
    // looks for it.
    for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(bytes.substr(at, end - at));
    // The text after the last CR LF counts as a line too, even when it is empty, so the result
    // holds at least one line.
    lines.push_back(bytes.substr(at));
    return lines;
  }

  // True when each text is a whole line, in this order.
  static bool LinesInOrder(const std::string& got, const std::vector<std::string>& texts) {
    const std::vector<std::string> lines = Lines(got);
    // One forward pass: other lines may lie between the wanted ones, and the index moves past each
    // match, so a text listed twice has to arrive twice.
    size_t at = 0;
    for (const std::string& t : texts) {
      while (at < lines.size() && lines[at] != t) ++at;
      if (at == lines.size()) return false;
      ++at;
    }
    return true;
  }

  // Plain play allowed, and a league.
  static void WriteLeagueSettings() {
    TempDirCwd::Write("ZEDEZU.INI",
                      "[play]\nplain = allow\n[league]\nname = QZL\naddress = 1:1/2\nboard = HERE\n"
                      "coordinator = 1:1/1\noutbound = .\ninbound = .\n"
                      "member = 1:1/1 s4vJJu2LBZ16TZJCUn3GzGV4hsj4lLwO8Du6zgvs9aE= COORD\n");
  }

  TempDirCwd dir_;
  TestSession session_;
  TextReader config_;  // the configuration file as the start leaves it, after line 4
};

// The score adds up over the tries: the first two give nothing, four colour-only pegs give 100,
// and solving on try 4 adds 3500, which makes 3600. Each ? shows the earlier tries again, so their
// lines are listed more than once; the second also repeats the pegs set so far.
TEST_F(PlainRun, AWonGameIsOneLinePerPegAndOneLinePerTry) {
  std::string got = Run("P" "rvsw" "?" "BBGR" "CG?OB" "bcgo" "qx");
  EXPECT_TRUE(LinesInOrder(got, {
      "ZAN GAME BOARD: game 1 of 3.",
      "B Blue, C Cyan, G Green, O Orange, P Pink,",
      "R Red, S Silver, V Violet, W White, Y Yellow.",
      "Try 1 of 10, peg 1 (? repeats tries): Red",
      "Try 1 of 10, peg 2: Violet",
      "Try 1 of 10, peg 4: White",
      "Try 1: Red Violet Silver White: 0 placed, 0 colour only. Score 0.",
      "Try 2 of 10, peg 1 (? repeats tries): ",
      "Try 1: Red Violet Silver White: 0 placed, 0 colour only. Score 0.",
      "Try 2: Blue Blue Green Red: DUPE COLORS, no points. Score 0.",
      "Try 3 of 10, peg 2: Green",
      "Try 3 of 10, peg 3: ",
      "Try 1: Red Violet Silver White: 0 placed, 0 colour only. Score 0.",
      "Try 2: Blue Blue Green Red: DUPE COLORS, no points. Score 0.",
      "Try 3 so far: Cyan Green.",
      "Try 3 of 10, peg 3: Orange",
      "Try 3: Cyan Green Orange Blue: 0 placed, 4 colour only. Score 100.",
      "Try 4: Blue Cyan Green Orange: 4 placed, 0 colour only. Score 3600.",
      "SysOp's Choice: Blue Cyan Green Orange. Score: 3600.",
  })) << got;
  // The top score is the file's first line, a number with a blank on either side; with its CR LF
  // that is eight characters.
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCO").substr(0, 8), " 3600 \r\n");
  EXPECT_EQ(callerInfo.ansi, 0);
  // The sysop's screen shows the same lines.
  std::string local;
  for (int row = 1; row <= 23; ++row) local += session_.ScreenRow(row) + "\n";
  EXPECT_NE(local.find("SysOp's Choice: Blue Cyan Green Orange. Score: 3600."), std::string::npos) << local;  // what the drop file said goes back to it
}

// The two pegs set before time ran out stay in the line of try 1; later tries have none, so the
// message follows the number directly. Tries 3 to 9 are not listed, which LinesInOrder allows.
TEST_F(PlainRun, TriesThatTimeOutKeepTheirPegsInTheLineAndALostGameScoresNothing) {
  std::string got = Run("PBC");  // then nothing: every try's minute passes
  EXPECT_TRUE(LinesInOrder(got, {
      "Try 1 of 10, peg 3: ",
      "Try 1: Blue Cyan: TIME EXPIRED! No points. Score 0.",
      "Try 2 of 10, peg 1 (? repeats tries): ",
      "Try 2: TIME EXPIRED! No points. Score 0.",
      "Try 10: TIME EXPIRED! No points. Score 0.",
      "--------------------",
      "SysOp's Choice: Blue Cyan Green Orange. SYSOP WINS!!!",
  })) << got;
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCO").substr(0, 5), " 0 \r\n");
}

// One game of the given keys against Blue, Cyan, Green, Orange, on the board
// or in plain text: the score it recorded.
double RecordedScore(const std::string& keys, bool plain) {
  TestSession session(/*remote=*/true);
  TempDirCwd dir;
  GameShellResetForTests();
  GameConfig game;
  game.gamesPerRun = 3;
  double gamesThisRun = 0;
  SetScoreStartDay(22);
  CreateScoreFiles();
  std::vector<int> code = {1, 3, 2, 6};
  SetColourSourceForTests([code, n = size_t{0}]() mutable { return code[n++ % 4]; });
  SetPlainText(plain);
  session.CallerSends(keys);
  EXPECT_EQ(PlayGame(game, &gamesThisRun), GameEnd::kRecorded);
  ScoreRecords records;
  LoadScoreFiles(&records);
  const double score = records.table[1].scoreValue;
  GameShellResetForTests();
  return score;
}

TEST(PlainAndBoard, TheSameGuessesScoreTheSame) {
  const std::string games[] = {
      "bcgo",                                        // 5000 on the first try
      "rvsw" "BBGR" "CGOB" "BCOY" "bcgo",            // partial points, then solved
      "CGOB" "BCGY" "BCYO" "BYGO" "RVSW" "RVSW" "RVSW" "RVSW" "RVSW" "BCGO",  // on try 10
      "CGOB" "BCGY" "RVSW" "RVSW" "RVSW" "RVSW" "RVSW" "RVSW" "RVSW" "RVSW",  // lost
  };
  // The totals fit 100 for a placed peg, 25 for a colour-only peg, and 5000 for solving, less 500
  // for each earlier try. The second game: CGOB 100, BCOY 225, solved on try 5 for 3000, together
  // 3325. The lost game forfeits the 400 it had gathered.
  const double expected[] = {5000, 3325, 1500, 0};
  for (size_t g = 0; g < std::size(games); ++g) {
    EXPECT_EQ(RecordedScore(games[g], false), expected[g]) << games[g];
    EXPECT_EQ(RecordedScore(games[g], true), expected[g]) << games[g];
  }
}

// A caller without ANSI, unless the test says otherwise; `from` is the text
// from which on the caller reads plain text.
struct Screens {
  // Becomes part of the test's name, so letters and digits only.
  const char* name;
  bool ansi;
  const char* games;
  std::string keys;
  const char* from;
  bool league = false;
};

class EveryPlainScreen : public PlainRun, public ::testing::WithParamInterface<Screens> {
 protected:
  EveryPlainScreen() : PlainRun(GetParam().ansi) {}
};

TEST_P(EveryPlainScreen, SendsOnlyPrintableAsciiInLinesOfAtMost79) {
  const Screens& s = GetParam();
  if (s.league) WriteLeagueSettings();
  // Instructions of several pages, in colour, with block characters, a clear
  // and a line longer than the screen.
  std::string ins = "@CLS@";
  for (int n = 1; n <= 60; ++n)
    ins += "@X0E\xDB\xDB @X0BLine " + std::to_string(n) + " of how to play, @USER@ \xB0\xB1" +
           (n == 30 ? std::string(120, '=') : "") + "\r\n";
  TempDirCwd::Write("ZEDEZU.INS", ins);
  Games(s.games);
  // Raised so that the caller who stops typing reaches the end of the allowed time first.
  inputState.keyboardTimeout = 100000;
  // Whole minutes since midnight: at 36000 seconds this is 600 + 6 = 606.
  callerInfo.endMinute = session_.clock().SecondsSinceMidnight() / 60 + 6;  // warnings, then time up
  const std::string got = Run(s.keys);
  const size_t from = got.find(s.from);
  // Stops here when the text never came, since substr would throw on npos.
  ASSERT_NE(from, std::string::npos) << got;
  const std::string plain = got.substr(from);
  for (char c : plain) {
    // Works whether char is signed or not: byte 0xDB is either below the blank or above the tilde.
    // The mask makes the message show 219, not a negative number.
    EXPECT_TRUE((c >= ' ' && c <= '~') || c == '\r' || c == '\n') << s.name << ": byte " << int(c & 0xFF);
  }
  for (const std::string& line : Lines(plain)) {
    EXPECT_LE(line.size(), 79u) << s.name << ": " << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << s.name << ": a bare CR or LF";
  }
}

// The two ANSI cases begin with T, because such a caller starts on the board; their output before
// the switch is not checked.
INSTANTIATE_TEST_SUITE_P(
    Plain, EveryPlainScreen,
    ::testing::Values(
        Screens{"TitleMenuClosing", false, "3", "Qx", ""},
        Screens{"InstructionsWithMorePrompts", false, "3", "iYCqx", ""},
        Screens{"WonGameScoreboardBulletins", false, "3", "Prvsw?BBGRbcgoSqx", ""},
        Screens{"GamesLimit", false, "1", "PbcgoPx", ""},
        Screens{"TimeWarningsAndTimeUp", false, "3", "PBC", ""},
        Screens{"SwitchedFromTheBoard", true, "3", "TPbcgo?SiYqx", "Plain text from now on"},
        Screens{"WithTheLeague", true, "3", "TLPbcgoLqx", "Plain text from now on", true}),
    [](const ::testing::TestParamInfo<Screens>& p) { return std::string(p.param.name); });

TEST_F(PlainRun, WithoutPlainPlayACallerWithoutAnsiIsTurnedAwayAsBefore) {
  const std::string got = Run("xy", /*allow=*/false);
  auto press = [](char key) {
    std::string erase;
    // The prompt is 25 blanks, 28 characters of text and the key echoed, so 54 characters are
    // wiped, each by a step back, a blank and a step back.
    for (int k = 0; k < 54; ++k) erase += "\b \b";
    return "                         Press [ANY KEY] to continue:" + std::string(1, key) + erase;
  };
  std::string logo;
  for (int row = 1; row <= 7; ++row) logo += GameLogoRow(row) + "\r\n";
  // The literals are split before Blue and Cyan because B and C are hex digits and would be read
  // as part of the \xDB escape.
  EXPECT_EQ(got, "\f\r\nERROR:  ANSI Color is required for this door...\r\n\r\n" + press('x') + "\f" +
                     "\xDB" "Blue\xDB\xDB\xDB\xDB" "Cyan\xDB\xDB\xDB\xDBGreen\xDB\xDB\xDBOrange\xDB\xDBPink"
                     "\xDB\xDB\xDB\xDBRed\xDB\xDB\xDB\xDBSilver\xDB\xDBViolet\xDB\xDBWhite\xDB\xDB\xDBYellow\xDB"
                     "\r\n\r\n\r\n   THANK YOU FOR PLAYING...\r\n\r\n" +
                     logo + "\r\n\r\n\r\n\r\n\r\n" + press('y') +
                     "Closing Door . . . Click!\r\nReturning you to TEST BOARD . . . Please wait . . .\r\n");
}

class AnsiPlainRun : public PlainRun {
 protected:
  AnsiPlainRun() : PlainRun(/*ansi=*/true) {}
};

TEST_F(AnsiPlainRun, TheSwitchKeyIsNamedAndTakenOnlyWhenPlainPlayIsAllowed) {
  std::string got = Run("Tqx", /*allow=*/false);
  EXPECT_NE(got.find("\x1b[1;33;40m Menu Options: <I>nstructions or <P>lay or <S>coreboard or <Q>uit... "),
            std::string::npos);
  EXPECT_NE(got.find("How to play"), std::string::npos);  // T is any other key
  EXPECT_EQ(got.find("<T>"), std::string::npos);
}

// With the league the heading shrinks to "Menu:", which keeps the line at 78 characters; "Menu
// Options:" would make it 86.
TEST_F(AnsiPlainRun, WithTheLeagueTooTheMenuKeepsToOneLine) {
  WriteLeagueSettings();
  const std::string got = Run("TTqx");
  EXPECT_TRUE(LinesInOrder(VisibleText(got), {
      " Menu: <I>nstructions, <P>lay, <S>coreboard, <L>eague, <T>ext only, <Q>uit... ",
      " Plain text from now on; T brings the colour board back.",
      " Menu: <I>nstructions, <P>lay, <S>coreboard, <L>eague, <T> colour, <Q>uit... ",
  })) << got;
}

TEST_F(AnsiPlainRun, ACallerWithAnsiSwitchesToPlainAndBack) {
  std::string got = Run("T" "P" "bcgo" "T" "S" "qx");
  EXPECT_NE(got.find(" Menu Options: <I>nstructions, <P>lay, <S>coreboard, <T>ext only, <Q>uit... "),
            std::string::npos);
  const size_t plain = got.find(" Plain text from now on; T brings the colour board back.\r\n");
  const size_t board = got.find(" The colour board from now on.");
  ASSERT_NE(plain, std::string::npos);
  ASSERT_NE(board, std::string::npos);
  EXPECT_TRUE(LinesInOrder(got.substr(plain), {
      " Menu Options: <I>nstructions, <P>lay, <S>coreboard, <T> colour, <Q>uit... ",
      "Try 1: Blue Cyan Green Orange: 4 placed, 0 colour only. Score 5000.",
      " SELECT: <S>coreboard..<P>lay..<T> colour..<Q>uit ",
  })) << got;
  // SwitchPlayMode ends the line while still in plain text and only then turns colour on. Cutting
  // at that CR LF keeps the colour sequence before the board's sentence out of the check for
  // escapes.
  const size_t switchBack = got.rfind("\r\n", board);
  EXPECT_EQ(got.substr(plain, switchBack - plain).find('\x1b'), std::string::npos);
  // The board again: the scoreboard in colour, with its frame.
  EXPECT_NE(got.find("\x1b[", board), std::string::npos);
  EXPECT_NE(got.find("\xC9", board), std::string::npos);
  EXPECT_NE(got.find("<T>ext only..<Q>uit", board), std::string::npos);
  // CanSwitch reads this field, so a switch to plain text that cleared it would leave the caller
  // no way back.
  EXPECT_EQ(callerInfo.ansi, 1);
}

}  // namespace
