// A sysop's command as the program read it from its command line: the
// command's word, the configuration file, the command's own words (names, a
// backup folder, a moderation's words), its switches and the settings file
// INI= names. The score tools and
// the league's commands take it; the program's command table fills it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ToolLine {
  std::string tool;                // the command's word: --scores
  std::string config;              // the configuration file
  std::vector<std::string> args;   // the command's own words, as given
  bool json = false;               // --json (--scores, --league)
  bool all = false;                // --all (--reset-scores)
  bool dryRun = false;             // --dry-run (--reset-scores)
  std::string settingsPath;        // INI=path as written; empty: ZEDEZU.INI
};

// How a command fails: "zedezu: text" on `errors` (standard error), the
// control bytes of a quoted file, setting or name shown; answers the exit
// status 1.
int ToolFail(const std::string& text, std::FILE* errors = stderr);
