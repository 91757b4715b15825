// The scoreboard screen and the two bulletin files.
#pragma once

// Draws the scoreboard and leaves the cursor at row 22, column 4 for the
// "SELECT:" prompt under it.
void ShowScoreboard();
void WriteBulletins();
