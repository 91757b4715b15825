// The scoreboard screen and the two bulletin files.
#pragma once

#include <string>

// Draws the scoreboard and leaves the cursor at row 22, column 4 for the
// "SELECT:" prompt under it.
void ShowScoreboard();
// The bulletins of configuration lines 6 and 7 from the score files; an
// empty path: that bulletin is not written.
void WriteBulletins(const std::string& plainPath, const std::string& colourPath);
// Names and dates come from callers and files, not from the door: they are
// shown as stored, never read as colour codes or macros (a caller called
// "@CLS@" must not clear the next caller's screen), and control characters a
// hand-edited file may hold are shown as blanks rather than sent.
void PrintLiteral(const std::string& stored);
