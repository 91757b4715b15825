// Drop-file readers (DropReader): each fills callerInfo, opens the port for a
// remote caller and starts the caller's clock, or hands back what stopped it.
#pragma once

#include <string>

#include "door/drop_frame.h"

bool ReadPcboard14(const DropRead& read, std::string* stop);
bool ReadPcboard12(const DropRead& read, std::string* stop);
bool ReadDoorSys(const DropRead& read, std::string* stop);
bool ReadCallinfo(const DropRead& read, std::string* stop);
bool ReadDorinfo(const DropRead& read, std::string* stop);
// DOOR32.SYS: read only, nothing is written back.
bool ReadDoor32(const DropRead& read, std::string* stop);
// The line a DOOR32.SYS names, into doorConfig before the console opens;
// quietly nothing when the file cannot be read (its reader tells of it).
void PeekDoor32Line();
