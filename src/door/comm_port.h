// Opening the caller's port with the sysop's IRQ, address and rate overrides.
#pragma once

#include <string>

void OpenCommPort(const std::string& irqOption, const std::string& addressOption);

// The caller's line setting from the line options, the drop file and TELNET
// or RAW ("" for the port's own line as it is).
std::string CallerLineSetting();
// Gives the driver the caller's line (CallerLineSetting).
void ChooseCallerLine();
