#include "game/games_limit.h"

#include "game/game_state.h"

double BoundGamesPerRun(double configured) {
  return configured > kMostGamesPerRun ? kMostGamesPerRun : configured;
}

bool CountGameWithinLimit() {
  gameShellState.gamesThisRun += 1;
  return !(gameShellState.gamesThisRun > gameConfig.gamesPerRun);
}
