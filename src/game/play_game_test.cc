#include "game/play_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/kit_state.h"
#include "game/game_shell.h"
#include "game/game_state.h"
#include "game/games_limit.h"
#include "game/hidden_code.h"
#include "game/score_files.h"
#include "testsupport/scripted_clock.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr char kCellGlyph = '\xDC';

// A local game in a scratch door directory whose hidden code is
// Blue, Cyan, Green, Orange.
class PlayGameTest : public ::testing::Test {
 protected:
  explicit PlayGameTest(bool remote = false) : session_(remote) {
    GameShellResetForTests();
    game_.gamesPerRun = 3;
    SetScoreStartDay(22);
    CreateScoreFiles();
    SetColourSourceForTests([this] { return code_[next_++ % 4]; });
  }
  ~PlayGameTest() override { GameShellResetForTests(); }

  // A game of the run game_ holds.
  GameEnd PlayGame() { return ::PlayGame(game_, &gamesPlayed_); }
  void Type(const std::string& keys) {
    for (char c : keys) session_.SysopTypes(std::string(1, c));
  }
  std::string Row(int r) { return session_.ScreenRow(r); }
  // The text of a row from a column (1-based) on, blanks at the end dropped.
  std::string From(int r, int column) {
    std::string row = Row(r).substr(static_cast<size_t>(column - 1));
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  // The colours of the four peg cells of a row (0 where no cell is drawn).
  std::vector<int> Pegs(int r) {
    std::vector<int> pegs;
    for (int cell = 0; cell < 4; ++cell) {
      int column = 19 + 9 * cell;
      bool drawn = Row(r).substr(static_cast<size_t>(column - 1), 9) ==
                   "   " + std::string(3, kCellGlyph) + "   ";
      pegs.push_back(drawn ? session_.Attribute(r, column + 3) & 0x0F : 0);
    }
    return pegs;
  }

  TestSession session_;
  TempDirCwd dir_;
  GameConfig game_;
  double gamesPlayed_ = 0;
  std::vector<int> code_ = {1, 3, 2, 6};
  size_t next_ = 0;
};

const std::vector<int> kCodePegs = {1, 3, 2, 6};

TEST_F(PlayGameTest, BoardRowsKeepTheirColumnsOnEveryKindOfRow) {
  // Nothing, a duplicate, four misplaced colours, then the code.
  Type("rvsw" "BBGR" "CGOB" "bcgo");
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);

  EXPECT_EQ(From(6, 53), "           Game  1 of 3");
  EXPECT_EQ(Row(8).substr(2, 10), "CHALLENGER");
  EXPECT_EQ(From(8, 72), "SCORE");
  const char* scores[] = {" 0", " 0", " 100", " 3600"};
  for (int t = 1; t <= 4; ++t) {
    int r = 8 + t;
    SCOPED_TRACE(t);
    EXPECT_EQ(Row(r).substr(0, 18), "     ZAN CHANCE  " + std::to_string(t));
    EXPECT_EQ(From(r, 71), scores[t - 1]);
    EXPECT_EQ(session_.Attribute(r, 72), 0x06);
  }
  EXPECT_EQ(Pegs(9), (std::vector<int>{4, 5, 8, 15}));
  EXPECT_EQ(Row(9).substr(54, 16), std::string(16, ' '));
  EXPECT_EQ(Pegs(10), (std::vector<int>{1, 1, 2, 4}));
  EXPECT_EQ(Row(10).substr(54, 14), "   DUPE COLORS");
  EXPECT_EQ(session_.Attribute(10, 58), 0x04);
  EXPECT_EQ(Row(11).substr(54, 14), "   *  *  *  * ");
  EXPECT_EQ(session_.Attribute(11, 58), 0x0A);
  EXPECT_EQ(session_.Attribute(12, 58), 0x0C);
  EXPECT_EQ(Row(13), std::string(79, '\xCD') + ' ');
  EXPECT_EQ(Row(14).substr(0, 18), "  SysOp's Choice: ");
  EXPECT_EQ(Pegs(14), kCodePegs);
  EXPECT_EQ(From(14, 55), "         Score:  3600");

