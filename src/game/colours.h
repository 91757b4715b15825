// The ten game colours: their key letters, the colour numbers the pegs are
// drawn in (also the values stored in a code or a guess) and their colour
// codes, and the one-line colour legend.
#pragma once

#include <string>

// The texts are held in the row itself (no pointers), so the table needs no
// patching at the start and stays shared between the nodes.
struct GameColour {
  char name[7];
  char keyLetter;        // upper case; the lower-case letter is accepted too
  int colourNumber;      // PC text colour 1..15
  char colourCode[5];
};

constexpr int kGameColourCount = 10;

// row: 1..10, in the order of the legend (alphabetical by name).
const GameColour& GameColourRow(int row);
// True for the ten colour numbers a code or guess may hold.
bool IsGameColour(int colourNumber);
// The colour legend, one line of 79 columns.
const std::string& ColourBar();
// The colour number of a key (either case), or 0 for any other key.
int KeyToColour(const std::string& key);
// The row of a game colour number; nullptr for any other number.
const GameColour* FindColour(int colourNumber);
// The colour's name, or "?" for a number that is not a game colour.
std::string ColourName(int colourNumber);
// The legend as plain text: each colour's letter and name, in two lines.
const std::string& PlainLegendLine(int line);
