#include "game/games_limit.h"


double BoundGamesPerRun(double configured) {
  return configured > kMostGamesPerRun ? kMostGamesPerRun : configured;
}

bool CountGameWithinLimit(double* gamesThisRun, double gamesPerRun) {
  *gamesThisRun += 1;
  return !(*gamesThisRun > gamesPerRun);
}
