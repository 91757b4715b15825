// The caller's clock and the sysop's two-row status line (window 2), and the
// local window helpers that act on doorConfig.currentWindow.
#pragma once

#include <string>

double MinutesLeft();
void CreditTime(double startSecond);
void DrawStatusLine();
void LocalLocate(int row, int column);
void LocalColour(int foreground, int background);
void LocalPrint(const std::string& text, int lineEnd);
void PadToColumn(int column);
// Tests: forget what the status rows last showed.
void StatusLineResetForTests();
