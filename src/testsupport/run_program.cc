#include "testsupport/run_program.h"

#include "app/command_line.h"
#include "app/run_command.h"

int RunProgram(const std::vector<std::string>& words) { return RunCommandLine(ReadCommandLine(words)); }
