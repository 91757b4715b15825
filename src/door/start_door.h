// Door start-up: windows, the command line, the configuration file's first
// four lines, the drop-file type, network options and session defaults.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"

// Starts a door session from its words (the program's words after its name,
// as given): the configuration file is left open in *config after its fourth
// line, for the game's lines. What fails here ends the program.
void StartDoor(const std::vector<std::string>& words, TextReader* config);

// The pieces of the start-up that the set-up check runs too.
// A session's words as DOS gives a program its command tail: one line with a
// blank between the words. The configuration file's name is its first word
// in capitals; the options are the rest of the line, in capitals for the
// option table's search and as written for their values (the same length).
struct CommandTail {
  std::string configName;
  std::string options;
  std::string optionsWritten;
};
CommandTail ReadCommandTail(const std::vector<std::string>& words);
// Opens the configuration file into *file and reads its first four lines into
// doorConfig; false with the sysop's message when the file cannot be read
// (*file then stays closed) or ends too soon.
bool ReadConfigHead(const std::string& name, TextReader* file, std::string* err);
// The drop-file path, the caller's line and telnet options, the drop-file
// type from the path and the options, the port overrides, the locked rate
// and the network setting, into doorConfig; false with the sysop's message
// when an option's value names nothing.
bool ApplyCommandLineOptions(const CommandTail& tail, std::string* err);
// The caller's line the options and a DOOR32.SYS name, given to the driver
// before the console opens (the console knows then whether it is the line).
void ChooseLineBeforeTheConsole();
// Runs the reader (or the local log-in) that doorConfig.dropType names; what
// stops it ends the program.
void RunDropReader();
// The door's two windows: 1 the caller's area (rows 1-23), 2 the status rows
// (24-25), both reading ANSI.
void DefineDoorWindows();
