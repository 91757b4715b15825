// What a game shows as it is played: the ANSI board of coloured pegs, or
// plain lines for a caller who reads the door as text. The game itself
// (play_game.cc) keeps the tries, the time and the score; a view only shows
// them.
#pragma once

#include <memory>

#include "game/hidden_code.h"

class BoardView {
 public:
  virtual ~BoardView() = default;
  // The screen of a new game, before its code is drawn.
  virtual void Top() = 0;
  // The rest of the top once the code is drawn, still covered.
  virtual void CoveredCode() = 0;
  virtual void TryStart(int tryNumber) = 0;
  // Peg `position` (0..3) of the guess was just keyed.
  virtual void Peg(const Guess& guess, int position) = 0;
  // The try's time passed after `keyed` pegs.
  virtual void TimedOut(const Guess& guess, int keyed) = 0;
  virtual void Duplicate(const Guess& guess) = 0;
  virtual void Evaluated(const Guess& guess, const GuessResult& result) = 0;
  // The running score, after every try whatever ended it.
  virtual void TryScore(double gameScore) = 0;
  virtual void Reveal(const HiddenCode& code, double gameScore, bool solved) = 0;
  // A key of the view's own during peg entry (0 for none), and what it does
  // after `keyed` pegs of the try.
  virtual char ExtraKey() const { return 0; }
  virtual void OnExtraKey(const Guess& /*guess*/, int /*keyed*/) {}
};

// Which game of the run a board shows: the games started so far (this one
// among them) and how many one may start.
struct GameOfRun {
  double number = 0;
  double of = 0;
};

// letters: each peg cell shows its colour's letter in its middle.
std::unique_ptr<BoardView> MakeAnsiBoard(bool letters, GameOfRun game);
std::unique_ptr<BoardView> MakePlainBoard(GameOfRun game);

// The peg cell of a colour: PegCell(), or with the letter in its middle.
std::string PegCellOf(int colour, bool letters);
