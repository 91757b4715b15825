// The game as plain lines: a prompt per peg, each peg echoed as its colour's
// name, one line per try with its result in words and digits, and a key that
// repeats the tries so far.
#include <string>
#include <vector>

#include "devlib/text.h"
#include "termio/display.h"
#include "termio/output.h"
#include "game/board_view.h"
#include "game/colours.h"
#include "game/play_game.h"

namespace {

constexpr char kRepeatKey = '?';
const char* const kSeparator = "--------------------";

// NumberText puts a blank before a positive number, as in " 975"; trimmed, it fits into a
// sentence.
std::string Number(double value) { return Trim(NumberText(value)); }

// The names of the first `count` pegs, a blank between them.
std::string PegNames(const Guess& guess, int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (i > 0) names += ' ';
    names += ColourName(guess.peg[static_cast<size_t>(i)]);
  }
  return names;
}

class PlainBoard : public BoardView {
 public:
  explicit PlainBoard(GameOfRun game) : game_(game) {}

  void Top() override {
    ClearScreen();
    PrintText("ZAN GAME BOARD: game " + Number(game_.number) + " of " + Number(game_.of) + ".",
              1);
  }

  void CoveredCode() override {
    PrintText("The SysOp has chosen 4 different colours of these 10:", 1);
    PrintText(PlainLegendLine(1), 1);
    PrintText(PlainLegendLine(2), 1);
    PrintText("Find them, each in its place, in 10 tries of 60 seconds.", 1);
    PrintText("Type a colour's letter for each peg; ? repeats your tries, ! quits.", 1);
    NewLines(1);
  }

  // Kept because the later calls for this try don't pass its number.
  void TryStart(int tryNumber) override {
    tryNumber_ = tryNumber;
    Prompt(0);
  }

  // The name lands on the prompt's own line, which was left open. After the fourth peg (position
  // 3) no prompt follows, since the try's result comes next.
  void Peg(const Guess& guess, int position) override {
    PrintText(ColourName(guess.peg[static_cast<size_t>(position)]), 1);
    if (position < 3) Prompt(position + 1);
  }

  // Ends the open prompt line first. With keyed at 2 the first two names are listed; at 0 the list
  // and its colon are left out.
  void TimedOut(const Guess& guess, int keyed) override {
    NewLines(1);
    result_ = TryLabel() + (keyed > 0 ? PegNames(guess, keyed) + ": " : "") + "TIME EXPIRED! No points.";
  }

  void Duplicate(const Guess& guess) override {
    result_ = TryLabel() + PegNames(guess, 4) + ": DUPE COLORS, no points.";
  }

  void Evaluated(const Guess& guess, const GuessResult& r) override {
    result_ = TryLabel() + PegNames(guess, 4) + ": " + std::to_string(r.exactMatches) + " placed, " +
              std::to_string(r.colourMatches) + " colour only.";
  }

  void TryScore(double gameScore) override {
    result_ += " Score " + Number(gameScore) + ".";
    PrintText(result_, 1);
    tries_.push_back(result_);
    result_.clear();
  }

  // The code is copied into a Guess so that PegNames can list it. An unsolved game shows no score
  // here, even if its tries earned points.
  void Reveal(const HiddenCode& code, double gameScore, bool solved) override {
    Guess all;
    all.peg = code.peg;
    PrintText(kSeparator, 1);
    PrintText("SysOp's Choice: " + PegNames(all, 4) + ". " +
                  (solved ? "Score: " + Number(gameScore) + "." : std::string("SYSOP WINS!!!")),
              1);
  }

  char ExtraKey() const override { return kRepeatKey; }

  // Shows the finished tries and the pegs of the current one, then asks for the same peg again:
  // with two keyed, the prompt is for peg 3. The guess itself is left as it was.
  void OnExtraKey(const Guess& guess, int keyed) override {
    NewLines(1);
    if (tries_.empty()) PrintText("No tries yet.", 1);
    for (const std::string& line : tries_) PrintText(line, 1);
    if (keyed > 0) PrintText("Try " + std::to_string(tryNumber_) + " so far: " + PegNames(guess, keyed) + ".", 1);
    Prompt(keyed);
  }

 private:
  std::string TryLabel() const { return "Try " + std::to_string(tryNumber_) + ": "; }

  // Positions count from 0, the prompt from 1. No line end is printed, so the peg's name can
  // follow, and the hint about the repeat key comes with the first peg alone.
  void Prompt(int position) {
    std::string prompt = "Try " + std::to_string(tryNumber_) + " of " + std::to_string(kTriesPerGame) +
                         ", peg " + std::to_string(position + 1);
    if (position == 0) prompt += std::string(" (") + kRepeatKey + " repeats tries)";
    PrintText(prompt + ": ", 0);
  }

  GameOfRun game_;
  int tryNumber_ = 0;
  std::string result_;
  // Lines of the finished tries, oldest first. PlayGame makes a new board for each game, so they
  // never carry over.
  std::vector<std::string> tries_;
};

}  // namespace

std::unique_ptr<BoardView> MakePlainBoard(GameOfRun game) { return std::make_unique<PlainBoard>(game); }
