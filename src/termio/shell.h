// The sysop's shell with the screen saved to "QV40.BSV" meanwhile.
#pragma once

#include <string>

// deadline: the waiting GetInput's inactivity deadline (monotonic seconds),
// moved forward to a full allowance after the shell.
void DosShell(double& deadline);
bool SaveScreen(std::string* err = nullptr);
bool RestoreScreen();
