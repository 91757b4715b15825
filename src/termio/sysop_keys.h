// The sysop's function keys during a wait for input.
#pragma once

#include <string>

// True for the keys SysopKey acts on.
bool IsSysopKey(const std::string& key);
// key: NUL + scan code. inactivityDeadline: monotonic seconds (the shell moves it).
void SysopKey(const std::string& key, double& inactivityDeadline);
