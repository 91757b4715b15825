// The league's standings for the caller ("L" at the menus, with a league set
// up), in the scoreboard's style.
#pragma once

#include <cstdint>
#include <string>

#include "league/league_data.h"

// Draws the standings this board last had and leaves the cursor at row 22
// for the prompt that follows.
void ShowLeagueScreen(const std::string& league, int64_t now);

// A name from the league (UTF-8, from any board) as this door shows it: CP437,
// at most `width` characters, nothing in it that a terminal would act on.
std::string LeagueNameForScreen(const std::string& utf8, size_t width);
