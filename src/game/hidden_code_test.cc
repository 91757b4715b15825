#include "game/hidden_code.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "devlib/clock.h"
#include "game/colours.h"
#include "testsupport/session.h"

namespace {

enum : int { kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kViolet = 5, kOrange = 6,
             kSilver = 8, kPink = 13, kYellow = 14, kWhite = 15 };

const HiddenCode kCode = {{kBlue, kCyan, kGreen, kOrange}};

TEST(EvaluateGuess, MatchesAndPointsTable) {
  struct Case {
    Guess guess;
    int exact, colour, points;
  };
  const Case cases[] = {
      {{{kRed, kViolet, kSilver, kWhite}}, 0, 0, 0},
      {{{kCyan, kGreen, kOrange, kBlue}}, 0, 4, 100},  // every colour, none in place
      {{{kRed, kBlue, kViolet, kSilver}}, 0, 1, 25},
      {{{kBlue, kGreen, kCyan, kRed}}, 1, 2, 150},
      {{{kOrange, kRed, kGreen, kViolet}}, 1, 1, 125},
      {{{kBlue, kCyan, kRed, kViolet}}, 2, 0, 200},
      {{{kBlue, kCyan, kOrange, kGreen}}, 2, 2, 250},
      {{{kBlue, kCyan, kGreen, kRed}}, 3, 0, 300},  // fourth colour not in the code
      {{{kBlue, kCyan, kGreen, kOrange}}, 4, 0, 400},
  };
  for (const Case& c : cases) {
    GuessResult r = EvaluateGuess(kCode, c.guess);
    SCOPED_TRACE(c.points);
    EXPECT_EQ(r.exactMatches, c.exact);
    EXPECT_EQ(r.colourMatches, c.colour);
    EXPECT_EQ(r.tryPoints, c.points);
    EXPECT_EQ(r.solved, c.exact == 4);
    // The stars tell counts only: every exact star first.
    std::vector<std::string> want(static_cast<size_t>(c.exact), "@X0C * ");
    want.insert(want.end(), static_cast<size_t>(c.colour), "@X0A * ");
    EXPECT_EQ(r.stars, want);
  }
}

TEST(EvaluateGuess, SolveBonusMakesFiveHundredTimesRemainingTries) {
  EXPECT_EQ(SolveBonus(1), 4600);
  EXPECT_EQ(SolveBonus(2), 4100);
  EXPECT_EQ(SolveBonus(10), 100);
  for (int t = 1; t <= 10; ++t) EXPECT_EQ(400 + SolveBonus(t), 500 * (11 - t));
}

TEST(HasDuplicateColours, AnyPairOfPositions) {
  EXPECT_FALSE(HasDuplicateColours({{kBlue, kCyan, kGreen, kOrange}}));
  const Guess dupes[] = {{{kBlue, kBlue, kGreen, kRed}}, {{kBlue, kCyan, kBlue, kRed}},
                         {{kBlue, kCyan, kGreen, kBlue}}, {{kRed, kCyan, kCyan, kBlue}},
                         {{kRed, kCyan, kGreen, kCyan}}, {{kRed, kCyan, kGreen, kGreen}}};
  for (const Guess& g : dupes) EXPECT_TRUE(HasDuplicateColours(g));
}

TEST(KeyToColour, LettersInEitherCaseAndNothingElse) {
  for (int row = 1; row <= kGameColourCount; ++row) {
    const GameColour& c = GameColourRow(row);
    EXPECT_EQ(KeyToColour(std::string(1, c.keyLetter)), c.colourNumber);
    EXPECT_EQ(KeyToColour(std::string(1, static_cast<char>(c.keyLetter + 32))), c.colourNumber);
  }
  for (const std::string& key : std::vector<std::string>{"", "A", "1", "!", "\r", std::string("\0H", 2), "BB"}) {
    EXPECT_EQ(KeyToColour(key), 0) << key;
  }
}

TEST(ColourBar, SeventyNineColumnsInTableOrder) {
  const std::string& bar = ColourBar();
  EXPECT_EQ(bar.size(), 119u);
  EXPECT_EQ(bar.substr(0, 12), "@X01\xDB" "Blue\xDB\xDB\xDB");
  EXPECT_EQ(bar.substr(bar.size() - 12), "@X0E\xDBYellow\xDB");
  EXPECT_NE(bar.find("@X04\xDBRed\xDB\xDB\xDB@X08"), std::string::npos);
}

TEST(DrawHiddenCode, SkipsNonGameColoursAndRepeats) {
  TestSession s;
  std::vector<int> draws = {7, 1, 1, 9, 10, 3, 11, 12, 3, 1, 15, 8};
  size_t next = 0;
  SetColourSourceForTests([&] { return draws[next++]; });
  HiddenCode code = DrawHiddenCode();
  EXPECT_EQ(code.peg, (std::array<int, 4>{1, 3, 15, 8}));
  EXPECT_EQ(next, draws.size());
  HiddenCodeResetForTests();
}

TEST(DrawHiddenCode, FourDifferentGameColoursEvenFromAStuckSource) {
  TestSession s;
  SetColourSourceForTests([] { return 5; });
  HiddenCode stuck = DrawHiddenCode();
  HiddenCodeResetForTests();
  std::set<int> seen;
  for (int round = 0; round < 300; ++round) {
    HiddenCode code = round == 0 ? stuck : DrawHiddenCode();
    std::set<int> distinct(code.peg.begin(), code.peg.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (int n : code.peg) {
      EXPECT_TRUE(IsGameColour(n)) << n;
      seen.insert(n);
    }
  }
  EXPECT_EQ(seen.size(), 10u);  // every colour turns up
}

}  // namespace
