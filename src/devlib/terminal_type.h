// Whether the terminal database knows a terminal type, as the local console
// needs it to draw (the set-up check asks before the sysop finds a door that
// runs without its screen).
#pragma once

#include <string>

bool TerminalTypeKnown(const std::string& term);
