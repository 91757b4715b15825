// zedezu: the QOR*ZAN door. Usage: zedezu CONFIG [options]
#include <string>
#include <vector>

#include "door/start_door.h"
#include "game/game_shell.h"
#include "game/program_options.h"

int main(int argc, char** argv) {
  if (auto status = RunProgramOption(std::vector<std::string>(argv + 1, argv + argc))) return *status;
  SetCommandLineFromArgs(argc, argv);
  GameShell();
}
