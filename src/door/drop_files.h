// Drop-file readers: each fills callerInfo, opens the port for a remote
// caller and starts the caller's clock, or ends the program.
#pragma once

#include <string>

void ReadPcboard14(const std::string& irqOption, const std::string& addressOption);
void ReadPcboard12(const std::string& irqOption, const std::string& addressOption);
void ReadDoorSys(const std::string& irqOption, const std::string& addressOption);
void ReadCallinfo(const std::string& irqOption, const std::string& addressOption);
void ReadDorinfo(const std::string& irqOption, const std::string& addressOption);
// DOOR32.SYS: read only, nothing is written back.
void ReadDoor32(const std::string& irqOption, const std::string& addressOption);
// The line a DOOR32.SYS names, into doorConfig before the console opens;
// quietly nothing when the file cannot be read (its reader tells of it).
void PeekDoor32Line();
