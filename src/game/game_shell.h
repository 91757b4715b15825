// The game's main line: start-up, the menus and every ending.
#pragma once

[[noreturn]] void GameShell();
