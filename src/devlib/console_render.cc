/*
 * Turns PC text-mode cells into what a terminal can draw. RenderChanges walks the old and new
 * screen images in step, groups neighbouring changed cells into runs and translates their
 * characters, while each run keeps the raw PC attribute. StyleForAttribute maps such an attribute
 * to a colour pair and text flags for a given depth, which ChooseColourDepth picks from the
 * terminal's limits. No state is kept between calls.
 */
#include "devlib/console_render.h"

#include <algorithm>

#include "devlib/ansi.h"
#include "devlib/video.h"

namespace {

// ASCII stand-ins for the characters outside 32..126.
char AsciiStandIn(uint8_t c) {
  if (c == 0 || c == 0xFF) return ' ';
  if (c >= 0xB0 && c <= 0xB2) return '#';                 // shades
  if (c >= 0xDB && c <= 0xDF) return '#';                 // blocks
  if (c == 0xB3 || c == 0xBA) return '|';
  if (c == 0xC4 || c == 0xCD) return '-';
  // 0xBA, 0xC4 and 0xCD lie inside this range, so the lines above must catch them first or they
  // would turn into '+'.
  if (c >= 0xB4 && c <= 0xDA) return '+';                 // corners and joins
  if (c == 0xFE) return '#';
  if (c == 0x07 || c == 0xF9 || c == 0xFA) return '.';
  if (c == 0x10 || c == 0x1A) return '>';
  if (c == 0x11 || c == 0x1B) return '<';
  if (c == 0x18 || c == 0x1E) return '^';
  if (c == 0x19 || c == 0x1F) return 'v';
  if (c == 0x03 || c == 0x04 || c == 0x05 || c == 0x06) return '*';
  if (c == 0x01 || c == 0x02) return 'o';
  return '?';
}

}  // namespace

char Cp437ToAscii(uint8_t c) {
  if (c >= 32 && c < 127) return static_cast<char>(c);
  return AsciiStandIn(c);
}

ColourDepth ChooseColourDepth(bool hasColours, int colours, int colourPairs) {
  if (!hasColours) return ColourDepth::kNone;
  if (colours >= 16 && colourPairs >= ColourPairCount(ColourDepth::kSixteen)) return ColourDepth::kSixteen;
  if (colours >= 8 && colourPairs >= ColourPairCount(ColourDepth::kEight)) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

int ColourPairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen: return 128;
    case ColourDepth::kEight: return 64;
    case ColourDepth::kNone: break;
  }
  // Only pair 0 is left, so a loop over pairs 1..n-1 sets up nothing.
  return 1;
}

int CursesColour(int pcColour) {
  return PcToAnsiColour(pcColour) + (pcColour & 8);
}

CellStyle StyleForAttribute(uint8_t attribute, ColourDepth depth) {
  CellStyle s;
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  s.blink = (attribute & 0x80) != 0;
  int key = 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      key = bg * 16 + fg;
      s.foreground = CursesColour(fg);
      break;
    case ColourDepth::kEight:
      // 64 pairs leave no room for brightness in the key: 0x1E gives 1 * 8 + 6 = 14, and bold
      // carries the rest.
      key = bg * 8 + (fg & 7);
      s.foreground = CursesColour(fg & 7);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kNone:
      s.bold = (fg & 8) != 0;
      s.reverse = bg != 0;
      // Pair and colours keep their defaults here; only the three flags tell attributes apart.
      return s;
  }
  s.background = CursesColour(bg);
  // Pair 0 is fixed as grey on black, which is key 7; black on black (key 0)
  // takes pair 7 in its place.
  s.pair = key == 7 ? 0 : key == 0 ? 7 : key;
  return s;
}

void RenderChanges(const uint8_t* previous, const uint8_t* screen, int rows, int cols, bool unicode,
                   RenderOutput& out) {
  out.runs.clear();
  out.glyphs.clear();
  rows = std::clamp(rows, 0, kScreenRows);
  cols = std::clamp(cols, 0, kScreenCols);
  for (int r = 0; r < rows; ++r) {
    // The stride is the full screen width even when cols is smaller, so a narrow terminal gets the
    // left part of each row.
    const uint8_t* line = screen + r * kScreenCols * 2;
    const uint8_t* before = previous ? previous + r * kScreenCols * 2 : nullptr;
    RenderRun* run = nullptr;
    for (int c = 0; c < cols; ++c) {
      const uint8_t glyph = line[2 * c];
      const uint8_t attribute = line[2 * c + 1];
      if (before && before[2 * c] == glyph && before[2 * c + 1] == attribute) {
        run = nullptr;
        continue;
      }
      if (!run || run->attribute != attribute) {
        out.runs.push_back(RenderRun{r, c, 0, static_cast<int>(out.glyphs.size()), attribute});
        // push_back may move the runs, so the pointer is taken afresh after each one.
        run = &out.runs.back();
      }
      out.glyphs.push_back(unicode ? Cp437ToUnicode(glyph) : static_cast<char32_t>(Cp437ToAscii(glyph)));
      ++run->length;
    }
  }
}