  ScoreRecords records;
  LoadScoreFiles(&records);
  EXPECT_EQ(records.table[1].name, "JOHN SMITH");
  EXPECT_EQ(records.table[1].scoreValue, 3600);
  EXPECT_EQ(inputState.allowedKeys, inputState.allKeys);
}

TEST_F(PlayGameTest, TenTriesOfCaptionsThenTheLossIsRecordedAsZero) {
  Type("RVSWRVSWRVSWRVSWRVSWRVSWRVSWRVSWCGOB");  // the last try earns 100
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);
  EXPECT_EQ(Row(17).substr(0, 18), "     ZAN CHANCE  9");
  EXPECT_EQ(Row(18).substr(0, 18), "     ZAN CHANCE 10");
  EXPECT_EQ(From(18, 71), " 100");
  EXPECT_EQ(Pegs(20), kCodePegs);
  EXPECT_EQ(From(20, 55), "     SYSOP WINS!!!");
  EXPECT_EQ(session_.Attribute(20, 60), 0xDF);
  ScoreRecords records;
  LoadScoreFiles(&records);
  EXPECT_EQ(records.table[1].name, "ZAN Challenger");  // a 0 never enters
}

TEST_F(PlayGameTest, ATryThatTimesOutKeepsItsPegsAndTheScore) {
  ScriptedClock clock;
  SetClock(&clock);
  Type("BC");
  // Half a second past the first try's deadline, so these four keys belong to the second try.
  clock.At(60.5, [this] { Type("BCGO"); });
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);
  EXPECT_EQ(Pegs(9), (std::vector<int>{1, 3, 0, 0}));
  // The caption takes the place of the first missing peg: two pegs were keyed, so it starts at
  // index 18 + 2 * 9 = 36. With none keyed it starts at 18, as the next test expects.
  EXPECT_EQ(Row(9).substr(36, 16), "   TIME EXPIRED!");
  EXPECT_EQ(From(9, 71), " 0");
  EXPECT_EQ(From(10, 71), " 4500");  // solved on try 2
  EXPECT_EQ(From(12, 55), "         Score:  4500");
  // The scripted clock is a local, so the session's own clock must be back in place before it goes
  // out of scope.
  SetClock(&session_.clock());
}

TEST_F(PlayGameTest, EveryTryTimingOutEndsTheGameNormally) {
  // No keys are queued, so each of the ten tries waits out its deadline.
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);
  for (int r = 9; r <= 18; ++r) {
    EXPECT_EQ(Row(r).substr(18, 16), "   TIME EXPIRED!") << r;
    EXPECT_EQ(From(r, 71), " 0") << r;
  }
  EXPECT_EQ(From(20, 55), "     SYSOP WINS!!!");
  EXPECT_EQ(Row(21).find("TIME EXPIRED"), std::string::npos);
}

TEST_F(PlayGameTest, WithLettersEachPegCellShowsItsLetterInItsColour) {
  game_.play.letters = true;
  Type("RVSW" "BCGO");
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);
  const int colours[] = {4, 5, 8, 15};
  for (int cell = 0; cell < 4; ++cell) {
    const int column = 19 + 9 * cell;
    EXPECT_EQ(Row(9).substr(static_cast<size_t>(column - 1), 9),
              "   " + std::string(1, kCellGlyph) + "RVSW"[cell] + kCellGlyph + "   ");
    EXPECT_EQ(session_.Attribute(9, column + 4) & 0x0F, colours[cell]);
    EXPECT_EQ(Row(12)[static_cast<size_t>(column + 3)], "BCGO"[cell]);  // the reveal too
  }
}

