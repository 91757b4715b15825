// The game's items at the end of the door configuration file, the files the
// game needs at start-up, and the set-up error log.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"
#include "game/game_state.h"
#include "termio/error_log.h"

// Used when line 5 is missing or holds no number.
constexpr double kDefaultGamesPerRun = 3;

// Reads lines 5 to 7 (games per run, plain and colour bulletin paths) from
// the open configuration file into config. A missing or unusable item is
// described in *problems (one sentence each, for the sysop); the door goes
// on with kDefaultGamesPerRun, or without writing that bulletin.
void ReadGameConfig(TextReader& file, GameConfig& config, std::vector<std::string>* problems);


// False when no file matches "ZEDEZU*.CFG" or there is no "ZEDEZU.INS"
// (both are always tested); *missing names what is missing.
bool CheckRequiredFiles(std::string* missing = nullptr);

// Appends the missing-file record to ERROR.LOG under the run's header
// (BuildErrorLogHeader).
void LogSetupError(const std::string& header);
// Appends a record with another error line ("       ERROR-" + what).
void LogGameError(const std::string& header, const std::string& what);
