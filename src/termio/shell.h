// The sysop's shell with the screen saved to "QV40.BSV" meanwhile.
#pragma once

// deadline: the waiting GetInput's inactivity deadline (monotonic seconds),
// moved forward to a full allowance after the shell.
void DosShell(double& deadline);
bool SaveScreen();
bool RestoreScreen();
