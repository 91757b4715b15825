// Door start-up: windows, the command line, the configuration file's first
// four lines, the drop-file type, network options and session defaults.
#pragma once

#include <string>

#include "devlib/text.h"

// The command line as DOS would give it (the words after the program name).
void SetCommandLine(const std::string& commandLine);
// The same from a program's arguments: the words after argv[0], one blank
// between each.
void SetCommandLineFromArgs(int argc, char** argv);
void StartDoor();

// The pieces of the start-up that the set-up check runs too.
// The command line upper-cased and split into the configuration name and
// the rest (the options).
void SplitCommandLine(const std::string& words, std::string* configName, std::string* rest);
// Opens the configuration file into *file and reads its first four lines into
// doorConfig; false with the sysop's message when the file cannot be read
// (*file then stays closed) or ends too soon.
bool ReadConfigHead(const std::string& name, TextReader* file, std::string* err);
// The drop-file type that a drop file's path selects by its name.
std::string DropTypeForPath(const std::string& path);
// The drop-file type from line 1 and the options, the port overrides, the
// locked rate and the network setting, into doorConfig.
void ApplyCommandLineOptions(std::string rest);
// Runs the reader (or the local log-in) that doorConfig.dropType names.
void RunDropReader();
// The door's two windows: 1 the caller's area (rows 1-23), 2 the status rows
// (24-25), both reading ANSI.
void DefineDoorWindows();
// The configuration file, left open after its fourth line for the game.
TextReader& ConfigFile();
// Tests: forgets the command line and closes the configuration file.
void StartDoorResetForTests();
