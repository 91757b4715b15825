// The sysop's shell with the screen saved to "QV40.BSV" meanwhile.
#pragma once

#include <string>

// deadline: the waiting GetInput's inactivity deadline (monotonic seconds),
// moved forward to a full allowance after the shell.
void DosShell(double& deadline);
// The local screen into "QV40.BSV" (false, with err, when it cannot be
// written), and back from it.
bool SaveScreen(std::string* err = nullptr);
bool RestoreScreen();
