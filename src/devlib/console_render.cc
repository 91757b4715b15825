#include "devlib/console_render.h"

#include <algorithm>
#include <array>
#include <utility>

#include "devlib/ansi.h"
#include "devlib/video.h"

namespace {

constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

constexpr char32_t kHouse = 0x2302;  // character 127

// Unicode -> CP437 for everything outside plain ASCII, sorted by Unicode.
struct ReverseEntry {
  char32_t unicode;
  uint8_t cp437;
};
using ReverseTable = std::array<ReverseEntry, 32 + 1 + 128>;

constexpr ReverseTable BuildReverse() {
  ReverseTable t{};
  size_t n = 0;
  for (int c = 1; c < 32; ++c) t[n++] = {kLowGlyphs[c], static_cast<uint8_t>(c)};
  t[n++] = {kHouse, 127};
  for (int c = 0; c < 128; ++c) t[n++] = {kHighGlyphs[c], static_cast<uint8_t>(0x80 + c)};
  t[n++] = {0, 0};  // pads the table; never searched for
  // insertion sort: constexpr-friendly and run once at compile time
  for (size_t i = 1; i < t.size(); ++i)
    for (size_t j = i; j > 0 && t[j].unicode < t[j - 1].unicode; --j) std::swap(t[j], t[j - 1]);
  return t;
}

constexpr ReverseTable kReverse = BuildReverse();

// ASCII stand-ins for the characters outside 32..126.
char AsciiStandIn(uint8_t c) {
  if (c == 0 || c == 0xFF) return ' ';
  if (c >= 0xB0 && c <= 0xB2) return '#';                 // shades
  if (c >= 0xDB && c <= 0xDF) return '#';                 // blocks
  if (c == 0xB3 || c == 0xBA) return '|';
  if (c == 0xC4 || c == 0xCD) return '-';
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

char32_t Cp437ToUnicode(uint8_t c) {
  if (c < 32) return kLowGlyphs[c];
  if (c < 127) return c;
  if (c == 127) return kHouse;
  return kHighGlyphs[c - 0x80];
}

int UnicodeToCp437(char32_t u) {
  if (u >= 32 && u < 127) return static_cast<int>(u);
  if (u == 0) return -1;
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), u,
                             [](const ReverseEntry& e, char32_t v) { return e.unicode < v; });
  if (it != kReverse.end() && it->unicode == u) return it->cp437;
  return -1;
}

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
      key = bg * 8 + (fg & 7);
      s.foreground = CursesColour(fg & 7);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kNone:
      s.bold = (fg & 8) != 0;
      s.reverse = bg != 0;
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
        run = &out.runs.back();
      }
      out.glyphs.push_back(unicode ? Cp437ToUnicode(glyph) : static_cast<char32_t>(Cp437ToAscii(glyph)));
      ++run->length;
    }
  }
}
