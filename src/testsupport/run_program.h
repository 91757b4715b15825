// The program run in this process as a sysop runs it, on the words after
// its name (a door session ends through ProcessExit, as in the door).
#pragma once

#include <string>
#include <vector>

// Its exit status.
int RunProgram(const std::vector<std::string>& words);
// The words of a command line as a shell splits one without quotes: at
// blanks, none of them empty.
std::vector<std::string> WordsOf(const std::string& line);
