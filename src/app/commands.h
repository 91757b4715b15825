// The program's commands as one table: a row each for the door session,
// --check, the score tools, the league's commands, --help and --version,
// with what --help says of it, how its words are read, what it needs loaded
// before it runs, and the function it runs. --help is made from the rows.
#pragma once

#include <string>
#include <vector>

#include "game/game_run.h"
#include "tools/tool_line.h"

// How a command's words are read into its ToolLine (the messages for words
// that do not fit are each family's own).
enum class WordRule {
  kSession,    // every word the door's, as given (args)
  kCheck,      // the same, at least the configuration file
  kAlone,      // no word more; with more, the command line is a session's
  kScoreTool,  // CONFIG, `names` words, then switches and INI=path
  kLeague,     // CONFIG, then switches, INI=path and (kAnyNames) its own words
};

// The switches a command takes after CONFIG.
enum CommandSwitch : unsigned { kJsonSwitch = 1, kAllSwitch = 2, kDryRunSwitch = 4 };

// What a command needs loaded before it runs, in this order; from
// kNeedsGameConfig on, the pieces of the game's run (game/run_loader.h).
enum CommandNeed : unsigned {
  kNeedsConfigHead = 1,        // the configuration's first four lines (the league: before its words)
  kNeedsGameConfig = 2,        // configuration lines 5 to 7
  kNeedsToday = 4,             // today's day
  kNeedsSettings = 8,          // the settings file, whose findings are told
  kNeedsLeague = 16,           // the league of its [league]
  kNeedsScoreListeners = 32,   // the web files (and the league's queue) follow the scores
};

inline constexpr int kAnyNames = -1;

// Where --help lists a row: the door's own lines, the tools, and the
// program's (--help | --version on one line).
enum class HelpGroup { kDoor, kTool, kProgram };

struct HelpForm {
  const char* usage = nullptr;    // the words after the command's name
  const char* summary = nullptr;  // '\n' starts a line more, at the summary column
};

struct Command {
  const char* name;  // "--scores"; "" for the door session
  HelpForm help;     // summary "": told in another row's summary
  HelpForm also;     // a second form of its words, when it has one
  HelpGroup group;
  WordRule words;
  int names;          // kScoreTool: its words after CONFIG; kLeague: 0 or kAnyNames
  unsigned switches;  // CommandSwitch
  unsigned needs;     // CommandNeed
  // Runs on the words and the run its needs loaded.
  int (*run)(const ToolLine& line, GameRun& run);
};

// The rows, in --help's order; the door session is the first.
const std::vector<Command>& Commands();
// The row of the command word, or nullptr.
const Command* FindCommand(const std::vector<Command>& table, const std::string& name);

std::string HelpText(const std::vector<Command>& table);
// The door's version and the build's (git describe where it was built from
// a checkout).
std::string VersionText();
