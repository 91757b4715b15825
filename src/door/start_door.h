// Door start-up: windows, the command line, the configuration file's first
// four lines, the drop-file type, network options and session defaults.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"

// The command line as DOS would give it (the words after the program name).
void SetCommandLine(const std::string& commandLine);
// The same from the program's words as they were given (those after its
// name): DOS joins them with one blank between each.
void SetCommandWords(const std::vector<std::string>& words);
void StartDoor();

// The pieces of the start-up that the set-up check runs too.
// The command line upper-cased and split into the configuration name and
// the rest (the options); *written is the rest as it was written (the same
// length: option values keep their case).
void SplitCommandLine(const std::string& words, std::string* configName, std::string* rest,
                      std::string* written = nullptr);
// Opens the configuration file into *file and reads its first four lines into
// doorConfig; false with the sysop's message when the file cannot be read
// (*file then stays closed) or ends too soon.
bool ReadConfigHead(const std::string& name, TextReader* file, std::string* err);
// The drop-file path, the caller's line and telnet options, the drop-file
// type from the path and the options, the port overrides, the locked rate
// and the network setting, into doorConfig; false with the sysop's message
// when an option's value names nothing.
bool ApplyCommandLineOptions(std::string rest, std::string written, std::string* err);
// The caller's line the options and a DOOR32.SYS name, given to the driver
// before the console opens (the console knows then whether it is the line).
void ChooseLineBeforeTheConsole();
// Runs the reader (or the local log-in) that doorConfig.dropType names; what
// stops it ends the program.
void RunDropReader();
// The door's two windows: 1 the caller's area (rows 1-23), 2 the status rows
// (24-25), both reading ANSI.
void DefineDoorWindows();
// The configuration file, left open after its fourth line for the game.
TextReader& ConfigFile();
// Tests: forgets the command line and closes the configuration file.
void StartDoorResetForTests();
