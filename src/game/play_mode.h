// Plain play as the sysop allows it: a caller without ANSI plays in plain
// text, and a caller with ANSI switches between the board and plain text
// with one key at the menus.
#pragma once

#include <string>

constexpr char kSwitchModeKey = 'T';

// A caller without ANSI: true (and plain text on) when plain play is allowed.
bool StartPlainPlay();
// The menus' words for the switch key, to go before "<Q>uit" ("" when the
// caller cannot switch).
std::string SwitchKeyChoice(const char* separator);
// For the switch key, when the caller may switch: switches, says so on a line
// of its own, and answers true.
bool SwitchPlayMode(const std::string& key);
