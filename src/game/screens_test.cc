/*
 * Checks where the title and closing screens put their texts and logo, by running them in a
 * TestSession and reading back screen rows and colours.
 */
#include "game/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "records/caller_info.h"
#include "game/logo.h"
#include "testsupport/session.h"

namespace {

// Takes a column counted from 1, as on the screen, and turns it into a string offset.
std::string Cols(TestSession& s, int row, int from, int count) {
  return s.ScreenRow(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
}

TEST(ShowTitleScreen, LogoAndTextsStandInTheirColumns) {
  TestSession s;
  ShowTitleScreen();
  EXPECT_EQ(Cols(s, 5, 1, 36), "           WELCOME JOHN SMITH to... ");
  // The colour bar is on row 1, the welcome on row 5 and a blank row follows, so the logo starts
  // on row 7.
  const int logoTop = 7;
  for (int r = 1; r <= kGameLogoRows; ++r) {
    EXPECT_EQ(s.ScreenRow(logoTop + r - 1).substr(8, GameLogoRow(r).size()), GameLogoRow(r)) << r;
    EXPECT_EQ(s.Attribute(logoTop + r - 1, 14), 0x0B);
  }
  EXPECT_EQ(Cols(s, logoTop + 1, 52, 23), "A Challenging Game of  ");
  EXPECT_EQ(Cols(s, logoTop + 2, 52, 24), "10 Colors and 10 Chances");
  EXPECT_EQ(Cols(s, logoTop + 3, 52, 25), std::string(24, '\xCD') + ' ');
  EXPECT_EQ(Cols(s, logoTop + 4, 41, 5), "Door ");
  EXPECT_EQ(Cols(s, 14, 33, 14), " Version 1.04 ");
  EXPECT_EQ(s.ScreenRow(19).substr(0, 6), "\xDB" "Blue\xDB");
  EXPECT_EQ(s.ScreenRow(20), std::string(80, ' '));
}

TEST(ShowTitleScreen, ALongNameIsNotCut) {
  TestSession s;
  // With 43 characters the welcome line ends before column 80, so it has to appear whole.
  callerInfo.userName = "BARTHOLOMEW JEREMIAH CUNNINGHAM-WORTHINGTON";
  ShowTitleScreen();
  EXPECT_EQ(Cols(s, 5, 12, 58), "WELCOME BARTHOLOMEW JEREMIAH CUNNINGHAM-WORTHINGTON to... ");
}

TEST(ShowClosingScreen, LogoAsOnTheScoreboardThenTheAnyKeyPrompt) {
  TestSession s;
  // The key is supplied beforehand because the closing screen ends by waiting for one.
  s.SysopTypes("x");
  ShowClosingScreen();
  EXPECT_EQ(Cols(s, 4, 1, 28), "   THANK YOU FOR PLAYING... ");
  for (int r = 1; r <= kGameLogoRows; ++r) {
    EXPECT_EQ(s.ScreenRow(5 + r).substr(0, GameLogoRow(r).size()), GameLogoRow(r)) << r;
  }
}

}  // namespace
