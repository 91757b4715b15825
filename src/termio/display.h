// Clearing, cursor moves, display files with More prompts, waits, and the
// kit's function words ("MORE", "PRES", "NAME").
#pragma once

#include <string>

void ClearScreen();
void MoveCursor(int row, int column);
void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressKey);
void WaitSeconds(double seconds);
// Runs kitCall.kitFunction on kitCall.kitArgument; the answer in kitCall.kitResult.
void KitFunction();
