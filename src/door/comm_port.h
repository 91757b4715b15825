// Opening the caller's port with the sysop's IRQ, address and rate overrides.
#pragma once

#include <string>

#include "devlib/line_address.h"
#include "door/drop_frame.h"

// Opens callerInfo.commPort for the caller (for the set-up check, checks the
// arguments only); false with the sysop's line in *stop when it cannot.
bool OpenCommPort(const DropRead& read, std::string* stop);

// The caller's line from the line options, the drop file and TELNET or RAW
// (none for the port's own line as it is; only a telnet suffix for the
// port's own line with telnet).
LineAddress CallerLine();
// Gives the driver the caller's line (CallerLine).
void ChooseCallerLine();
