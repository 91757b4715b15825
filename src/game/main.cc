// zedezu: the QOR*ZAN door. Usage: zedezu CONFIG [options]
#include <string>

#include "door/start_door.h"
#include "game/game_shell.h"

int main(int argc, char** argv) {
  SetCommandLineFromArgs(argc, argv);
  GameShell();
}
