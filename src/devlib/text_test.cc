#include "devlib/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(NumberText, PrintsNumbersAsTheDoorDoes) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {45, " 45"},         {-3, "-3"},          {0, " 0"},          {-0.0, " 0"},
      {5000, " 5000"},     {2.5, " 2.5"},       {0.1, " 0.1"},      {-0.25, "-0.25"},
      {1.0 / 3, " 0.33333334"}, {0.00001, " 0.00001"}, {123456.7, " 123456.7"},
      {16777216, " 16777216"}, {1e10, " 10000000000"}, {2.0000001, " 2"},
      {-1234.5, "-1234.5"}, {9007199254740991.0, " 9007199254740991"}, {1e20, " 100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// An exponent must not appear in the text, because TextValue stops at the letter: 1e-7 written
// that way would read back as 1.
TEST(NumberText, FractionsReadBackAsTheSameSingle) {
  for (float f : {0.1f, 0.7f, 3.14159f, 1e-7f, 99.99f, 12345.678f, 0.3f + 0.6f, 1.0f / 7}) {
    std::string text = NumberText(f);
    EXPECT_EQ(static_cast<float>(TextValue(text)), f) << text;
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
  }
}

// Reading stops at the first character that cannot continue the number, so "1.2.3" gives 1.2 and
// "1e5" gives 1. A sign has to touch its digits: "- 5" gives 0.
TEST(TextValue, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"45", 45},    {"  45abc", 45}, {"-3.5", -3.5}, {"+7", 7},   {".5", 0.5},
      {"1.2.3", 1.2}, {"12 34", 12},  {"1e5", 1},     {"abc", 0},  {"", 0},
      {"-", 0},      {"- 5", 0},      {" 4500 ", 4500},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextValue(c.text), c.value) << c.text;
  // 400 nines lie beyond the range of a double, yet the result has to stay finite.
  EXPECT_TRUE(std::isfinite(TextValue(std::string(400, '9'))));
}

TEST(TextHelpers, TrimRemoveRangeUpperCaseFixedField) {
  EXPECT_EQ(Trim("  JOHN SMITH  "), "JOHN SMITH");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimRight("  A B  "), "  A B");
  EXPECT_EQ(TrimRight(""), "");

  // The range is cut to the text: 0..2 removes the same as 1..2, 5..99 removes only E and F, and a
  // range wholly before or after the text removes nothing.
  struct Case {
    int a, b;
    const char* out;
  } cases[] = {{2, 3, "ADEF"}, {1, 2, "CDEF"}, {0, 2, "CDEF"}, {-4, 0, "ABCDEF"},
               {5, 6, "ABCD"}, {5, 99, "ABCD"}, {9, 12, "ABCDEF"}, {1, 6, ""}};
  for (const Case& c : cases) EXPECT_EQ(RemoveRange("ABCDEF", c.a, c.b), c.out) << c.a << ".." << c.b;

  // The byte 0x82 lies outside a-z and has to come through unchanged.
  EXPECT_EQ(UpperCase("abc xyz\x82z1"), "ABC XYZ\x82Z1");
  EXPECT_EQ(FixedField("AB", 4), "AB  ");
  EXPECT_EQ(FixedField("ABCDEF", 4), "ABCD");
}

// Every byte a terminal would act on comes out as text; letters of UTF-8
// (whose second bytes may fall in 0x80-0x9F) and of CP437 above 0x9F stay.
TEST(ShownText, ShowsC0DelAndC1AndKeepsLetters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text 1:2/3", "plain text 1:2/3"},
      {"A\x1b[2JB\a\r\n", "A^[[2JB^G^M^J"},
      {std::string("N\0L", 3), "N^@L"},
      {"del\x7f", "del^?"},
      {"\x9b" "2J", "\\x9B2J"},                                 // the 8-bit CSI
      {"\x9d" "0;title\x9c", "\\x9D0;title\\x9C"},              // OSC ... ST
      {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},                        // CSI as UTF-8
      {"\xc2\xa0\xc3\x84" "rger \xe2\x80\x9b", "\xc2\xa0\xc3\x84rger \xe2\x80\x9b"},  // NBSP, Ä, U+201B
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // four bytes
      {"\xe2\x9b" "x", "\xe2\\x9Bx"},                            // a cut sequence: its C1 byte shown
      {"\xed\xa0\x80", "\xed\xa0\\x80"},                          // a surrogate is no letter
      {"\xc0\x9b", "\xc0\\x9B"},                                  // nor an overlong form
      {"M\x81ller \xe1\xa4", "M\\x81ller \xe1\xa4"},              // CP437 (ü, ß, ñ)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.in), c.out) << c.out;
    EXPECT_EQ(ShownText(ShownText(c.in)), ShownText(c.in)) << "shown twice: " << c.out;
  }
  // For a CP437 file only C0 and DEL: its bytes from 128 up are letters.
  EXPECT_EQ(ShownCp437Text("J\x8eGER\x9b\x1b[2J\r\n\x7f"), "J\x8eGER\x9b^[[2J^M^J^?");
}

