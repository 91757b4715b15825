#include "devlib/console_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devlib/video.h"

namespace {

TEST(Cp437Glyphs, AsciiStandIns) {
  EXPECT_EQ(Cp437ToAscii('A'), 'A');
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xBA), '|');
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(Cp437ToAscii(0x00), ' ');
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. Where
  // char is signed, a byte above 127 would come back negative and fail the lower bound.
  for (int c = 0; c < 256; ++c) {
    const char a = Cp437ToAscii(static_cast<uint8_t>(c));
    EXPECT_TRUE(a >= 32 && a < 127) << c;
  }
}

TEST(ConsoleColours, Depth) {
  EXPECT_EQ(ChooseColourDepth(true, 256, 65536), ColourDepth::kSixteen);
  EXPECT_EQ(ChooseColourDepth(true, 16, 128), ColourDepth::kSixteen);
  // Enough colours but too few pairs for 8 x 16 combinations: the choice falls to the next depth,
  // which needs just 64.
  EXPECT_EQ(ChooseColourDepth(true, 16, 64), ColourDepth::kEight);
  EXPECT_EQ(ChooseColourDepth(true, 8, 64), ColourDepth::kEight);
  EXPECT_EQ(ChooseColourDepth(true, 8, 32), ColourDepth::kNone);
  EXPECT_EQ(ChooseColourDepth(false, 256, 256), ColourDepth::kNone);
}

TEST(ConsoleColours, AttributeToStyle) {
  // curses colours: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white
  const struct {
    uint8_t attribute;
    ColourDepth depth;
    // Filled in member order: pair, foreground, background, bold, blink, reverse. For 0x9C the
    // background is 1 and the foreground 12, so the pair is 1 * 16 + 12 = 28, and bit 7 sets
    // blink.
    CellStyle want;
  } cases[] = {
      {0x07, ColourDepth::kSixteen, {0, 7, 0, false, false, false}},
      {0x00, ColourDepth::kSixteen, {7, 0, 0, false, false, false}},
      {0x1E, ColourDepth::kSixteen, {30, 11, 4, false, false, false}},   // yellow on blue
      {0x4F, ColourDepth::kSixteen, {79, 15, 1, false, false, false}},   // white on red
      {0x9C, ColourDepth::kSixteen, {28, 9, 4, false, true, false}},     // blinking bright red on blue
      {0xF3, ColourDepth::kSixteen, {115, 6, 7, false, true, false}},    // cyan on grey, blinking
      {0x1E, ColourDepth::kEight, {14, 3, 4, true, false, false}},
      {0x0F, ColourDepth::kEight, {0, 7, 0, true, false, false}},
      {0x08, ColourDepth::kEight, {7, 0, 0, true, false, false}},        // dark grey: bold black
      {0x8A, ColourDepth::kNone, {0, 7, 0, true, true, false}},
      {0x70, ColourDepth::kNone, {0, 7, 0, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << int(c.attribute) << " depth " << int(c.depth));
    const CellStyle s = StyleForAttribute(c.attribute, c.depth);
    EXPECT_EQ(s.pair, c.want.pair);
    EXPECT_EQ(s.foreground, c.want.foreground);
    EXPECT_EQ(s.background, c.want.background);
    EXPECT_EQ(s.bold, c.want.bold);
    EXPECT_EQ(s.blink, c.want.blink);
    EXPECT_EQ(s.reverse, c.want.reverse);
  }
}

// Runs through the 128 attributes without the blink bit, which has no part in the pair. At eight
// colours a dim and a bright attribute share a pair, which passes because their curses colours are
// equal.
TEST(ConsoleColours, EveryAttributeHasItsOwnPairWithinTheCount) {
  for (ColourDepth d : {ColourDepth::kSixteen, ColourDepth::kEight}) {
    std::vector<int> owner(static_cast<size_t>(ColourPairCount(d)), -1);
    for (int a = 0; a < 128; ++a) {
      const CellStyle s = StyleForAttribute(static_cast<uint8_t>(a), d);
      ASSERT_GE(s.pair, 0);
      // Must stop the test on failure, since the pair is used as an index into owner below.
      ASSERT_LT(s.pair, ColourPairCount(d));
      // Backgrounds stay below 16, so each combination gets a number of its own; grey on black is
      // 7 * 16 + 0 = 112.
      const int colours = s.foreground * 16 + s.background;
      int& o = owner[static_cast<size_t>(s.pair)];
      EXPECT_TRUE(o == -1 || o == colours) << "attribute " << a << " shares a pair with other colours";
      o = colours;
    }
    EXPECT_EQ(owner[0], 7 * 16 + 0) << "pair 0 is grey on black";
  }
}

// Holds the image last drawn and the current one; tests change `now` and leave `before` as the
// reference.
class RenderTest : public ::testing::Test {
 protected:
  // The arrays have no initial values, so both are filled with grey-on-black blanks before each
  // test.
  void SetUp() override {
    for (int i = 0; i < kScreenBytes; i += 2) {
      before[i] = ' ';
      before[i + 1] = 0x07;
    }
    std::memcpy(now, before, sizeof now);
  }
  // Writes one cell per byte of text, so CP437 characters are given as single escaped bytes. There
  // is no bounds check: text running past column 79 would go on into the next row.
  void Put(int row, int col, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t* cell = now + (row * kScreenCols + col + static_cast<int>(i)) * 2;
      cell[0] = static_cast<uint8_t>(text[i]);
      cell[1] = attribute;
    }
  }
  // A run holds no characters itself; its offset and length select its share of the common glyph
  // list.
  std::u32string Glyphs(const RenderRun& run) const {
    return std::u32string(out.glyphs.begin() + run.offset, out.glyphs.begin() + run.offset + run.length);
  }
  uint8_t before[kScreenBytes];
  uint8_t now[kScreenBytes];
  RenderOutput out;
};

