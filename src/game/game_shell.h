// The game's main line: start-up, the menus and every ending.
#pragma once

#include <string>
#include <vector>

#include "devlib/text.h"

#include "game/game_run.h"

// A door session from its words (the configuration file, then the options).
[[noreturn]] void GameShell(const std::vector<std::string>& words);

// Everything after StartDoor: the game's items from the configuration file
// it left open, the start-up checks, the title and the menus. Never returns.
[[noreturn]] void GameShellAfterStartDoor(TextReader& config);

// The prompts that read one key, and where each key leads.
enum class ShellPrompt { kMainMenu, kAfterInstructions, kAfterGame, kUnderScoreboard };
enum class ShellPoint { kInstructions, kStartGame, kScoreboard, kQuitWithBulletins, kClosing };

ShellPoint DispatchKey(ShellPrompt prompt, const std::string& key);

// Runs the menus of `run` from a point until the door closes. Never returns.
[[noreturn]] void RunShellFrom(GameRun& run, ShellPoint point);

// Waits for a menu key. Meanwhile it keeps the caller's time (warnings, and
// the ending when it is used up) and the keyboard inactivity limit, and hands
// the sysop's extended keys to the sysop key handler.
std::string WaitMenuKey();

void GameShellResetForTests();
