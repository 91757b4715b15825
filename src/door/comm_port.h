// Opening the caller's port with the sysop's IRQ, address and rate overrides.
#pragma once

#include <string>

#include "door/drop_frame.h"

// Opens callerInfo.commPort for the caller (for the set-up check, checks the
// arguments only); false with the sysop's line in *stop when it cannot.
bool OpenCommPort(const DropRead& read, std::string* stop);

// The caller's line setting from the line options, the drop file and TELNET
// or RAW ("" for the port's own line as it is).
std::string CallerLineSetting();
// Gives the driver the caller's line (CallerLineSetting).
void ChooseCallerLine();
