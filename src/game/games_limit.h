// How many games a caller may start in one run of the door.
#pragma once

constexpr double kMostGamesPerRun = 10;

// The configured limit, lowered to 10; no lower bound.
double BoundGamesPerRun(double configured);
// Counts one more game started in this run (*gamesThisRun) and tells
// whether it is still within gamesPerRun.
bool CountGameWithinLimit(double* gamesThisRun, double gamesPerRun);
