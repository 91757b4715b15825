// What the local console draws, worked out without a terminal: the Unicode
// glyph of each CP437 character, the terminal colours of each PC attribute,
// and the runs of cells that changed since the last drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "devlib/cp437.h"

// A plain ASCII stand-in for terminals that cannot show Unicode.
char Cp437ToAscii(uint8_t c);

// How many colours the terminal offers for the PC's 16 + 8.
enum class ColourDepth {
  kSixteen,  // 16 colours and at least 128 colour pairs
  kEight,    // 8 colours and 64 pairs: bright foregrounds become bold
  kNone,     // no colour: bright is bold, a coloured background is reverse
};
ColourDepth ChooseColourDepth(bool hasColours, int colours, int colourPairs);

// The curses colour number of a PC colour 0-15 (bright colours 8-15).
int CursesColour(int pcColour);

struct CellStyle {
  int pair = 0;        // colour pair number (pair 0 is grey on black)
  int foreground = 7;  // curses colours of that pair
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};
CellStyle StyleForAttribute(uint8_t attribute, ColourDepth depth);
// Number of colour pairs the console sets up for a depth (pairs 1..n-1).
int ColourPairCount(ColourDepth depth);

// A stretch of changed cells on one row, all in one attribute.
struct RenderRun {
  int row = 0;
  int col = 0;
  int length = 0;
  int offset = 0;  // first glyph in RenderOutput::glyphs
  uint8_t attribute = 0;
};
struct RenderOutput {
  std::vector<RenderRun> runs;
  std::vector<char32_t> glyphs;
};

// Compares an 80-column screen image (glyph, attribute pairs) with the image
// last drawn (`previous`, nullptr for none: draw everything) within the
// first rows x cols cells, and lists the runs to draw. `unicode` false gives
// ASCII stand-ins. `out` is reused: no allocation once it has grown.
void RenderChanges(const uint8_t* previous, const uint8_t* screen, int rows, int cols, bool unicode,
                   RenderOutput& out);
