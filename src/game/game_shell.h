// The game's main line: start-up, the menus and every ending.
#pragma once

#include <string>

#include "game/game_run.h"

[[noreturn]] void GameShell();

// Everything after StartDoor: the game's items from the open configuration
// file, the start-up checks, the title and the menus. Never returns.
[[noreturn]] void GameShellAfterStartDoor();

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
