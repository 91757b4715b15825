// Drop-file readers: each fills callerInfo, opens the port for a remote
// caller and starts the caller's clock, or ends the program.
#pragma once

#include <string>

void ReadPcboard14(const std::string& irqOption, const std::string& addressOption);
void ReadPcboard12(const std::string& irqOption, const std::string& addressOption);
void ReadDoorSys(const std::string& irqOption, const std::string& addressOption);
void ReadCallinfo(const std::string& irqOption, const std::string& addressOption);
void ReadDorinfo(const std::string& irqOption, const std::string& addressOption);
