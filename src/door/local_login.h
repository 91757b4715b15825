// Logging a sysop in at the console (the LOCAL option).
#pragma once

#include <string>

#include "door/drop_frame.h"

// The LOCAL reader: the caller record from two questions asked locally.
bool LocalLogin(const DropRead& read, std::string* stop);
