// Plain play as the sysop allows it: a caller without ANSI plays in plain
// text, and a caller with ANSI switches between the board and plain text
// with one key at the menus.
#pragma once

#include <string>

#include "game/game_state.h"
#include "game/settings_file.h"

constexpr char kSwitchModeKey = 'T';

// The settings file's words as the game's options.
PlayOptions PlayOptionsOf(const PlaySettings& words);

// Each takes the run's options (`play`).
// A caller without ANSI: true (and plain text on) when plain play is allowed.
bool StartPlainPlay(const PlayOptions& play);
// The menus' words for the switch key, to go before "<Q>uit" ("" when the
// caller cannot switch).
std::string SwitchKeyChoice(const PlayOptions& play, const char* separator);
// For the switch key, when the caller may switch: switches, says so on a line
// of its own, and answers true.
bool SwitchPlayMode(const PlayOptions& play, const std::string& key);
