#include "game/play_game.h"

#include <memory>
#include <string>

#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "game/board_view.h"
#include "game/game_state.h"
#include "game/games_limit.h"
#include "game/hidden_code.h"
#include "game/peg_wait.h"
#include "game/score_files.h"
#include "game/screens.h"


GameResult MakeGameResult(double gameScore, bool solved) {
  GameResult result;
  result.userName = callerInfo.userName;
  result.solved = solved;
  if (solved) {
    result.finalScore = gameScore;
    std::string text = NumberText(gameScore);
    // The last four characters: " 5000" becomes "5000", while " 975" keeps its blank.
    result.scoreText = text.size() > 4 ? text.substr(text.size() - 4) : text;
  } else {
    result.finalScore = 0;
    result.scoreText = "0";
  }
  return result;
}

namespace {

std::unique_ptr<BoardView> MakeBoard(bool letters, GameOfRun game) {
  if (PlainText()) return MakePlainBoard(game);
  return MakeAnsiBoard(letters, game);
}

}  // namespace

GameEnd PlayGame(const GameConfig& game, double* gamesThisRun) {
  double gameScore = 0;
  bool solved = false;
  if (!CountGameWithinLimit(gamesThisRun, game.gamesPerRun)) {
    ShowGamesLimitScreen();
    return GameEnd::kLimitReached;
  }

  const std::unique_ptr<BoardView> board = MakeBoard(game.play.letters, {*gamesThisRun, game.gamesPerRun});
  board->Top();
  const HiddenCode code = DrawHiddenCode();
  board->CoveredCode();

  for (int t = 1; t <= kTriesPerGame && !solved; ++t) {
    const double deadline = TheClock().MonotonicSeconds() + kSecondsPerTry;
    Guess guess;
    board->TryStart(t);
    inputState.allowedKeys = kPegKeys;
    bool timedOut = false;
    int position = 0;
    while (position < 4) {
      int peg = ReadPeg(deadline, board->ExtraKey());
      if (peg == kPegQuit) {
        inputState.allowedKeys = inputState.allKeys;
        return GameEnd::kQuit;
      }
      if (peg == kPegTimedOut) {
        timedOut = true;
        break;
      }
      if (peg == kPegExtraKey) {
        board->OnExtraKey(guess, position);
        continue;
      }
      guess.peg[static_cast<size_t>(position)] = peg;
      board->Peg(guess, position);
      ++position;
    }
    inputState.allowedKeys = inputState.allKeys;

    if (timedOut) {
      board->TimedOut(guess, position);
    } else if (HasDuplicateColours(guess)) {
      board->Duplicate(guess);
    } else {
      GuessResult result = EvaluateGuess(code, guess);
      board->Evaluated(guess, result);
      gameScore += result.tryPoints;
      if (result.solved) {
        gameScore += SolveBonus(t);
        solved = true;
      }
    }
    board->TryScore(gameScore);
  }

  board->Reveal(code, gameScore, solved);
  // The caller sees the end of the game before it is recorded: what the door
  // has written leaves now, not at the next wait, and the score files (with
  // the web files and the league's queue) are written while the caller reads
  // it. The scoreboard and the prompts that follow come after the record.
  SendWrittenNow();
  RecordGameResult(MakeGameResult(gameScore, solved));
  return GameEnd::kRecorded;
}