// Reads a file by a script of steps: L a line, T a text item, N a number
// item; each step's text (numbers through NumberText), "<end>" when the
// read reports the end.
std::vector<std::string> ReadSteps(const std::string& contents, const std::string& steps) {
  TextReader r;
  r.OpenText(contents);
  std::vector<std::string> out;
  for (char s : steps) {
    std::string text;
    double value = 0;
    // Any step letter other than L or T counts as a number read.
    bool ok = s == 'L' ? r.ReadLine(&text) : s == 'T' ? r.ReadItem(&text) : r.ReadItem(&value);
    // A failed read does not stop the script, so a case can show that the end is reported again on
    // each further read.
    if (!ok) {
      out.push_back("<end>");
    } else {
      out.push_back(s == 'N' ? NumberText(value) : text);
    }
  }
  return out;
}

using Lines = std::vector<std::string>;

// A CR alone does not end a line: it stays inside the text, but one at the very end of the
// contents is dropped. A 0x1A byte counts as the end, so nothing is read from it.
TEST(TextReader, ReadsLinesWithAnyLineEnd) {
  struct Case {
    const char* contents;
    const char* steps;
    Lines expected;
  } cases[] = {
      {"ONE\r\nTWO\r\n", "LLL", {"ONE", "TWO", "<end>"}},
      {"ONE\nTWO", "LLL", {"ONE", "TWO", "<end>"}},
      {"A, \"B\", C\r\n", "LL", {"A, \"B\", C", "<end>"}},
      {"A\r\n\r\nB", "LLL", {"A", "", "B"}},
      {"\r\n", "LL", {"", "<end>"}},
      {"", "LTN", {"<end>", "<end>", "<end>"}},
      {"LAST\r\n\x1A", "LL", {"LAST", "<end>"}},
      {"CR\rINSIDE\r", "LL", {"CR\rINSIDE", "<end>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSteps(c.contents, c.steps), c.expected) << c.contents;
}

// In "7abc,8" the item runs to the comma and its text converts to 7. An empty number item gives 0,
// as the one after "X," does.
TEST(TextReader, ReadsItemsAsASequentialReader) {
  struct Case {
    const char* contents;
    const char* steps;
    Lines expected;
  } cases[] = {
      // Text items end at a comma or the line end; the comma is consumed.
      {"ONE,TWO\r\nTHREE\r\n", "TTTT", {"ONE", "TWO", "THREE", "<end>"}},
      {"  JOHN SMITH  ,  X  \n", "TT", {"JOHN SMITH", "X"}},
      {"\"  PADDED  \"\n", "T", {"  PADDED  "}},
      {",,\n", "TTTT", {"", "", "", "<end>"}},
      {"\nNEXT", "TT", {"", "NEXT"}},
      // A quoted text keeps its commas; what follows the quote is skipped.
      {"  \"A, B\" junk ,C\n", "TT", {"A, B", "C"}},
      {"\"OPEN\nNEXT", "TT", {"OPEN", "NEXT"}},
      // Numbers end at a blank, a comma or the line end.
      {" 12 , 34\r\n-5\r\n", "NNNN", {" 12", " 34", "-5", "<end>"}},
      {"12 34\n", "NN", {" 12", " 34"}},
      {" 4500 \r\n-25 \r\n", "NNN", {" 4500", "-25", "<end>"}},
      {"7abc,8\n", "NN", {" 7", " 8"}},
      {"X,\n9", "TNN", {"X", " 0", " 9"}},
      // An item ended by a comma leaves the rest of the line.
      {"A,rest, of line\nB", "TLL", {"A", "rest, of line", "B"}},
      {"JOHN SMITH, 4500\r\n 12-22-2026\r\n", "TNT", {"JOHN SMITH", " 4500", "12-22-2026"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSteps(c.contents, c.steps), c.expected) << c.contents;
}

TEST(TextReader, OpensFilesByDosName) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("text_test." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before the reader opens it.
  std::ofstream(dir / "zedezu.cfg", std::ios::binary) << "LINE 1\r\nLINE 2";
  TextReader r;
  ASSERT_TRUE(r.Open((dir / "ZEDEZU.CFG").string()));
  std::string line;
  EXPECT_TRUE(r.ReadLine(&line) && r.ReadLine(&line));
  EXPECT_EQ(line, "LINE 2");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.ReadLine(&line));
  // The reader still has the first file open here; a failed Open must leave it closed, and reads
  // after it report the end.
  EXPECT_FALSE(r.Open((dir / "MISSING.CFG").string()));
  EXPECT_FALSE(r.IsOpen());
  EXPECT_FALSE(r.ReadItem(&line));
  std::filesystem::remove_all(dir);
}

}  // namespace
