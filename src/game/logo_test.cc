/*
 * Checks each logo row's first and last drawn column, the glyphs it is drawn with and the row
 * numbers just outside the range.
 */
#include "game/logo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns the 0-based index into a screen column; a row without any drawn character gives 0, as npos
// + 1 wraps.
size_t FirstColumn(const std::string& row) { return row.find_first_not_of(' ') + 1; }

// The scoreboard and the bulletins place their right-hand box next to the
// logo, so the logo must keep exactly to its area.
TEST(GameLogo, FillsItsAreaExactly) {
  struct Want {
    int row;
    size_t first, last;
  };
  const Want wants[] = {{1, 4, 36}, {2, 4, 36}, {3, 6, 29}, {4, 6, 29},
                        {5, 6, 36}, {6, 6, 36}, {7, 6, 36}};
  for (const Want& w : wants) {
    const std::string& row = GameLogoRow(w.row);
    SCOPED_TRACE(w.row);
    EXPECT_EQ(FirstColumn(row), w.first);
    // Rows start at column 1, so the length is the last column, provided no blank trails; the next
    // check sees to that.
    EXPECT_EQ(row.size(), w.last);
    EXPECT_NE(row.back(), ' ');
  }
  const std::string& row5 = GameLogoRow(5);
  EXPECT_EQ(row5.substr(29, 7), "   Door");
}

TEST(GameLogo, DrawsOnlyWithBlocksAndShading) {
  for (int r = 1; r <= kGameLogoRows; ++r) {
    std::string art = GameLogoRow(r);
    if (r == 5) art = art.substr(0, 29);
    for (char c : art) {
      EXPECT_TRUE(c == ' ' || c == '\xDB' || c == '\xDC' || c == '\xDF' || c == '\xB1')
          << "row " << r << " glyph " << static_cast<int>(static_cast<unsigned char>(c));
    }
  }
  // Rows 0 and 8 lie just outside 1 to 7.
  EXPECT_TRUE(GameLogoRow(0).empty());
  EXPECT_TRUE(GameLogoRow(8).empty());
}

}  // namespace
