// The set-up check for the sysop: `zedezu --check CONFIG [options]` from the
// door directory. Reports what a start would find, one line per finding,
// changing no file and opening no port.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "devlib/text.h"
#include "door/setup_check.h"

// The game's part: lines 5 to 7 of the open configuration file (closed
// afterwards), the required files, the bulletin paths, the score files and
// the door directory.
void CheckGameSetup(TextReader& config, SetupReport* report);

// The whole check on a session's words (CONFIG and the options, as given);
// writes the findings and a last line to out. 0 when the door can run, 1
// when it cannot.
int RunSetupCheck(const std::vector<std::string>& words, std::FILE* out);
