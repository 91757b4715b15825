// The game's own state for one door run, held by the run (game/game_run.h).
#pragma once

#include <string>

// Plain play as the sysop allows it, from the settings file's [play].
struct PlayOptions {
  bool allowPlain = false;  // a caller may play in plain text (plain = allow)
  bool letters = false;     // each peg cell of the board shows its letter
};

struct GameConfig {
  double gamesPerRun = 0;         // configuration line 5, bounded at start-up
  std::string plainBulletinPath;  // line 6
  std::string colourBulletinPath; // line 7
  PlayOptions play;
};

struct GameShellState {
  double gamesThisRun = 0;
  double dayOfMonth = 0;       // from the date at start-up
  std::string errorLogHeader;  // "******* " + date + " " + time + " " + userName
};
