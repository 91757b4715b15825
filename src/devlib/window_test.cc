/*
 * Drives the windows through their public calls and checks the outcome in video memory, cursor
 * positions, attributes and result codes. The fixture starts each test from blank video state and
 * two defined windows, and its helpers translate 1-based screen positions into byte offsets on
 * page 0 of the colour segment. Escape sequences run from a table of cases, while scrolling,
 * wrapping, tabs, clamping and segment choice have tests of their own.
 */
#include "devlib/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devlib/video.h"

namespace {

// The two windows as the door defines them: 1 = rows 1-23, 2 = rows 24-25,
// both interpreting ANSI.
class WindowTest : public ::testing::Test {
 protected:
  // Video state and window state are separate, so both are reset, and before the definitions,
  // which set the hardware cursor.
  void SetUp() override {
    ResetVideo();
    WinResetAll();
    int r = 0;
    WinDefine(1, 0, 1, 1, 23, 80, r);
    WinAnsiOn(1, r);
    WinDefine(2, 0, 24, 1, 25, 80, r);
    WinAnsiOn(2, r);
  }

  static std::string Text(int row, int col, int length) {
    const uint8_t* mem = VideoSegmentMemory(kColourSegment);
    std::string s;
    // A cell's character is its even byte: row 2, column 3 is at ((2 - 1) * 80 + 3 - 1) * 2 = 164,
    // and its attribute at 165.
    for (int c = col; c < col + length; ++c) s.push_back(static_cast<char>(mem[((row - 1) * 80 + c - 1) * 2]));
    return s;
  }
  static int Attr(int row, int col) { return VideoSegmentMemory(kColourSegment)[((row - 1) * 80 + col - 1) * 2 + 1]; }
  static void Write(int window, const std::string& s) {
    // Starts at 1, which is no result code, so the check fails if the call stores nothing.
    int r = 1;
    WinWrite(window, s, r);
    ASSERT_EQ(r, kWinOk);
  }
  static void At(int window, int row, int col) {
    int r = 1;
    WinSetCursor(window, row, col, r);
    ASSERT_EQ(r, kWinOk);
  }
  static std::pair<int, int> Cursor(int window) {
    int row = 0, col = 0, r = 1;
    WinGetCursor(window, row, col, r);
    // EXPECT, because the ASSERT macros return without a value and so cannot be used in a function
    // that returns one.
    EXPECT_EQ(r, kWinOk);
    return {row, col};
  }
};

struct CellCheck {
  int row, col;
  std::string text;
  int attribute;  // -1: not checked
};

// Each entry of writes goes out in a WinWrite of its own, which lets a case cut a sequence at any
// byte. The wanted position is absolute and 1-based.
struct AnsiCase {
  const char* name;
  int window;
  int row, col;  // start cursor
  int attribute;  // start attribute
  std::vector<std::string> writes;
  int wantRow, wantCol, wantAttribute;
  std::vector<CellCheck> cells;
};

const std::string E = "\x1B[";

TEST_F(WindowTest, AnsiSequences) {
  // Attribute results can be followed by hand: "1;44;33" takes 0x07 to 0x0F, 0x1F and then 0x1E.
  // Reverse swaps only the three colour bits of each half, so 0x1E becomes 0x69 with the bright
  // bit still in the low half. In the case with twelve parameters, 1 and then 32 land in the tenth
  // slot; only 32 is applied, giving 0x02 and not the bright 0x0A.
  const std::vector<AnsiCase> cases = {
      // attributes
      {"reset then red", 1, 1, 1, 0x07, {E + "0;31m"}, 1, 1, 0x04, {}},
      {"bright red", 1, 1, 1, 0x07, {E + "1;31m"}, 1, 1, 0x0C, {}},
      {"bright white", 1, 1, 1, 0x07, {E + "0;1;37m"}, 1, 1, 0x0F, {}},
      {"reverse keeps bright and blink", 1, 1, 1, 0x1E, {E + "7m"}, 1, 1, 0x69, {}},
      {"reverse with blink", 1, 1, 1, 0x9C, {E + "7m"}, 1, 1, 0xC9, {}},
      {"blink", 1, 1, 1, 0x07, {E + "5m"}, 1, 1, 0x87, {}},
      {"underline is blue", 1, 1, 1, 0x4F, {E + "4m"}, 1, 1, 0x49, {}},
      {"normal intensity", 1, 1, 1, 0x1F, {E + "2m"}, 1, 1, 0x17, {}},
      {"concealed", 1, 1, 1, 0x1E, {E + "8m"}, 1, 1, 0x00, {}},
      {"background keeps blink", 1, 1, 1, 0x87, {E + "44m"}, 1, 1, 0x97, {}},
      {"colours in order", 1, 1, 1, 0x07, {E + "1;44;33m"}, 1, 1, 0x1E, {}},
      {"no parameter resets", 1, 1, 1, 0x1E, {E + "m"}, 1, 1, 0x07, {}},
      {"meaningless values ignored", 1, 1, 1, 0x1E, {E + "3;6;9;29;38;39;48;90m"}, 1, 1, 0x1E, {}},
      {"eleventh parameter overwrites the tenth", 1, 1, 1, 0x07,
       {E + "0;0;0;0;0;0;0;0;0;0;1;32m"}, 1, 1, 0x02, {}},
      // cursor moves
      {"position", 1, 1, 1, 7, {E + "5;10H"}, 5, 10, 7, {}},
      {"position with f, absent column", 1, 9, 9, 7, {E + "5f"}, 5, 1, 7, {}},
      {"home", 1, 9, 9, 7, {E + "H"}, 1, 1, 7, {}},
      {"position clamped to window 1", 1, 1, 1, 7, {E + "30;90H"}, 23, 80, 7, {}},
      {"position clamped to the status window", 2, 24, 1, 7, {E + "5;10H"}, 24, 10, 7, {}},
      {"up", 1, 5, 5, 7, {E + "3A"}, 2, 5, 7, {}},
      {"up stops at the top", 1, 2, 5, 7, {E + "9A"}, 1, 5, 7, {}},
      {"down by zero is one", 1, 5, 5, 7, {E + "0B"}, 6, 5, 7, {}},
      {"down stops at the window's bottom", 1, 20, 5, 7, {E + "9B"}, 23, 5, 7, {}},
      {"right stops at the edge", 1, 5, 75, 7, {E + "10C"}, 5, 80, 7, {}},
      {"left", 1, 5, 75, 7, {E + "D"}, 5, 74, 7, {}},
      {"huge count clamps", 1, 5, 5, 7, {E + "99999999999999999999A"}, 1, 5, 7, {}},
      {"save and restore", 1, 4, 7, 7, {E + "s" + E + "20;30H" + E + "u"}, 4, 7, 7, {}},
      {"equals sign ignored", 1, 1, 1, 7, {E + "=5;=6H"}, 5, 6, 7, {}},
      // erasing
      {"K blanks to the right edge", 1, 3, 1, 0x1F,
       {std::string(80, 'X'), E + "3;70H" + E + "K"}, 3, 70, 0x1F,
       {{3, 69, "X", -1}, {3, 70, std::string(11, ' '), 0x1F}, {4, 1, " ", 0x07}}},
      {"2J clears and homes", 1, 5, 5, 0x07, {"abc", E + "1;44m" + E + "2J"}, 1, 1, 0x1F,
       {{5, 5, "   ", 0x1F}, {23, 80, " ", 0x1F}, {24, 1, " ", 0x07}}},
      {"J without 2 shows the letter", 1, 1, 1, 7, {E + "J"}, 1, 2, 7, {{1, 1, "J", 7}}},
      // not commands
      {"unknown final shows", 1, 1, 1, 7, {E + "5Z"}, 1, 2, 7, {{1, 1, "Z", 7}}},
      {"ESC without bracket shows the byte", 1, 1, 1, 7, {"\x1Bx"}, 1, 2, 7, {{1, 1, "x", 7}}},
      {"ESC restarts a broken sequence", 1, 1, 1, 7, {E + "3" + E + "1mA"}, 1, 2, 0x0F, {{1, 1, "A", 0x0F}}},
      // split across writes
      {"split after ESC", 1, 1, 1, 7, {"a\x1B", "[1;31mb"}, 1, 3, 0x0C, {{1, 1, "ab", -1}, {1, 2, "b", 0x0C}}},
      {"split in a parameter", 1, 1, 1, 7, {"\x1B[1;3", "4mc"}, 1, 2, 0x09, {{1, 1, "c", 0x09}}},
      {"split before the final", 1, 1, 1, 7, {E + "12;40", "H"}, 12, 40, 7, {{1, 1, " ", 7}}},
      // wrap switched by sequences: "ab cd" past the edge carries "cd"
      {"7h turns wrap on", 1, 1, 77, 7, {E + "=7h", "a cd"}, 2, 3, 7, {{1, 77, "a   ", -1}, {2, 1, "cd", -1}}},
      {"l turns wrap off", 1, 1, 77, 7, {E + "=7h" + E + "7l", "a cd"}, 2, 1, 7, {{1, 77, "a cd", -1}}},
      {"h with another value leaves wrap", 1, 1, 77, 7, {E + "4h", "a cd"}, 2, 1, 7, {{1, 77, "a cd", -1}}},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Called again for each case, since the cases share one test and would otherwise inherit the
    // screen, wrap mode and parser state of the one before.
    SetUp();
    int r = 0;
    // Set ahead of the writes, so it is both the attribute the sequences start from and the one
    // plain text is drawn in.
    WinSetAttribute(c.window, c.attribute, r);
    At(c.window, c.row, c.col);
    for (const std::string& w : c.writes) Write(c.window, w);
    EXPECT_EQ(Cursor(c.window), std::make_pair(c.wantRow, c.wantCol));
    EXPECT_EQ(WinGetAttribute(c.window), c.wantAttribute);
    for (const CellCheck& cell : c.cells) {
      EXPECT_EQ(Text(cell.row, cell.col, static_cast<int>(cell.text.size())), cell.text)
          << "at " << cell.row << "," << cell.col;
      if (cell.attribute < 0) continue;
      for (size_t i = 0; i < cell.text.size(); ++i) {
        EXPECT_EQ(Attr(cell.row, cell.col + static_cast<int>(i)), cell.attribute)
            << "at " << cell.row << "," << cell.col + i;
      }
    }
  }
}

// Row 23 is the last row of window 1 and row 24 the first of window 2, so a scroll that moved one
// line too many would show up in the neighbour.
TEST_F(WindowTest, LineFeedOnTheBottomRowScrollsOnlyItsWindow) {
  Write(2, "STATUS");
  Write(1, "top line\r\n");
  At(1, 23, 1);
  Write(1, "\x1B[44mlast\n");
  EXPECT_EQ(Text(1, 1, 8), "        ");  // "top line" scrolled out
  EXPECT_EQ(Text(22, 1, 4), "last");
  EXPECT_EQ(Text(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(23, 1), 0x17);  // new line in the current attribute
  EXPECT_EQ(Text(24, 1, 6), "STATUS");
  // Four letters bring the cursor to column 5, and the LF without a CR leaves it there.
  EXPECT_EQ(Cursor(1), std::make_pair(23, 5));  // LF keeps the column

  // The status window scrolls within rows 24-25 and leaves window 1 alone.
  Write(2, "\r\nsecond\r\nthird");
  EXPECT_EQ(Text(22, 1, 4), "last");
  EXPECT_EQ(Text(24, 1, 6), "second");
  EXPECT_EQ(Text(25, 1, 5), "third");
}

// Here the window is narrower than a screen row, so the scroll has to copy row by row instead of
// in one block.
TEST_F(WindowTest, NarrowWindowScrollsItsRectangleOnly) {
  int r = 0;
  Write(1, std::string(80, '.'));
  Write(1, std::string(80, '.'));
  WinDefine(2, 0, 1, 11, 2, 20, r);  // rows 1-2, columns 11-20
  // The ten digits fill row 1 of the window and move the cursor on, "abc" goes to row 2, and the
  // final LF scrolls the digits out. Row 1 then holds "abc" with the seven dots that stood behind
  // it, and row 2 is blank only in columns 11-20.
  Write(2, "0123456789abc\r\n");
  // Row 2 of the window (cells 14-20 untouched by the write) moved up.
  EXPECT_EQ(Text(1, 1, 30), std::string(10, '.') + "abc" + std::string(17, '.'));
  EXPECT_EQ(Text(2, 1, 30), std::string(10, '.') + std::string(10, ' ') + std::string(10, '.'));
}

TEST_F(WindowTest, ControlCharacters) {
  At(1, 5, 3);
  Write(1, "\b\b\b");
  EXPECT_EQ(Cursor(1), std::make_pair(5, 1)) << "BS stops at the left edge";
  Write(1, "\t");
  EXPECT_EQ(Cursor(1), std::make_pair(5, 9));
  Write(1, "ab\t");
  // From column 9 the two letters lead to column 11, and the next stop is 17.
  EXPECT_EQ(Cursor(1), std::make_pair(5, 17));
  // From column 73 the next stop would be 81, one past the edge.
  At(1, 5, 73);
  Write(1, "\t");
  EXPECT_EQ(Cursor(1), std::make_pair(6, 1)) << "a stop past the edge goes to the next row";
  Write(1, "x\ay");
  EXPECT_EQ(Text(6, 1, 3), "xy ") << "BEL writes nothing";
  Write(1, "\x0C");
  EXPECT_EQ(Text(6, 1, 3), "   ");
  EXPECT_EQ(Cursor(1), std::make_pair(1, 1));
  // Other control codes are glyphs.
  Write(1, std::string("\x01\x1A\0", 3));
  // The explicit length of 3 keeps the NUL in the string, since a plain literal would end before
  // it.
  EXPECT_EQ(Text(1, 1, 3), std::string("\x01\x1A\0", 3));
}

TEST_F(WindowTest, TabStopsCountFromTheWindowsLeftEdge) {
  int r = 0;
  WinDefine(2, 0, 24, 5, 25, 30, r);
  Write(2, "\t");
  EXPECT_EQ(Cursor(2), std::make_pair(24, 13));
  Write(2, "\t\t\t");  // 21, 29, then 37 lies past column 30
  EXPECT_EQ(Cursor(2), std::make_pair(25, 5));
}

// "c" lands in the last cell of the bottom row, which scrolls the window before "d" is written;
// "abc" is therefore found on row 22 and "d" on the fresh row 23.
TEST_F(WindowTest, RightEdgeWithoutWrap) {
  At(1, 23, 78);
  Write(1, "abcd");
  EXPECT_EQ(Text(22, 78, 3), "abc");  // row 23 scrolled up
  EXPECT_EQ(Text(23, 1, 2), "d ");
  EXPECT_EQ(Cursor(1), std::make_pair(23, 2));
}

TEST_F(WindowTest, WordWrapCarriesThePartialWord) {
  int r = 0;
  WinWrapOn(1, r);
  At(1, 1, 70);
  // From column 70, "the quick " ends in column 79 and the "b" falls on column 80. It is carried
  // to row 2 alone, and the rest of "brown" follows it there.
  Write(1, "the quick brown fox");
  EXPECT_EQ(Text(1, 70, 11), "the quick  ");
  EXPECT_EQ(Text(2, 1, 10), "brown fox ");
  EXPECT_EQ(Cursor(1), std::make_pair(2, 10));

  // A blank landing on the edge just moves on; a row with no blank breaks.
  At(1, 3, 80);
  // The blank in column 80 moves the cursor to row 4 without carrying anything, so "z" is the
  // first character there.
  Write(1, " z");
  EXPECT_EQ(Text(4, 1, 2), "z ");
  At(1, 5, 1);
  // 80 letters fill the row without a blank to break at, so the row stays whole and the other two
  // start row 6.
  Write(1, std::string(82, 'w'));
  EXPECT_EQ(Text(5, 1, 80), std::string(80, 'w'));
  EXPECT_EQ(Text(6, 1, 3), "ww ");

  // On the bottom row the carried word lands on the new, scrolled-in line.
  At(1, 23, 76);
  // "go aw" fills columns 76-80. The line feed scrolls row 23 up to row 22 and "aw" is put back on
  // the new bottom row, where "ay" completes the word.
  Write(1, "go away");
  EXPECT_EQ(Text(22, 76, 5), "go   ");
  EXPECT_EQ(Text(23, 1, 5), "away ");
}

TEST_F(WindowTest, PlainWriterShowsEscape) {
  int r = 0;
  WinAnsiOff(1, r);
  Write(1, "\x1B[1m");
  EXPECT_EQ(Text(1, 1, 4), "\x1B[1m");
  EXPECT_EQ(WinGetAttribute(1), 7);
  // Turning ANSI on again starts from a clean parser.
  Write(1, "\x1B[");
  WinAnsiOn(1, r);
  Write(1, "5mq");
  // Four glyphs from the first write and two from the second take up columns 1-6. The text is
  // shown from column 7 because no sequence is open after WinAnsiOn.
  EXPECT_EQ(Text(1, 7, 3), "5mq");
}

TEST_F(WindowTest, ResultCodes) {
  int r = 0, row = 0, col = 0;
  WinWrite(3, "x", r);
  EXPECT_EQ(r, kWinBadWindow);
  WinSetCursor(0, 1, 1, r);
  EXPECT_EQ(r, kWinBadWindow);
  WinAnsiOn(-1, r);
  EXPECT_EQ(r, kWinBadWindow);
  // Page 4 is one past the last page, and -1 below tests the other end; page 3 is accepted at the
  // end of this test.
  WinDefine(1, 4, 1, 1, 25, 80, r);
  EXPECT_EQ(r, kWinBadPage);
  WinDefine(1, -1, 1, 1, 25, 80, r);
  EXPECT_EQ(r, kWinBadPage);

  WinResetAll();
  WinWrite(1, "hello", r);
  EXPECT_EQ(r, kWinUndefined);
  // The refused write must not have drawn anything.
  EXPECT_EQ(Text(1, 1, 5), "     ");
  WinGetCursor(1, row, col, r);
  EXPECT_EQ(r, kWinUndefined);
  WinClear(2, r);
  EXPECT_EQ(r, kWinUndefined);
  WinDefine(1, 3, 1, 1, 25, 80, r);
  EXPECT_EQ(r, kWinOk);
}

TEST_F(WindowTest, HardwareCursorFollowsTheWindow) {
  int r = 0, row = -1, col = -1;
  Write(1, "\x1B[10;20Habc");
  // GetHardwareCursor counts from 0: after column 20 and three letters the window's cursor is at
  // row 10, column 23, read here as 9 and 22.
  GetHardwareCursor(&row, &col);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(col, 22);
  // Both windows share the one hardware cursor, and the window used last has it.
  WinSetCursor(2, 25, 7, r);
  GetHardwareCursor(&row, &col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 6);
  WinClear(1, r);
  GetHardwareCursor(&row, &col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

TEST_F(WindowTest, CornersOffTheScreenAreKeptOnIt) {
  int r = 0;
  WinDefine(1, 3, 0, -5, 40, 200, r);  // page 3, the last one
  ASSERT_EQ(r, kWinOk);
  EXPECT_EQ(Cursor(1), std::make_pair(1, 1));
  At(1, 99, 99);
  EXPECT_EQ(Cursor(1), std::make_pair(25, 80));
  Write(1, "e");  // the last cell: scrolls the whole page, inside it
  const uint8_t* mem = VideoSegmentMemory(kColourSegment);
  // The letter was written on row 25 and the scroll took it to row 24, which is index 23: 12288 +
  // (23 * 80 + 79) * 2 = 16126, within the segment's 16384 bytes.
  EXPECT_EQ(mem[3 * kPageBytes + (23 * 80 + 79) * 2], 'e');
  EXPECT_EQ(mem[3 * kPageBytes + (24 * 80 + 79) * 2], ' ');
  // Corners given the wrong way round still make a window.
  WinDefine(2, 0, 25, 80, 24, 1, r);
  EXPECT_EQ(Cursor(2), std::make_pair(24, 1));
}

TEST_F(WindowTest, APageIsBlankWhenFirstUsedAfterAModeSet) {
  // Lays out all pages at once, so that page 2 counts as used before it is filled with junk.
  uint8_t* mem = VideoSegmentBytes(kColourSegment, 0, kSegmentBytes);
  std::memset(mem + 2 * kPageBytes, 'z', kPageBytes);
  // Only forgets which pages were laid out; the junk stays in memory until the first write to page
  // 2 blanks the page. The pointer remains good because the segment is a static array.
  ResetVideo();
  int r = 0;
  WinDefine(1, 2, 1, 1, 25, 80, r);
  ASSERT_EQ(r, kWinOk);
  Write(1, "x");
  EXPECT_EQ(mem[2 * kPageBytes], 'x');
  // Starts at 2 to skip the first cell, which holds the "x".
  for (int i = 2; i < kScreenBytes; i += 2) {
    ASSERT_EQ(mem[2 * kPageBytes + i], ' ') << i;
    ASSERT_EQ(mem[2 * kPageBytes + i + 1], 0x07) << i;
  }
}

TEST_F(WindowTest, VideoSegmentOverride) {
  int r = 0;
  // The window was defined on the colour segment, and the new segment applies from the next write
  // without defining it again.
  WinSetVideoSegment(1, kMonoSegment, r);
  ASSERT_EQ(r, kWinOk);
  Write(1, "mono");
  EXPECT_EQ(VideoSegmentMemory(kMonoSegment)[0], 'm');
  // The same cells of the colour segment must stay blank.
  EXPECT_EQ(Text(1, 1, 4), "    ");
  EXPECT_EQ(DisplayedSegment(), kMonoSegment);
}

}  // namespace
