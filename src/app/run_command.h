// Runs the command a command line names: its words read into its line by
// the row's rule, what it needs loaded, then its function. A read-out that
// did not reach standard output (a full disk, a closed descriptor) makes the
// status 1, with a message on standard error.
#pragma once

#include <vector>

#include "app/command_line.h"
#include "app/commands.h"

// The exit status of a command line the program cannot read: an unknown
// command, or words a command does not take (as the tools have always
// answered them).
inline constexpr int kUsageStatus = 1;

// The exit status of the command (a door session ends the program itself).
int RunCommandLine(const CommandLine& line, const std::vector<Command>& table = Commands());
