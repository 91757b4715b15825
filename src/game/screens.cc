#include "game/screens.h"

#include <string>

#include "devlib/cp437.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/display.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "game/colours.h"
#include "game/logo.h"

namespace {

// The title screen draws the logo this many columns right of its scoreboard
// place, with texts beside it from column 52.
constexpr size_t kTitleShift = 8;
constexpr size_t kTitleTextColumn = 52;

void PressAnyKey() { KitFunction("PRESS"); }

// Columns count from 1, so the text is filled to column - 1 characters: 40 characters and column
// 52 get 11 blanks. Longer text is returned uncut. The column must be at least 1, as the
// subtraction is unsigned.
std::string PadTo(std::string text, size_t column) {
  if (text.size() < column - 1) text.append(column - 1 - text.size(), ' ');
  return text;
}

void ShowPlainTitleScreen() {
  ClearScreen();
  PrintText("WELCOME " + callerInfo.userName + " to...", 1);
  PrintText("The QOR*ZAN Door, version " + kitTexts.doorVersion + ":", 1);
  PrintText("A Challenging Game of 10 Colors and 10 Chances.", 1);
  // The legend in words takes the place of the colour bar.
  PrintText("The colours: " + PlainLegendLine(1), 1);
  PrintText(PlainLegendLine(2), 1);
  NewLines(1);
}

void ShowPlainClosingScreen() {
  ClearScreen();
  PrintText("THANK YOU FOR PLAYING... the QOR*ZAN Door.", 1);
  NewLines(1);
  PressAnyKey();
}

}  // namespace

void ShowTitleScreen() {
  if (PlainText()) {
    ShowPlainTitleScreen();
    return;
  }
  ClearScreen();
  PrintText(ColourBar(), 1);
  NewLines(3);
  PrintText("@X0F           WELCOME " + callerInfo.userName + " to...", 1);
  NewLines(1);
  for (int row = 1; row <= kGameLogoRows; ++row) {
    std::string line = std::string(kTitleShift, ' ') + GameLogoRow(row);
    std::string beside;
    if (row == 2) beside = "@X0FA Challenging Game of";
    if (row == 3) beside = "@X0F10 Colors and 10 Chances";
    if (row == 4) beside = "@X0D" + std::string(24, cp437::kDoubleHorizontal);
    // Padding is done before the "@X0B" is put in front, since PadTo would count the code's
    // characters and place the text four columns too far left.
    if (!beside.empty()) line = PadTo(line, kTitleTextColumn) + beside;
    // Each row sets the logo colour again, because the text beside the row above may have changed
    // it.
    PrintText("@X0B" + line, 1);
  }
  PrintText("                                 Version " + kitTexts.doorVersion, 1);
  NewLines(2);
  NewLines(2);
  PrintText(ColourBar(), 1);
  NewLines(1);
}

void ShowInstructions() {
  ClearScreen();
  DisplayFile("ZEDEZU.INS", 0, 1, 0);
}

void ShowAnsiRequired() {
  NewLines(1);
  PrintText("ERROR:  ANSI Color is required for this door...", 1);
  NewLines(1);
  PressAnyKey();
}

void ShowClosingScreen() {
  if (PlainText()) {
    ShowPlainClosingScreen();
    return;
  }
  ClearScreen();
  PrintText(ColourBar(), 1);
  NewLines(2);
  PrintText("@X0F   THANK YOU FOR PLAYING...", 1);
  NewLines(1);
  for (int row = 1; row <= kGameLogoRows; ++row) PrintText("@X0B" + GameLogoRow(row), 1);
  NewLines(1);
  NewLines(3);
  NewLines(1);
  PressAnyKey();
}

void ShowGamesLimitScreen() {
  ClearScreen();
  NewLines(1);
  // The caller's name comes from a macro in the text here, not from callerInfo.
  PrintText(" @USER@", 1);
  PrintText("  You have played the maximum number of games allowed today", 1);
  PrintText("  Thank you for playing the QOR*ZAN Game Door...", 1);
  PrintText("@X0B  Please play again later...", 1);
  NewLines(2);
  PressAnyKey();
}
