// The program's arguments, read once. A first word that begins with "--"
// names a command (--scores, --check, --help ...); any other command line
// is a door session's, every word of it the session's, read by the door as
// DOS would give it.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  std::string command;             // the first word when it begins with "--"; "" otherwise
  std::vector<std::string> words;  // the words after the command (a session's: all), as given
};

// From the words after the program's name.
CommandLine ReadCommandLine(const std::vector<std::string>& args);
CommandLine ReadCommandLine(int argc, char** argv);
