// The game board as the ANSI screen draws it: the legend, the frame, a row
// of coloured peg cells and stars per try, the score from column 71.
#include <string>

#include "devlib/cp437.h"
#include "devlib/key_path.h"
#include "devlib/text.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/output.h"
#include "game/board_view.h"
#include "game/colours.h"
#include "game/logo.h"
#include "game/play_game.h"

namespace {

// The blank dropped from try 10 on makes up for the second digit, so the pegs of tries 9 and 10
// start in the same column.
std::string Caption(int tryNumber) {
  return std::string(tryNumber < 10 ? "@X07     ZAN CHANCE " : "@X07     ZAN CHANCE") +
         NumberText(tryNumber);
}

class AnsiBoard : public BoardView {
 public:
  AnsiBoard(bool letters, GameOfRun game) : letters_(letters), game_(game) {}

  void Top() override {
    ClearScreen();
    PrintText(ColourBar(), 1);
    PrintText("@X07" + FrameTopRow(), 1);
    // Side blocks, blanks and title add up to 79 columns: 1 + 31 + 14 + 32 + 1. A longer title
    // must take its columns from the blanks.
    PrintText(cp437::kFullBlock + std::string(31, ' ') + "@X09ZAN GAME BOARD@X07" + std::string(32, ' ') +
                  cp437::kFullBlock,
              1);
    PrintText(FrameBottomRow(), 1);
  }

  void CoveredCode() override {
    NewLines(1);
    PrintText("@X0D  SysOp's choice:  " + std::string(33, cp437::kLightShade) + "          @X71 Game " +
                  NumberText(game_.number) + " of" + NumberText(game_.of) +
                  " @X03",
              1);
    NewLines(1);
    PrintText("@X0B  CHALLENGER        -=1=-    -=2=-    -=3=-    -=4=-     MATCHES" +
                  std::string(3, cp437::kDoubleHorizontal) + "    SCORE",
              1);
  }

  void TryStart(int tryNumber) override { PrintText(Caption(tryNumber), 0); }
  // Draws just the newest peg, at the cursor, so the calls must come in order of position. The
  // position indexes the guess directly and must be 0 to 3.
  KEY_PATH void Peg(const Guess& guess, int position) override { DrawPeg(guess.peg[static_cast<size_t>(position)]); }
  void TimedOut(const Guess&, int) override { PrintText("@X07   TIME EXPIRED!", 0); }
  void Duplicate(const Guess&) override { PrintText("  @X04 DUPE COLORS", 0); }

  void Evaluated(const Guess&, const GuessResult& result) override {
    PrintText("  ", 0);
    for (const std::string& star : result.stars) PrintText(star, 0);
  }

  void TryScore(double gameScore) override {
    // Set right before the print because the row's length varies: it may end in stars, TIME
    // EXPIRED! or DUPE COLORS.
    outputState.indentColumn = kScoreColumn;
    PrintText("@X06" + NumberText(gameScore), 1);
  }

  void Reveal(const HiddenCode& code, double gameScore, bool solved) override {
    PrintText(std::string(79, cp437::kDoubleHorizontal), 1);
    PrintText("@X0D  SysOp's Choice: ", 0);
    for (int colour : code.peg) DrawPeg(colour);
    // An unsolved game shows no score, so gameScore matters only when solved is true.
    if (!solved) {
      PrintText("    @XDF SYSOP WINS!!! @X07", 1);
    } else {
      PrintText("        @X71 Score: " + NumberText(gameScore) + " @X07", 1);
    }
  }

 private:
  KEY_PATH void DrawPeg(int colour) { PrintMessage(PegCellOf(colour, letters_), 0, 0, colour); }

  bool letters_;
  GameOfRun game_;
};

}  // namespace

KEY_PATH std::string PegCellOf(int colour, bool letters) {
  if (!letters) return PegCell();
  const GameColour* c = FindColour(colour);
  // The letter goes into a copy, and a number outside the ten colours leaves it plain. Index 4
  // needs PegCell to give at least five characters.
  std::string cell = PegCell();
  if (c) cell[4] = c->keyLetter;
  return cell;
}

std::unique_ptr<BoardView> MakeAnsiBoard(bool letters, GameOfRun game) {
  return std::make_unique<AnsiBoard>(letters, game);
}
