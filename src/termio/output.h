// Colour-code output: every visible character goes to the caller (ANSI or
// plain) and to window 1 of the local screen.
#pragma once

#include <string>

// A value of PrintMessage's bell: ring after the text.
constexpr int kRingBell = 1;

// Writes the text with its colour codes and macros (WriteCoded), at the
// pending indent, then lineEnds line ends.
void PrintText(const std::string& text, int lineEnds);
// As PrintText, in the colour (a PC text colour, 0-15) on the current
// background, after the caller's time warnings; bell kRingBell rings after it.
void PrintMessage(const std::string& text, int bell, int lineEnds, int colour);
// count line ends on both sides, counted towards the More prompt's page.
void NewLines(int count);
// The text on both sides: "@Xbf" colour codes (hex background, foreground),
// "@Xb", "@Xi", "@Xn" blink, inverse, normal, "@@" nothing, "@NAME@" macros.
void WriteCoded(const std::string& text);
// Bytes for the caller alone, in the caller's character set, after the
// carrier test; nothing in local mode.
void SendRemote(const std::string& text);
// Sets the colours locally and in outputState; sequence: what the caller needs
// for them ("" without ANSI). A foreground of -5 leaves everything as it is.
void SetColour(std::string& sequence, int foreground, int background);
// ESC [ bright ; 3f ; 4b m for PC colours: foreground 0-15, background 0-7.
std::string AnsiColourSequence(int foreground, int background);
// The blanks from the cursor to the pending indent column (0 when past it).
int IndentWidth();
// The caller's bell, and the sysop's speaker when the page bell is on.
void Bell();
