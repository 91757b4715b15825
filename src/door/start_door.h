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
// The door's two windows: 1 the caller's area (rows 1-23), 2 the status rows
// (24-25), both reading ANSI.
void DefineDoorWindows();
// The configuration file, left open after its fourth line for the game.
TextReader& ConfigFile();
// Tests: forgets the command line and closes the configuration file.
void StartDoorResetForTests();
