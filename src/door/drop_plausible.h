// Whether a drop file's bytes carry the markers of a format (a DOOR.SYS's
// "COMn:" line, a PCBOARD.SYS's toggle fields, a DOOR32.SYS's comm type):
// the tests of the drop-format table (drop_formats.h).
#pragma once

#include <string>

bool PcboardLooks(const std::string& contents);
bool DoorSysLooks(const std::string& contents);
bool Door32Looks(const std::string& contents);
bool BbsdevLooks(const std::string& contents);
bool DorinfoLooks(const std::string& contents);
bool CallinfoLooks(const std::string& contents);
