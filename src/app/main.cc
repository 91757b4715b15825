// zedezu: the QOR*ZAN door and its sysop's commands (zedezu --help).
#include "app/command_line.h"
#include "app/run_command.h"

int main(int argc, char** argv) { return RunCommandLine(ReadCommandLine(argc, argv)); }
