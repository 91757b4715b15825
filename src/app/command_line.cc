#include "app/command_line.h"

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (!args.empty() && args[0].starts_with("--")) {
    line.command = args[0];
    line.words.assign(args.begin() + 1, args.end());
  } else {
    line.words = args;
  }
  return line;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  return ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
