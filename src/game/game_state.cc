#include "game/game_state.h"

GameConfig gameConfig;
GameShellState gameShellState;
