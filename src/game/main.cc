// zedezu: the QOR*ZAN door. Usage: zedezu CONFIG [options]
#include <string>

#include "door/start_door.h"
#include "game/game_shell.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SetCommandLine(commandLine);
  GameShell();
}
