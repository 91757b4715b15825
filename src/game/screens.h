// The game's fixed screens: title, instructions, closing, the notice for
// callers without ANSI, and the games-limit notice.
#pragma once

void ShowTitleScreen();
// Clears the screen and shows ZEDEZU.INS page by page; the caller's choice
// follows at the "SELECT:" prompt.
void ShowInstructions();
void ShowAnsiRequired();
// Ends with the any-key prompt; the door closes after it.
void ShowClosingScreen();
void ShowGamesLimitScreen();
