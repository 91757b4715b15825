// Messages for the sysop alone: a line on window 1 of the local screen (never
// sent to the caller) in a colour on black, and, when the console is
// headless, the same line on standard error, where a board's log catches it.
#pragma once

#include <string>

void ShowSysopNotice(const std::string& text, int colour = 12);
// The notice after which the door ends (a start-up failure, a missing
// file): shown as above, and still on the terminal once the door has given it
// back.
void ShowFinalNotice(const std::string& text, int colour = 12);