TEST_F(RenderTest, NothingChangedDrawsNothing) {
  RenderChanges(before, now, 25, 80, true, out);
  EXPECT_TRUE(out.runs.empty());
  EXPECT_TRUE(out.glyphs.empty());
}

TEST_F(RenderTest, OnlyChangedCellsInRunsOfOneAttribute) {
  Put(3, 10, "\xC9\xCD\xBB", 0x1E);  // a box top in yellow on blue
  Put(3, 13, "ok", 0x0F);
  // The last cell of the screen, which catches an end-of-row or end-of-screen slip.
  Put(24, 79, "\xDB", 0x8C);
  now[(5 * kScreenCols + 0) * 2 + 1] = 0x70;  // attribute change only
  RenderChanges(before, now, 25, 80, true, out);
  ASSERT_EQ(out.runs.size(), 4u);
  EXPECT_EQ(out.runs[0].row, 3);
  EXPECT_EQ(out.runs[0].col, 10);
  EXPECT_EQ(out.runs[0].attribute, 0x1E);
  EXPECT_EQ(Glyphs(out.runs[0]), U"\u2554\u2550\u2557");
  EXPECT_EQ(out.runs[1].col, 13);
  EXPECT_EQ(Glyphs(out.runs[1]), U"ok");
  EXPECT_EQ(out.runs[2].row, 5);
  EXPECT_EQ(Glyphs(out.runs[2]), U" ");
  EXPECT_EQ(out.runs[2].attribute, 0x70);
  EXPECT_EQ(out.runs[3].row, 24);
  EXPECT_EQ(out.runs[3].col, 79);
  EXPECT_EQ(Glyphs(out.runs[3]), U"\u2588");
}

// Column 2 is the same in both images, so columns 0-1 and 3-4 form separate runs despite their
// equal attribute.
TEST_F(RenderTest, UnchangedCellSplitsARun) {
  Put(0, 0, "ab", 0x07);
  Put(0, 3, "cd", 0x07);
  RenderChanges(before, now, 25, 80, true, out);
  ASSERT_EQ(out.runs.size(), 2u);
  EXPECT_EQ(out.runs[1].col, 3);
}

TEST_F(RenderTest, NoPreviousImageDrawsEverythingThatFits) {
  Put(0, 0, "\xC4", 0x07);
  RenderChanges(nullptr, now, 24, 60, false, out);  // a 60 x 24 terminal
  // Runs never cross rows, so a screen in one attribute gives one run per row.
  EXPECT_EQ(out.runs.size(), 24u);
  EXPECT_EQ(out.glyphs.size(), 24u * 60u);
  EXPECT_EQ(out.glyphs[0], U'-');  // ASCII stand-in
  // Reuses `out` on purpose: without the clearing at the start, the 1440 earlier glyphs would be
  // added to these 2000.
  RenderChanges(nullptr, now, 50, 200, true, out);  // a bigger one: the screen only
  EXPECT_EQ(out.glyphs.size(), 25u * 80u);
}

}  // namespace
