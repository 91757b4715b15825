// The game's seven-row block-letter logo, placed as on the scoreboard: rows
// fill columns 4 to 36 (rows 3 to 7 start in column 6, rows 3 to 5 end in
// column 29) and row 5 ends with the word "Door" in columns 33 to 36. Each row
// is returned from column 1 (leading blanks included), without colour codes,
// in CP437.
#pragma once

#include <string>

constexpr int kGameLogoRows = 7;
// row: 1..7.
const std::string& GameLogoRow(int row);

// The full-width frame rows above and below the titles of the board and the
// scoreboard: a full block at each end, half blocks between.
std::string FrameTopRow();
std::string FrameBottomRow();
