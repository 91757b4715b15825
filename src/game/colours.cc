/*
 * Keeps the ten colours in one fixed table and answers lookups on it by row, colour number or key.
 * Both legend texts are built from that table on first use and then kept, so the references handed
 * out stay valid while the program runs. A changed name, letter or row order therefore shows in
 * both legends.
 */
#include "game/colours.h"

#include <array>

#include "devlib/cp437.h"
#include "devlib/key_path.h"
#include "devlib/text.h"

namespace {

constexpr std::array<GameColour, kGameColourCount> kColours = {{
    {"Blue", 'B', 1, "@X01"},
    {"Cyan", 'C', 3, "@X03"},
    {"Green", 'G', 2, "@X02"},
    {"Orange", 'O', 6, "@X06"},
    {"Pink", 'P', 13, "@X0D"},
    {"Red", 'R', 4, "@X04"},
    {"Silver", 'S', 8, "@X08"},
    {"Violet", 'V', 5, "@X05"},
    {"White", 'W', 15, "@X0F"},
    {"Yellow", 'Y', 14, "@X0E"},
}};

// Blocks after each name, so that every legend entry but Red's is 8 wide.
constexpr std::array<int, kGameColourCount> kTrailingBlocks = {3, 3, 2, 1, 3, 3, 1, 1, 2, 1};

}  // namespace

const GameColour& GameColourRow(int row) {
  // An out-of-range row falls back to Blue instead of reading outside the table.
  if (row < 1 || row > kGameColourCount) row = 1;
  return kColours[static_cast<size_t>(row - 1)];
}

const GameColour* FindColour(int colourNumber) {
  for (const GameColour& c : kColours) {
    if (c.colourNumber == colourNumber) return &c;
  }
  return nullptr;
}

bool IsGameColour(int colourNumber) { return FindColour(colourNumber) != nullptr; }

std::string ColourName(int colourNumber) {
  const GameColour* c = FindColour(colourNumber);
  return c ? c->name : "?";
}

const std::string& PlainLegendLine(int line) {
  static const std::array<std::string, 2> lines = [] {
    std::array<std::string, 2> halves;
    for (size_t i = 0; i < kColours.size(); ++i) {
      std::string& half = halves[i < kColours.size() / 2 ? 0 : 1];
      if (!half.empty()) half += ", ";
      half += std::string(1, kColours[i].keyLetter) + " " + kColours[i].name;
    }
    halves[0] += ",";
    halves[1] += ".";
    return halves;
  }();
  return lines[line == 2 ? 1 : 0];
}

const std::string& ColourBar() {
  static const std::string bar = [] {
    std::string text;
    for (size_t i = 0; i < kColours.size(); ++i) {
      text += kColours[i].colourCode;
      text += cp437::kFullBlock;
      text += kColours[i].name;
      // Blue takes 1 + 4 + 3 = 8 columns and Red 1 + 3 + 3 = 7, so the bar is 9 * 8 + 7 = 79 wide.
      // A renamed colour needs its block count changed with it.
      text.append(static_cast<size_t>(kTrailingBlocks[i]), cp437::kFullBlock);
    }
    return text;
  }();
  return bar;
}

KEY_PATH int KeyToColour(const std::string& key) {
  // Zero can stand for no colour because no row uses it. An empty key ends here, before key[0] is
  // read.
  if (key.size() != 1) return 0;
  const char c = UpperChar(key[0]);
  for (const GameColour& colour : kColours) {
    if (colour.keyLetter == c) return colour.colourNumber;
  }
  return 0;
}
