// One game: the board, up to ten tries of 60 seconds each, the running
// score, the reveal and the hand-over of the result to the score files.
#pragma once

#include "game/game_result.h"
#include "game/game_state.h"

constexpr int kTriesPerGame = 10;
constexpr double kSecondsPerTry = 60;
constexpr int kScoreColumn = 71;

enum class GameEnd {
  kRecorded,      // played to the end; the result went to RecordGameResult
  kQuit,          // the caller pressed the quit key; nothing recorded
  kLimitReached,  // one game more than allowed: the limit notice was shown
};

// Counts the game against the limit (game.gamesPerRun, *gamesThisRun
// counted) and plays it on the board `game.play` asks for. Session endings
// inside the kit (carrier, time, sysop) never come back here.
GameEnd PlayGame(const GameConfig& game, double* gamesThisRun);
// The result of a finished game as the score files want it.
GameResult MakeGameResult(double gameScore, bool solved);
