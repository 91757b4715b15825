#include "game/hidden_code.h"

#include <algorithm>
#include <random>
#include <utility>

#include "devlib/clock.h"
#include "devlib/cp437.h"
#include "devlib/key_path.h"
#include "termio/random_between.h"
#include "game/colours.h"

namespace {

std::function<int()> colourSource;

int NextDraw() {
  if (colourSource) return colourSource();
  int n = 0;
  RandomBetween(1, 16, n);
  return n;
}

bool Usable(const HiddenCode& code, int position, int n) {
  if (!IsGameColour(n)) return false;
  for (int j = 0; j < position; ++j) {
    if (code.peg[static_cast<size_t>(j)] == n) return false;
  }
  return true;
}

// A generator that repeats itself (one reseeded from a clock that stands
// still gives the same number every time) must not hang the game: after this
// many rejected draws the position takes one of the colours still free.
constexpr int kDrawsPerPosition = 1000;

int FreeColour(const HiddenCode& code, int position, unsigned seed) {
  std::vector<int> free;
  for (int row = 1; row <= kGameColourCount; ++row) {
    int n = GameColourRow(row).colourNumber;
    if (Usable(code, position, n)) free.push_back(n);
  }
  std::minstd_rand gen(seed + static_cast<unsigned>(TheClock().MonotonicSeconds() * 1000.0));
  return free[gen() % free.size()];
}

}  // namespace

KEY_PATH const std::string& PegCell() {
  static const std::string cell = "   " + std::string(3, cp437::kLowerHalfBlock) + "   ";
  return cell;
}

const std::string& ExactStar() {
  static const std::string star = "@X0C * ";
  return star;
}

const std::string& ColourStar() {
  static const std::string star = "@X0A * ";
  return star;
}

HiddenCode DrawHiddenCode() {
  HiddenCode code;
  for (int position = 0; position < 4; ++position) {
    int n = 0;
    int draws = 0;
    unsigned seed = 0;
    for (;;) {
      n = NextDraw();
      if (Usable(code, position, n)) break;
      seed = seed * 31 + static_cast<unsigned>(n);
      if (++draws >= kDrawsPerPosition) {
        n = FreeColour(code, position, seed);
        break;
      }
    }
    code.peg[static_cast<size_t>(position)] = n;
  }
  return code;
}

bool HasDuplicateColours(const Guess& guess) {
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = i + 1; j < 4; ++j) {
      if (guess.peg[i] == guess.peg[j]) return true;
    }
  }
  return false;
}

GuessResult EvaluateGuess(const HiddenCode& code, const Guess& guess) {
  GuessResult result;
  for (size_t i = 0; i < 4; ++i) {
    if (guess.peg[i] == code.peg[i]) {
      ++result.exactMatches;
      result.tryPoints += 100;
      result.stars.push_back(ExactStar());
    }
  }
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      if (j != i && guess.peg[i] == code.peg[j]) {
        ++result.colourMatches;
        result.tryPoints += 25;
        result.stars.push_back(ColourStar());
      }
    }
  }
  result.solved = result.exactMatches == 4;
  return result;
}

int SolveBonus(int tryNumber) { return 500 * (11 - tryNumber) - 400; }

void SetColourSourceForTests(std::function<int()> source) { colourSource = std::move(source); }

void HiddenCodeResetForTests() { colourSource = nullptr; }
