// The caller's clock and the sysop's two-row status line (window 2), and the
// local window helpers that act on doorConfig.currentWindow.
#pragma once

#include <string>

// The caller's minutes left by the clock (callerInfo.endMinute less now).
double MinutesLeft();
// Gives back the whole minutes since startSecond (seconds since midnight).
void CreditTime(double startSecond);
// Redraws the two status rows when what they show has changed.
void DrawStatusLine();
// Cursor (1-based), colour (PC colours) and text on doorConfig.currentWindow;
// lineEnd 1 ends the text's line.
void LocalLocate(int row, int column);
void LocalColour(int foreground, int background);
void LocalPrint(const std::string& text, int lineEnd);
// Blanks up to the column (1-based) on the local window.
void PadToColumn(int column);
// Tests: forget what the status rows last showed.
void StatusLineResetForTests();