TEST_F(PlayGameTest, SolvingOnTheFirstTryScoresTheMaximum) {
  Type("BCGO");
  EXPECT_EQ(PlayGame(), GameEnd::kRecorded);
  EXPECT_EQ(From(9, 71), " 5000");
  EXPECT_EQ(From(11, 55), "         Score:  5000");
  ScoreRecords records;
  LoadScoreFiles(&records);
  EXPECT_EQ(records.table[1].scoreText, "5000");
  EXPECT_EQ(records.allTimeHigh.scoreText, "5000");
}

// The unsolved case has 225 points and must still give 0 in both the value and the text.
TEST(MakeGameResult, ScoreTextIsTheLastFourCharacters) {
  TestSession s;
  struct Case {
    double score;
    bool solved;
    double final;
    const char* text;
  } cases[] = {{5000, true, 5000, "5000"}, {1000, true, 1000, "1000"}, {975, true, 975, " 975"},
               {500, true, 500, " 500"}, {225, false, 0, "0"}};
  for (const Case& c : cases) {
    GameResult r = MakeGameResult(c.score, c.solved);
    EXPECT_EQ(r.finalScore, c.final);
    EXPECT_EQ(r.scoreText, c.text);
    EXPECT_EQ(r.solved, c.solved);
    EXPECT_EQ(r.userName, "JOHN SMITH");
  }
}

class RemotePlayGameTest : public PlayGameTest {
 protected:
  RemotePlayGameTest() : PlayGameTest(/*remote=*/true) {}
};

TEST_F(RemotePlayGameTest, TheQuitKeyAbandonsTheGameWithoutRecording) {
  // The score file is read before the game, so that a quit can be shown to leave its contents
  // unchanged.
  std::string before = TempDirCwd::Read("ZEDEZU.SCO");
  session_.CallerSends("BC!");
  EXPECT_EQ(PlayGame(), GameEnd::kQuit);
  EXPECT_EQ(Pegs(9), (std::vector<int>{1, 3, 0, 0}));
  EXPECT_EQ(Row(13), std::string(80, ' '));  // no reveal
  EXPECT_EQ(TempDirCwd::Read("ZEDEZU.SCO"), before);
  EXPECT_EQ(inputState.allowedKeys, inputState.allKeys);
  std::string sent = session_.CallerReceived();
  EXPECT_NE(sent.find("ZAN CHANCE  1"), std::string::npos);
  // Blue is 1 as a peg and screen colour but 34 in ANSI, whose colour order differs.
  EXPECT_NE(sent.find("\x1b[0;34;40m   \xDC\xDC\xDC   "), std::string::npos);
}

TEST_F(PlayGameTest, OneGameMoreThanAllowedShowsTheNoticeAndNoBoard) {
  game_.gamesPerRun = 0;
  Type("x");  // the any-key prompt
  EXPECT_EQ(PlayGame(), GameEnd::kLimitReached);
  EXPECT_EQ(From(2, 1), " JOHN SMITH");
  EXPECT_EQ(From(3, 1), "  You have played the maximum number of games allowed today");
  EXPECT_EQ(From(5, 1), "  Please play again later...");
  EXPECT_EQ(session_.Attribute(5, 3), 0x0B);
  EXPECT_EQ(Row(8).find("CHALLENGER"), std::string::npos);
}

TEST(GamesLimit, GamesAllowedForAConfiguredLimit) {
  struct Case {
    double configured;
    int games;
  } cases[] = {{0, 0}, {-2, 0}, {1, 1}, {2.5, 2}, {3, 3}, {10, 10}, {25, 10}};
  for (const Case& c : cases) {
    const double gamesPerRun = BoundGamesPerRun(c.configured);
    double gamesThisRun = 0;
    int started = 0;
    while (started < 50 && CountGameWithinLimit(&gamesThisRun, gamesPerRun)) ++started;
    EXPECT_EQ(started, c.games) << c.configured;
  }
}

}  // namespace
