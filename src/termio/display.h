// Clearing, cursor moves, display files with More prompts, waits, and the
// kit's function words ("MORE", "PRES", "NAME").
#pragma once

#include <string>

// Clears window 1 and the caller's screen (a form feed) in the current colours.
void ClearScreen();
// Moves both cursors (1-based; the local one held to the caller's window) for
// an ANSI caller; nothing for others.
void MoveCursor(int row, int column);
// Shows a text file: graphicsVariant 1 takes the name's "G." file for an ANSI
// caller when there is one; pause 1 asks "More" after each 24 lines (0 never
// asks); pressKey 1 waits for a key at the end. Space, Ctrl-K or Ctrl-X stop it.
void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressKey);
// Sleeps for the seconds, watching the carrier.
void WaitSeconds(double seconds);
// Runs the kit's function word (its first four letters, in any case) on the
// argument and returns the answer: "MORE" the More prompt's Y, N or C,
// "PRES" the key that ended the press-any-key prompt (upper case), "NAME" the
// argument as a name is written; "" for any other word.
std::string KitFunction(const std::string& word, const std::string& argument = "");
