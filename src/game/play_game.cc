#include "game/play_game.h"

#include <string>

#include "devlib/clock.h"
#include "devlib/cp437.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/output.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/games_limit.h"
#include "game/hidden_code.h"
#include "game/logo.h"
#include "game/peg_wait.h"
#include "game/score_files.h"
#include "game/screens.h"

namespace {

void DrawBoardTop() {
  ClearScreen();
  PrintText(ColourBar(), 1);
  PrintText("@X07" + FrameTopRow(), 1);
  PrintText(cp437::kFullBlock + std::string(31, ' ') + "@X09ZAN GAME BOARD@X07" + std::string(32, ' ') +
                cp437::kFullBlock,
            1);
  PrintText(FrameBottomRow(), 1);
}

void DrawCoveredCode() {
  NewLines(1);
  PrintText("@X0D  SysOp's choice:  " + std::string(33, cp437::kLightShade) + "          @X71 Game " +
                NumberText(gameShellState.gamesThisRun) + " of" +
                NumberText(gameConfig.gamesPerRun) + " @X03",
            1);
  NewLines(1);
  PrintText("@X0B  CHALLENGER        -=1=-    -=2=-    -=3=-    -=4=-     MATCHES" +
                std::string(3, cp437::kDoubleHorizontal) + "    SCORE",
            1);
}

void DrawPeg(int colour) { PrintMessage(PegCell(), 0, 0, colour); }

std::string Caption(int tryNumber) {
  return std::string(tryNumber < 10 ? "@X07     ZAN CHANCE " : "@X07     ZAN CHANCE") +
         NumberText(tryNumber);
}

void ShowRunningScore(double gameScore) {
  outputState.indentColumn = kScoreColumn;
  PrintText("@X06" + NumberText(gameScore), 1);
}

void Reveal(const HiddenCode& code, double gameScore, bool solved) {
  PrintText(std::string(79, cp437::kDoubleHorizontal), 1);
  PrintText("@X0D  SysOp's Choice: ", 0);
  for (int colour : code.peg) DrawPeg(colour);
  if (!solved) {
    PrintText("    @XDF SYSOP WINS!!! @X07", 1);
  } else {
    PrintText("        @X71 Score: " + NumberText(gameScore) + " @X07", 1);
  }
}

}  // namespace

void OnTryTimeout() { PrintText("@X07   TIME EXPIRED!", 0); }

GameResult MakeGameResult(double gameScore, bool solved) {
  GameResult result;
  result.userName = callerInfo.userName;
  result.solved = solved;
  if (solved) {
    result.finalScore = gameScore;
    std::string text = NumberText(gameScore);
    result.scoreText = text.size() > 4 ? text.substr(text.size() - 4) : text;
  } else {
    result.finalScore = 0;
    result.scoreText = "0";
  }
  return result;
}

GameEnd PlayGame() {
  double gameScore = 0;
  bool solved = false;
  if (!CountGameWithinLimit()) {
    ShowGamesLimitScreen();
    return GameEnd::kLimitReached;
  }

  DrawBoardTop();
  const HiddenCode code = DrawHiddenCode();
  DrawCoveredCode();

  for (int t = 1; t <= kTriesPerGame && !solved; ++t) {
    const double deadline = TheClock().MonotonicSeconds() + kSecondsPerTry;
    Guess guess;
    PrintText(Caption(t), 0);
    inputState.allowedKeys = kPegKeys;
    bool timedOut = false;
    for (size_t position = 0; position < 4; ++position) {
      int peg = ReadPeg(deadline);
      if (peg == kPegQuit) {
        inputState.allowedKeys = inputState.allKeys;
        return GameEnd::kQuit;
      }
      if (peg == kPegTimedOut) {
        timedOut = true;
        break;
      }
      guess.peg[position] = peg;
      DrawPeg(peg);
    }
    inputState.allowedKeys = inputState.allKeys;

    if (timedOut) {
      OnTryTimeout();
    } else {
      PrintText("  ", 0);
      if (HasDuplicateColours(guess)) {
        PrintText("@X04 DUPE COLORS", 0);
      } else {
        GuessResult result = EvaluateGuess(code, guess);
        for (const std::string& star : result.stars) PrintText(star, 0);
        gameScore += result.tryPoints;
        if (result.solved) {
          gameScore += SolveBonus(t);
          solved = true;
        }
      }
    }
    ShowRunningScore(gameScore);
  }

  Reveal(code, gameScore, solved);
  RecordGameResult(MakeGameResult(gameScore, solved));
  return GameEnd::kRecorded;
}
