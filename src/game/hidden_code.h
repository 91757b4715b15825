// The rules of one try: the hidden code, the keys of a guess, the
// duplicate check, the comparison with the code and its points.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

// Positions 1..4 are elements 0..3.
struct HiddenCode {
  std::array<int, 4> peg{};
};

// A position holds 0 until its peg has been keyed.
struct Guess {
  std::array<int, 4> peg{};
};

struct GuessResult {
  int exactMatches = 0;
  int colourMatches = 0;
  int tryPoints = 0;
  bool solved = false;
  // The stars to print, in order: every exact star, then every colour star.
  std::vector<std::string> stars;
};

// The keys a try accepts: the ten colour letters, the quit key, and the ten
// letters again in lower case.
inline const std::string kPegKeys = "BCGOPRSVWY!bcgoprsvwy";
constexpr char kQuitKey = '!';

// The peg cell, nine columns, drawn in the peg's colour.
const std::string& PegCell();
// The star for an exact and for a colour match.
const std::string& ExactStar();
const std::string& ColourStar();

// Four different game colours drawn at random.
HiddenCode DrawHiddenCode();
bool HasDuplicateColours(const Guess& guess);
// For a complete guess without duplicates.
GuessResult EvaluateGuess(const HiddenCode& code, const Guess& guess);
// The extra points of solving on try t (1..10): 500 * (11 - t) - 400.
int SolveBonus(int tryNumber);

// Tests: the numbers DrawHiddenCode draws (in place of RandomBetween(1, 16)).
void SetColourSourceForTests(std::function<int()> source);
void HiddenCodeResetForTests();
